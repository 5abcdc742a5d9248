#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pictures the map window of a measured 49-site wafer beside its exported
# PNG report under a virtual X server, and saves the whole screen as PNG.
#   tools/map-screenshot.sh OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]
# Needs xvfb-run and ImageMagick's import.
set -euo pipefail
OUT=$(realpath -m "${1:?usage: $0 OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]}")
SIZE=${2:-1600x900}
BUILD=$(realpath "${3:-$(dirname "$0")/../build}")
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
"$BUILD/tests/views/map/map_report_preview" "$scratch/report.png" >"$scratch/preview.log" 2>&1 &
preview=\$!
for _ in \$(seq 100); do
  [ -s "$scratch/report.png" ] && break
  sleep 0.1
done
[ -s "$scratch/report.png" ] || { echo "no report was exported" >&2; cat "$scratch/preview.log" >&2; exit 1; }
sleep ${FPP_SCREENSHOT_SETTLE:-2}
import -window root "$OUT"
kill \$preview 2>/dev/null || true
INNER
chmod +x "$scratch/inner.sh"
xvfb-run -a -s "-screen 0 ${SIZE}x24" "$scratch/inner.sh"
echo "$OUT"
