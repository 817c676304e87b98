#!/bin/sh
# Screenshots of what every exchange with the web service shows, taken on a
# virtual X display: the network-settings dialog without and with a proxy,
# the waiting note at "（01:05）" and the two network-error boxes.
# Usage: tools/screenshots-web.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-web program in BUILD_DIR (default: build) and writes
# netconfig-off.png, netconfig-on.png, waiting.png, noreply.png and fault.png
# to OUT_DIR (default: BUILD_DIR/screenshots-web).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-web "$@"
