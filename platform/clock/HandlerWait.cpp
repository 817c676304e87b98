#include "HandlerWait.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace {

struct Hold
{
    int waits = 0;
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
        return true;
    }
};

DeletionHolder &holder()
{
    static DeletionHolder instance;
    return instance;
}

} // namespace

bool HandlerWait::wait(QObject *owner, int ms)
{
    if (!owner)
        return false;
    QList<QPointer<QObject>> held;
    for (QObject *object = owner; object; object = object->parent()) {
        holder().hold(object);
        held.append(object);
    }
    const QPointer<QObject> self(owner);

    Clock::current()->waitProcessingEvents(ms);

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
