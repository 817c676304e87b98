/*
 * Opens the calling thread's own named connection on the database file when it is not the owner
 * thread and the store allows workers. On the owner thread it only mirrors the default
 * connection's open state. Any failure is kept as a QSqlError for lastError(). The destructor
 * closes and removes only a connection this object added.
 */
#include "ThreadConnection.h"

#include "DbConn.h"

#include <QSqlDatabase>
#include <QThread>

namespace {

// Builds a connection error whose text adds the problem after a full-width colon, or gives the
// bare text when the problem is empty.
QSqlError notOpen(const QString &problem)
{
    return QSqlError(QStringLiteral("数据库未打开") + (problem.isEmpty() ? QString() : QStringLiteral("：") + problem),
                     QString(), QSqlError::ConnectionError);
}

} // namespace

ThreadConnection::ThreadConnection()
{
    // On the owner thread m_name stays empty, so the destructor removes nothing and the default
    // connection stays open.
    if (DbConn::onOwnerThread()) {
        m_open = DbConn::database.isOpen();
        if (!m_open)
            m_error = notOpen(DbConn::problem());
        return;
    }
    const DbConn::WorkerAccess access = DbConn::workerAccess();
    // Closed or refused: neither the owner's connection nor one of its own
    // on a file that was refused.
    if (!access.open) {
        m_error = notOpen(access.problem);
        return;
    }
    // Each thread gets its own name, from its thread id.
    m_name = nameForCurrentThread();
    QSqlDatabase db = QSqlDatabase::addDatabase(DbConn::driverName, m_name);
    db.setDatabaseName(access.fileName);
    db.setPassword(access.password);
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError();
}

ThreadConnection::~ThreadConnection()
{
    if (m_name.isEmpty())
        return;
    {
        // Passing false fetches the handle without opening it again. The inner scope ends the
        // handle before removeDatabase, which Qt requires of a connection that is still
        // referenced.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool ThreadConnection::isOpen() const
{
    return m_open;
}

QSqlError ThreadConnection::lastError() const
{
    return m_error;
}

QString ThreadConnection::nameForCurrentThread()
{
    return QStringLiteral("worker-%1").arg(quintptr(QThread::currentThreadId()));
}
