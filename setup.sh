#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One entry point for a fresh Debian machine:
#   ./setup.sh          install what the build needs, build, and start the window
#                       (against the simulated instrument when none is configured)
#   ./setup.sh --test   install, build (plain, with sanitizers, with clang) and run the tests
#   ./setup.sh --build  install and build only
#   ./setup.sh --windows       also cross-build for Windows and make the installer
#                              dist/fpp-VERSION-win64-setup.exe
#   ./setup.sh --test-windows  that, and the Windows build's tests under Wine
# --test runs the Linux tests, then the Windows tests. The Windows libraries are
# built once into FPP_WIN_CACHE (default ~/.cache/fpp-win64), outside the clone.
# Warnings are errors here (FPP_WERROR=OFF in the environment turns that off);
# a plain cmake build, as a packager runs it, only reports them.
set -Eeuo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
MODE=run
case "${1:-}" in
  --test) MODE=test ;;
  --build) MODE=build ;;
  --windows) MODE=windows ;;
  --test-windows) MODE=test-windows ;;
  --run|"") MODE=run ;;
  -h|--help) sed -n '3,12p' "$0"; exit 0 ;;
  *) echo "usage: $0 [--run|--test|--build|--windows|--test-windows]" >&2; exit 2 ;;
esac

JOBS=$(nproc)
WERROR=${FPP_WERROR:-ON}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

DEBS=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev libqt5serialport5-dev libqt5svg5-dev qttools5-dev-tools
  libqcustomplot-dev libspdlog-dev libfmt-dev libboost-dev
  libgtest-dev libgmock-dev
  xvfb xauth openssl iproute2 util-linux fonttools
  libqt5sql5-sqlite libqt5sql5-psql postgresql python3-jsonschema
  clang dpkg-dev desktop-file-utils appstream
  imagemagick xdotool
  at-spi2-core dbus-x11 python3-gi gir1.2-atspi-2.0
)
# npm fetches the icon fonts; a machine may have Node.js from elsewhere.
command -v npm >/dev/null 2>&1 || DEBS+=(npm)
# The Windows build: the cross compiler, Wine to run its tests, NSIS for the
# installer, what building Debian's sources of its libraries takes, and the
# font the Wine test run gives Qt's offscreen platform (Linux's sans-serif).
WIN_DEBS=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 nsis dpkg-dev tcl perl fonts-dejavu-core
)
WIN_CACHE=${FPP_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fpp-win64}
case $MODE in test|windows|test-windows) DEBS+=("${WIN_DEBS[@]}") ;; esac

# Every step names itself; when one fails the script says which and why, and
# exits with the failing command's status.
STEP=""
step() { STEP=$1; echo "==> $1"; }
on_error() {
  local status=$?
  # A subshell's failure is reported once, by the script itself.
  [ "$BASH_SUBSHELL" -eq 0 ] || exit "$status"
  echo "setup.sh: step \"$STEP\" failed (exit status $status)" >&2
  exit "$status"
}
trap on_error ERR

install_debs() {
  local missing=()
  for p in "${DEBS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    step "installing Debian packages: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
}

# The menu icon fonts come from the npm registry and are compiled into the program;
# the OpenAPI validator from there checks the local API's document in the tests.
install_fonts() {
  local dir=$ROOT/third_party/npm pinned=$ROOT/packaging/npm
  # The pinned versions with their integrity hashes (packaging/npm): npm ci
  # installs exactly those and refuses a package whose hash differs, so no
  # code the tests run is taken from the registry unchecked.
  if [ ! -f "$dir/node_modules/@mdi/font/fonts/materialdesignicons-webfont.ttf" ] ||
     [ ! -d "$dir/node_modules/@phosphor-icons/web/src/bold" ] ||
     [ ! -x "$dir/node_modules/.bin/swagger-cli" ] ||
     ! cmp -s "$pinned/package-lock.json" "$dir/package-lock.json"; then
    step "fetching the icon fonts and the OpenAPI validator from the npm registry"
    mkdir -p "$dir"
    cp "$pinned/package.json" "$pinned/package-lock.json" "$dir/"
    local log=$dir/npm-install.log
    if ! npm ci --no-audit --no-fund --loglevel=error --prefix "$dir" >"$log" 2>&1; then
      cat "$log" >&2
      cat >&2 <<HINT
setup.sh: npm could not fetch @mdi/font, @phosphor-icons/web and @apidevtools/swagger-cli (its output is above,
  and in $log).
  Behind a proxy: npm config set proxy http://HOST:PORT (and https-proxy), or set
  HTTPS_PROXY. With a company or mirror registry: npm config set registry URL.
  A certificate error (SELF_SIGNED_CERT_IN_CHAIN, UNABLE_TO_GET_ISSUER_CERT):
  npm config set cafile /path/to/ca.pem. An integrity error (EINTEGRITY): a
  package differs from the one pinned in packaging/npm/package-lock.json.
HINT
      return 1
    fi
  fi
}

build() { # build DIR [cmake args...]; BUILD_TARGET, when set, builds that target only
  local dir=$1; shift
  step "configuring $(basename "$dir")"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFPP_WERROR="$WERROR" "$@" >/dev/null
  step "building $(basename "$dir")"
  cmake --build "$dir" -j "$JOBS" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}

# apt-get source needs deb-src entries: made from the machine's own deb
# entries, so the sources come from wherever its packages come from.
enable_sources() {
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    step "adding source entries beside the machine's package entries"
    local f out=/etc/apt/sources.list.d/fpp-deb-src
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && sed -n '/^Types:.*\bdeb\b/,/^$/p' "$f" | sed 's/^Types:.*/Types: deb-src/'
    done | $SUDO tee "$out.sources" >/dev/null
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$out.list" >/dev/null
    fi
    $SUDO apt-get update -qq
  fi
}

windows_build() {
  enable_sources
  step "Windows libraries (built once into $WIN_CACHE)"
  "$ROOT/packaging/windows/build-deps.sh" "$WIN_CACHE"
  build "$ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/MinGW-w64.cmake" \
    -DFPP_WIN_PREFIX="$WIN_CACHE/prefix" -DFPP_HOST_ARTGEN="$ROOT/build/gui/util/fpp_artgen" \
    -DFPP_BUILD_BENCH=OFF
  step "Windows installer"
  cmake --build "$ROOT/build-win" --target windows_installer
}

windows_tests() {
  step "Windows tests under Wine"
  "$ROOT/tests/windows/run-tests.sh" "$ROOT/build-win" "$ROOT/build" "$WIN_CACHE/prefix"
  step "the Windows installer under Wine"
  "$ROOT/packaging/windows/check-installer.sh" "$ROOT/dist/fpp-$(version)-win64-setup.exe" "$ROOT/build"
}

version() { sed -n 's/^project(fpp VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt"; }

install_debs
install_fonts
build "$ROOT/build"

case $MODE in
  build) ;;
  test)
    # Build-time tools of the sanitizer tree run under it too; Qt and fontconfig
    # keep caches until exit, which the leak checker would count.
    export ASAN_OPTIONS=detect_leaks=0
    # Unoptimised, as sanitizer builds usually are: reports (and the crash
    # report's own stack traces) then name the exact lines.
    build "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFPP_SANITIZE=ON -DFPP_BUILD_BENCH=OFF
    # A second compiler catches what g++ lets through: it compiles every
    # program, and only the quick library tests it runs (the full suite
    # already ran twice).
    BUILD_TARGET=quick_tests build "$ROOT/build-clang" -DCMAKE_CXX_COMPILER=clang++ -DFPP_BUILD_BENCH=OFF
    # Each test has its own time-out (tests/CMakeLists.txt); --timeout only
    # bounds a test that has none.
    step "tests"
    (cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS" --timeout 300)
    step "tests under address and undefined-behaviour sanitizers"
    (cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" --timeout 600)
    step "library tests of the clang build"
    (cd "$ROOT/build-clang" && ctest --output-on-failure -j "$JOBS" --timeout 300 -L quick)
    windows_build
    windows_tests
    ;;
  windows) windows_build ;;
  test-windows) windows_build; windows_tests ;;
  run)
    exec "$ROOT/app/run-demo.sh" "$ROOT/build"
    ;;
esac
