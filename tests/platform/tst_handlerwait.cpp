#include "HandlerWait.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestHandlerWait)
#include "tst_handlerwait.moc"
