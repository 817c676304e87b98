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
# The download the pictures catch halfway may finish before the program
# ends, and then the updater hands over to update.sh, which keeps writing in
# the program's throw-away folder after the program is gone. Every temporary
# file of the run goes into one folder of its own, removed only once nothing
# works in it any more.
scratch=$(mktemp -d)
busy() {
    # shellcheck disable=SC2012 # the link targets are what is read
    ls -l /proc/[0-9]*/cwd 2>/dev/null | awk -v folder="$scratch" '
        { sub(/^.* -> /, ""); if ($0 == folder || index($0, folder "/") == 1) found = 1 }
        END { exit !found }'
}
status=0
(
    export TMPDIR="$scratch"
    run_screenshots screenshots-update "$@"
) || status=$?
waited=0
while busy && [ "$waited" -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
if busy; then
    echo "screenshots-update: still in use after a minute, left: $scratch" >&2
else
    rm -rf "$scratch"
fi
exit "$status"
