#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the Windows build's tests under Wine:
#   tests/windows/run-tests.sh BUILD-WIN BUILD-LINUX PREFIX [ctest args...]
# Headless (offscreen platform), in a Wine prefix of the build's own, against
# malvorin-sim.exe over TCP (the tests start it) and, for the serial cases,
# the Linux simulator's pseudo-terminal that Wine presents as COM9. The tests
# that cannot run under Wine are in tests/windows/excluded.txt, each with
# its reason. The lab catalogue's tests reach a PostgreSQL server that this
# script starts on loopback (FPP_TEST_POSTGRES_PORT), where PostgreSQL is
# installed.
set -Eeuo pipefail
BUILD=$(cd "${1:?usage: run-tests.sh BUILD-WIN BUILD-LINUX PREFIX}" && pwd)
LINUX_BUILD=$(cd "${2:?}" && pwd)
PREFIX=$(cd "${3:?}" && pwd)
shift 3
HERE=$(cd "$(dirname "$0")" && pwd)
TRIPLE=x86_64-w64-mingw32

export WINEPREFIX=$BUILD/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko prompts
# winepath turns a Unix path into the Z: drive's Windows path.
winpath() { echo "Z:${1//\//\\}"; }
runtime=""
for d in /usr/lib/gcc/$TRIPLE/*-posix /usr/$TRIPLE/lib; do
  [ -d "$d" ] && runtime="$runtime;$(winpath "$d")"
done
export WINEPATH="$(winpath "$PREFIX/bin")$runtime"
# Wine keeps the Unix QT_* variables from Windows programs (they would point
# them at the Linux Qt); WINEQT_X reaches them as QT_X.
qtenv() { export "WINE$1=$2"; }
qtenv QT_PLUGIN_PATH "$(winpath "$PREFIX/plugins")"
qtenv QT_QPA_PLATFORM offscreen

# One Wine server for the whole run: each test process then starts in a
# fraction of a second.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p >/dev/null 2>&1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "==> making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
# The prefix's services start here, once, and not inside the first test
# listing, whose output ctest would then wait on past its time-out.
wine cmd.exe /c exit >/dev/null 2>&1 || true
work=$(mktemp -d)
cleanup() {
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "${pg_data:-}" ] && as_server "$pg_bin/pg_ctl" stop -m fast -D "$pg_data" >/dev/null 2>&1 || true
  rm -f "$WINEPREFIX/dosdevices/com9"
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The text: on Windows the offscreen platform reads font files from one
# folder only (QT_QPA_FONTDIR, else Qt's lib/fonts, which a Qt build does not
# have) and without any draws no text at all and measures it oddly. It gets
# DejaVu Sans alone, the face fontconfig gives the Linux run for the default
# sans-serif, so every family asked for (the platform's default is
# "Helvetica") falls back to it and text measures as on Linux.
dejavu=/usr/share/fonts/truetype/dejavu
mkdir -p "$work/fonts"
for face in DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique; do
  [ -f "$dejavu/$face.ttf" ] || { echo "run-tests.sh: $dejavu/$face.ttf is missing (fonts-dejavu-core)" >&2; exit 1; }
  cp "$dejavu/$face.ttf" "$work/fonts/"
done
qtenv QT_QPA_FONTDIR "$(winpath "$work/fonts")"

# The serial instrument: the Linux simulator's pseudo-terminal as COM9.
"$LINUX_BUILD/tools/malvorin-sim/malvorin-sim" --listen 127.0.0.1 --tcp-port 0 --udp-port 0 \
  --link "$work/ttySIM" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { echo "run-tests.sh: the simulator did not start:" >&2; cat "$work/sim.err" >&2; exit 1; }
ln -sfn "$(readlink -f "$work/ttySIM")" "$WINEPREFIX/dosdevices/com9"
export FPP_TEST_SERIAL_PORT=COM9
export FPP_TEST_SERIAL_CONTROL=$(sed -n 's/^tcp //p' "$work/sim.out")

# The lab catalogue: a PostgreSQL server of this run on loopback, made as
# tests/support/PostgresServer.cpp makes one on Linux (superuser "fpp", the
# same password). Wine cannot wait for a Linux program or read its exit code,
# so the Windows tests cannot run initdb and pg_ctl themselves.
as_server() {
  if [ "$(id -u)" = 0 ]; then # initdb refuses root
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ]; then
  mkdir -p "$work/postgres/data"
  printf '%s\n' catalogue-test-secret >"$work/postgres/pwfile"
  if [ "$(id -u)" = 0 ]; then
    chmod 711 "$work"
    chown -R nobody:nogroup "$work/postgres"
  fi
  pg_port=$(free_port)
  as_server "$pg_bin/initdb" -D "$work/postgres/data" -U fpp --pwfile="$work/postgres/pwfile" \
    --auth=scram-sha-256 -E UTF8 --locale=C --no-sync >"$work/postgres/initdb.log" 2>&1 ||
    { echo "run-tests.sh: initdb failed:" >&2; cat "$work/postgres/initdb.log" >&2; exit 1; }
  # Every test program of the parallel run may hold connections.
  printf "port = %s\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = ''\nfsync = off\nmax_connections = 300\n" \
    "$pg_port" >>"$work/postgres/data/postgresql.conf"
  pg_data=$work/postgres/data
  as_server "$pg_bin/pg_ctl" start -w -t 60 -D "$pg_data" -l "$pg_data/server.log" >/dev/null ||
    { echo "run-tests.sh: the PostgreSQL server did not start:" >&2; cat "$pg_data/server.log" >&2; exit 1; }
  export FPP_TEST_POSTGRES_PORT=$pg_port PGPASSWORD=catalogue-test-secret
else
  echo "==> no PostgreSQL server installed: the lab catalogue's tests are skipped"
fi

# The exclusions: one ctest regular expression per line, then "#" and why.
exclude=$(sed -e 's/[[:space:]]*#.*$//' -e '/^$/d' "$HERE/excluded.txt" | paste -sd'|')
echo "==> Windows tests under Wine ($(wine --version)); not run here: $(grep -c '^[^#[:space:]]' "$HERE/excluded.txt") entries of tests/windows/excluded.txt"
cd "$BUILD"
# Serial cases share the one COM port: they run one at a time after the rest.
# Both parts run whatever the first gives; the status is the first failure's.
status=0
# Under Wine a test program now and then fails to start at all while the run
# starts dozens at once (no output, 0.01 s). And Wine 8 now and then loses a
# listening socket's readiness: the Windows simulator's socket (held by
# wineserver) had a connection waiting in the kernel's backlog for up to 12 s
# (ss -ltnp) while the simulator's own accept() and select() saw nothing, so
# the test's first exchange timed out: two to four of about 380 runs of the
# simulator's tests, on two processors. A failing case gets two more tries,
# each with a new simulator, and the run stays at eight programs at a time.
# FPP_WINE_REPEAT replaces that (until-fail:N looks for a rare failure).
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
retry=(--repeat "${FPP_WINE_REPEAT:-until-pass:3}")
ctest --output-on-failure -j "$jobs" --timeout 300 "${retry[@]}" ${exclude:+-E "$exclude"} -LE serial "$@" ||
  status=$?
ctest --output-on-failure -j 1 --timeout 300 "${retry[@]}" ${exclude:+-E "$exclude"} -L serial "$@" || {
  s=$?
  [ "$status" = 0 ] && status=$s
}
exit "$status"
