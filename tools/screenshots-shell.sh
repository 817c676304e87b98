#!/bin/sh
# Screenshots of the trainer after start-up, taken on a virtual X display:
# the login window (filled in and emptied), the main window on each page for
# a trainee with some history, the main menu and the music and developer
# dialogs.
# Usage: tools/screenshots-shell.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-shell program in BUILD_DIR (default: build) and
# writes login.png, login-empty.png, home.png, home-statistics.png, the pages,
# the menu and the music and developer dialogs (see
# tools/screenshots-shell/main.cpp) to OUT_DIR (default:
# BUILD_DIR/screenshots-shell).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-shell "$@"
