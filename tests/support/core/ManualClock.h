#pragma once

#include "Clock.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// A clock that moves only when told: busy waits return at once after
// processing pending events once and advance it by the time asked for. It
// installs itself for its lifetime and records every wait.
//
// Single shots never fire on real time: they fire while the clock is moved
// past their due time (by advance() or a busy wait), in order of due time,
// and those due at the same time in the order they were made. The clock
// reads each one's due time while it runs. A shot whose context is gone by
// then does not run; the rest are dropped with the clock.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 start = 1700000000000);
    ~ManualClock() override;

    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    qint64 msecsSinceEpoch() const override;
    qint64 monotonicMsecs() const override;
    void waitProcessingEvents(int ms) override;
    void singleShot(int ms, QObject *context, std::function<void()> action) override;

    // Moves the clock ms forward, running the single shots that fall due on
    // the way (also those they make, when due by the end).
    void advance(qint64 ms);
    // Sets the wall clock, as the trainee or a time service may at any
    // moment; the monotonic time, the waits and the shots' due times go on
    // as they were.
    void setWallClock(qint64 msecsSinceEpoch);
    QList<int> waits() const;
    // Single shots made and not yet run or dropped.
    int pendingShots() const;

private:
    struct Shot
    {
        qint64 due;
        quint64 order;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    // The monotonic time; the wall clock is it plus m_wallShift.
    qint64 m_now;
    qint64 m_wallShift = 0;
    QList<int> m_waits;
    QList<Shot> m_shots;
    quint64 m_nextOrder = 0;
};
