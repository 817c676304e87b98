#include "Timer1.h"

#include "BaseReadTrainWindow.h"
#include "SoundEffects.h"

#include <QPointer>

namespace {

// Levels 4 and 5 are the same: the fastest rhythm is held for two lists.
const int intervalLists[Timer1::levelCount][Timer1::beatsPerList] = {
    {1000, 1000, 1000, 500, 500},
    {800, 800, 800, 400, 400},
    {600, 600, 600, 300, 300},
    {400, 400, 400, 200, 200},
    {300, 300, 300, 130, 130},
    {300, 300, 300, 130, 130},
};

} // namespace

Timer1::Timer1(QObject *parent)
    : QTimer(parent)
    , soundPath(QStringLiteral(":/sounds/pai"))
{
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &Timer1::playSound);
}

void Timer1::start()
{
    ++m_startCount;
    beatIndex = 0;
    rhythmLevel = startLevel;
    goingUp = true;
    QTimer::start(intervalOf(rhythmLevel, beatIndex));
}

int Timer1::intervalOf(int level, int beat)
{
    return intervalLists[qBound(0, level, levelCount - 1)][qBound(0, beat, beatsPerList - 1)];
}

void Timer1::playSound()
{
    if (!BaseReadTrainWindow::trainingRunning)
        return;
    SoundEffects::current()->play(soundPath);
    // The window's reaction to the beat may wait while processing events;
    // in that time the run may stop (the timer with it), the rhythm may be
    // restarted, or the window and this timer may go. None of these may be
    // undone by carrying on with the old beat.
    const QPointer<Timer1> self(this);
    const quint64 startCount = m_startCount;
    emit signalTimeout();
    if (!self || !isActive() || m_startCount != startCount)
        return;

    if (++beatIndex == beatsPerList) {
        beatIndex = 0;
        if (varyingRhythm) {
            if (goingUp) {
                if (rhythmLevel + 1 == levelCount)
                    goingUp = false;
                else
                    ++rhythmLevel;
            } else {
                if (rhythmLevel == 0)
                    goingUp = true;
                else
                    --rhythmLevel;
            }
        }
    }
    QTimer::start(intervalOf(rhythmLevel, beatIndex));
}
