#include "DbConn.h"

#include "ProgramConfig.h"
#include "RegularFile.h"
#include "ThreadConnection.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>

QString DbConn::driverName = QStringLiteral("QSQLITESECRET");
QString DbConn::fileName;
QSqlDatabase DbConn::database;
QString DbConn::s_password;
std::atomic<QThread *> DbConn::s_ownerThread{nullptr};

namespace {

// Guards what workers read of the store: the owner writes the file name and
// password only under it, and these two only here.
QBasicMutex accessLock;
bool storeOpen = false;
QString storeProblem;

} // namespace

void DbConn::open()
{
    {
        const QMutexLocker lock(&accessLock);
        fileName = QStringLiteral("resource/data");
        s_password = ProgramConfig::databasePassword();
        storeOpen = false;
        storeProblem.clear();
    }
    s_ownerThread = QThread::currentThread();
    // A reopen (tests, restart) keeps the one connection object, so queries
    // that windows still hold never point at a deleted driver.
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    database = QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).driverName() == driverName
                   ? QSqlDatabase::database(name, false)
                   : QSqlDatabase::addDatabase(driverName);
    database.close();

    // The driver would open and write a plain, unencrypted file.
    if (s_password.isEmpty()) {
        refuse(QStringLiteral("配置文件中的数据库密码（DATABASE/Password）为空"));
        return;
    }
    if (!QFileInfo::exists(fileName) && !createFromResource(fileName)) {
        refuse(QStringLiteral("无法创建数据库文件 %1").arg(fileName));
        return;
    }
    const QFileInfo file(fileName);
    // A FIFO there would keep the open waiting for a writer for ever.
    if (RegularFile::kind(fileName) != RegularFile::Regular) {
        refuse(QStringLiteral("数据库文件 %1 不是普通文件").arg(fileName));
        return;
    }
    // What a power cut right after the file was made leaves behind; SQLite
    // would take it for a new database and fill it.
    if (file.size() == 0) {
        refuse(QStringLiteral("数据库文件 %1 是空的").arg(fileName));
        return;
    }

    database.setDatabaseName(fileName);
    database.setPassword(s_password);
    database.setConnectOptions(QStringLiteral("QSQLITESECRET_CHECK"));
    if (!database.open()) {
        const QSqlError error = database.lastError();
        const int code = error.nativeErrorCode().toInt() & 0xFF;
        const QString problem = code == 11 // SQLITE_CORRUPT
                                    ? QStringLiteral("数据库文件 %1 已损坏")
                                : code == 26 // SQLITE_NOTADB
                                    ? QStringLiteral("数据库文件 %1 已损坏，或与配置的密码不符")
                                    : QStringLiteral("无法打开数据库文件 %1");
        refuse(problem.arg(fileName), error.text());
        return;
    }
    if (!canWrite())
        return;
    indexHistory();
    setWorkerAccess(true);
    qDebug().noquote() << QStringLiteral("数据库打开成功！1");
}

QString DbConn::problem()
{
    const QMutexLocker lock(&accessLock);
    return storeProblem;
}

void DbConn::setWorkerAccess(bool open)
{
    const QMutexLocker lock(&accessLock);
    storeOpen = open;
}

DbConn::WorkerAccess DbConn::workerAccess()
{
    const QMutexLocker lock(&accessLock);
    WorkerAccess access;
    access.open = storeOpen;
    access.problem = storeProblem;
    if (storeOpen) {
        access.fileName = fileName;
        access.password = s_password;
    }
    return access;
}

bool DbConn::onOwnerThread()
{
    QThread *owner = s_ownerThread.load();
    if (!owner && QCoreApplication::instance())
        owner = QCoreApplication::instance()->thread();
    return !owner || QThread::currentThread() == owner;
}

void DbConn::refuse(const QString &problem, const QString &detail)
{
    {
        // As after close(): no worker opens a connection of its own on a
        // store that was refused.
        const QMutexLocker lock(&accessLock);
        storeOpen = false;
        storeProblem = problem;
    }
    database.close();
    qDebug().noquote() << QStringLiteral("数据库打开失败：") + problem
                              + (detail.isEmpty() ? QString() : QStringLiteral("（") + detail + QStringLiteral("）"));
}

bool DbConn::canWrite()
{
    // SQLite opens a file it may not write read-only without a word, and a
    // full disk shows only at the first commit: rewrite one header field
    // with its own value, a real commit that changes nothing.
    QString detail;
    {
        QSqlQuery probe(database);
        if (probe.exec(QStringLiteral("PRAGMA user_version")) && probe.next()) {
            const int version = probe.value(0).toInt();
            if (probe.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
                return true;
        }
        detail = probe.lastError().text();
    }
    refuse(QStringLiteral("无法写入数据库文件 %1（文件只读或磁盘已满）").arg(fileName), detail);
    return false;
}

void DbConn::indexHistory()
{
    // Every read of the history asks for one trainee's records, mostly of
    // one course: without an index each is a pass over the whole table,
    // which years of training make a second or more. Made once, on the
    // first open of a store without it; a store the older programs open as
    // before. Where it cannot be made the history is read without it.
    QSqlQuery index(database);
    if (!index.exec(QStringLiteral("create index if not exists table7_user_item on table7(f1, f2)"))) // uid, trainItemId
        qWarning().noquote() << QStringLiteral("训练历史的索引无法建立：") + index.lastError().text();
}

bool DbConn::createFromResource(const QString &path)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        qDebug().noquote() << QStringLiteral("无法创建数据库文件夹：") << target.absolutePath();
        return false;
    }
    QFile source(QStringLiteral(":/db/data"));
    if (!source.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("程序中没有初始数据库");
        return false;
    }
    // A temporary file is made owner-only from its first byte (no moment
    // in which others could open it), filled, and only then given its name,
    // so that a failed copy never leaves a half-written database behind.
    QTemporaryFile copy(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!copy.open() || copy.write(source.readAll()) != source.size() || !copy.flush()
        || !copy.rename(target.absoluteFilePath())) {
        qDebug().noquote() << QStringLiteral("无法创建数据库文件：") << copy.errorString();
        return false;
    }
    copy.setAutoRemove(false);
    return true;
}

void DbConn::close()
{
    // Closed, not removed: a query still alive fails cleanly ("database not
    // open") instead of reaching a deleted driver. The thread that opened it
    // still owns it: workers get no connection of theirs meanwhile.
    setWorkerAccess(false);
    database.close();
}

QSqlDatabase DbConn::connectionForThread()
{
    if (onOwnerThread())
        return database;
    return QSqlDatabase::database(ThreadConnection::nameForCurrentThread(), false);
}
