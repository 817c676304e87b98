#!/usr/bin/env bash
# Sets up a Debian 12 machine (installs only what is missing), builds the
# programs and the tests, then starts the trainer or runs every test.
#   tools/build.sh run    build the programs, start the local web service
#                         and Redudade
#   tools/build.sh test   build everything, have clang read every source as
#                         well, and run the test suite (CTest)
#   tools/build.sh asan   build with AddressSanitizer into build-asan/ and run
#                         the test suite with leak detection on
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in run|test|asan) ;; *) echo "usage: $0 run|test|asan" >&2; exit 2 ;; esac

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5sql5 qtmultimedia5-dev libqt5multimedia5-plugins
    libqt5webkit5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libsqlcipher-dev libkdsoap-dev zlib1g-dev fonts-wqy-microhei
    fonts-arphic-ukai fonts-arphic-uming fonts-liberation2 espeak-ng
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    xvfb xauth curl
)
# The test command has clang read every source as well (tools/clang-check.sh).
[ "$mode" != test ] || packages+=(clang)
. tools/install-missing.sh
install_missing "${packages[@]}"

# JOBS=N limits the build to N compiler processes (default: one per core).
jobs=()
if [ -n "${JOBS:-}" ]; then
    case $JOBS in *[!0-9]* | 0) echo "JOBS must be a positive number, not $JOBS" >&2; exit 2 ;; esac
    jobs=(-j "$JOBS")
fi

if [ "$mode" = asan ]; then
    sanitize="-fsanitize=address -fno-omit-frame-pointer"
    # RelWithDebInfo has Qt define QT_NO_DEBUG, which drops every Q_ASSERT:
    # this run keeps them (the service's own checks of its running sums,
    # Qt's of indices), as a Debug build would.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$sanitize -DQT_FORCE_ASSERTS" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
        -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" -DTEST_TIMEOUT=360 >/dev/null
    # The generators run during the build are sanitized too; their leaks do
    # not concern the suite.
    ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan "${jobs[@]}"
    cd build-asan
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$PWD/../tools/lsan.supp:print_suppressions=0"
    exec ctest --output-on-failure --parallel "$(nproc)"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if [ "$mode" = run ]; then
    # Only what the run needs: the tests and benchmarks are left for
    # "tools/build.sh test".
    echo "Building the three programs, the local web service and their pictures, sounds and"
    echo "font into build/ (the first time takes a few minutes; see README.md)..."
    cmake --build build --target programs "${jobs[@]}"
else
    echo "Building the programs, the tests and the benchmarks into build/..."
    cmake --build build "${jobs[@]}"
fi

if [ "$mode" = run ]; then
    # The trainer talks to the local stand-in of the web service on
    # 127.0.0.1:8765; the site and the forum pages come from it too (the
    # forum under the host name "localhost").
    port=8765
    program_dir=$(cd build/program && pwd -P)
    build/tools/setconfig/setconfig build/program \
        WEBSERVICE/Host=127.0.0.1 WEBSERVICE/Port=$port \
        WEB/Host=127.0.0.1:$port WEB/ForumHost=localhost:$port
    # The updater's settings and local list for the local service: one file
    # of its update folder is new here until the update has been installed.
    sh tools/update-demo.sh build build/webservice/update http://127.0.0.1:$port/update/list

    if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
        echo "Port $port on 127.0.0.1 is taken: stop what listens there and run again." >&2
        exit 1
    fi
    log=build/webservice.log
    build/platform/webservice/webservice --data build/webservice --port $port >"$log" 2>&1 &
    service=$!
    for _ in $(seq 50); do
        grep -q 'listening on' "$log" 2>/dev/null && break
        kill -0 "$service" 2>/dev/null || break
        sleep 0.2
    done
    if ! grep -q 'listening on' "$log" 2>/dev/null; then
        echo "The local web service did not start:" >&2
        cat "$log" >&2
        kill "$service" 2>/dev/null || true
        exit 1
    fi
    cat "$log"
    trap 'kill "$service" 2>/dev/null || true' INT TERM EXIT

    # The demo update is pending while a file of the service's update
    # folder has no record "stamp|path" in the updater's update.xml (GBK,
    # records separated by U+001E); update.sh adds them once installed.
    demo_update_pending() {
        local updates=build/webservice/update list=build/program/update.xml records path
        [ -d "$updates" ] || updates=platform/webservice/seed/update
        [ -s "$list" ] || return 0
        records=$(iconv -f GBK -t UTF-8 "$list" | tr '\036' '\n') || return 0
        while IFS= read -r path; do
            grep -qxF -- "$(sha256sum < "$updates/$path" | cut -c1-16)|$path" <<<"$records" || return 0
        done < <(cd "$updates" && find . -type f | sed 's|^\./||')
        return 1
    }
    echo "Starting Redudade (its own messages go to build/program/Redudade.log;"
    echo "TRAINER_DEBUG=1 shows them here too)."
    if demo_update_pending; then
        echo "The demo update is not installed yet: the updater's window (\"检查新版本\") comes"
        echo "up below the login window. \"确认更新\" asks to close the trainer, installs one"
        echo "file and starts the trainer again; closing the window (or Esc) skips it until the"
        echo "trainer starts again, as it does after a password change."
    fi

    # The service lives while a program works in the program folder: the
    # trainer, a restarted trainer, Doder, the updater and its update.sh.
    # Once none has for 3 s, it stops.
    bash tools/watch-program-folder.sh "$program_dir" "$service" 3 &
    # The updater stops the trainer (SIGTERM) to install an update and then
    # starts it again; the shell would report the stopped trainer with a
    # bare "Terminated". The shell's report goes nowhere, the trainer's own
    # messages reach the terminal as before.
    { (cd build/program && ./Redudade) 2>&3 3>&-; } 3>&2 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    exit 0
fi
# GCC builds; the fuzz targets are built with clang (tools/fuzz.sh), and a
# source only one of them accepts fails here rather than there.
bash tools/clang-check.sh build
cd build
exec ctest --output-on-failure --parallel "$(nproc)"
