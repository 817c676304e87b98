#include "HandlerWait.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "ManualClock.h"

#include <memory>

// Waits inside handlers on the system clock: an object closed during such a
// wait is deleted only after it, and the wait says so.
class TestHandlerWait : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void deletionAskedDuringTheWaitFollowsIt_data();
    void deletionAskedDuringTheWaitFollowsIt();
    void nestedWaitHoldsUntilTheOuterReturns();
    void untouchedOwnerGoesOn();
    void ownerDeletedOutright();
    void waitUntilEndsWithTheWork();
    void waitUntilEndsAtAClose_data();
    void waitUntilEndsAtAClose();
};

namespace {

// Runs action as an event handled during the next wait, as a click or a
// close of the window manager would be.
void duringTheWait(QObject *context, std::function<void()> action)
{
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// Runs what the event loop would run once the handler has returned.
void backInTheEventLoop()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void TestHandlerWait::cleanup()
{
    backInTheEventLoop();
}

void TestHandlerWait::deletionAskedDuringTheWaitFollowsIt_data()
{
    QTest::addColumn<int>("closedLevel");
    QTest::newRow("the owner") << 0;
    QTest::newRow("its parent") << 1;
    QTest::newRow("the top of the tree") << 2;
}

void TestHandlerWait::deletionAskedDuringTheWaitFollowsIt()
{
    QFETCH(int, closedLevel);
    auto *top = new QObject;
    auto *middle = new QObject(top);
    auto *owner = new QObject(middle);
    const QList<QPointer<QObject>> tree{owner, middle, top};
    QObject *closed = tree.at(closedLevel);
    duringTheWait(closed, [&] { closed->deleteLater(); });
    // Later in the wait, once the events after the close went by.
    bool aliveAfterTheClose = false;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, [&] { aliveAfterTheClose = tree.first(); });
    later.start(20);

    const bool going = HandlerWait::wait(owner, 60);

    QVERIFY(!going);
    QVERIFY(aliveAfterTheClose);
    for (const QPointer<QObject> &object : tree)
        QVERIFY(object);
    backInTheEventLoop();
    for (int level = 0; level < tree.size(); ++level)
        QCOMPARE(tree.at(level).isNull(), level <= closedLevel);
    delete tree.last().data();
}

void TestHandlerWait::nestedWaitHoldsUntilTheOuterReturns()
{
    const QPointer<QObject> owner = new QObject;
    bool innerGoing = true;
    bool aliveAfterTheInner = false;
    duringTheWait(owner, [&] {
        duringTheWait(owner, [&] { owner->deleteLater(); });
        innerGoing = HandlerWait::wait(owner, 10);
        aliveAfterTheInner = owner;
    });

    const bool going = HandlerWait::wait(owner, 60);

    QVERIFY(!innerGoing);
    QVERIFY(aliveAfterTheInner);
    QVERIFY(!going);
    QVERIFY(owner);
    backInTheEventLoop();
    QVERIFY(!owner);
}

void TestHandlerWait::untouchedOwnerGoesOn()
{
    const QPointer<QObject> owner = new QObject;
    bool ran = false;
    duringTheWait(owner, [&] { ran = true; });

    QVERIFY(HandlerWait::wait(owner, 10));
    QVERIFY(ran);
    // Nothing of the wait stays on the object: its deletion runs as usual.
    owner->deleteLater();
    backInTheEventLoop();
    QVERIFY(!owner);
}

void TestHandlerWait::ownerDeletedOutright()
{
    auto *parent = new QObject;
    const QPointer<QObject> owner = new QObject(parent);
    duringTheWait(parent, [&] { delete owner.data(); });

    QVERIFY(!HandlerWait::wait(owner, 10));
    QVERIFY(!owner);
    // The parent held with it is free again.
    const QPointer<QObject> alive(parent);
    parent->deleteLater();
    backInTheEventLoop();
    QVERIFY(!alive);
}

// Work on another thread tells its end by a signal: the wait returns then,
// with no time on the clock and no polling, and goes on through other
// signals of the same sender until the work is done.
void TestHandlerWait::waitUntilEndsWithTheWork()
{
    ManualClock clock;
    QObject owner;
    QTimer worker;
    int ticks = 0;
    connect(&worker, &QTimer::timeout, [&] { ++ticks; });
    worker.start(1);
    const bool going = HandlerWait::waitUntil(&owner, &worker, &QTimer::timeout, [&] { return ticks >= 3; });
    QVERIFY(going);
    QCOMPARE(ticks, 3);
    QVERIFY(clock.waits().isEmpty());
    QCOMPARE(clock.pendingShots(), 0);
}

void TestHandlerWait::waitUntilEndsAtAClose_data()
{
    QTest::addColumn<bool>("outright");
    QTest::newRow("deletion asked") << false;
    QTest::newRow("deleted outright") << true;
}

// A close during the wait ends it at once, though the work never ends.
void TestHandlerWait::waitUntilEndsAtAClose()
{
    QFETCH(bool, outright);
    auto *parent = new QObject;
    QPointer<QObject> owner = new QObject(parent);
    QTimer never;
    duringTheWait(parent, [&] {
        if (outright)
            delete owner.data();
        else
            parent->deleteLater();
    });
    const bool going = HandlerWait::waitUntil(owner.data(), &never, &QTimer::timeout, [] { return false; });
    QVERIFY(!going);
    QCOMPARE(owner.isNull(), outright);
    backInTheEventLoop();
    if (outright)
        delete parent;
    QVERIFY(owner.isNull());
}

QTEST_GUILESS_MAIN(TestHandlerWait)
#include "tst_handlerwait.moc"
