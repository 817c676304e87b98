#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

class QThread;

// The one process-wide database connection on "resource/data", owned by the
// thread that opens it (the GUI thread).
// Worker threads do not share it: they open a ThreadConnection of their own
// on the same file, and connectionForThread() hands each thread its own.
// open(), close() and the members below belong to the owner; what workers
// read of them (file, password, whether the store is open) is kept apart
// under a lock.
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

    // The default connection on the thread that owns it (the one that
    // opened it; before any open, the application's); on any other thread
    // that thread's own ThreadConnection, or an invalid handle when it has
    // none. Never the owner's connection on another thread, open or closed.
    static QSqlDatabase connectionForThread();

private:
    friend class ThreadConnection;

    // What a worker's connection is opened with, read as one whole: the
    // file and password of the store while it is open, or why it is not.
    struct WorkerAccess
    {
        bool open = false;
        QString fileName;
        QString password;
        QString problem;
    };
    static WorkerAccess workerAccess();
    static bool onOwnerThread();
    // The store as workers see it; the owner's connection itself is never
    // touched here.
    static void setWorkerAccess(bool open);

    static bool createFromResource(const QString &path);
    static bool canWrite();
    static void indexHistory();
    static void refuse(const QString &problem, const QString &detail = QString());

    static QString s_password;
    static std::atomic<QThread *> s_ownerThread;
};
