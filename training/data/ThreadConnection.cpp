#include "ThreadConnection.h"

#include "DbConn.h"

#include <QSqlDatabase>
#include <QThread>

ThreadConnection::ThreadConnection()
{
    if (!DbConn::s_ownerThread || QThread::currentThread() == DbConn::s_ownerThread) {
        m_open = DbConn::database.isOpen();
        return;
    }
    m_name = nameForCurrentThread();
    QSqlDatabase db = QSqlDatabase::addDatabase(DbConn::driverName, m_name);
    db.setDatabaseName(DbConn::fileName);
    db.setPassword(DbConn::s_password);
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError();
}

ThreadConnection::~ThreadConnection()
{
    if (m_name.isEmpty())
        return;
    {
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
