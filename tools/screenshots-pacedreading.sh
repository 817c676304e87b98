#!/bin/sh
# Screenshots of the paced reading, taken on a virtual X display, for a
# trainee with reading texts and own articles: the speed-reading practice
# in the middle of a run, reading horizontally and vertically, and the
# own-article manager with three articles, one of them being edited.
# Usage: tools/screenshots-pacedreading.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-pacedreading program in BUILD_DIR (default: build) and
# writes reading-horizontal.png, reading-vertical.png and self-articles.png
# to OUT_DIR (default: BUILD_DIR/screenshots-pacedreading).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-pacedreading "$@"
