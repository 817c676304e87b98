#!/bin/sh
# Screenshots of the exercise frame on the test exercise window, taken on a
# virtual X display, for a trainee with history and own articles: idle,
# running, with the side columns collapsed, in a second skin, and the
# waiting note.
# Usage: tools/screenshots-exercise.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-exercise program in BUILD_DIR (default: build) and
# writes exercise-idle.png, exercise-running.png, exercise-collapsed.png,
# exercise-idle-gold.png and waiting-note.png to OUT_DIR (default:
# BUILD_DIR/screenshots-exercise).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-exercise "$@"
