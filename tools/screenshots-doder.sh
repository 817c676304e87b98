#!/bin/sh
# Screenshots of the calm-breathing program on a virtual X display (SCREEN,
# 1024x768 unless set):
# the instruction screen, the About box and a half-done transition with the
# bar shown.
# Usage: tools/screenshots-doder.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-doder program in BUILD_DIR (default: build) and
# writes instruction.png, about.png and transition.png to OUT_DIR (default:
# BUILD_DIR/screenshots-doder).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
SCREEN=${SCREEN:-1024x768}
run_screenshots screenshots-doder "$@"
