/*
 * Time for tests that moves only through advance and waits, with the clock installed while it
 * lives.
 */
#include "ManualClock.h"

#include <QCoreApplication>

ManualClock::ManualClock(qint64 start)
    : m_now(start)
{
    Clock::install(this);
}

ManualClock::~ManualClock()
{
    // Uninstalls only while still current, so a clock installed later stays in place.
    if (Clock::current() == this)
        Clock::install(nullptr);
}

qint64 ManualClock::msecsSinceEpoch() const
{
    return m_now;
}

void ManualClock::waitProcessingEvents(int ms)
{
    m_waits.append(ms);
    QCoreApplication::processEvents();
    m_now += qMax(0, ms);
}

void ManualClock::advance(qint64 ms)
{
    m_now += ms;
}

QList<int> ManualClock::waits() const
{
    return m_waits;
}
