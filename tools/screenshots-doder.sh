#!/bin/sh
# Screenshots of the calm-breathing program on a 1024x768 virtual X display:
# the instruction screen and a half-done transition with the bar shown.
# Usage: tools/screenshots-doder.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-doder program in BUILD_DIR (default: build) and
# writes instruction.png and transition.png to OUT_DIR (default:
# BUILD_DIR/screenshots-doder).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots-doder}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$here" -B "$build" -G Ninja && cmake --build "$build" --target screenshots-doder; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "screenshots-doder: build failed" >&2
    exit 1
fi
mkdir -p "$out"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/tools/screenshots-doder/screenshots-doder" "$out"
