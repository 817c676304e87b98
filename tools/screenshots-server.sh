#!/bin/sh
# Screenshots of the password dialog, the account-detail window on both
# pages (filled from the local service's trial account) and the picture
# window while it downloads, taken on a virtual X display.
# Usage: tools/screenshots-server.sh [BUILD_DIR [OUT_DIR]]
# Writes password.png, question.png, profile.png and pictures.png to OUT_DIR
# (default: BUILD_DIR/screenshots-server).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-server "$@"
