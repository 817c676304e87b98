#!/bin/sh
# Screenshots of the level test, taken on a virtual X display, for a
# trainee with one test article and its questions: the test reading with
# "醒目显示文章" on, the answer sheet's article tab with right and wrong
# answers, and its blink tab after an answered group, its text shown again.
# Usage: tools/screenshots-readexam.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-readexam program in BUILD_DIR (default: build) and
# writes readexam-reading.png, readexam-answers.png and readexam-blink.png
# to OUT_DIR (default: BUILD_DIR/screenshots-readexam).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-readexam "$@"
