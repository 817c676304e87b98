#!/bin/sh
# Screenshots of the trainer after start-up, taken on a virtual X display:
# the login window, the main window on its home page for a trainee with
# some history, and the speed-reading and memory training pages.
# Usage: tools/screenshots-shell.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-shell program in BUILD_DIR (default: build) and
# writes login.png, home.png, sdxl.png and jyxl.png to OUT_DIR (default:
# BUILD_DIR/screenshots-shell).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-shell "$@"
