#include "HandlerWait.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace {

struct Hold
{
    int waits = 0;
    // Signal-woken waits to end when the deletion is asked for.
    QList<QPointer<QEventLoop>> loops;
    bool deletionPending = false;
    QMetaObject::Connection destroyed;
};

// Swallows the deferred deletion of the objects a wait holds and notes it,
// so that it can be asked for again once they are free.
class DeletionHolder : public QObject
{
public:
    QHash<const QObject *, Hold> holds;

    void hold(QObject *object)
    {
        Hold &entry = holds[object];
        if (entry.waits++ == 0) {
            object->installEventFilter(this);
            // Deleted outright during the wait: its entry must not stay for a
            // later object at the same address.
            entry.destroyed = connect(object, &QObject::destroyed, this, [this, object] { holds.remove(object); });
        }
    }

    void release(QObject *object)
    {
        const auto entry = holds.find(object);
        if (entry == holds.end() || --entry->waits > 0)
            return;
        const bool pending = entry->deletionPending;
        disconnect(entry->destroyed);
        holds.erase(entry);
        object->removeEventFilter(this);
        if (pending)
            object->deleteLater();
    }

    bool pending(const QObject *object) const
    {
        const auto entry = holds.constFind(object);
        return entry != holds.constEnd() && entry->deletionPending;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        const auto entry = holds.find(watched);
        if (entry == holds.end())
            return false;
        entry->deletionPending = true;
        for (const QPointer<QEventLoop> &loop : qAsConst(entry->loops))
            if (loop)
                loop->quit();
        return true;
    }
};

DeletionHolder &holder()
{
    static DeletionHolder instance;
    return instance;
}

} // namespace

namespace {

// Holds the owner and every object above it for the length of `waiting`,
// then tells whether the owner is still there and not closing.
bool holding(QObject *owner, const std::function<void(const QList<QPointer<QObject>> &)> &waiting)
{
    if (!owner)
        return false;
    QList<QPointer<QObject>> held;
    for (QObject *object = owner; object; object = object->parent()) {
        holder().hold(object);
        held.append(object);
    }
    const QPointer<QObject> self(owner);

    waiting(held);

    // A close handled during the wait may have asked for the deletion
    // without the wait's last round of events delivering it; it is fetched
    // now, while held, so that it counts as closing. (Qt hands out only
    // deletions asked for at this depth of event handling or deeper.)
    bool closing = false;
    for (const QPointer<QObject> &object : qAsConst(held)) {
        if (!object)
            continue;
        QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
        closing = closing || holder().pending(object);
    }
    const bool going = self && !closing;
    for (const QPointer<QObject> &object : qAsConst(held))
        if (object)
            holder().release(object);
    return going;
}

} // namespace

bool HandlerWait::wait(QObject *owner, int ms)
{
    return holding(owner, [ms](const QList<QPointer<QObject>> &) { Clock::current()->waitProcessingEvents(ms); });
}

bool HandlerWait::waitUntil(QObject *owner,
                            const std::function<QMetaObject::Connection(const std::function<void()> &)> &connectWake,
                            const std::function<bool()> &done)
{
    return holding(owner, [&](const QList<QPointer<QObject>> &held) {
        QEventLoop loop;
        const QPointer<QEventLoop> guard(&loop);
        const QMetaObject::Connection wake = connectWake([guard] {
            if (guard)
                guard->quit();
        });
        QList<QMetaObject::Connection> gone;
        for (const QPointer<QObject> &object : held) {
            holder().holds[object.data()].loops.append(guard);
            gone.append(QObject::connect(object.data(), &QObject::destroyed, &loop, &QEventLoop::quit));
        }
        // A deletion asked for by an event handled before the loop began is
        // handed out only at that depth: fetched here, as wait() does.
        const auto going = [&] {
            for (const QPointer<QObject> &object : held) {
                if (object)
                    QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
                if (!object || holder().pending(object))
                    return false;
            }
            return true;
        };
        // Pending events are handled at least once, as a wait of 0 does.
        QCoreApplication::processEvents();
        while (going() && !done())
            loop.exec();
        QObject::disconnect(wake);
        for (const QMetaObject::Connection &connection : qAsConst(gone))
            QObject::disconnect(connection);
        for (const QPointer<QObject> &object : held)
            if (object && holder().holds.contains(object.data()))
                holder().holds[object.data()].loops.removeAll(guard);
    });
}
