# Sourced by the screenshot scripts: run_screenshots PROGRAM [BUILD_DIR [OUT_DIR]]
# builds the screenshot program PROGRAM (tools/PROGRAM) in BUILD_DIR (default:
# build) and runs it on a virtual X display, writing into OUT_DIR (default:
# BUILD_DIR/PROGRAM). The display is SCREEN pixels (WIDTHxHEIGHT, default
# 1280x1024); a script may set another default before it calls.
#
# configure_once SOURCE_DIR BUILD_DIR configures BUILD_DIR only when it is
# not configured yet: a configured folder keeps its generator and options,
# and its build step configures again by itself when a CMakeLists changed.
configure_once() {
    if [ ! -f "$2/CMakeCache.txt" ]; then
        cmake -S "$1" -B "$2" -G Ninja
    elif [ ! -f "$2/build.ninja" ] && [ ! -f "$2/Makefile" ]; then
        # A configure that stopped half-way: finished with the folder's
        # own generator.
        cmake -S "$1" -B "$2"
    fi
}

run_screenshots() {
    program=$1
    here=$(cd "$(dirname "$0")/.." && pwd)
    build=${2:-$here/build}
    out=${3:-$build/$program}
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    if ! { configure_once "$here" "$build" && cmake --build "$build" --target "$program"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "$program: build failed" >&2
        exit 1
    fi
    screen=${SCREEN:-1280x1024}
    case $screen in
    [0-9]*x[0-9]*) ;;
    *)
        echo "$program: SCREEN must be WIDTHxHEIGHT, not $screen" >&2
        exit 1
        ;;
    esac
    mkdir -p "$out"
    LANG=C.UTF-8 LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 ${screen}x24" \
        "$build/tools/$program/$program" "$out"
}
