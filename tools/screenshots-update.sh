#!/bin/sh
# Screenshots of the updater's window in manual mode against the local web
# service, taken on a virtual X display: as it opens, with an update found,
# and halfway through a download.
# Usage: tools/screenshots-update.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-update program in BUILD_DIR (default: build) and
# writes update-idle.png, update-found.png and update-downloading.png to
# OUT_DIR (default: BUILD_DIR/screenshots-update).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots-update}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$here" -B "$build" -G Ninja && cmake --build "$build" --target screenshots-update; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "screenshots-update: build failed" >&2
    exit 1
fi
mkdir -p "$out"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tools/screenshots-update/screenshots-update" "$out"
