/*
 * Gives the current time in milliseconds since the epoch and a wait that keeps events flowing;
 * current() returns an installed clock, else a built-in system one.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>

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
    const qint64 start = msecsSinceEpoch();
    // A wait of zero or less returns at once.
    while (msecsSinceEpoch() - start < ms)
        QCoreApplication::processEvents();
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
