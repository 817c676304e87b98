#!/bin/sh
# Screenshots of the reading drills mid-run on a virtual X display: every
# course of "视幅扩展", "焦点移动" and "消除音读" for a trainee (level 20)
# with reading articles and the built exercise pictures.
# Usage: tools/screenshots-reading.sh [BUILD_DIR [OUT_DIR]]
# Writes vision-1.png .. vision-6.png, focus-1.png .. focus-6.png and
# pronunciation-1.png .. pronunciation-5.png to OUT_DIR (default:
# BUILD_DIR/screenshots-reading).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-reading "$@"
