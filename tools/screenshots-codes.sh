#!/bin/sh
# Screenshots of the code-positioning and mind-map windows, opened from the
# memory page of a logged-in trainee on a virtual X display: the three
# practice pages, a number-code question, the body test, the mind-map
# lesson with its contents open and a practice tab with its answer shown.
# Usage: tools/screenshots-codes.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-codes program in BUILD_DIR (default: build) and
# writes codes-number.png, codes-question.png, codes-body.png,
# codes-bodytest.png, codes-home.png, mindmap-lesson.png and
# mindmap-answer.png to OUT_DIR (default: BUILD_DIR/screenshots-codes).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-codes "$@"
