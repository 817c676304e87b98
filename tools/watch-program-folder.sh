#!/usr/bin/env bash
# Ends the local web service once no program of the program folder has run
# for IDLE seconds (default 3): the trainer, Doder, the updater and its
# update.sh, and a trainer that restarted itself or that update.sh started.
# Returns when the service has ended, whoever ended it.
# Usage: tools/watch-program-folder.sh PROGRAM_DIR SERVICE_PID [IDLE]
#
# A pass costs no process: the trainer and Doder name their process in
# their lock files, and the updater and update.sh, which hold no lock, work
# in the program folder; "[ /proc/PID/cwd -ef DIR ]" is a test of the shell
# itself. Starting a program per running process, as "readlink" would,
# made one pass take seconds on a busy machine. The only process started is
# the sleep between passes.
set -u
dir=$1
service=$2
idle=${3:-3}
case $idle in '' | *[!0-9]*) echo "IDLE must be a whole number of seconds, not $idle" >&2; exit 2 ;; esac

# Microseconds since the epoch, whatever the locale's decimal point (set
# without a command substitution, which would start a subshell).
now=0
clock() { now=${EPOCHREALTIME//[!0-9]/}; now=$((10#$now)); }

works_here() { [ -e "/proc/$1" ] && [ "/proc/$1/cwd" -ef "$dir" ]; }

busy() {
    local lock pid proc
    for lock in "$dir/TrainingAppMutex.lock" "$dir/rarez.lock"; do
        # A lock file is read only when it is a regular file: a FIFO in its
        # place would block the read.
        [ -f "$lock" ] && [ ! -L "$lock" ] || continue
        pid=
        read -r pid < "$lock" 2>/dev/null
        case $pid in '' | *[!0-9]*) continue ;; esac
        works_here "$pid" && return 0
    done
    for proc in /proc/[0-9]*; do
        [ "$proc/cwd" -ef "$dir" ] && return 0
    done
    return 1
}

# The quiet time counts from the first pass that finds nothing running, so
# the service ends between IDLE and IDLE + 0.5 s after the last program.
idle_since=
while kill -0 "$service" 2>/dev/null; do
    clock
    if busy; then
        idle_since=
    elif [ -z "$idle_since" ]; then
        idle_since=$now
    elif [ $((now - idle_since)) -ge $((idle * 1000000)) ]; then
        kill "$service" 2>/dev/null
        break
    fi
    sleep 0.25
done
