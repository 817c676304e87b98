#pragma once

#include "Clock.h"

#include <QList>

// A clock that moves only when told: busy waits return at once after
// processing pending events once and advance it by the time asked for. It
// installs itself for its lifetime and records every wait.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 start = 1700000000000);
    ~ManualClock() override;

    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    qint64 msecsSinceEpoch() const override;
    void waitProcessingEvents(int ms) override;

    void advance(qint64 ms);
    QList<int> waits() const;

private:
    qint64 m_now;
    QList<int> m_waits;
};
