#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build the way a user gets it and runs the installed programs
# from there, with no help from the build tree:
#   package-test.sh install BUILD VERSION   cmake --install into a scratch prefix
#   package-test.sh deb BUILD VERSION       cpack -G DEB, unpacked into a scratch root
# Either way the desktop entry and the metainfo must validate, the icon and
# the notices must be there, and each command-line program must answer.
set -euo pipefail
mode=$1 build=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset LD_LIBRARY_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  install)
    root=$scratch/prefix
    cmake --install "$build" --prefix "$root" >"$scratch/install.log" ||
      { cat "$scratch/install.log"; fail "cmake --install"; }
    ;;
  deb)
    # The package goes to the scratch folder, so parallel runs do not meet.
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
      { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
    deb=$(find "$scratch/out" -maxdepth 1 -name "*_${version}_*.deb")
    [ -n "$deb" ] || fail "no package for version $version in $scratch/out"
    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    for lib in libqt5core5a libqt5widgets5 libqt5serialport5 libqcustomplot libspdlog libfmt; do
      [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib"
    done
    dpkg -x "$deb" "$scratch/root"
    root=$scratch/root/usr
    ;;
  *) fail "usage: $0 install|deb BUILD VERSION" ;;
esac

id=example.teskor.RororUzezazezud
for f in bin/fpp-main bin/fpp-measure bin/fpp-catalogue bin/fpp-server bin/malvorin bin/malvorin-sim \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png \
         share/doc/fpp/LICENSE.txt share/doc/fpp/THIRD-PARTY-NOTICES; do
  [ -s "$root/$f" ] || fail "$f is not installed"
done
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not name release $version"

# Every library the programs need is found on the system.
for p in fpp-main fpp-measure fpp-catalogue fpp-server malvorin malvorin-sim; do
  ! ldd "$root/bin/$p" | grep "not found" || fail "$p misses a library"
done
for p in fpp-measure fpp-catalogue fpp-server malvorin malvorin-sim; do
  "$root/bin/$p" --help >"$scratch/help.txt" 2>&1 || { cat "$scratch/help.txt"; fail "$p --help"; }
  grep -qi "usage" "$scratch/help.txt" || fail "$p --help prints no usage"
  # Once a program offers --version it must print this build's version.
  if grep -q -- "--version" "$scratch/help.txt"; then
    "$root/bin/$p" --version | grep -qF "$version" || fail "$p --version does not say $version"
  fi
done
echo "installed programs run from $root"
