#pragma once

#include <QSqlError>
#include <QString>

// A worker thread's own connection on the database file, with the driver and
// password of the default connection. Make it before the worker builds its
// services and let it go after they are gone. On the thread that owns the
// default connection it does nothing. While the store is closed or was
// refused it opens nothing: isOpen() is false and lastError() says so.
class ThreadConnection
{
public:
    ThreadConnection();
    ~ThreadConnection();

    ThreadConnection(const ThreadConnection &) = delete;
    ThreadConnection &operator=(const ThreadConnection &) = delete;

    bool isOpen() const;
    QSqlError lastError() const;

    static QString nameForCurrentThread();

private:
    QString m_name;
    QSqlError m_error;
    bool m_open = false;
};
