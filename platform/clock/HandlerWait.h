#pragma once

#include <QObject>

#include <functional>

// A wait inside an event handler of a window (a click, a timer, a key):
// the clock's busy wait, with the window kept alive until the handler has
// returned. Events handled during the wait may close the window; Qt would
// then delete it (deleteLater, WA_DeleteOnClose) from within the wait,
// and the handler, and the Qt code that called it (a signal mapper, a
// button group), would return into freed memory.
//
// While any wait holds it, the deferred deletion of the owner and of every
// object above it is held back; it is posted again once the last such wait
// has returned, so it runs when control is back in the event loop. A
// direct delete is not held back. GUI thread only.
class HandlerWait
{
public:
    // Waits ms on the installed clock, processing events. False when the
    // owner is gone or closing (its deletion, or that of an object above
    // it, was asked for during the wait): the caller then returns at once
    // and leaves the window alone.
    static bool wait(QObject *owner, int ms);

    // Waits, processing events, until done() holds, looked at again each
    // time `sender` emits `signal` (work on another thread telling its
    // end): no time passes on the clock for it and nothing polls. False as
    // wait() is, the moment the owner is gone or closing.
    template<typename Sender, typename Signal>
    static bool waitUntil(QObject *owner, Sender *sender, Signal signal, const std::function<bool()> &done)
    {
        return waitUntil(owner, [&](const std::function<void()> &wake) {
            return QObject::connect(sender, signal, sender, wake);
        }, done);
    }

private:
    static bool waitUntil(QObject *owner,
                          const std::function<QMetaObject::Connection(const std::function<void()> &)> &connectWake,
                          const std::function<bool()> &done);
};
