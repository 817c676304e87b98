/*
 * Checks that a worker thread gets its own database connection through ThreadConnection, while the
 * GUI thread keeps the default one. A Worker thread, or a lambda run with QThread::create, opens
 * the connection in its own scope, uses DbConn::connectionForThread, and leaves its results in
 * plain variables. The test thread reads those variables only after wait() returns. Each test ends
 * by checking that the default connection is again the only name registered. Further checks cover
 * a thread with no connection, and a store that is closed or cannot be reopened.
 */
#include "DbConn.h"
#include "MessageLog.h"
#include "TempProgramFolder.h"
#include "ThreadConnection.h"

#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

// A worker's own connection on the store, beside the GUI thread's.
class TestThreadConnection : public QObject
{
    Q_OBJECT

private slots:
    void workerThreadHasItsOwnConnection();
    void workerWithoutConnectionFailsCleanly();
    void workerOfAClosedStoreGetsNoConnectionOfTheOwner_data();
    void workerOfAClosedStoreGetsNoConnectionOfTheOwner();
};

namespace {

// Each result field starts at a value that a failed step leaves in place; for example, rowsSeen
// stays -1 when the count query never returns a row.
class Worker : public QThread
{
public:
    int rowsSeen = -1;
    bool wrote = false;
    bool opened = false;

protected:
    void run() override
    {
        // The connection must exist before connectionForThread is called, so that the query below
        // runs on this thread's own handle; it is dropped when run() returns.
        ThreadConnection connection;
        opened = connection.isOpen();
        QSqlQuery query(DbConn::connectionForThread());
        wrote = query.exec(QStringLiteral("insert into table7(f1) values('worker')"));
        // The count covers the GUI thread's committed row plus this thread's own insert, so a
        // working run sees 1 + 1 = 2.
        if (query.exec(QStringLiteral("select count(*) from table7")) && query.next())
            rowsSeen = query.value(0).toInt();
    }
};

} // namespace

void TestThreadConnection::workerThreadHasItsOwnConnection()
{
    // The log's collected lines are scanned at the end of the test for any message mentioning
    // threads.
    const MessageLog log;
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    QSqlQuery gui(DbConn::database);
    QVERIFY(gui.exec(QStringLiteral("insert into table7(f1) values('gui')")));

    // The GUI thread holds a read open while the worker writes: with WAL
    // neither blocks the other.
    QVERIFY(gui.exec(QStringLiteral("begin")));
    // This leaves a read transaction open on the GUI connection for the whole time the worker
    // writes; the 10-second wait fails the test if the worker stays blocked.
    QVERIFY(gui.exec(QStringLiteral("select count(*) from table7")));
    Worker worker;
    worker.start();
    QVERIFY(worker.wait(10000));
    QVERIFY(gui.exec(QStringLiteral("commit")));

    QVERIFY(worker.opened);
    QVERIFY(worker.wrote);
    QCOMPARE(worker.rowsSeen, 2);
    QVERIFY(gui.exec(QStringLiteral("select count(*) from table7")) && gui.next());
    // The GUI thread sees the worker's committed row, which shows that both connections reach the
    // same store.
    QCOMPARE(gui.value(0).toInt(), 2);

    // Qt says so when a connection is used on a thread not its own.
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
        for (const QString &line : log.lines(type))
            QVERIFY2(!line.contains(QLatin1String("thread"), Qt::CaseInsensitive), qPrintable(line));
    }
    // Only the default name remains after the worker ends, so the worker's connection was removed
    // together with its ThreadConnection.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QString::fromLatin1(QSqlDatabase::defaultConnection)});
}

void TestThreadConnection::workerWithoutConnectionFailsCleanly()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    bool ran = true;
    // No ThreadConnection is made on this thread; ran starts as true, so only a failed exec can
    // turn it false.
    QThread *thread = QThread::create([&ran] {
        QSqlQuery query(DbConn::connectionForThread());
        ran = query.exec(QStringLiteral("select count(*) from table7"));
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    QVERIFY(!ran);
}

void TestThreadConnection::workerOfAClosedStoreGetsNoConnectionOfTheOwner_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("problem");
    QTest::newRow("closed") << false << QString();
    // In the refused row the data file is cut to zero bytes so that reopening fails, and the error
    // must also contain the given problem text.
    QTest::newRow("refused") << true << QStringLiteral("是空的");
}

void TestThreadConnection::workerOfAClosedStoreGetsNoConnectionOfTheOwner()
{
    QFETCH(bool, refused);
    QFETCH(QString, problem);
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    folder.closeDatabase();
    if (refused) {
        QVERIFY(QFile::resize(folder.filePath(QStringLiteral("resource/data")), 0));
        // The truncated file makes openDatabase return false, so the store stays closed in this
        // row too.
        QVERIFY(!folder.openDatabase());
    }

    // Each captured value starts as the opposite of what the test expects, so a lambda that never
    // ran cannot pass.
    bool opened = true;
    QString error;
    QString handedName;
    bool handedValid = true;
    QThread *thread = QThread::create([&] {
        const ThreadConnection connection;
        opened = connection.isOpen();
        error = connection.lastError().text();
        const QSqlDatabase handed = DbConn::connectionForThread();
        handedValid = handed.isValid();
        handedName = handed.connectionName();
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;

    // A clear error, and no handle at all: not the owner's connection,
    // which belongs to the GUI thread open or closed.
    QVERIFY2(handedName != QLatin1String(QSqlDatabase::defaultConnection), "the worker was handed the owner's connection");
    QVERIFY(!handedValid);
    QVERIFY(!opened);
    QVERIFY2(error.startsWith(QStringLiteral("数据库未打开")), qPrintable(error));
    QVERIFY2(error.contains(problem), qPrintable(error));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QString::fromLatin1(QSqlDatabase::defaultConnection)});
    // The owner's own connection is its as ever.
    QCOMPARE(DbConn::connectionForThread().connectionName(), QLatin1String(QSqlDatabase::defaultConnection));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestThreadConnection test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_threadconnection.moc"
