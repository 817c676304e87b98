#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

// Wall-clock time and the waits that keep processing events. Tests
// install a clock of their own so that such waits take no real time.
class Clock
{
public:
    virtual ~Clock();

    // For time stamps only: the wall clock may be set back or forward at
    // any moment, so a duration is never measured on it.
    virtual qint64 msecsSinceEpoch() const;
    // Milliseconds on a clock that never goes back and ignores changes of
    // the wall clock; only differences mean anything. Waits and every other
    // duration are measured on it.
    virtual qint64 monotonicMsecs() const;
    // Returns after at least ms milliseconds of this clock's monotonic
    // time, processing all pending events in between, and at least once
    // (also for 0). A handler of a window waits through HandlerWait, which
    // keeps the window alive until the handler has returned.
    virtual void waitProcessingEvents(int ms);
    // Runs action once, ms milliseconds from now, from the event loop;
    // not at all when context is gone by then.
    virtual void singleShot(int ms, QObject *context, std::function<void()> action);

    // The clock in use: the system clock unless a test installed its own.
    static Clock *current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock *clock);
};
