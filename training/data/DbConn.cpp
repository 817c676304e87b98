#include "DbConn.h"

#include "ProgramConfig.h"
#include "ThreadConnection.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QThread>

QString DbConn::driverName = QStringLiteral("QSQLITESECRET");
QString DbConn::fileName;
QSqlDatabase DbConn::database;
QString DbConn::s_password;
QThread *DbConn::s_ownerThread = nullptr;

void DbConn::open()
{
    fileName = QStringLiteral("resource/data");

    if (!QFileInfo::exists(fileName))
        createFromResource(fileName);

    s_password = ProgramConfig::databasePassword();
    s_ownerThread = QThread::currentThread();
    // A reopen (tests, restart) keeps the one connection object, so queries
    // that windows still hold never point at a deleted driver.
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    database = QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).driverName() == driverName
                   ? QSqlDatabase::database(name, false)
                   : QSqlDatabase::addDatabase(driverName);
    database.setDatabaseName(fileName);
    database.setPassword(s_password);
    if (database.open()) {
        qDebug().noquote() << QStringLiteral("数据库打开成功！1");
    } else {
        qDebug() << database.lastError();
        database.close();
    }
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
    // Written to a temporary file and renamed, so that a failed copy never
    // leaves a half-written database behind.
    QSaveFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(source.readAll()) != source.size() || !copy.commit()) {
        qDebug().noquote() << QStringLiteral("无法创建数据库文件：") << copy.errorString();
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                    | QFileDevice::WriteUser);
    return true;
}

void DbConn::close()
{
    // Closed, not removed: a query still alive fails cleanly ("database not
    // open") instead of reaching a deleted driver.
    database.close();
    s_ownerThread = nullptr;
}

QSqlDatabase DbConn::connectionForThread()
{
    if (!s_ownerThread || QThread::currentThread() == s_ownerThread)
        return database;
    return QSqlDatabase::database(ThreadConnection::nameForCurrentThread(), false);
}
