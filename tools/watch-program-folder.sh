#!/usr/bin/env bash
# Ends the local web service once no program of the program folder has run
# for IDLE seconds (default 3): the trainer, Doder, the updater and its
# update.sh, and a trainer that restarted itself or that update.sh started.
# Returns when the service has ended, whoever ended it. Asked to end, the
# service finishes the call it is on first; one still there 10 s later is
# reported, and the watcher returns 1.
# Usage: tools/watch-program-folder.sh PROGRAM_DIR SERVICE_PID [IDLE]
#
# While the trainer or Doder runs, the watcher waits on the lock it holds
# (locked with flock for as long as it runs): one "flock" every 2 s, which
# returns at once when the program ends. Otherwise a pass costs no process:
# the updater and update.sh, which hold no lock, work in the program folder,
# and "[ /proc/PID/cwd -ef DIR ]" is a test of the shell itself; between
# passes the shell waits in its own "read -t" on a FIFO nobody writes, where
# a "sleep" four times a second cost 1.4 s of CPU every 10 s on a busy
# machine. A lock file is read no further than a process id needs.
set -u
dir=$1
service=$2
idle=${3:-3}
case $idle in '' | *[!0-9]*) echo "IDLE must be a whole number of seconds, not $idle" >&2; exit 2 ;; esac

# Microseconds since the epoch, whatever the locale's decimal point (set
# without a command substitution, which would start a subshell).
now=0
clock() { now=${EPOCHREALTIME//[!0-9]/}; now=$((10#$now)); }

# The FIFO is opened for reading and writing, so the open does not wait for
# a writer; its name goes at once, the open descriptor stays.
fifo_dir=$(mktemp -d) || exit 1
mkfifo "$fifo_dir/nap" && exec {nap}<>"$fifo_dir/nap"
opened=$?
rm -rf "$fifo_dir"
[ "$opened" -eq 0 ] || exit 1
pause() { read -r -t "$1" -u "$nap" _; }

# The longest wait on a held lock: how soon the watcher sees the service
# gone while a program runs on (Ctrl-C in the run command).
lock_wait=2
have_flock=0
command -v flock >/dev/null 2>&1 && have_flock=1

# Whether the service still runs. One that has ended but whose parent has
# not yet taken its status (a zombie) has ended, though "kill -0" still
# finds it. The state follows the last ")" of the stat line; the name
# before it may hold anything.
service_runs() {
    local stat
    kill -0 "$service" 2>/dev/null || return 1
    { read -r stat < "/proc/$service/stat"; } 2>/dev/null || return 0
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

works_here() { [ -e "/proc/$1" ] && [ "/proc/$1/cwd" -ef "$dir" ]; }

# 0: a program of the folder holds its lock, and held it through the wait;
# 2: a program works in the folder (the wait, if any, ended early);
# 1: none does.
busy() {
    local lock pid proc fd
    for lock in "$dir/TrainingAppMutex.lock" "$dir/rarez.lock"; do
        # A lock file is read only when it is a regular file: a FIFO in its
        # place would block the read. A process id needs a few characters:
        # 32 are read at most, whatever the file holds.
        [ -f "$lock" ] && [ ! -L "$lock" ] || continue
        pid=
        read -r -N 32 pid < "$lock" 2>/dev/null
        pid=${pid%%$'\n'*}
        case $pid in '' | *[!0-9]*) continue ;; esac
        works_here "$pid" || continue
        [ "$have_flock" -eq 1 ] || return 2
        { exec {fd}< "$lock"; } 2>/dev/null || return 2
        # A shared lock is granted only once the program's lock is gone.
        flock -s -w "$lock_wait" "$fd" 2>/dev/null
        local got=$?
        exec {fd}<&-
        [ "$got" -eq 0 ] && return 2
        return 0
    done
    for proc in /proc/[0-9]*; do
        [ "$proc/cwd" -ef "$dir" ] && return 2
    done
    return 1
}

# The quiet time counts from the first pass that finds nothing running, so
# the service ends between IDLE and IDLE + 0.5 s after the last program.
idle_since=
while service_runs; do
    clock
    busy
    state=$?
    if [ "$state" -ne 1 ]; then
        idle_since=
        [ "$state" -eq 0 ] && continue
    elif [ -z "$idle_since" ]; then
        idle_since=$now
    elif [ $((now - idle_since)) -ge $((idle * 1000000)) ]; then
        kill "$service" 2>/dev/null
        break
    fi
    pause 0.25
done

# The service ends between two calls: it may take a moment after the kill.
end_wait=10
clock
asked=$now
while service_runs; do
    clock
    if [ $((now - asked)) -ge $((end_wait * 1000000)) ]; then
        echo "watch-program-folder: the local web service (process $service) still runs $end_wait s after it was asked to end" >&2
        exit 1
    fi
    pause 0.1
done
exit 0
