#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer for a while.
#   tools/fuzz.sh [SECONDS [TARGET...]]    (300 s each unless told; all targets)
# JOBS=N limits the build to N compiler processes, as for tools/build.sh.
# Installs clang and its fuzzer runtime from Debian when missing, builds the
# targets with -fsanitize=fuzzer,address,undefined into build-fuzz/ and runs
# each over a copy of its seed corpus (fuzz/corpus/NAME/) in
# build-fuzz/fuzz-runs/NAME/, so the seeds in the source tree stay as they
# are. An input that breaks a property or crashes is saved there as
# crash-* (or leak-*, timeout-*); replay it with
#   build-fuzz/fuzz/fuzz_NAME build-fuzz/fuzz-runs/NAME/crash-...
# A summary line per target (executions, findings) goes to the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    # Every target has its seed corpus; the folders name them all.
    targets=()
    for corpus in fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

# JOBS=N limits the build to N compiler processes (default: one per core).
# Ninja takes -j 0 for no limit at all: a JOBS of only zeros is refused too.
jobs=()
if [ -n "${JOBS:-}" ]; then
    case $JOBS in *[!0-9]*) ;; *[1-9]*) jobs=(-j "$((10#$JOBS))") ;; esac
    if ((${#jobs[@]} == 0)); then
        echo "JOBS must be a positive number, not $JOBS" >&2
        exit 2
    fi
fi

. tools/install-missing.sh
install_missing clang libclang-rt-14-dev

# The picture generator runs during the build with the address checks on;
# its process-lifetime allocations are no finding.
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}" "${jobs[@]}"

# Leaks count, as every other finding; undefined behaviour stops the run.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8

summary=()
status=0
for name in "${targets[@]}"; do
    run=build-fuzz/fuzz-runs/$name
    rm -rf "$run"
    mkdir -p "$run/corpus"
    cp fuzz/corpus/"$name"/* "$run/corpus/"
    echo "== fuzz_$name for $seconds s"
    # A finding ends the run; the others still run.
    if (cd "$run" && "$OLDPWD/build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 \
            -rss_limit_mb=4096 -print_final_stats=1 corpus >log.txt 2>&1); then
        :
    else
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log.txt" | tail -1)
    findings=$(find "$run" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    summary+=("fuzz_$name: ${runs:-?} executions, $findings findings ($run)")
    tail -5 "$run/log.txt"
done
printf '%s\n' "${summary[@]}"
exit $status
