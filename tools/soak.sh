#!/usr/bin/env bash
# tools/soak.sh N [BUILD_DIR]
#
# Runs N rounds, each the whole test suite (ctest in the build folder) and
# the real trainer's start and exit (in a fresh copy of the program folder,
# under Xvfb: wait for the login window, close it, wait for the program to
# end; every other round closes it the moment it shows, while the splash
# screen may still be up and start-up not yet ended), and prints how many runs failed and how many hung, also after each
# round, so that a soak cut short still tells its figures.
# A test still running after SOAK_TEST_HANG seconds (default 100, below
# CTest's 120 s limit that then ends it) and a trainer not ended
# SOAK_TRAINER_HANG seconds (default 30) after its login window was closed
# count as hung; their stacks are taken with gdb when it is there, and the
# process is killed. Logs and stacks go to BUILD_DIR/soak/<time>/.
# Not part of the test command: a soak of 30 takes the better part of an hour.
#
# SOAK_JOBS sets ctest's -j (default 4); SOAK_SKIP_SUITE=1 or
# SOAK_SKIP_TRAINER=1 leave one half out.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

# One X server for the whole soak; the trainer rounds need it.
if [ -z "${SOAK_IN_XVFB:-}" ] && [ "${SOAK_SKIP_TRAINER:-0}" != 1 ]; then
    SOAK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$@"
fi

rounds=${1:-}
build=${2:-$root/build}
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ]; then
    echo "usage: tools/soak.sh N [BUILD_DIR]" >&2
    exit 2
fi
build=$(cd "$build" && pwd) || exit 2
jobs=${SOAK_JOBS:-4}
test_hang=${SOAK_TEST_HANG:-100}
trainer_hang=${SOAK_TRAINER_HANG:-30}
# The splash screen's waits take 3 s; a start far slower than that hangs.
login_bound=${SOAK_LOGIN_BOUND:-60}

# The stacks of every thread of a process, into a file; nothing without gdb.
capture_stack() {
    local pid=$1 file=$2
    if command -v gdb >/dev/null 2>&1; then
        timeout 60 gdb -p "$pid" -batch -nx -ex "set pagination off" -ex "thread apply all bt" >"$file" 2>&1
    else
        echo "gdb not found: no stack of $pid" >"$file"
    fi
}

# Processes whose program lies inside a folder: what a trainer run left
# behind there (the updater it starts among them).
processes_in() {
    local folder=$1 exe pid
    for exe in /proc/[0-9]*/exe; do
        pid=${exe#/proc/}
        pid=${pid%/exe}
        case "$(readlink "$exe" 2>/dev/null)" in
            "$folder"/*) echo "$pid" ;;
        esac
    done
}

# One start and exit of the trainer; prints ok, failed or hung.
trainer_round() {
    local out=$1 round=$2
    local copy
    copy=$(mktemp -d "${TMPDIR:-/tmp}/soak-program.XXXXXX")
    cp -a "$build/program/." "$copy/"
    local log=$out/trainer-$round.log
    "$copy/Redudade" >"$log" 2>&1 &
    local pid=$!
    local verdict=ok
    local moment=settled
    [ $((round % 2)) -eq 0 ] && moment=early
    if ! python3 "$out/close_login.py" "$pid" "$login_bound" "$moment" >>"$log" 2>&1; then
        verdict=failed
        echo "login window not closed within ${login_bound} s" >>"$log"
    fi
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$((trainer_hang * 10))" ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        verdict=hung
        capture_stack "$pid" "$out/trainer-$round.stack"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        local rc=$?
        if [ "$rc" -ne 0 ] && [ "$verdict" = ok ]; then
            verdict=failed
            echo "exit code $rc" >>"$log"
        fi
    fi
    # The updater started with the trainer, and anything else of the copy.
    local left
    for left in $(processes_in "$copy"); do
        kill -KILL "$left" 2>/dev/null
    done
    rm -rf "$copy"
    echo "$verdict"
}

# Finds the trainer's login window (a shown top-level window of that
# process that is not the splash screen) and asks it to close, as a window
# manager's close button does: "settled" once the splash screen has gone,
# "early" as soon as the login window shows.
write_closer() {
    cat >"$1" <<'PY'
import ctypes, sys, time
from ctypes import POINTER, byref, c_char_p, c_int, c_long, c_uint, c_ubyte, c_ulong, c_void_p

pid, bound = int(sys.argv[1]), float(sys.argv[2])
early = len(sys.argv) > 3 and sys.argv[3] == "early"
x = ctypes.cdll.LoadLibrary("libX11.so.6")
Window = Atom = c_ulong
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XDefaultRootWindow.restype = Window
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XInternAtom.restype = Atom
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XQueryTree.argtypes = [c_void_p, Window, POINTER(Window), POINTER(Window), POINTER(POINTER(Window)), POINTER(c_uint)]
x.XGetWindowProperty.argtypes = [c_void_p, Window, Atom, c_long, c_long, c_int, Atom, POINTER(Atom), POINTER(c_int),
                                 POINTER(c_ulong), POINTER(c_ulong), POINTER(POINTER(c_ubyte))]
x.XFree.argtypes = [c_void_p]
x.XSendEvent.argtypes = [c_void_p, Window, c_int, c_long, c_void_p]
x.XFlush.argtypes = [c_void_p]
x.XSync.argtypes = [c_void_p, c_int]


class Attributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int), ("border_width", c_int),
                ("depth", c_int), ("visual", c_void_p), ("root", Window), ("klass", c_int), ("bit_gravity", c_int),
                ("win_gravity", c_int), ("backing_store", c_int), ("backing_planes", c_ulong),
                ("backing_pixel", c_ulong), ("save_under", c_int), ("colormap", c_ulong), ("map_installed", c_int),
                ("map_state", c_int), ("all_event_masks", c_long), ("your_event_mask", c_long),
                ("do_not_propagate_mask", c_long), ("override_redirect", c_int), ("screen", c_void_p)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", Window), ("message_type", Atom), ("format", c_int), ("l", c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", c_long * 24)]


x.XGetWindowAttributes.argtypes = [c_void_p, Window, POINTER(Attributes)]
# A window that goes away between listing and asking must not end us.
ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)
ignore_errors = ERROR_HANDLER(lambda display, error: 0)
x.XSetErrorHandler(ignore_errors)

display = None
deadline = time.time() + bound
while display is None and time.time() < deadline:
    display = x.XOpenDisplay(None)
    if not display:
        display = None
        time.sleep(0.2)
if display is None:
    print("no X display")
    sys.exit(1)
root = x.XDefaultRootWindow(display)
atom = lambda name: x.XInternAtom(display, name.encode(), 0)
PID, WINDOW_TYPE, SPLASH = atom("_NET_WM_PID"), atom("_NET_WM_WINDOW_TYPE"), atom("_NET_WM_WINDOW_TYPE_SPLASH")
PROTOCOLS, DELETE = atom("WM_PROTOCOLS"), atom("WM_DELETE_WINDOW")


def cardinals(window, prop):
    kind, fmt, count, after = Atom(), c_int(), c_ulong(), c_ulong()
    data = POINTER(c_ubyte)()
    if x.XGetWindowProperty(display, window, prop, 0, 16, 0, 0, byref(kind), byref(fmt), byref(count),
                            byref(after), byref(data)) != 0 or not data:
        return []
    values = [ctypes.cast(data, POINTER(c_ulong))[i] for i in range(count.value)] if fmt.value == 32 else []
    x.XFree(data)
    return values


def login_windows():
    parent, root_back = Window(), Window()
    children, count = POINTER(Window)(), c_uint()
    if not x.XQueryTree(display, root, byref(root_back), byref(parent), byref(children), byref(count)):
        return []
    found, splash = [], False
    for i in range(count.value):
        window = children[i]
        attributes = Attributes()
        if not x.XGetWindowAttributes(display, window, byref(attributes)) or attributes.map_state != 2:
            continue
        if cardinals(window, PID) != [pid]:
            continue
        if SPLASH in cardinals(window, WINDOW_TYPE):
            splash = True
        else:
            found.append(window)
    if children:
        x.XFree(children)
    # The start ends when the splash screen gives way to the login window.
    return found if early or not splash else []


while time.time() < deadline:
    windows = login_windows()
    if windows:
        if not early:
            # Shown: give the program a moment to finish its start before the close.
            time.sleep(0.5)
        for window in windows:
            event = Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = PROTOCOLS
            event.xclient.format = 32
            event.xclient.l[0] = DELETE
            x.XSendEvent(display, window, 0, 0, byref(event))
        x.XSync(display, 0)
        print("closed %d window(s), %s" % (len(windows), "early" if early else "settled"))
        sys.exit(0)
    # An early close has to catch the short time before start-up ends.
    time.sleep(0.01 if early else 0.2)
print("no login window")
sys.exit(1)
PY
}

# One run of the whole suite; prints ok, failed or hung and the tests that
# did not pass.
suite_round() {
    local out=$1 round=$2
    local log=$out/suite-$round.log
    (cd "$build" && exec ctest -j"$jobs" --output-on-failure) >"$log" 2>&1 &
    local ctest=$!
    local dumped=" "
    while kill -0 "$ctest" 2>/dev/null; do
        # A test running longer than the bound is taken as hung: its stack
        # is kept before CTest's own limit ends it.
        local line
        while read -r line; do
            set -- $line
            local pid=$1 age=$2 name=$3
            if [ "$age" -ge "$test_hang" ] && [[ "$dumped" != *" $pid "* ]]; then
                capture_stack "$pid" "$out/suite-$round-$name-$pid.stack"
                dumped="$dumped$pid "
            fi
        done < <(ps -o pid=,etimes=,comm= --ppid "$ctest" 2>/dev/null)
        sleep 2
    done
    wait "$ctest"
    local rc=$?
    local verdict=ok
    if grep -q "\*\*\*Timeout" "$log"; then
        verdict=hung
    elif [ "$rc" -ne 0 ]; then
        verdict=failed
    fi
    local bad
    bad=$(grep -E "^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Child aborted|Exception)" "$log" |
          sed -E 's/^\s*[0-9]+ - //' | tr '\n' ';')
    echo "$verdict ${bad:+($bad)}"
}

out=$build/soak/$(date -u +%Y%m%d-%H%M%S)
mkdir -p "$out"
write_closer "$out/close_login.py"
echo "soak: $rounds rounds, logs in $out"
if [ "${SOAK_SKIP_TRAINER:-0}" != 1 ] && [ ! -x "$build/program/Redudade" ]; then
    echo "no trainer at $build/program/Redudade" >&2
    exit 2
fi

suite_runs=0 suite_failed=0 suite_hung=0
trainer_runs=0 trainer_failed=0 trainer_hung=0
summary() {
    echo "test suite:         $suite_runs runs, $suite_failed failed, $suite_hung hung"
    echo "trainer start+exit: $trainer_runs runs, $trainer_failed failed, $trainer_hung hung"
}
for round in $(seq 1 "$rounds"); do
    if [ "${SOAK_SKIP_SUITE:-0}" != 1 ]; then
        result=$(suite_round "$out" "$round")
        suite_runs=$((suite_runs + 1))
        case $result in
            hung*) suite_hung=$((suite_hung + 1)) ;;
            failed*) suite_failed=$((suite_failed + 1)) ;;
        esac
        echo "round $round suite: $result"
    fi
    if [ "${SOAK_SKIP_TRAINER:-0}" != 1 ]; then
        result=$(trainer_round "$out" "$round")
        trainer_runs=$((trainer_runs + 1))
        case $result in
            hung) trainer_hung=$((trainer_hung + 1)) ;;
            failed) trainer_failed=$((trainer_failed + 1)) ;;
        esac
        echo "round $round trainer: $result"
    fi
    summary | sed "s/^/after round $round: /"
done

echo
summary
[ $((suite_failed + suite_hung + trainer_failed + trainer_hung)) -eq 0 ]
