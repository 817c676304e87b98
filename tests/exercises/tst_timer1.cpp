/*
 * Tests Timer1's beat cycle without waiting on real time. Each test calls playSound() directly,
 * reads interval() after each beat, counts signalTimeout with a QSignalSpy and counts played
 * sounds through RecordingSoundEffects. init() creates the recorder and sets
 * BaseReadTrainWindow::trainingRunning before each test, and cleanup() undoes both, so every test
 * starts mid-run. Expected intervals come from Timer1::intervalOf per level and beat, so the
 * rhythm tests check the order of levels rather than fixed numbers.
 */
#include "BaseReadTrainWindow.h"
#include "RecordingSoundEffects.h"
#include "Timer1.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The intervals of `lists` played through once each, five beats a list.
QList<int> intervalsOfLists(const QList<int> &lists)
{
    QList<int> intervals;
    for (int level : lists) {
        // The beat index restarts at 0 for each list, so intervalOf may vary the interval within a
        // list as well as between lists; lists {2, 3} give ten intervals.
        for (int beat = 0; beat < Timer1::beatsPerList; ++beat)
            intervals << Timer1::intervalOf(level, beat);
    }
    return intervals;
}

// The interval the timer runs with after each of `beats` beats, starting
// with the interval it was started with.
QList<int> beatIntervals(Timer1 &timer, int beats, const std::function<void(int)> &beforeBeat = {})
{
    // The starting interval counts as the first beat, so `beats` intervals need only beats - 1
    // calls to playSound.
    QList<int> intervals{timer.interval()};
    for (int i = 0; i < beats - 1; ++i) {
        // beforeBeat(i) runs before the playSound that yields interval i + 1, letting a test
        // switch varyingRhythm at a chosen beat.
        if (beforeBeat)
            beforeBeat(i);
        timer.playSound();
        intervals << timer.interval();
    }
    return intervals;
}

} // namespace

class TestTimer1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatTime_data();
    void formatTime();
    void preciseAndStopped();
    void rhythm_data();
    void rhythm();
    void startRestartsAtListTwo();
    void silentWithoutRun();
    void stopInsideBeatStaysStopped();
    void restartInsideBeatIsKept();
    void timerGoneInsideBeat();

private:
    // A new recorder is made for each test in init() and deleted in cleanup(), so counts never
    // carry over between tests.
    RecordingSoundEffects *m_sounds = nullptr;
};

void TestTimer1::init()
{
    m_sounds = new RecordingSoundEffects;
    BaseReadTrainWindow::trainingRunning = true;
}

void TestTimer1::cleanup()
{
    BaseReadTrainWindow::trainingRunning = false;
    delete m_sounds;
    m_sounds = nullptr;
}

void TestTimer1::formatTime_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");

    QTest::newRow("two minutes") << 120000 << QStringLiteral("2:00");
    QTest::newRow("1:05") << 65000 << QStringLiteral("1:05");
    QTest::newRow("under a minute") << 59000 << QStringLiteral("0:59");
    QTest::newRow("ten minutes") << 600000 << QStringLiteral("10:00");
    // Seconds are truncated, not rounded: 59999 ms shows as 0:59.
    QTest::newRow("fraction cut off") << 59999 << QStringLiteral("0:59");
    QTest::newRow("zero") << 0 << QStringLiteral("0:00");
}

void TestTimer1::formatTime()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(BaseReadTrainWindow::formatTime(ms), text);
}

void TestTimer1::preciseAndStopped()
{
    Timer1 timer;
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
    QVERIFY(!timer.isActive());
    QVERIFY(!timer.varyingRhythm);
    QCOMPARE(timer.soundPath, QStringLiteral(":/sounds/pai"));
}

void TestTimer1::rhythm_data()
{
    QTest::addColumn<bool>("varying");
    // Beat (0-based) before which varyingRhythm is switched on; -1: never.
    QTest::addColumn<int>("switchOnAt");
    QTest::addColumn<QList<int>>("lists");

    QTest::newRow("varying: up, held at the ends, down")
        << true << -1 << QList<int>{2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0, 1};
    QTest::newRow("fixed: list 2 without end") << false << -1 << QList<int>{2, 2, 2, 2, 2, 2};
    // Switched on inside the first list: it counts from that list's end.
    QTest::newRow("switched on mid-list") << false << 2 << QList<int>{2, 3, 4, 5, 5, 4};
    // beforeBeat(11) precedes interval 12, inside the third list (intervals 10 to 14), so that
    // list stays at level 2 and the rise starts with the fourth list.
    QTest::newRow("switched on in the third list") << false << 11 << QList<int>{2, 2, 2, 3, 4, 5};
}

void TestTimer1::rhythm()
{
    QFETCH(bool, varying);
    QFETCH(int, switchOnAt);
    QFETCH(QList<int>, lists);

    Timer1 timer;
    timer.varyingRhythm = varying;
    QSignalSpy beats(&timer, &Timer1::signalTimeout);
    timer.start();
    const QList<int> intervals = beatIntervals(timer, lists.size() * Timer1::beatsPerList, [&](int beat) {
        if (beat == switchOnAt)
            timer.varyingRhythm = true;
    });
    QCOMPARE(intervals, intervalsOfLists(lists));
    // start() emits no beat: six lists give 30 intervals but only 29 signals.
    QCOMPARE(beats.count(), lists.size() * Timer1::beatsPerList - 1);
    QCOMPARE(m_sounds->count(QStringLiteral(":/sounds/pai")), beats.count());
    QVERIFY(timer.isActive());
}

void TestTimer1::startRestartsAtListTwo()
{
    Timer1 timer;
    timer.varyingRhythm = true;
    timer.start();
    QCOMPARE(beatIntervals(timer, 5), intervalsOfLists({2}));
    // Seven beats in: the rhythm is in list 3; start() begins list 2 anew.
    for (int i = 0; i < 3; ++i)
        timer.playSound();
    QCOMPARE(timer.interval(), 400);
    timer.start();
    // start() resets the beat index, the level and the direction, whatever point the rhythm had
    // reached.
    QCOMPARE(timer.beatIndex, 0);
    QCOMPARE(timer.rhythmLevel, 2);
    QVERIFY(timer.goingUp);
    QCOMPARE(beatIntervals(timer, 10), intervalsOfLists({2, 3}));
}

void TestTimer1::silentWithoutRun()
{
    Timer1 timer;
    timer.varyingRhythm = true;
    QSignalSpy beats(&timer, &Timer1::signalTimeout);
    timer.start();
    timer.playSound();
    BaseReadTrainWindow::trainingRunning = false;
    for (int i = 0; i < 12; ++i)
        timer.playSound();
    // With trainingRunning off, the twelve later beats emit nothing, play nothing and leave the
    // interval and beat index as they were after the first beat, while the timer keeps running.
    QCOMPARE(beats.count(), 1);
    QCOMPARE(m_sounds->played().size(), 1);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 600);
    QCOMPARE(timer.beatIndex, 1);
}

void TestTimer1::stopInsideBeatStaysStopped()
{
    // The exercise's reaction to a beat may end the run, which stops the
    // clap; the beat must not start it again.
    Timer1 timer;
    timer.start();
    // The handler stops the timer from inside the beat's own signal; playSound must leave it
    // stopped after emitting.
    connect(&timer, &Timer1::signalTimeout, &timer, [&timer] { timer.stop(); });
    timer.playSound();
    QVERIFY(!timer.isActive());
}

void TestTimer1::restartInsideBeatIsKept()
{
    Timer1 timer;
    timer.varyingRhythm = true;
    timer.start();
    for (int i = 0; i < 6; ++i)
        timer.playSound();
    QCOMPARE(timer.rhythmLevel, 3);
    bool restart = true;
    connect(&timer, &Timer1::signalTimeout, &timer, [&] {
        if (restart)
            timer.start();
        restart = false;
    });
    // start() called from inside the signal resets to list 2, beat 0; playSound must not advance
    // the rhythm past that reset afterwards.
    timer.playSound();
    QCOMPARE(timer.rhythmLevel, 2);
    QCOMPARE(timer.beatIndex, 0);
    QCOMPARE(timer.interval(), 600);
}

void TestTimer1::timerGoneInsideBeat()
{
    QPointer<Timer1> timer = new Timer1;
    timer->start();
    // The QPointer turns null once the handler deletes the timer, so the check holds only if
    // playSound touches nothing of the timer after emitting.
    connect(timer, &Timer1::signalTimeout, timer, [&timer] { delete timer; });
    timer->playSound();
    QVERIFY(timer.isNull());
}

QTEST_MAIN(TestTimer1)
#include "tst_timer1.moc"
