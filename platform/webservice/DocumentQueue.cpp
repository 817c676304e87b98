#include "DocumentQueue.h"

#include <QFile>

#include <algorithm>

DocumentQueue::DocumentQueue(Read read, QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
{
}

DocumentQueue::~DocumentQueue() = default;

std::shared_ptr<LaterReply> DocumentQueue::add(std::shared_ptr<QFile> document, const QByteArray &soapAction)
{
    auto reply = std::make_shared<LaterReply>([](const QByteArray &made) { return made; });
    connect(reply.get(), &QObject::destroyed, this, &DocumentQueue::drop);
    m_entries.push_back({reply.get(), reply, std::move(document), soapAction});
    schedule();
    return reply;
}

int DocumentQueue::waiting() const
{
    return int(m_entries.size());
}

void DocumentQueue::setHeld(bool held)
{
    m_held = held;
    schedule();
}

// A posted call: made during one turn of the event loop, it runs in the
// next, beside the sockets ready by then, whatever else waits.
void DocumentQueue::schedule()
{
    if (m_scheduled || m_held || m_entries.empty())
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &DocumentQueue::readNext, Qt::QueuedConnection);
}

void DocumentQueue::readNext()
{
    m_scheduled = false;
    while (!m_held && !m_entries.empty()) {
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        const std::shared_ptr<LaterReply> reply = entry.reply.lock();
        if (!reply)
            continue;
        reply->disconnect(this);
        const QByteArray answer = m_read(*entry.document, entry.soapAction);
        // The file goes once its call is read; the connection may hold it
        // until the answer is out.
        entry.document.reset();
        schedule();
        reply->give(answer);
        return;
    }
}

void DocumentQueue::drop(const QObject *reply)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [reply](const Entry &entry) { return entry.key == reply; });
    if (it != m_entries.end())
        m_entries.erase(it);
}
