#!/bin/sh
# Screenshots of the updater's window in manual mode against the local web
# service, taken on a virtual X display: as it opens, with an update found,
# halfway through a download, after a failed check and with its download
# folder refused.
# Usage: tools/screenshots-update.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-update program in BUILD_DIR (default: build) and
# writes update-idle.png, update-found.png, update-downloading.png and
# update-failed.png and update-folder-refused.png to
# OUT_DIR (default: BUILD_DIR/screenshots-update).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-update "$@"
