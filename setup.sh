#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One entry point for a fresh Debian machine:
#   ./setup.sh          install what the build needs, build, and start the window
#                       (against the simulated instrument when none is configured)
#   ./setup.sh --test   install, build (plain and with sanitizers) and run every test
#   ./setup.sh --build  install and build only
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
MODE=run
case "${1:-}" in
  --test) MODE=test ;;
  --build) MODE=build ;;
  --run|"") MODE=run ;;
  -h|--help) sed -n '3,7p' "$0"; exit 0 ;;
  *) echo "usage: $0 [--run|--test|--build]" >&2; exit 2 ;;
esac

JOBS=$(nproc)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

DEBS=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev libqt5serialport5-dev libqt5svg5-dev qttools5-dev-tools
  libqcustomplot-dev libspdlog-dev libfmt-dev libboost-dev
  libgtest-dev libgmock-dev
  xvfb xauth openssl iproute2 util-linux fonttools
  libqt5sql5-sqlite libqt5sql5-psql postgresql python3-jsonschema
  imagemagick xdotool
  at-spi2-core dbus-x11 python3-gi gir1.2-atspi-2.0
)
# npm fetches the icon fonts; a machine may have Node.js from elsewhere.
command -v npm >/dev/null 2>&1 || DEBS+=(npm)

install_debs() {
  local missing=()
  for p in "${DEBS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "==> installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
}

# The menu icon fonts come from the npm registry and are compiled into the program.
install_fonts() {
  local dir=$ROOT/third_party/npm
  if [ ! -f "$dir/node_modules/@mdi/font/fonts/materialdesignicons-webfont.ttf" ] ||
     [ ! -d "$dir/node_modules/@phosphor-icons/web/src/bold" ]; then
    echo "==> fetching icon fonts"
    mkdir -p "$dir"
    npm install --silent --no-audit --no-fund --prefix "$dir" @mdi/font@6 @phosphor-icons/web@2 >/dev/null
  fi
}

build() { # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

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
    echo "==> tests"
    (cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS" --timeout 300)
    echo "==> tests under address and undefined-behaviour sanitizers"
    (cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" --timeout 600)
    ;;
  run)
    exec "$ROOT/app/run-demo.sh" "$ROOT/build"
    ;;
esac
