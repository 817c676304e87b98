#!/bin/sh
# Screenshots of the account check against the built-in seed of the local
# web service, taken on a virtual X display: the window in account-check and
# in upload mode, the courseware question, the success box and the feedback
# page, and the window with a list of 50,000 coursewares.
# Usage: tools/screenshots-account.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-account program in BUILD_DIR (default: build) and
# writes its pictures to OUT_DIR (default: BUILD_DIR/screenshots-account).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-account "$@"
