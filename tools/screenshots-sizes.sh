#!/bin/sh
# Every screenshot script at the three common screen sizes, 1024x768,
# 1366x768 and 1920x1080, so that what is cut off, overlaps or falls outside
# a small screen shows. Each program also says on stderr which window does
# not fit the screen, which control sticks out of its parent, cuts its text
# or title, lies over a sibling or across a group box's frame, which text
# area cuts its last line, which scroll area cuts its content or tab bar a
# tab with nothing to reach the rest, which text stands out from its
# background by less than 4.5:1 (an answered question's greyed options
# and the words a drill draws on its stage too; a greyed command button's
# text by less than 3:1) and which control moved between two looks at one
# state ("layout:" lines, collected in OUT_DIR/layout.txt).
# Usage: tools/screenshots-sizes.sh [BUILD_DIR [OUT_DIR [SIZE...]]]
# Writes OUT_DIR/SIZE/PROGRAM/*.png (default OUT_DIR:
# BUILD_DIR/screenshots-sizes). A failing script is named at the end and
# makes the exit status 1; the others still run.
set -eu
tools=$(cd "$(dirname "$0")" && pwd)
build=${1:-$tools/../build}
out=${2:-$build/screenshots-sizes}
[ $# -gt 2 ] && shift 2 || set --
sizes=${*:-1024x768 1366x768 1920x1080}
mkdir -p "$out"
report=$out/layout.txt
: >"$report"
failed=
for size in $sizes; do
    for script in "$tools"/screenshots.sh "$tools"/screenshots-*.sh; do
        name=$(basename "$script" .sh)
        [ "$name" = screenshots-sizes ] && continue
        echo "== $size $name"
        if ! SCREEN=$size sh "$script" "$build" "$out/$size/$name" 2>"$out/stderr.txt" >/dev/null; then
            failed="$failed $size/$name"
        fi
        sed -n "s|^layout: |$size $name: |p" "$out/stderr.txt" >>"$report"
        grep -v '^layout: ' "$out/stderr.txt" >&2 || true
    done
done
rm -f "$out/stderr.txt"
echo "layout problems: $(wc -l <"$report") (see $report)"
if [ -n "$failed" ]; then
    echo "failed:$failed" >&2
    exit 1
fi
