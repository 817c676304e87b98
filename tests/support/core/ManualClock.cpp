/*
 * Keeps a monotonic time that moves only through advance(), and a wall time derived from it by a
 * shift. Pending single shots sit in an unordered list, and advance() picks the earliest on each
 * pass. Busy waits run one pass of events and then go through advance(), so code that waits is
 * also what fires the shots.
 */
#include "ManualClock.h"

#include <QCoreApplication>

#include <algorithm>

ManualClock::ManualClock(qint64 start)
    : m_now(start)
{
    Clock::install(this);
}

ManualClock::~ManualClock()
{
    if (Clock::current() == this)
        Clock::install(nullptr);
}

qint64 ManualClock::msecsSinceEpoch() const
{
    return m_now + m_wallShift;
}

qint64 ManualClock::monotonicMsecs() const
{
    return m_now;
}

void ManualClock::setWallClock(qint64 msecsSinceEpoch)
{
    // At monotonic 1000, a wall clock set to 5000 gives a shift of 4000; after advance(500),
    // msecsSinceEpoch reads 5500.
    m_wallShift = msecsSinceEpoch - m_now;
}

void ManualClock::waitProcessingEvents(int ms)
{
    m_waits.append(ms);
    QCoreApplication::processEvents();
    advance(qMax(0, ms));
}

void ManualClock::singleShot(int ms, QObject *context, std::function<void()> action)
{
    m_shots.append({m_now + qMax(0, ms), m_nextOrder++, context != nullptr, context, std::move(action)});
}

void ManualClock::advance(qint64 ms)
{
    const qint64 end = m_now + qMax<qint64>(0, ms);
    for (;;) {
        // Found anew each time: a shot may make or run others.
        const auto next = std::min_element(m_shots.begin(), m_shots.end(), [](const Shot &a, const Shot &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_shots.end() || next->due > end)
            break;
        const Shot shot = *next;
        m_shots.erase(next);
        m_now = qMax(m_now, shot.due);
        if (!shot.hasContext || shot.context)
            shot.action();
    }
    m_now = qMax(m_now, end);
}

QList<int> ManualClock::waits() const
{
    return m_waits;
}

int ManualClock::pendingShots() const
{
    return m_shots.size();
}
