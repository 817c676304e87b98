#!/bin/sh
# Contact sheets of every picture the build draws: each list of pictures is
# drawn afresh by resgen and laid out with its aliases, small pictures at
# twice their size. Usage: tools/contact-sheet.sh [BUILD_DIR [OUT_DIR]]
# Builds resgen in BUILD_DIR (default: build) and writes LIST-N.png, one or
# more sheets per list, to OUT_DIR (default: BUILD_DIR/contact-sheets).
set -eu
. "$(dirname "$0")/screenshot-support/run.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$build/contact-sheets}
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$log" "$work"' EXIT
# Qt wants a private runtime folder; the work folder is one.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
if ! { configure_once "$here" "$build" && cmake --build "$build" --target resgen; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "contact-sheet: build failed" >&2
    exit 1
fi
resgen=$build/tools/resgen/resgen
mkdir -p "$out"
rm -f "$out"/*.png
for list in "$here"/training/resources/images/*.txt "$here"/training/resources/wskt.txt \
    "$here"/training/resources/xztp.txt "$here"/update/images/*.txt "$here"/rarez/resources/pictures.txt \
    "$here"/platform/webservice/pictures.txt; do
    [ -f "$list" ] || continue
    name=$(basename "$(dirname "$list")")-$(basename "$list" .txt)
    QT_QPA_PLATFORM=offscreen "$resgen" "$font" "$work/$name" "$work/$name.qrc" "$list"
    QT_QPA_PLATFORM=offscreen "$resgen" --sheet "$font" "$work/$name.qrc" "$out/$name"
done
echo "contact sheets in $out"
