#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pictures the installed Windows window under Wine: installs SETUP.exe
# silently into a new Wine prefix, presents the simulated instrument's
# pseudo-terminal as COM3, starts the installed fpp-main.exe on a virtual X
# screen, waits for its first device search to find the instrument, presses
# Measure, waits for the run to end and saves the screen as PNG.
#   tools/screenshot-wine.sh SETUP.exe OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]
# BUILD_DIR is the Linux build (for the simulator). Needs Wine, xvfb-run,
# xdotool and ImageMagick's import.
set -euo pipefail
SETUP=$(realpath "${1:?usage: $0 SETUP.exe OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]}")
OUT=$(realpath -m "${2:?usage: $0 SETUP.exe OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]}")
SIZE=${3:-1366x768}
BUILD=$(realpath "${4:-$(dirname "$0")/../build}")
ROOT=$(dirname "$(realpath "$0")")/..
for tool in wine xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
wine "$SETUP" /S

"$BUILD/tools/malvorin-sim/malvorin-sim" --listen 127.0.0.1 --tcp-port 0 --udp-port 0 \
  --link "$scratch/tty" --sheet-resistance 47.5 --noise 2e-6 --reading-time 0.002 \
  >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim=$!
for _ in $(seq 200); do grep -q '^ready' "$scratch/sim.out" 2>/dev/null && break; sleep 0.05; done
# Wine lists the COM ports named under its Ports key, each a Unix device.
ln -sfn "$(readlink -f "$scratch/tty")" "$WINEPREFIX/dosdevices/com3"
wine reg add 'HKLM\Software\Wine\Ports' /v COM3 /d "$(readlink -f "$scratch/tty")" /f >/dev/null

# Wine's desktop process, started by the install without a display, would
# keep the window off the X screen: the window starts a new one.
wineserver -k 2>/dev/null || true

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
main="$user_dir/AppData/Local/Programs/fpp/fpp-main.exe"
cat >"$scratch/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
wine "$main" >"$scratch/main.log" 2>&1 &
# A new Wine prefix's first window takes a while (its font cache).
for _ in \$(seq 1200); do
  win=\$(xdotool search --name "Teskor" 2>/dev/null | head -n1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
[ -n "\$win" ] || { echo "the window did not appear" >&2; cat "$scratch/main.log" >&2; exit 1; }
# The first search (a greeting on each COM port) ends well within this.
sleep ${FPP_SCREENSHOT_SETTLE:-5}
"$ROOT/tools/measure-and-capture.sh" "\$win" "$OUT"
INNER
chmod +x "$scratch/inner.sh"
xvfb-run -a -s "-screen 0 ${SIZE}x24 -dpi 96" "$scratch/inner.sh"
echo "$OUT"
