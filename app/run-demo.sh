#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the window. When no instrument is connected by USB, a simulated one
# is started in the background on loopback (a pseudo-terminal for "USB", TCP
# and discovery for "Ethernet") and the window is pointed at it, so that a
# first measurement works at once. FPP_NO_SIMULATOR=1 never starts one.
set -euo pipefail
BUILD=${1:-$(dirname "$0")/../build}
SIM=$BUILD/tools/malvorin-sim/malvorin-sim
MAIN=$BUILD/app/fpp-main
MALVORIN=$BUILD/malvorin/cli/malvorin

# A port that opens is not yet an instrument: ask each for its greeting.
instrument_on_usb() {
  local port
  for port in $("$MALVORIN" ports 2>/dev/null || true); do
    if MALVORIN_REPLY_TIMEOUT=0.3 timeout 5 "$MALVORIN" send "$port" zize hello 2>/dev/null |
        grep -qx "Hello World"; then
      return 0
    fi
  done
  return 1
}

if [ -z "${FPP_NO_SIMULATOR:-}" ] && ! instrument_on_usb; then
  work=$(mktemp -d)
  "$SIM" --listen 127.0.0.1 --tcp-port 0 --udp-port 0 --link "$work/ttySIM0" \
         --sheet-resistance 47.5 --noise 2e-6 --reading-time 0.002 \
         --log "$work/commands.log" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 100); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^ready' "$work/sim.out" || { echo "simulator did not start:"; cat "$work/sim.err"; exit 1; } >&2
  tcp=$(sed -n 's/^tcp .*:\([0-9]*\)$/\1/p' "$work/sim.out")
  udp=$(sed -n 's/^udp .*:\([0-9]*\)$/\1/p' "$work/sim.out")
  export MALVORIN_EXTRA_PORTS="$work/ttySIM0"
  export FPP_TCP_PORT=$tcp FPP_DISCOVERY_PORT=$udp FPP_BROADCAST_ADDRESS=127.0.0.1
  echo "No instrument on USB: using the simulated one (USB at $work/ttySIM0, Ethernet 127.0.0.1:$tcp)."
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the window under a virtual X server." >&2
  xvfb-run -a -s "-screen 0 1600x1000x24" "$MAIN"
else
  "$MAIN"
fi
