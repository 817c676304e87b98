#include "DbConn.h"
#include "ProgramConfig.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "ThreadConnection.h"

#include <QFile>
#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

namespace {

QMutex logMutex;
QStringList capturedLog;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    capturedLog << message;
}

} // namespace

class TestDbConn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartCreatesDatabaseFromResource();
    void existingFileIsLeftAlone_data();
    void existingFileIsLeftAlone();
    void wrongPasswordFailsWithoutRevealingIt();
    void unwritableResourceFolderFailsCleanly();
    void workerThreadHasItsOwnConnection();
    void workerWithoutConnectionFailsCleanly();
    void closingUnderALiveQueryIsSafe();

private:
    QtMessageHandler m_previousHandler = nullptr;
};

void TestDbConn::init()
{
    capturedLog.clear();
    m_previousHandler = qInstallMessageHandler(captureMessages);
}

void TestDbConn::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

void TestDbConn::firstStartCreatesDatabaseFromResource()
{
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("resource"))));

    QVERIFY(folder.openDatabase());
    QCOMPARE(DbConn::fileName, QStringLiteral("resource/data"));
    QVERIFY(capturedLog.contains(QStringLiteral("数据库打开成功！1")));

    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QCOMPARE(QFile::permissions(path),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!readFile(path).startsWith("SQLite format 3"));

    const QStringList tables = DbConn::database.tables();
    for (const char *name : {"table4", "table5", "table6", "table7", "table8"})
        QVERIFY2(tables.contains(QLatin1String(name)), name);
    QCOMPARE(DbConn::database.record(QStringLiteral("table8")).count(), 22);
    QVERIFY(DbConn::database.record(QStringLiteral("table8")).contains(QStringLiteral("f24")));
    QVERIFY(!DbConn::database.record(QStringLiteral("table8")).contains(QStringLiteral("f20")));
    QSqlQuery seq(DbConn::database);
    QVERIFY(seq.exec(QStringLiteral("select count(*) from sqlite_sequence")));
}

void TestDbConn::existingFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("damaged") << QByteArray(4096, 'Z') << false;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestDbConn::existingFileIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    TempProgramFolder folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("resource"))));
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QVERIFY(writeFile(path, content));

    QCOMPARE(folder.openDatabase(), opens);
    QCOMPARE(readFile(path), content);
    if (!opens)
        QVERIFY(!capturedLog.isEmpty());

    // Later statements fail cleanly either way, and nothing gets written.
    QSqlQuery query(DbConn::database);
    QVERIFY(!query.exec(QStringLiteral("select * from table8")));
    QVERIFY(!query.exec(QStringLiteral("insert into table8(f1) values('x')")));
    QCOMPARE(readFile(path), content);
}

void TestDbConn::wrongPasswordFailsWithoutRevealingIt()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    folder.closeDatabase();

    const QString wrong = QStringLiteral("NotTheRightPassword0123456789");
    ProgramConfig::setValue(QStringLiteral("DATABASE/Password"), wrong);
    capturedLog.clear();
    QVERIFY(!folder.openDatabase());
    QVERIFY(!DbConn::database.isOpen());
    const QString log = capturedLog.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("password is wrong")), qPrintable(log));
    QVERIFY(!log.contains(wrong));
    QVERIFY(!DbConn::database.lastError().text().contains(wrong));
}

void TestDbConn::unwritableResourceFolderFailsCleanly()
{
    TempProgramFolder folder;
    // A file where the folder should be: neither the folder nor the database
    // can be made, and the file must survive untouched.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("resource")), "not a folder"));
    QVERIFY(!folder.openDatabase());
    QCOMPARE(readFile(folder.filePath(QStringLiteral("resource"))), QByteArray("not a folder"));
    QVERIFY(capturedLog.size() >= 2);
}

namespace {

class Worker : public QThread
{
public:
    int rowsSeen = -1;
    bool wrote = false;
    bool opened = false;

protected:
    void run() override
    {
        ThreadConnection connection;
        opened = connection.isOpen();
        QSqlQuery query(DbConn::connectionForThread());
        wrote = query.exec(QStringLiteral("insert into table7(f1) values('worker')"));
        if (query.exec(QStringLiteral("select count(*) from table7")) && query.next())
            rowsSeen = query.value(0).toInt();
    }
};

} // namespace

void TestDbConn::workerThreadHasItsOwnConnection()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    QSqlQuery gui(DbConn::database);
    QVERIFY(gui.exec(QStringLiteral("insert into table7(f1) values('gui')")));

    // The GUI thread holds a read open while the worker writes: with WAL
    // neither blocks the other.
    QVERIFY(gui.exec(QStringLiteral("begin")));
    QVERIFY(gui.exec(QStringLiteral("select count(*) from table7")));
    Worker worker;
    worker.start();
    QVERIFY(worker.wait(10000));
    QVERIFY(gui.exec(QStringLiteral("commit")));

    QVERIFY(worker.opened);
    QVERIFY(worker.wrote);
    QCOMPARE(worker.rowsSeen, 2);
    QVERIFY(gui.exec(QStringLiteral("select count(*) from table7")) && gui.next());
    QCOMPARE(gui.value(0).toInt(), 2);

    for (const QString &line : qAsConst(capturedLog))
        QVERIFY2(!line.contains(QLatin1String("thread"), Qt::CaseInsensitive), qPrintable(line));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QString::fromLatin1(QSqlDatabase::defaultConnection)});
}

void TestDbConn::workerWithoutConnectionFailsCleanly()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    bool ran = true;
    QThread *thread = QThread::create([&ran] {
        QSqlQuery query(DbConn::connectionForThread());
        ran = query.exec(QStringLiteral("select count(*) from table7"));
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    QVERIFY(!ran);
}

void TestDbConn::closingUnderALiveQueryIsSafe()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    {
        QSqlQuery query(DbConn::connectionForThread());
        QVERIFY(query.exec(QStringLiteral("select count(*) from table7")));
        QVERIFY(query.next());
        // A restart closes the database while windows may still hold queries.
        folder.closeDatabase();
        QVERIFY(!query.exec(QStringLiteral("select count(*) from table7")));
    }
    QVERIFY(folder.openDatabase());
    QSqlQuery again(DbConn::database);
    QVERIFY(again.exec(QStringLiteral("select count(*) from table7")));
}

QTEST_GUILESS_MAIN(TestDbConn)
#include "tst_dbconn.moc"
