#!/bin/sh
# Screenshots of the window frame in each of the five skins, taken on a
# virtual X display. Usage: tools/screenshots.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots program in BUILD_DIR (default: build) and writes
# skin-0.png .. skin-4.png (and the title bar enlarged, title-N.png) to
# OUT_DIR (default: BUILD_DIR/screenshots).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$here" -B "$build" -G Ninja && cmake --build "$build" --target screenshots; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "screenshots: build failed" >&2
    exit 1
fi
mkdir -p "$out"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tools/screenshots/screenshots" "$out"
