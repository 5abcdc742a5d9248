#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pictures the History window with the trend chart of a check standard: a
# catalogue of its own is filled by fpp-measure against the simulated
# instrument (one simulator per run, each film a little different, one run
# far off), the window is started under a virtual X server of the given
# size, File > History is opened by its keys, the check standard is typed
# into the Sample filter and the whole screen is saved as PNG.
#   tools/screenshot-history.sh OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
OUT=$(realpath -m "${1:?usage: $0 OUTPUT.png [WIDTHxHEIGHT] [BUILD_DIR]}")
SIZE=${2:-1280x720}
BUILD=$(realpath "${3:-$(dirname "$0")/../build}")
SIM=$BUILD/tools/malvorin-sim/malvorin-sim
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export FPP_CATALOGUE="sqlite:$scratch/lab/catalogue.sqlite" FPP_NO_SIMULATOR=1

# One run of SAMPLE by OPERATOR on a film of SHEET ohm per square.
measure() {
  local sample=$1 operator=$2 sheet=$3
  "$SIM" --listen 127.0.0.1 --tcp-port 0 --udp-port 0 --link "$scratch/tty" \
         --sheet-resistance "$sheet" --noise 2e-6 --reading-time 0.002 \
         >"$scratch/sim.out" 2>"$scratch/sim.err" &
  local sim=$!
  for _ in $(seq 100); do grep -q '^ready' "$scratch/sim.out" 2>/dev/null && break; sleep 0.05; done
  "$BUILD/measurement/cli/fpp-measure" --address "$scratch/tty" --target 5 --vinc 0.1 \
      --repeats 3 --no-save --name "$sample" --operator "$operator" >"$scratch/measure.log" 2>&1 ||
    { cat "$scratch/measure.log" >&2; kill $sim; exit 1; }
  kill $sim 2>/dev/null || true
  wait $sim 2>/dev/null || true
}

operators=(ana bo)
i=0
for sheet in 47.50 47.53 47.48 47.51 47.55 47.49 47.52 47.47 47.50 47.54 \
             47.51 47.46 47.52 47.49 48.30 47.50 47.53 47.48; do
  measure "Check standard" "${operators[i % 2]}" "$sheet"
  i=$((i + 1))
done
for sheet in 212 215; do measure "Film A" bo "$sheet"; done

cat >"$scratch/inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
"$BUILD/app/fpp-main" >"$scratch/window.log" 2>&1 &
main=\$!
for _ in \$(seq 200); do
  win=\$(xdotool search --name "Teskor" 2>/dev/null | head -n1 || true)
  [ -n "\$win" ] && break
  sleep 0.1
done
[ -n "\$win" ] || { echo "the window did not appear" >&2; cat "$scratch/window.log" >&2; exit 1; }
sleep 2
xdotool windowmove "\$win" 0 0 windowsize "\$win" 100% 100% || true
xdotool windowactivate --sync "\$win" 2>/dev/null || xdotool windowfocus --sync "\$win" || true
xdotool key --window "\$win" alt+f
sleep 0.5
xdotool key h
for _ in \$(seq 100); do
  history=\$(xdotool search --name "^History\\\$" 2>/dev/null | head -n1 || true)
  [ -n "\$history" ] && break
  sleep 0.1
done
[ -n "\$history" ] || { echo "History did not open" >&2; exit 1; }
xdotool windowmove "\$history" 0 0 windowsize "\$history" 100% 100% || true
sleep 1
# Into the Sample filter, which lies at the top left.
xdotool mousemove --window "\$history" 120 22 click 1
xdotool type --delay 20 "Check standard"
sleep 2
import -window root "$OUT"
kill \$main 2>/dev/null || true
wait \$main 2>/dev/null || true
INNER
chmod +x "$scratch/inner.sh"
xvfb-run -a -s "-screen 0 ${SIZE}x24 -dpi 96" "$scratch/inner.sh"
echo "$OUT"
