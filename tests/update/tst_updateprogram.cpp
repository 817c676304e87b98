// The Update program itself, started as the trainer starts it: from another
// folder, with "check".
#include "CannedHttpServer.h"
#include "ProgramNames.h"
#include "SingleInstance.h"
#include "StandIn.h"
#include "TestFiles.h"
#include "UpdaterFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestUpdateProgram : public QObject
{
    Q_OBJECT

private slots:
    void automaticModeWorksInItsOwnFolderAndEndsQuietly();
    void filesThatAreNoFilesNeverHoldItUp_data();
    void filesThatAreNoFilesNeverHoldItUp();
    void oneUpdaterAtATime();
    void updaterStartedByHandWhileAHiddenCheckRuns_data();
    void updaterStartedByHandWhileAHiddenCheckRuns();
    void updaterStartedByHandShowsNoWindowBesideAnother();
    void killedWindowLetsTheNextOneShowAtOnce();
    void checkThatShowsBesideAnotherWindowGivesWay();
};

namespace {

// Waits, events running, until the process ends; false when it still runs
// after the time (it would otherwise keep its window open for ever).
bool endsWithin(QProcess &process, int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return process.state() == QProcess::NotRunning;
}

// Ends within the time of itself, and says all went well.
bool endsQuietlyWithin(QProcess &process, int milliseconds)
{
    return endsWithin(process, milliseconds) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

void TestUpdateProgram::automaticModeWorksInItsOwnFolderAndEndsQuietly()
{
    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    const QString program = programDir.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    // Left over from an earlier update: the updater deletes it at its start,
    // in its own folder.
    QVERIFY(writeFile(programDir.filePath(QStringLiteral("update.sh")), "echo left over\n"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("update.sh")), "echo not ours\n"));

    QProcess updater;
    updater.setWorkingDirectory(elsewhere.path());
    updater.start(program, {QStringLiteral("check")});
    // No "update.ini": the check fails, which in automatic mode ends the
    // program at once and without a word.
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);

    QVERIFY(!QFile::exists(programDir.filePath(QStringLiteral("update.sh"))));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("update.sh"))));
    // The trainer's settings file is never made by the updater.
    QCOMPARE(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Update")});
}

void TestUpdateProgram::filesThatAreNoFilesNeverHoldItUp_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("standIn");
    const QList<StandIn> kinds{StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder};
    for (const char *file : {"config.ini", "update.ini", "update.xml"}) {
        for (const StandIn kind : kinds)
            QTest::addRow("%s: %s", file, standInName(kind)) << QString::fromLatin1(file) << int(kind);
    }
    QTest::addRow("config.ini: %s", standInName(StandIn::LinkOutside))
        << QStringLiteral("config.ini") << int(StandIn::LinkOutside);
}

void TestUpdateProgram::filesThatAreNoFilesNeverHoldItUp()
{
    QFETCH(QString, file);
    QFETCH(int, standIn);
    // The list has nothing to fetch: an updater that reads its files and
    // the list ends on its own in automatic mode.
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/update/list", CannedReply::ok(QByteArray("\x1e"), "text/plain; charset=gbk"));
    UpdaterFolder folder;
    QTemporaryDir elsewhere;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    if (file != QLatin1String("update.ini"))
        QVERIFY(folder.writeUpdateIni(server.url(QStringLiteral("/update/list")).toString()));
    const QString path = folder.filePath(file);
    QVERIFY(putStandIn(path, StandIn(standIn), elsewhere.path()));
    const QString target = standInTarget(path, elsewhere.path());
    const QFileDevice::Permissions mode = QFile::permissions(StandIn(standIn) == StandIn::LinkOutside ? target : path);

    QProcess updater;
    updater.start(program, {QStringLiteral("check")});
    QVERIFY(updater.waitForStarted());
    // Served from this process's event loop while the updater runs; a FIFO
    // opened by it would keep it waiting for ever, so the wait is bounded
    // (and not by QTRY, which waits twice as long again when it fails).
    QEventLoop loop;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    connect(&updater, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    if (updater.state() != QProcess::NotRunning)
        loop.exec();
    QVERIFY2(updater.state() == QProcess::NotRunning, "the updater hung");
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
    if (file != QLatin1String("update.ini"))
        QVERIFY(!server.requests().isEmpty());
    // What stood there is left as it was: the mode of a folder, or of a
    // file elsewhere that a link leads to, is not the updater's to change.
    QCOMPARE(QFile::permissions(StandIn(standIn) == StandIn::LinkOutside ? target : path), mode);
}

void TestUpdateProgram::oneUpdaterAtATime()
{
    // An update on offer: an updater that finds it stays, its window open.
    CannedHttpServer server;
    QVERIFY(server.listen());
    const QByteArray list = QByteArray("2|a.txt") + '\x1e' + "1|update.sh";
    server.setRoute("/update/list", CannedReply::ok(list, "text/plain; charset=gbk"));
    UpdaterFolder folder;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    QVERIFY(folder.writeUpdateIni(server.url(QStringLiteral("/update/list")).toString()));

    QProcess first;
    first.start(program, {QStringLiteral("check")});
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);

    // The trainer started again starts another: it ends at once, asking
    // nothing of the server, and the first goes on.
    QProcess second;
    second.start(program, {QStringLiteral("check")});
    QVERIFY(second.waitForStarted());
    QVERIFY2(endsQuietlyWithin(second, 15000), "a second updater runs beside the first");
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(first.state(), QProcess::Running);

    // Once the first is gone, even killed, the next one checks.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    third.start(program, {QStringLiteral("check")});
    QVERIFY(third.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 20000);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

void TestUpdateProgram::updaterStartedByHandWhileAHiddenCheckRuns_data()
{
    QTest::addColumn<bool>("checkShowsFirst");
    QTest::newRow("the check still waits for its list: this one shows at once") << false;
    QTest::newRow("the check has shown its window: told so") << true;
}

void TestUpdateProgram::updaterStartedByHandWhileAHiddenCheckRuns()
{
    QFETCH(bool, checkShowsFirst);
    // The trainer's hidden check, its list held back by the server until
    // the test lets it go: an update on offer.
    CannedHttpServer server;
    QVERIFY(server.listen());
    CannedReply held = CannedReply::ok(QByteArray("2|a.txt") + '\x1e' + "1|update.sh", "text/plain; charset=gbk");
    held.mode = CannedReply::Hold;
    server.setRoute("/update/list", held);
    UpdaterFolder folder;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    QVERIFY(folder.writeUpdateIni(server.url(QStringLiteral("/update/list")).toString()));
    const QString log = folder.filePath(QStringLiteral("Update.log"));
    const auto windowHolder = [&folder] {
        return SingleInstance::holderPid(folder.path(), ProgramNames::updaterWindowMutex);
    };

    QProcess first;
    first.start(program, {QStringLiteral("check")});
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 20000);
    QCOMPARE(windowHolder(), qint64(0));
    if (checkShowsFirst) {
        server.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(windowHolder(), first.processId(), 20000);
    }

    // "检查新版本" from the trainer's menu meanwhile.
    QProcess second;
    second.start(program, QStringList());
    QVERIFY(second.waitForStarted());
    if (checkShowsFirst) {
        // Pointed to the window that shows; the check goes on.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("another updater's window is open; this one ends"), 20000);
        QCOMPARE(windowHolder(), first.processId());
        QCOMPARE(first.state(), QProcess::Running);
    } else {
        // Its window shows while the server still holds the list back: it
        // does not wait for the check. The check gives way, unseen, with
        // the list still not come, and this one takes its place.
        QTRY_COMPARE_WITH_TIMEOUT(windowHolder(), second.processId(), 20000);
        QVERIFY2(endsQuietlyWithin(first, 20000), "the hidden check did not give way");
        QTRY_COMPARE_WITH_TIMEOUT(SingleInstance::holderPid(folder.path(), ProgramNames::updaterMutex),
                                  second.processId(), 20000);
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(!readFile(log).contains("window is open; this one ends"));
        QCOMPARE(second.state(), QProcess::Running);
    }
    for (QProcess *process : {&first, &second}) {
        process->kill();
        process->waitForFinished(10000);
    }
}

void TestUpdateProgram::updaterStartedByHandShowsNoWindowBesideAnother()
{
    // Another process holds the mark of the folder's updater window (one
    // shown a moment before, by an updater still waiting for this one to
    // end) while an updater started by hand, with no other running, would
    // show its own: it shows none, tells that the other is open, and lets
    // the updater's lock go while its box is up, so that the other goes on.
    UpdaterFolder folder;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:9/update/list")));
    SingleInstance other(folder.path(), ProgramNames::updaterWindowMutex);
    QVERIFY(other.tryAcquire());

    QProcess updater;
    updater.start(program, QStringList());
    QVERIFY(updater.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(readFile(folder.filePath(QStringLiteral("Update.log")))
                                 .contains("another updater's window is open; this one ends"),
                             20000);
    QCOMPARE(updater.state(), QProcess::Running);
    QCOMPARE(SingleInstance::holderPid(folder.path(), ProgramNames::updaterMutex), qint64(0));
    QCOMPARE(SingleInstance::holderPid(folder.path(), ProgramNames::updaterWindowMutex),
             QCoreApplication::applicationPid());
    updater.kill();
    updater.waitForFinished(10000);
}

void TestUpdateProgram::killedWindowLetsTheNextOneShowAtOnce()
{
    // An updater whose window shows is killed: its mark's file stays in the
    // folder, and the next one started by hand shows its window.
    UpdaterFolder folder;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:9/update/list")));
    const auto windowHolder = [&folder] {
        return SingleInstance::holderPid(folder.path(), ProgramNames::updaterWindowMutex);
    };
    QProcess killed;
    killed.start(program, QStringList());
    QVERIFY(killed.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(windowHolder(), killed.processId(), 20000);
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QVERIFY(QFile::exists(folder.filePath(SingleInstance::lockFileName(ProgramNames::updaterWindowMutex))));

    QProcess next;
    next.start(program, QStringList());
    QVERIFY(next.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(windowHolder(), next.processId(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(SingleInstance::holderPid(folder.path(), ProgramNames::updaterMutex), next.processId(),
                              20000);
    QVERIFY(!readFile(folder.filePath(QStringLiteral("Update.log"))).contains("this one ends"));
    next.kill();
    next.waitForFinished(10000);
}

void TestUpdateProgram::checkThatShowsBesideAnotherWindowGivesWay()
{
    // The check finds an update and shows its window just as an updater
    // started by hand showed its own (this process holds that one's mark):
    // nothing was asked of the check's window yet, and it goes.
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/update/list",
                    CannedReply::ok(QByteArray("2|a.txt") + '\x1e' + "1|update.sh", "text/plain; charset=gbk"));
    UpdaterFolder folder;
    const QString program = folder.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    QVERIFY(folder.writeUpdateIni(server.url(QStringLiteral("/update/list")).toString()));
    SingleInstance other(folder.path(), ProgramNames::updaterWindowMutex);
    QVERIFY(other.tryAcquire());

    QProcess check;
    check.start(program, {QStringLiteral("check")});
    QVERIFY(check.waitForStarted());
    QVERIFY2(endsQuietlyWithin(check, 20000), "the check stayed beside the other window");
    QCOMPARE(server.requests().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(folder.filePath(QStringLiteral("Update.log"))).contains("this hidden check ends"),
                             20000);
}

QTEST_GUILESS_MAIN(TestUpdateProgram)
#include "tst_updateprogram.moc"
