#pragma once

#include "LaterReply.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QFile;

// The calls whose bodies were written to files, read as documents one at a
// time, in the order they were added (the order their bodies came in
// whole), and one a turn of the event loop: every connection is served
// between two of them, and a call whose body is in memory (a login, an
// account check) is answered at once by the service, never behind them.
//
// A call read holds what its reader holds (several times its body); the
// queue itself holds no more than the files and their replies. A call whose
// reply goes before its turn (its connection closed) leaves the queue at
// once, and its file with it.
class DocumentQueue : public QObject
{
    Q_OBJECT

public:
    // Reads one call from its file and makes its answer.
    using Read = std::function<QByteArray(QFile &document, const QByteArray &soapAction)>;

    explicit DocumentQueue(Read read, QObject *parent = nullptr);
    ~DocumentQueue() override;

    // The reply stands for the answer until the call's turn comes; the
    // queue holds it weakly: whoever asked keeps it.
    std::shared_ptr<LaterReply> add(std::shared_ptr<QFile> document, const QByteArray &soapAction);
    // Calls waiting for their turn.
    int waiting() const;
    // While held (tests), no call is read; they wait in order.
    void setHeld(bool held);

private:
    struct Entry
    {
        const LaterReply *key = nullptr;
        std::weak_ptr<LaterReply> reply;
        std::shared_ptr<QFile> document;
        QByteArray soapAction;
    };

    void schedule();
    void readNext();
    void drop(const QObject *reply);

    Read m_read;
    std::deque<Entry> m_entries;
    bool m_scheduled = false;
    bool m_held = false;
};
