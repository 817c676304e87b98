// The updater against the local web service (in process): its GBK list with
// the SHA-256 field, its file paths and lengths, and its own hand-over
// script.
#include "FakeTrainer.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TestWebService.h"
#include "UpdaterFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QTextCodec>
#include <QtTest>

#include <csignal>

namespace {

// Stands in for the service's update.sh. Running it leaves handover.marker holding "ran", which
// shows the updater executed the script it downloaded.
const QByteArray markerScript = "printf 'ran' > handover.marker\n";

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

QPushButton *button(const QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

QString tipOf(const QWidget &window)
{
    return window.findChild<QLabel *>(QStringLiteral("labelTip"))->text();
}

// Clicks the check and waits up to 20 s until the window is idle again, meaning state 0 with no
// request out. Returns false on timeout.
bool checkAndWait(MainWindow &window)
{
    button(window, "btnCheck")->click();
    return QTest::qWaitFor([&] { return window.currentState() == 0 && !window.isRequestOut(); }, 20000);
}

// The service's list as the updater receives it, decoded.
QStringList serviceList(const TestWebService &service)
{
    // NoProxy keeps a system proxy from taking the loopback request.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(service.origin() + QStringLiteral("/update/list"))));
    // On a timeout this returns an empty list, which later size checks catch.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000))
        return {};
    const QStringList records = gbk()->toUnicode(reply->readAll()).split(QChar(0x1E));
    reply->deleteLater();
    return records;
}

// Clears the service's update folder so its list holds only the files the test writes. Fails if
// either the removal or the re-creation fails.
bool emptyFolder(const QString &path)
{
    QDir dir(path);
    return dir.removeRecursively() && QDir().mkpath(path);
}

} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT

private slots:
    void updatesFromTheLocalService();
    void servicesOwnScriptCompletesTheUpdate();
};

void TestUpdateService::updatesFromTheLocalService()
{
    UpdaterFolder folder;
    TestWebService service;
    QVERIFY(service.start());
    const QString updateDir = service.updateDir();
    // Leaves exactly four served files: a/b/c.txt, 资料/说明.txt, same.txt and update.sh.
    QVERIFY(emptyFolder(updateDir));
    QVERIFY(QDir(updateDir).mkpath(QStringLiteral("a/b")));
    QVERIFY(QDir(updateDir).mkpath(QStringLiteral("资料")));
    QVERIFY(writeFile(QDir(updateDir).filePath(QStringLiteral("a/b/c.txt")), "c"));
    QVERIFY(writeFile(QDir(updateDir).filePath(QStringLiteral("资料/说明.txt")), gbk()->fromUnicode(QStringLiteral("说明"))));
    QVERIFY(writeFile(QDir(updateDir).filePath(QStringLiteral("same.txt")), "same"));
    QVERIFY(writeFile(QDir(updateDir).filePath(QStringLiteral("update.sh")), markerScript));
    const QStringList list = serviceList(service);
    QCOMPARE(list.size(), 4);
    // Only same.txt is current here.
    QStringList local;
    // Section 1 is the path. Sections 0 to 1 give "stamp|path", so copying same.txt's record into
    // the local list makes the updater treat that file as current.
    for (const QString &record : list) {
        if (record.section(QLatin1Char('|'), 1, 1) == QLatin1String("same.txt"))
            local << record.section(QLatin1Char('|'), 0, 1);
    }
    QCOMPARE(local.size(), 1);
    QVERIFY(folder.writeLocalList(local));
    QVERIFY(folder.writeUpdateIni(service.origin() + QStringLiteral("/update/list")));

    // A running trainer under the name Redudade must be stopped by the update. The SIGTERM exit
    // code checked below shows the updater ended it.
    const QString trainerProgram = FakeTrainer::install(folder.path(), QStringLiteral("Redudade"));
    FakeTrainer trainer;
    QVERIFY(trainer.start(trainerProgram, folder.path()));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWait(window));
    QCOMPARE(tipOf(window), QStringLiteral("<font color='red'>检测到有新的版本，要升级到新版本请点击[确认更新]按钮！</font>"));
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    QVERIFY(!button(window, "btnCheck")->isEnabled());

    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QVERIFY(trainer.process().waitForFinished(10000));
    QCOMPARE(trainer.process().exitCode(), int(SIGTERM));
    // Handing over ends the application with exit code 0.
    QCOMPARE(runUntilExit(), 0);

    QCOMPARE(readFile(folder.filePath(QStringLiteral("temp/a/b/c.txt"))), QByteArray("c"));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("temp/资料/说明.txt"))), gbk()->fromUnicode(QStringLiteral("说明")));
    // same.txt is not downloaded because its stamp matches. update.sh does not stay in temp: it is
    // moved into the program folder.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("temp/same.txt"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("temp/update.sh"))));
    QCOMPARE(readFile(folder.filePath(QStringLiteral("update.sh"))), markerScript);
    // Waits with retries because the script runs on its own after the updater has quit.
    QTRY_COMPARE(readFile(folder.filePath(QStringLiteral("handover.marker"))), QByteArray("ran"));
    // Only the confirmation answered "yes" was shown, with no further box.
    QCOMPARE(prompter.messages().size(), 1);
}

void TestUpdateService::servicesOwnScriptCompletesTheUpdate()
{
    UpdaterFolder folder;
    TestWebService service;
    QVERIFY(service.start());
    // As the demo leaves the program folder: every file of the service's
    // list is current but one in a Chinese-named folder.
    const QString missing = QStringLiteral("资料/更新说明.txt");
    QStringList local;
    // Copies every record except the missing file into the local list, so only that file is new.
    for (const QString &record : serviceList(service)) {
        if (record.section(QLatin1Char('|'), 1, 1) != missing)
            local << record.section(QLatin1Char('|'), 0, 1);
    }
    // If the fetch failed, the local list would be empty and every file would look new. Requiring
    // two or more records rules that out.
    QVERIFY(local.size() >= 2);
    QVERIFY(folder.writeLocalList(local));
    QVERIFY(folder.writeUpdateIni(service.origin() + QStringLiteral("/update/list")));

    ScriptedPrompter prompter;
    {
        // The window lives in its own scope so it is destroyed before the script's results are
        // checked.
        MainWindow window(QStringLiteral("manual"));
        QVERIFY(checkAndWait(window));
        QVERIFY(button(window, "btnUpdate")->isEnabled());
        prompter.answer(Prompter::yesText);
        button(window, "btnUpdate")->click();
        QCOMPARE(runUntilExit(), 0);
    }
    // The script installs the file, records it and removes the downloads.
    QTRY_VERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("temp"))));
    QCOMPARE(readFile(folder.filePath(missing)), readFile(QDir(service.updateDir()).filePath(missing)));

    prompter.answer(Prompter::okText);
    // A fresh check that finds nothing new shows the stamps the script recorded match the
    // service's list.
    MainWindow again(QStringLiteral("manual"));
    QVERIFY(checkAndWait(again));
    QCOMPARE(tipOf(again), QStringLiteral("目前已经是最新版本，无需更新！"));
    QCOMPARE(prompter.unexpectedCount(), 0);
}

int main(int argc, char *argv[])
{
    // Comes first so that, when the arguments ask for it, this executable plays the trainer
    // process the tests start, before any QApplication exists.
    FakeTrainer::playIfAsked(argc, argv);
    QApplication app(argc, argv);
    // Closing the window must not end the loop. runUntilExit waits for the updater's own exit.
    app.setQuitOnLastWindowClosed(false);
    TestUpdateService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateservice.moc"
