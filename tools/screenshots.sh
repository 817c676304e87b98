#!/bin/sh
# Screenshots of the window frame in each of the five skins, taken on a
# virtual X display. Usage: tools/screenshots.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots program in BUILD_DIR (default: build) and writes
# skin-0.png .. skin-4.png (and the title bar enlarged, title-N.png) to
# OUT_DIR (default: BUILD_DIR/screenshots).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots "$@"
