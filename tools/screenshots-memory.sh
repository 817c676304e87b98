#!/bin/sh
# Screenshots of the memory drills, opened from the memory page of a
# logged-in trainee on a virtual X display: the digit-order row just after
# a right click, the counting grid after a wrong answer, a picture shown
# for recall and the picture grid with the answer green and a wrong pick red;
# then holistic perception from the speed-reading page: idle, counting down,
# flashing character groups and asking for them, and the shape mix flashed
# and answered (one row wrong).
# Usage: tools/screenshots-memory.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-memory program in BUILD_DIR (default: build) and
# writes memory-digitorder.png, memory-counting.png,
# memory-picturepreview.png, memory-picturegrid.png and holistic-*.png to
# OUT_DIR (default: BUILD_DIR/screenshots-memory).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-memory "$@"
