#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

Clock *installed = nullptr;

} // namespace

Clock::~Clock() = default;

qint64 Clock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMsecs() const
{
    // QElapsedTimer reads the system's monotonic clock.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

void Clock::waitProcessingEvents(int ms)
{
    // Pending events are processed at least once, also for a wait of 0: a
    // loop that only needs to stay responsive waits 0 between its steps.
    // Measured on the monotonic clock: a wall clock set back an hour would
    // otherwise freeze the trainer for that hour.
    const qint64 start = monotonicMsecs();
    QCoreApplication::processEvents();
    // Between events the thread sleeps in the event dispatcher instead of
    // asking again and again; the timer wakes it when the time is up. The
    // time is still read from this clock, and the timer is started afresh
    // each round, so an event handled on the way (a nested wait among them)
    // cannot leave the loop asleep past its end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const qint64 left = ms - (monotonicMsecs() - start);
        if (left <= 0)
            break;
        wake.start(int(qMin<qint64>(left, ms)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void Clock::singleShot(int ms, QObject *context, std::function<void()> action)
{
    QTimer::singleShot(ms, context, std::move(action));
}

Clock *Clock::current()
{
    static Clock systemClock;
    return installed ? installed : &systemClock;
}

void Clock::install(Clock *clock)
{
    installed = clock;
}
