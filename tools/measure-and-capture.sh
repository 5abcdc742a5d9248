#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inside a virtual X screen: presses Measure (Ctrl+Return) in the window,
# waits for the run to start and end (the title carries "Measuring" while it
# goes on) and saves the whole screen as PNG. Used by tools/screenshot.sh and
# tools/screenshot-wine.sh.
#   tools/measure-and-capture.sh WINDOW-ID OUTPUT.png
set -euo pipefail
win=${1:?usage: $0 WINDOW-ID OUTPUT.png}
out=${2:?usage: $0 WINDOW-ID OUTPUT.png}
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" || true
xdotool key --window "$win" ctrl+Return
for _ in $(seq 600); do
  xdotool getwindowname "$win" | grep -q "Measuring" && break
  sleep 0.1
done
for _ in $(seq 1200); do
  xdotool getwindowname "$win" | grep -q "Measuring" || break
  sleep 0.1
done
sleep 1
import -window root "$out"
