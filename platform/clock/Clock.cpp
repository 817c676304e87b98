#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace {

Clock *installed = nullptr;

} // namespace

Clock::~Clock() = default;

qint64 Clock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void Clock::waitProcessingEvents(int ms)
{
    // Pending events are processed at least once, also for a wait of 0: a
    // loop that only needs to stay responsive waits 0 between its steps.
    const qint64 start = msecsSinceEpoch();
    do
        QCoreApplication::processEvents();
    while (msecsSinceEpoch() - start < ms);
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
