#include "Clock.h"
#include "ManualClock.h"

#include <QObject>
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

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
