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
    const qint64 start = msecsSinceEpoch();
    while (msecsSinceEpoch() - start < ms)
        QCoreApplication::processEvents();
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
