#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QThread;

// The one process-wide database connection on "resource/data".
// Worker threads do not share it: they open a ThreadConnection of their own
// on the same file, and connectionForThread() hands each thread its own.
class DbConn : public QObject
{
public:
    static QString driverName;
    static QString fileName;
    static QSqlDatabase database;

    // Creates the database file from ":/db/data" when it is missing and opens
    // the default connection. The outcome goes to the debug log, one line.
    // A file that is empty, damaged or cannot be written, or an empty
    // password, leaves the connection closed and the file as it was.
    static void open();
    // What keeps the store from being used, in words for the user; empty
    // after an open that succeeded.
    static QString problem();
    // Closes the default connection (restart, tests); open() reopens it.
    static void close();

    // The default connection on the thread that opened it; elsewhere the
    // thread's own ThreadConnection, or an invalid handle when it has none.
    static QSqlDatabase connectionForThread();

private:
    friend class ThreadConnection;

    static bool createFromResource(const QString &path);
    static bool canWrite();
    static void indexHistory();
    static void refuse(const QString &problem, const QString &detail = QString());

    static QString s_password;
    static QString s_problem;
    static QThread *s_ownerThread;
};
