#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pictures the real window against the simulated instrument: starts the demo
# (app/run-demo.sh) under a virtual X server of the given size, presses
# Measure (Ctrl+Return) once the simulated instrument has been found, waits
# for the run to finish and saves the whole screen as PNG.
#   tools/screenshot.sh OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
OUT=$(realpath -m "${1:?usage: $0 OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]}")
SIZE=${2:-1280x720}
BUILD=$(realpath "${3:-$(dirname "$0")/../build}")
ROOT=$(dirname "$(realpath "$0")")/..
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

# A fresh home: no settings profile, window state or update check of the user's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/Teskor"
cat >"$scratch/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
"$ROOT/app/run-demo.sh" "$BUILD" >"$scratch/demo.log" 2>&1 &
demo=\$!
# The window is up when it has a title.
for _ in \$(seq 200); do
  win=\$(xdotool search --name "Teskor" 2>/dev/null | head -n1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
[ -n "\$win" ] || { echo "the window did not appear" >&2; cat "$scratch/demo.log" >&2; exit 1; }
sleep ${FPP_SCREENSHOT_SETTLE:-3}
# No window manager under Xvfb maximises the window: fill the screen by hand.
xdotool windowmove "\$win" 0 0 windowsize "\$win" 100% 100% || true
sleep 1
"$ROOT/tools/measure-and-capture.sh" "\$win" "$OUT"
kill \$demo 2>/dev/null || true
wait \$demo 2>/dev/null || true
INNER
chmod +x "$scratch/inner.sh"
xvfb-run -a -s "-screen 0 ${SIZE}x24 -dpi 96" "$scratch/inner.sh"
echo "$OUT"
