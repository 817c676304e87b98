#!/bin/sh
# Screenshots of the trainer after start-up, taken on a virtual X display:
# the login window, the main window on its home page for a trainee with
# some history, and the speed-reading and memory training pages.
# Usage: tools/screenshots-shell.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-shell program in BUILD_DIR (default: build) and
# writes login.png, home.png, sdxl.png and jyxl.png to OUT_DIR (default:
# BUILD_DIR/screenshots-shell).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots-shell}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$here" -B "$build" -G Ninja && cmake --build "$build" --target screenshots-shell; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "screenshots-shell: build failed" >&2
    exit 1
fi
mkdir -p "$out"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tools/screenshots-shell/screenshots-shell" "$out"
