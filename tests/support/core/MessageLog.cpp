/*
 * Installs one process-wide handler that appends each message and its type to a list guarded by a
 * mutex, so lines from other threads are kept in order. The constructor makes the list and the
 * destructor deletes it. The list lives in a static pointer, not in the object, which is why only
 * one recorder may live at a time.
 */
#include "MessageLog.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace {

// Workers log too.
QBasicMutex s_lock;
QList<QPair<QtMsgType, QString>> *s_lines = nullptr;

void record(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const QMutexLocker lock(&s_lock);
    if (s_lines)
        s_lines->append({type, text});
}

} // namespace

MessageLog::MessageLog()
{
    Q_ASSERT(!s_lines);
    s_lines = new QList<QPair<QtMsgType, QString>>;
    m_previous = qInstallMessageHandler(record);
}

MessageLog::~MessageLog()
{
    // The previous handler goes back before the list is deleted. A message already inside record()
    // waits on the lock and then finds the pointer null.
    qInstallMessageHandler(m_previous);
    const QMutexLocker lock(&s_lock);
    delete s_lines;
    s_lines = nullptr;
}

QStringList MessageLog::lines(QtMsgType type) const
{
    const QMutexLocker lock(&s_lock);
    QStringList texts;
    for (const auto &line : *s_lines) {
        if (line.first == type)
            texts << line.second;
    }
    return texts;
}

bool MessageLog::contains(const QString &text) const
{
    const QMutexLocker lock(&s_lock);
    for (const auto &line : *s_lines) {
        if (line.second.contains(text))
            return true;
    }
    return false;
}
