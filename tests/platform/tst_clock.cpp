#include "Clock.h"
#include "ManualClock.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <memory>

// The manual clock's single shots: they run only when the clock is moved past
// them, in order of due time, and not at all once their context is gone.
class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void shotsRunInOrderOfDueTime_data();
    void shotsRunInOrderOfDueTime();
    void shotSeesItsDueTime();
    void shotWithDeadContextDoesNotRun();
    void shotMadeByAShotRunsWhenDueInTheSameAdvance();
    void busyWaitRunsTheShotsItPasses();
    void nothingRunsOnRealTime();
    void systemClockShotRunsFromTheEventLoop();
    void systemClockZeroWaitProcessesPendingEvents();
    void systemClockWaitSleepsBetweenEvents();
    void systemClockWaitRunsWhatFallsDueAndLastsItsTime_data();
    void systemClockWaitRunsWhatFallsDueAndLastsItsTime();
    void waitIgnoresTheWallClock_data();
    void waitIgnoresTheWallClock();
    void manualClockWallClockMovesAlone();
};

void TestClock::shotsRunInOrderOfDueTime_data()
{
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<qint64>("advanceBy");
    QTest::addColumn<QString>("expected");

    // Shot i is named by its index; equal delays keep the order made.
    QTest::newRow("made out of order") << QList<int>{100, 10, 50} << qint64(100) << "1,2,0";
    QTest::newRow("same due time") << QList<int>{10, 10, 5, 10} << qint64(10) << "2,0,1,3";
    QTest::newRow("only those due") << QList<int>{100, 10, 101} << qint64(100) << "1,0";
    QTest::newRow("zero delay needs a move") << QList<int>{0, 1} << qint64(0) << "0";
    QTest::newRow("negative delay is now") << QList<int>{5, -20} << qint64(5) << "1,0";
    QTest::newRow("none due") << QList<int>{10, 20} << qint64(9) << "";
}

void TestClock::shotsRunInOrderOfDueTime()
{
    QFETCH(QList<int>, delays);
    QFETCH(qint64, advanceBy);
    QFETCH(QString, expected);

    ManualClock clock;
    QStringList ran;
    for (int i = 0; i < delays.size(); ++i)
        Clock::current()->singleShot(delays.at(i), this, [&ran, i] { ran << QString::number(i); });

    clock.advance(advanceBy);

    QCOMPARE(ran.join(QLatin1Char(',')), expected);
    QCOMPARE(clock.pendingShots(), delays.size() - ran.size());
}

void TestClock::shotSeesItsDueTime()
{
    ManualClock clock(1000);
    QList<qint64> seen;
    clock.singleShot(30, this, [&] { seen << clock.msecsSinceEpoch(); });
    clock.singleShot(10, nullptr, [&] { seen << clock.msecsSinceEpoch(); });

    clock.advance(100);

    QCOMPARE(seen, (QList<qint64>{1010, 1030}));
    QCOMPARE(clock.msecsSinceEpoch(), qint64(1100));
}

void TestClock::shotWithDeadContextDoesNotRun()
{
    ManualClock clock;
    auto context = std::make_unique<QObject>();
    bool deadRan = false;
    bool liveRan = false;
    clock.singleShot(10, context.get(), [&] { deadRan = true; });
    clock.singleShot(20, this, [&] { liveRan = true; });

    context.reset();
    clock.advance(20);

    QVERIFY(!deadRan);
    QVERIFY(liveRan);
    QCOMPARE(clock.pendingShots(), 0);
}

void TestClock::shotMadeByAShotRunsWhenDueInTheSameAdvance()
{
    ManualClock clock;
    QStringList ran;
    // The 10 ms and 100 ms steps the exercise windows chain.
    clock.singleShot(10, this, [&] {
        ran << QStringLiteral("first");
        clock.singleShot(10, this, [&] { ran << QStringLiteral("chained"); });
        clock.singleShot(100, this, [&] { ran << QStringLiteral("late"); });
    });
    clock.singleShot(15, this, [&] { ran << QStringLiteral("between"); });

    clock.advance(50);
    QCOMPARE(ran, (QStringList{"first", "between", "chained"}));

    clock.advance(60);
    QCOMPARE(ran.last(), QStringLiteral("late"));
}

void TestClock::busyWaitRunsTheShotsItPasses()
{
    ManualClock clock;
    int ran = 0;
    clock.singleShot(300, this, [&] { ++ran; });

    Clock::current()->waitProcessingEvents(299);
    QCOMPARE(ran, 0);
    Clock::current()->waitProcessingEvents(1);
    QCOMPARE(ran, 1);
    QCOMPARE(clock.waits(), (QList<int>{299, 1}));
}

void TestClock::nothingRunsOnRealTime()
{
    ManualClock clock;
    bool ran = false;
    clock.singleShot(1, this, [&] { ran = true; });
    bool later = false;
    QTimer::singleShot(20, this, [&] { later = true; });

    QTRY_VERIFY(later);
    QVERIFY(!ran);
    QCOMPARE(clock.pendingShots(), 1);
}

void TestClock::systemClockShotRunsFromTheEventLoop()
{
    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
    bool ran = false;
    auto context = std::make_unique<QObject>();
    bool deadRan = false;
    Clock::current()->singleShot(0, this, [&] { ran = true; });
    Clock::current()->singleShot(0, context.get(), [&] { deadRan = true; });
    context.reset();

    QVERIFY(!ran);
    QTRY_VERIFY(ran);
    QCoreApplication::processEvents();
    QVERIFY(!deadRan);
}

void TestClock::systemClockZeroWaitProcessesPendingEvents()
{
    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
    bool ran = false;
    QMetaObject::invokeMethod(this, [&] { ran = true; }, Qt::QueuedConnection);
    Clock::current()->waitProcessingEvents(0);
    QVERIFY(ran);
}

void TestClock::systemClockWaitSleepsBetweenEvents()
{
    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
    // The dispatcher wakes once for each time it went looking for events:
    // a wait that asks again and again instead of sleeping wakes it
    // thousands of times in a fifth of a second, and never blocks.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QSignalSpy awake(dispatcher, &QAbstractEventDispatcher::awake);
    QSignalSpy blocking(dispatcher, &QAbstractEventDispatcher::aboutToBlock);
    const qint64 start = Clock::current()->monotonicMsecs();

    Clock::current()->waitProcessingEvents(200);

    QVERIFY(Clock::current()->monotonicMsecs() - start >= 200);
    QVERIFY(blocking.count() >= 1);
    QVERIFY2(awake.count() < 50, qPrintable(QString::number(awake.count())));
}

void TestClock::systemClockWaitRunsWhatFallsDueAndLastsItsTime_data()
{
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("eventAt");
    QTest::addColumn<int>("nestedWait");
    QTest::addColumn<int>("atLeast");

    QTest::newRow("event during the wait") << 150 << 50 << 0 << 150;
    QTest::newRow("event right away") << 100 << 0 << 0 << 100;
    // An event handled on the way may wait itself, past the outer end.
    QTest::newRow("nested wait ends after the outer") << 60 << 10 << 120 << 130;
    QTest::newRow("nested wait ends before the outer") << 200 << 10 << 50 << 200;
}

void TestClock::systemClockWaitRunsWhatFallsDueAndLastsItsTime()
{
    QFETCH(int, wait);
    QFETCH(int, eventAt);
    QFETCH(int, nestedWait);
    QFETCH(int, atLeast);

    QVERIFY(dynamic_cast<ManualClock *>(Clock::current()) == nullptr);
    // Times as the clock reads them: the wait lasts its time on that clock.
    Clock *clock = Clock::current();
    const qint64 start = clock->monotonicMsecs();
    qint64 ranAt = -1;
    qint64 nestedEndedAt = -1;
    QTimer::singleShot(eventAt, this, [&] {
        ranAt = clock->monotonicMsecs() - start;
        if (nestedWait > 0) {
            Clock::current()->waitProcessingEvents(nestedWait);
            nestedEndedAt = clock->monotonicMsecs() - start;
        }
    });

    Clock::current()->waitProcessingEvents(wait);

    const qint64 endedAt = clock->monotonicMsecs() - start;
    // A timer's own time is not the clock's; it may read a millisecond less.
    QVERIFY(ranAt >= eventAt - 1);
    QVERIFY2(endedAt >= atLeast, qPrintable(QString::number(endedAt)));
    if (nestedWait > 0) {
        QVERIFY(nestedEndedAt >= ranAt + nestedWait);
        QVERIFY(endedAt >= nestedEndedAt);
    }
}

namespace {

// The system clock's waits, on a monotonic clock and a wall clock that a
// timer moves on together, 10 ms a turn of the event loop, and a wall
// clock the test sets back or forward besides.
class SteppedClock : public Clock
{
public:
    qint64 msecsSinceEpoch() const override { return monotonic + 1700000000000 + shift; }
    qint64 monotonicMsecs() const override { return monotonic; }
    qint64 monotonic = 0;
    qint64 shift = 0;
};

} // namespace

void TestClock::waitIgnoresTheWallClock_data()
{
    QTest::addColumn<qint64>("shift");
    QTest::newRow("set back an hour") << qint64(-3600000);
    QTest::newRow("set forward an hour") << qint64(3600000);
}

void TestClock::waitIgnoresTheWallClock()
{
    QFETCH(qint64, shift);
    SteppedClock clock;
    Clock::install(&clock);
    // The wall clock changes at the second step. A wait measured on it
    // would end at once (set forward) or run on for an hour of steps (set
    // back): after 100 steps the wall clock is put right again, so that
    // such a wait ends here.
    bool stretched = false;
    int steps = 0;
    QTimer step;
    connect(&step, &QTimer::timeout, [&] {
        clock.monotonic += 10;
        if (++steps == 2)
            clock.shift = shift;
        if (steps == 100) {
            stretched = true;
            clock.shift = 0;
        }
    });
    step.start(1);

    clock.waitProcessingEvents(300);

    step.stop();
    Clock::install(nullptr);
    QVERIFY(!stretched);
    // Ended once 300 ms of the monotonic clock had passed, a step or two
    // later at most.
    QVERIFY2(clock.monotonic >= 300 && clock.monotonic <= 320, qPrintable(QString::number(clock.monotonic)));
}

void TestClock::manualClockWallClockMovesAlone()
{
    ManualClock clock(1000);
    bool ran = false;
    clock.singleShot(100, nullptr, [&] { ran = true; });
    clock.setWallClock(500);
    QCOMPARE(clock.msecsSinceEpoch(), qint64(500));
    QCOMPARE(clock.monotonicMsecs(), qint64(1000));

    clock.waitProcessingEvents(100);

    QVERIFY(ran);
    QCOMPARE(clock.msecsSinceEpoch(), qint64(600));
    QCOMPARE(clock.monotonicMsecs(), qint64(1100));
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
