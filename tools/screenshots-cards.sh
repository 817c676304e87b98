#!/bin/sh
# Screenshots of the playing cards on a virtual X display, for a logged-in
# trainee whose number codes are all set: a contact sheet of the 54 card
# pictures at their own size and the card picker, opened over the memory
# page, as it opens on an empty place, with a card chosen, and as it opens
# asking for a card; then the playing-card training opened by its page
# button: the hearts tab of the card codes, the first two questions of the
# code exam, the turning page after three
# pairs, the recall grid with the picker open and the scored grid, then
# the grid and the scored grid of the same deal dealt again.
# Usage: tools/screenshots-cards.sh [BUILD_DIR [OUT_DIR]]
# Builds the screenshots-cards program in BUILD_DIR (default: build) and
# writes cards-sheet.png, picker-blank.png, picker-chosen.png,
# picker-select.png, cards-overview-hearts.png, cards-exam-word.png,
# cards-exam-card.png, cards-turning.png,
# cards-recall-picker.png, cards-scored.png, cards-recall-again.png and
# cards-scored-again.png to OUT_DIR (default:
# BUILD_DIR/screenshots-cards).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
run_screenshots screenshots-cards "$@"
