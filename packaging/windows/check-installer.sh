#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer as a user meets it, under Wine:
#   packaging/windows/check-installer.sh SETUP.exe BUILD-LINUX
# installs silently into a new Wine prefix, checks what it installed (programs,
# Start-menu entry, uninstaller entry), then measures with the installed
# fpp-measure.exe over TCP and over a COM port against the simulator, and
# with the Linux build's fpp-measure the same way: both must send the same
# command sequence and write byte-identical CSV files. Last, the silent
# uninstall must leave nothing behind.
set -Eeuo pipefail
SETUP=$(readlink -f "${1:?usage: check-installer.sh SETUP.exe BUILD-LINUX}")
LINUX_BUILD=$(cd "${2:?}" && pwd)
SIM=$LINUX_BUILD/tools/malvorin-sim/malvorin-sim
MEASURE=$LINUX_BUILD/measurement/cli/fpp-measure

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-installer.sh: $*" >&2; exit 1; }

echo "  -- a new Wine prefix"
# One Wine server for the whole check (started first: wineboot starts one too).
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
app=$user_dir/AppData/Local/Programs/fpp

echo "  -- silent install"
start=$(date +%s.%N)
wine "$SETUP" /S
echo "     installed in $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
for f in fpp-main.exe fpp-measure.exe fpp-catalogue.exe fpp-server.exe malvorin.exe malvorin-sim.exe \
         Uninstall.exe Qt5Core.dll Qt5Network.dll platforms/qwindows.dll sqldrivers/qsqlite.dll doc/LICENSE.txt; do
  [ -f "$app/$f" ] || fail "the install has no $f"
done
menu=$(find "$user_dir" -path '*Start Menu/Programs/*' -name '*.lnk' | grep -v Uninstall | head -1)
[ -n "$menu" ] || fail "no Start-menu entry"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\fpp' /v UninstallString |
  grep -q Uninstall.exe || fail "no uninstaller entry"
# The install needs nothing from the build machine: no DLL from the cross prefix.
version=$(WINEPATH= wine "$app/fpp-measure.exe" --version | tr -d '\r')
echo "     $version"
[ -n "$version" ] || fail "the installed fpp-measure.exe does not start"
server_version=$(WINEPATH= wine "$app/fpp-server.exe" --version | tr -d '\r')
[ "$server_version" = "fpp-server ${version#fpp-measure }" ] ||
  fail "the installed fpp-server.exe does not start or is another version: $server_version"

start_sim() { # LOG: a simulator with a deterministic sample, TCP port and pseudo-terminal
  "$SIM" --listen 127.0.0.1 --tcp-port 0 --udp-port 0 --link "$work/tty" --noise 1e-6 --seed 7 \
    --sheet-resistance 47.5 --log "$1" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^ready' "$work/sim.out" || fail "the simulator did not start: $(cat "$work/sim.err")"
  tcp_port=$(sed -n 's/^tcp .*:\([0-9]*\)$/\1/p' "$work/sim.out")
}
stop_sim() { kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""; }

RUN_ARGS=(--target 5 --vinc 0.25 --repeats 5 --name "Film Ω ü" --operator "Łukasz")
measure() { # SIDE LINK: one run, files into $work/SIDE-LINK, commands into its log
  local side=$1 link=$2 out=$work/$1-$2
  mkdir -p "$out"
  start_sim "$out.commands"
  if [ "$link" = tcp ]; then
    args=(--connection Ethernet --address "127.0.0.1:$tcp_port")
  elif [ "$side" = linux ]; then
    args=(--connection USB --address "$work/tty")
  else
    ln -sfn "$(readlink -f "$work/tty")" "$WINEPREFIX/dosdevices/com5"
    args=(--connection USB --address COM5)
  fi
  if [ "$side" = linux ]; then
    "$MEASURE" "${args[@]}" "${RUN_ARGS[@]}" --save-dir "$out" --catalogue "sqlite:$out.sqlite" >"$out.stdout"
  else
    WINEPATH= wine "$app/fpp-measure.exe" "${args[@]}" "${RUN_ARGS[@]}" --save-dir "Z:${out//\//\\}" \
      --catalogue "sqlite:Z:${out//\//\\}.sqlite" >"$out.stdout"
  fi || fail "$side fpp-measure over $link failed: $(cat "$out.stdout")"
  stop_sim
  rm -f "$WINEPREFIX/dosdevices/com5"
}

for link in tcp serial; do
  echo "  -- a measurement over $link, Linux and Windows"
  measure linux $link
  measure windows $link
  # The instrument saw the same commands in the same order.
  diff -u "$work/linux-$link.commands" "$work/windows-$link.commands" ||
    fail "the Windows program sent other commands over $link"
  # The CSV files are the same, byte for byte, under the same names.
  (cd "$work/linux-$link" && find . -name '*.csv' | sort) >"$work/linux.list"
  (cd "$work/windows-$link" && find . -name '*.csv' | sort) >"$work/windows.list"
  diff -u "$work/linux.list" "$work/windows.list" || fail "other files over $link"
  [ -s "$work/linux.list" ] || fail "no CSV file written over $link"
  while read -r f; do
    cmp "$work/linux-$link/$f" "$work/windows-$link/$f" || fail "$f differs over $link"
  done <"$work/linux.list"
  echo "     $(wc -l <"$work/linux-$link.commands") commands and $(wc -l <"$work/linux.list") CSV files alike"
done

echo "  -- silent uninstall"
wine "$app/Uninstall.exe" /S
# The uninstaller finishes from a copy of itself in the temporary folder.
for _ in $(seq 100); do [ -e "$app" ] || break; sleep 0.1; done
[ ! -e "$app" ] || fail "the uninstall left $(find "$app" | head -5)"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\fpp' >/dev/null 2>&1 &&
  fail "the uninstaller entry is still there"
echo "  -- the installer checks passed"
