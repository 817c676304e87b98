#!/bin/bash
# The courseware store cut by a lost display. The child of
# tst_exitduringstore reads and stores a package of 3,000 articles, as a
# first login does, on a virtual X display of its own and with the GL
# integration off, as the trainer runs; the display's server is killed at a
# point spread over the reading and storing, counted from the moment the
# child has opened its store (its display is connected by then), to a
# little past the store's end. Each run is counted by how it ended:
#   display broke    Qt saw the connection go and ended the child by exit(1)
#   finished         the store was done before the cut (exit status 7)
#   CRASH            a signal: the run's folder (with its core file, where
#                    the system writes one there) is kept
#   HANG             still running 180 s after the cut
# and by what its store then holds: the whole package or nothing; a part of
# it is counted as PARTIAL.
# Usage: tools/lost-display.sh [BUILD_DIR [RUNS]]   (default: build, 90)
# Prints one line per run and the counts; the exit status is 1 when any run
# crashed, hung or left part of the package.
set -u
tools=$(cd "$(dirname "$0")" && pwd)
build=${1:-$tools/../build}
runs=${2:-90}
. "$tools/screenshot-support/run.sh"
if ! { configure_once "$tools/.." "$build" && cmake --build "$build" --target tst_exitduringstore; } >/dev/null 2>&1; then
    echo "lost-display: building tst_exitduringstore failed" >&2
    exit 1
fi
child=$(cd "$build" && pwd)/tests/web/tst_exitduringstore
work=$(mktemp -d)
ulimit -c unlimited 2>/dev/null

# One run in FOLDER on a display of its own, the server killed DELAY ms
# after the child opened its store (none: never). Sets status to the
# child's.
run_once() {
    folder=$1
    delay=$2
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
    server=$!
    for _ in $(seq 200); do
        [ -s "$folder/display" ] && break
        sleep 0.05
    done
    (cd "$folder" && DISPLAY=:$(cat "$folder/display") QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none \
        exec timeout -s KILL 180 "$child" --cut "$folder" none 0 >"$folder/out" 2>"$folder/err") &
    pid=$!
    if [ "$delay" != none ]; then
        while kill -0 "$pid" 2>/dev/null && ! grep -qs "数据库打开成功" "$folder/err"; do
            sleep 0.01
        done
        sleep "$(awk "BEGIN { print $delay / 1000 }")"
        kill -KILL "$server" 2>/dev/null
    fi
    { wait "$pid"; } 2>/dev/null
    status=$?
    kill -KILL "$server" 2>/dev/null
    { wait "$server"; } 2>/dev/null
}

# A run not cut says how long it read and stored: the cuts are spread over
# that and the note's pause between, and a fifth more.
mkdir "$work/whole"
run_once "$work/whole" none
if [ "$status" -ne 7 ]; then
    echo "lost-display: a run on a display that stayed ended with status $status" >&2
    cat "$work/whole/err" >&2
    rm -rf "$work"
    exit 1
fi
IFS='|' read -r _ readMs storeMs <"$work/whole/out"
length=$(((readMs + 100 + storeMs) * 6 / 5))
echo "a run not cut: read in $readMs ms, stored in $storeMs ms; cuts spread over $length ms"

declare -A counts
failed=0
for ((i = 0; i < runs; i++)); do
    folder=$work/run$i
    mkdir "$folder"
    delay=$((i * length / runs))
    run_once "$folder" "$delay"
    case $status in
    7) end=finished ;;
    1) end="display broke" ;;
    137) end=HANG ;;
    *) end="status $status" ;;
    esac
    if [ "$status" -gt 128 ] && [ "$status" -ne 137 ]; then
        end="CRASH (signal $((status - 128)))"
    fi
    stored=$(QT_QPA_PLATFORM=offscreen "$child" --stored "$folder" 2>/dev/null)
    [ "$stored" = WHOLE ] || [ "$stored" = NOTHING ] || stored="PARTIAL: $stored"
    echo "cut at $delay ms: $end, $stored"
    counts[$end]=$((${counts[$end]:-0} + 1))
    case "$end $stored" in
    CRASH* | HANG* | *PARTIAL*)
        failed=1
        mv "$folder" "$work/kept-$i"
        echo "  kept: $work/kept-$i"
        ;;
    *) rm -rf "$folder" ;;
    esac
done
for end in "${!counts[@]}"; do
    echo "$end: ${counts[$end]}"
done
rm -rf "$work/whole"
rmdir "$work" 2>/dev/null
exit $failed
