#!/bin/sh
# Screenshots of the memory drills, opened from the memory page of a
# logged-in trainee on a virtual X display: the digit-order row just after
# a right click, the counting grid after a wrong answer, a picture shown
# for recall and the picture grid with the answer green and a wrong pick red.
# Usage: tools/screenshots-memory.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-memory program in BUILD_DIR (default: build) and
# writes memory-digitorder.png, memory-counting.png,
# memory-picturepreview.png and memory-picturegrid.png to OUT_DIR (default:
# BUILD_DIR/screenshots-memory).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-memory "$@"
