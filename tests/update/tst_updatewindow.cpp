// The updater's window without a web service: its form, the two modes, the
// failed check, closing (Esc too) and the removal of the download folder,
// and what other updaters see of it.
#include "DownloadFolder.h"
#include "MainWindow.h"
#include "UpdaterBoxes.h"
#include "UpdaterPresence.h"
#include "WindowPlacement.h"
#include "MessageLog.h"
#include "RepeatedLook.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "SingleInstance.h"
#include "ProgramNames.h"
#include "UpdateLimits.h"
#include "UpdaterFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>
#include <QtTest>

namespace {

const QString checkFailedText = QStringLiteral(
    "检测更新失败！可能是网络有问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

template<typename T>
T *child(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

QPushButton *button(const QWidget &window, const char *name)
{
    return child<QPushButton>(window, name);
}

QString tipOf(const QWidget &window)
{
    return child<QLabel>(window, "labelTip")->text();
}

// Points the folder's "update.ini" at a server of the test's own on
// loopback, which takes the request and answers only when told.
bool pointAtServer(UpdaterFolder &folder, QTcpServer &server)
{
    return server.listen(QHostAddress::LocalHost)
        && folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:%1/update/list").arg(server.serverPort()));
}

// A program folder whose check goes to a server that takes the request and
// answers only when told, with a download folder of the updater's in it.
struct CheckingFolder
{
    CheckingFolder()
    {
        ready = pointAtServer(folder, server) && DownloadFolder(QStringLiteral("temp")).prepare(QStringLiteral("a.txt"));
    }

    UpdaterFolder folder;
    QTcpServer server;
    bool ready = false;
};

// Starts a check and waits until the server has its request.
bool startCheck(MainWindow &window, const QTcpServer &server)
{
    button(window, "btnCheck")->click();
    return QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000);
}

// Counts the times a widget was shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formHasTheDesignedLayout();
    void modeComesFromTheArgument_data();
    void modeComesFromTheArgument();
    void failedCheckInManualMode();
    void leftoverScriptIsDeletedAtStartAndAtClose();
    void closingIdleRemovesTheDownloadFolder();
    void removalLeavesHiddenEntriesAndNeverFollowsLinks();
    void folderTheUpdaterDidNotMakeIsNeverRemoved_data();
    void folderTheUpdaterDidNotMakeIsNeverRemoved();
    void silentServerFailsTheCheck_data();
    void silentServerFailsTheCheck();
    void closingMidCheck_data();
    void closingMidCheck();
    void escapeClosesAsTheCloseButtonDoes_data();
    void escapeClosesAsTheCloseButtonDoes();
    void otherUpdatersSeeTheWindowOnlyWhileItShows();
    void lookingForTheWindowNeverCostsItsMark();
    void boxOfAnUpdaterBesideTheWindowStaysAbove();
};

void TestUpdateWindow::cleanup()
{
    UpdateLimits::setSilenceTimeout(0);
    WindowPlacement::setRaisesItself(false);
}

void TestUpdateWindow::formHasTheDesignedLayout()
{
    UpdaterFolder folder;
    MainWindow window(QStringLiteral("manual"));

    QCOMPARE(window.windowTitle(), QStringLiteral("检查新版本"));
    QCOMPARE(window.minimumSize(), QSize(500, 160));
    QCOMPARE(window.maximumSize(), QSize(500, 160));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window.windowIcon().isNull());
    // Qt's own dialog texts in Chinese, as the program entry installs them.
    QTranslator qtTranslator;
    QVERIFY(qtTranslator.load(QStringLiteral(":/qm/qt_zh_CN")));
    QCOMPARE(qtTranslator.translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QVERIFY(!window.statusBar()->isVisible());

    QCOMPARE(tipOf(window), QStringLiteral("检查更新需要联网，请确保电脑已经联网！"));
    QCOMPARE(child<QLabel>(window, "labelTip")->textFormat(), Qt::RichText);
    QCOMPARE(child<QLabel>(window, "label_version")->text(), QStringLiteral("<b>Ver：1.1.1</b>"));
    QCOMPARE(child<QLabel>(window, "label_2")->text(), QStringLiteral("下载文件："));
    QCOMPARE(child<QLabel>(window, "label_3")->text(), QStringLiteral("总体进度："));
    for (const char *name : {"progressBarDownloadFile", "progressBarTotal"}) {
        QProgressBar *bar = child<QProgressBar>(window, name);
        QVERIFY2(bar, name);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->alignment(), Qt::AlignCenter);
    }
    QCOMPARE(button(window, "btnCheck")->text(), QStringLiteral("检查更新"));
    QVERIFY(button(window, "btnCheck")->isEnabled());
    QCOMPARE(button(window, "btnUpdate")->text(), QStringLiteral("确认更新"));
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    QFrame *line = child<QFrame>(window, "line");
    QCOMPARE(line->frameShape(), QFrame::HLine);
    QCOMPARE(line->frameShadow(), QFrame::Sunken);
    QVERIFY(child<QWidget>(window, "widget"));

    struct Expected
    {
        const char *name;
        int spacing;
        int margin;
    };
    const Expected layouts[] = {
        {"verticalLayout", 6, 11},   {"verticalLayout_3", 6, 11},  {"verticalLayout_2", 6, 0},
        {"horizontalLayout_2", 0, 0}, {"horizontalLayout_3", 0, 0}, {"horizontalLayout_4", 6, 0},
        {"horizontalLayout", 6, 0},
    };
    for (const Expected &expected : layouts) {
        QLayout *layout = window.findChild<QLayout *>(QString::fromLatin1(expected.name));
        QVERIFY2(layout, expected.name);
        QCOMPARE(layout->spacing(), expected.spacing);
        QCOMPARE(layout->contentsMargins(), QMargins(expected.margin, expected.margin, expected.margin, expected.margin));
    }
    // The version sits between two stretches, the buttons right of them.
    QLayout *bottom = window.findChild<QLayout *>(QStringLiteral("horizontalLayout"));
    QCOMPARE(bottom->count(), 5);
    QVERIFY(bottom->itemAt(0)->spacerItem());
    QCOMPARE(bottom->itemAt(1)->widget()->objectName(), QStringLiteral("label_version"));
    QVERIFY(bottom->itemAt(2)->spacerItem());
    QCOMPARE(bottom->itemAt(3)->widget()->objectName(), QStringLiteral("btnCheck"));
    QCOMPARE(bottom->itemAt(4)->widget()->objectName(), QStringLiteral("btnUpdate"));
}

void TestUpdateWindow::modeComesFromTheArgument_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("manual") << QStringLiteral("manual") << false;
    QTest::newRow("check") << QStringLiteral("check") << true;
    QTest::newRow("Manual is not manual") << QStringLiteral("Manual") << true;
}

void TestUpdateWindow::modeComesFromTheArgument()
{
    QFETCH(QString, mode);
    QFETCH(bool, automatic);
    UpdaterFolder folder;
    ScriptedPrompter prompter;
    ShowCounter shows;
    // No "update.ini": the check fails, which in automatic mode ends the
    // program silently.
    MainWindow window(mode);
    window.installEventFilter(&shows);
    if (!automatic) {
        QVERIFY(window.isVisible());
        QCOMPARE(window.currentState(), 0);
        QVERIFY(!window.isRequestOut());
        return;
    }
    QVERIFY(!window.isVisible());
    QCOMPARE(window.currentState(), 1);
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(shows.shows, 0);
    QVERIFY(!window.isVisible());
    QVERIFY(prompter.messages().isEmpty());
}

void TestUpdateWindow::failedCheckInManualMode()
{
    UpdaterFolder folder;
    ScriptedPrompter prompter;
    prompter.answer(Prompter::okText);
    MainWindow window(QStringLiteral("manual"));
    button(window, "btnCheck")->click();
    QVERIFY(!button(window, "btnCheck")->isEnabled());
    QCOMPARE(tipOf(window), QStringLiteral("正在检查更新，请稍等……"));
    QCOMPARE(window.currentState(), 1);

    QTRY_COMPARE(prompter.messages().size(), 1);
    const Prompter::Message box = prompter.messages().first();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.text, checkFailedText);
    QCOMPARE(box.buttons, QStringList{Prompter::okText});
    QVERIFY(box.plainText);
    QCOMPARE(tipOf(window), QStringLiteral("<font color='red'>") + checkFailedText + QStringLiteral("</font>"));
    // All of the tip shows in the window, wrapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLabel *tip = child<QLabel>(window, "labelTip");
    QVERIFY(tip->wordWrap());
    QVERIFY2(tip->heightForWidth(tip->width()) <= tip->height(),
             qPrintable(QStringLiteral("needs %1, has %2").arg(tip->heightForWidth(tip->width())).arg(tip->height())));
    QVERIFY(window.centralWidget()->rect().contains(tip->geometry()));
    QCOMPARE(window.size(), QSize(500, 160));
    // The progress bars that made room come back with the next check.
    prompter.answer(Prompter::okText);
    button(window, "btnCheck")->click();
    QVERIFY(child<QWidget>(window, "widget")->isVisible());
    QTRY_COMPARE(prompter.messages().size(), 2);
    QVERIFY(button(window, "btnCheck")->isEnabled());
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    QCOMPARE(window.currentState(), 0);
    QVERIFY(!window.isRequestOut());
    QCOMPARE(prompter.unexpectedCount(), 0);
    // The trainer's settings file is read when it is there, never made.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("config.ini"))));
}

void TestUpdateWindow::leftoverScriptIsDeletedAtStartAndAtClose()
{
    UpdaterFolder folder;
    const QString script = folder.filePath(QStringLiteral("update.sh"));
    QVERIFY(writeFile(script, "echo left over\n"));
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(!QFile::exists(script));

    QVERIFY(writeFile(script, "echo left over\n"));
    QVERIFY(window.close());
    QVERIFY(!QFile::exists(script));
}

void TestUpdateWindow::closingIdleRemovesTheDownloadFolder()
{
    UpdaterFolder folder;
    QVERIFY(folder.writeUpdateIni(QString(), QStringLiteral("Redudade"), QStringLiteral("下载")));
    // Left by an earlier run of the updater, which made and marked it.
    QVERIFY(DownloadFolder(QStringLiteral("下载")).prepare(QStringLiteral("sub/b.txt")));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("下载/empty")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("下载/a.txt")), "a"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("下载/sub/b.txt")), "b"));
    MainWindow window(QStringLiteral("manual"));

    MessageLog log;
    QVERIFY(window.close());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("下载"))));
    QCOMPARE(log.lines(QtDebugMsg), (QStringList{
                            QStringLiteral("删除文件：下载/a.txt"),
                            QStringLiteral("目录：下载/empty"),
                            QStringLiteral("删除子目录：下载/empty"),
                            QStringLiteral("目录：下载/sub"),
                            QStringLiteral("删除文件：下载/sub/b.txt"),
                            QStringLiteral("删除父目录：下载/sub"),
                            QStringLiteral("删除父目录：下载"),
                        }));
}

void TestUpdateWindow::removalLeavesHiddenEntriesAndNeverFollowsLinks()
{
    UpdaterFolder folder;
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath(QStringLiteral("keep.txt")), "not ours"));
    QVERIFY(DownloadFolder(QStringLiteral("temp")).prepare(QStringLiteral("hidden/x")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("temp/hidden/.keep")), "hidden"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("temp/a.txt")), "a"));
    QVERIFY(QFile::link(outside.path(), folder.filePath(QStringLiteral("temp/link"))));
    MainWindow window(QStringLiteral("manual"));

    QVERIFY(window.close());
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
    QVERIFY(!QFileInfo(folder.filePath(QStringLiteral("temp/link"))).isSymLink());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("temp/a.txt"))));
    // The hidden file stays, and so do the folders that hold it.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("temp/hidden/.keep"))));

    // The folder that stays is still known as the updater's.
    QVERIFY(DownloadFolder::isOurs(QStringLiteral("temp")));

    // A download folder that is itself a link was not made by the updater:
    // neither the link nor its target is touched.
    UpdaterFolder second;
    QVERIFY(QFile::link(outside.path(), second.filePath(QStringLiteral("temp"))));
    QVERIFY(writeFile(outside.filePath(DownloadFolder::markerName), ""));
    MainWindow another(QStringLiteral("manual"));
    QVERIFY(another.close());
    QVERIFY(QFileInfo(second.filePath(QStringLiteral("temp"))).isSymLink());
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
}

void TestUpdateWindow::folderTheUpdaterDidNotMakeIsNeverRemoved_data()
{
    QTest::addColumn<QString>("tempDir");
    QTest::addColumn<QString>("existing");
    QTest::newRow("TempDir names the resource folder") << QStringLiteral("resource") << QStringLiteral("resource");
    QTest::newRow("TempDir names a file") << QStringLiteral("config.txt") << QStringLiteral("config.txt");
    QTest::newRow("temp made by someone else") << QStringLiteral("temp") << QStringLiteral("temp");
}

void TestUpdateWindow::folderTheUpdaterDidNotMakeIsNeverRemoved()
{
    QFETCH(QString, tempDir);
    QFETCH(QString, existing);
    UpdaterFolder folder;
    QVERIFY(folder.writeUpdateIni(QString(), QStringLiteral("Redudade"), tempDir));
    QStringList kept;
    if (existing.endsWith(QLatin1String(".txt"))) {
        QVERIFY(writeFile(folder.filePath(existing), "settings"));
        kept << existing;
    } else {
        QVERIFY(QDir(folder.path()).mkpath(existing + QStringLiteral("/music")));
        QVERIFY(writeFile(folder.filePath(existing + QStringLiteral("/data")), "the trainee's database"));
        QVERIFY(writeFile(folder.filePath(existing + QStringLiteral("/music/a.wav")), "music"));
        kept << existing + QStringLiteral("/data") << existing + QStringLiteral("/music/a.wav");
    }
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.close());
    for (const QString &file : kept)
        QVERIFY2(QFile::exists(folder.filePath(file)), qPrintable(file));
}

void TestUpdateWindow::silentServerFailsTheCheck_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("automatic: ends unseen") << QStringLiteral("check");
    QTest::newRow("manual: the failed check") << QStringLiteral("manual");
}

void TestUpdateWindow::silentServerFailsTheCheck()
{
    QFETCH(QString, mode);
    const bool automatic = mode != QLatin1String("manual");
    UpdaterFolder folder;
    // Takes the connection and never answers.
    QTcpServer server;
    QVERIFY(pointAtServer(folder, server));
    UpdateLimits::setSilenceTimeout(300);
    ScriptedPrompter prompter;
    ShowCounter shows;
    MainWindow window(mode);
    window.installEventFilter(&shows);
    if (automatic) {
        QCOMPARE(runUntilExit(10000), 0);
        QVERIFY(server.hasPendingConnections());
        QCOMPARE(shows.shows, 0);
        QVERIFY(prompter.messages().isEmpty());
    } else {
        prompter.answer(Prompter::okText);
        button(window, "btnCheck")->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompter.messages().size(), 1, 10000);
        QCOMPARE(prompter.messages().first().text, checkFailedText);
        QVERIFY(button(window, "btnCheck")->isEnabled());
        QCOMPARE(window.currentState(), 0);
    }
    QVERIFY(!window.isRequestOut());
}

void TestUpdateWindow::closingMidCheck_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("否 keeps checking") << false;
    QTest::newRow("是 closes and gives the request up") << true;
}

void TestUpdateWindow::closingMidCheck()
{
    QFETCH(bool, giveUp);
    CheckingFolder checking;
    QVERIFY(checking.ready);
    UpdaterFolder &folder = checking.folder;
    QTcpServer &server = checking.server;
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(startCheck(window, server));
    QTcpSocket *connection = server.nextPendingConnection();

    prompter.answer(giveUp ? Prompter::yesText : Prompter::noText);
    QCOMPARE(window.close(), giveUp);
    QCOMPARE(prompter.messages().size(), 1);
    const Prompter::Message question = prompter.messages().first();
    QCOMPARE(question.title, QStringLiteral("提示"));
    QCOMPARE(question.text, QStringLiteral("正在检测是否有新版本软件，要放弃检测吗？"));
    QCOMPARE(question.buttons, (QStringList{Prompter::yesText, Prompter::noText}));
    QCOMPARE(question.defaultButton, 1);
    QCOMPARE(window.isVisible(), !giveUp);
    QCOMPARE(QFileInfo::exists(folder.filePath(QStringLiteral("temp"))), !giveUp);
    // A check given up closes its connection at once.
    QCOMPARE(window.isRequestOut(), !giveUp);
    if (giveUp)
        QTRY_COMPARE(connection->state(), QAbstractSocket::UnconnectedState);

    // The answer arrives: an open window reports it, a closed one stays quiet.
    prompter.answer(Prompter::okText);
    connection->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n1|a");
    QTRY_VERIFY(!window.isRequestOut());
    if (giveUp) {
        QCOMPARE(prompter.messages().size(), 1);
    } else {
        QCOMPARE(prompter.messages().size(), 2);
        QCOMPARE(prompter.messages().last().text, QStringLiteral("目前已经是最新版本，无需更新！"));
        QCOMPARE(tipOf(window), QStringLiteral("目前已经是最新版本，无需更新！"));
        QCOMPARE(window.currentState(), 0);
    }
}

void TestUpdateWindow::escapeClosesAsTheCloseButtonDoes_data()
{
    QTest::addColumn<bool>("checking");
    QTest::addColumn<QString>("answer"); // empty: no question is asked
    QTest::addColumn<bool>("closes");
    QTest::newRow("idle") << false << QString() << true;
    QTest::newRow("checking, 否") << true << Prompter::noText << false;
    QTest::newRow("checking, 是") << true << Prompter::yesText << true;
}

void TestUpdateWindow::escapeClosesAsTheCloseButtonDoes()
{
    QFETCH(bool, checking);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    CheckingFolder fixture;
    QVERIFY(fixture.ready);
    UpdaterFolder &folder = fixture.folder;
    QTcpServer &server = fixture.server;
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    if (checking) {
        QVERIFY(startCheck(window, server));
        prompter.answer(answer);
    }
    // The key as the user types it, to the control that has the focus.
    button(window, "btnUpdate")->setFocus();
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(focused, Qt::Key_Escape);
    QCOMPARE(window.isVisible(), !closes);
    if (answer.isEmpty()) {
        QVERIFY(prompter.messages().isEmpty());
    } else {
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages().first().text, QStringLiteral("正在检测是否有新版本软件，要放弃检测吗？"));
        QCOMPARE(prompter.messages().first().defaultButton, 1);
    }
    // What a close removes goes with Esc too.
    QCOMPARE(QFileInfo::exists(folder.filePath(QStringLiteral("temp"))), !closes);
}

void TestUpdateWindow::otherUpdatersSeeTheWindowOnlyWhileItShows()
{
    UpdaterFolder folder;
    const UpdaterPresence other(folder.path());
    ScriptedPrompter prompter;
    {
        // The hidden check of automatic mode: nothing to point to.
        QTcpServer server;
        QVERIFY(pointAtServer(folder, server));
        MainWindow hidden(QStringLiteral("check"));
        QTRY_VERIFY(server.hasPendingConnections());
        QVERIFY(!other.otherWindowShown());
    }
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.isVisible());
    QVERIFY(other.otherWindowShown());
    // Its own window is no other's to the updater that shows it.
    QVERIFY(!window.otherWindowShown());
    QVERIFY(window.close());
    QVERIFY(!other.otherWindowShown());
}

void TestUpdateWindow::boxOfAnUpdaterBesideTheWindowStaysAbove()
{
    // The open window asks to stay on top, and a window manager keeps it
    // above a plain box shown after it: the box of an updater started by
    // hand beside it asks the same, or nobody sees it.
    UpdaterFolder folder;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ScriptedPrompter prompter;
    prompter.answer(Prompter::okText);
    UpdaterBoxes::tellOtherWindowOpen();
    QCOMPARE(prompter.messages().size(), 1);
    const Prompter::Message message = prompter.messages().first();
    QCOMPARE(message.text, QStringLiteral("检查新版本的窗口已经打开，请在该窗口中完成更新。"));
    QVERIFY(message.aboveOtherPrograms);
    QVERIFY(message.plainText);
}

void TestUpdateWindow::lookingForTheWindowNeverCostsItsMark()
{
    // A second updater looks, over and over, whether a window shows, while
    // this one's window shows and hides: a look that took the mark for a
    // moment kept a window about to show from showing.
    UpdaterFolder folder;
    const QString stop = folder.filePath(QStringLiteral("stop"));
    QProcess looker;
    QVERIFY(RepeatedLook::start(looker, {QStringLiteral("--look"), folder.path(), stop}));

    UpdaterPresence window(folder.path());
    int unmarked = 0;
    for (int i = 0; i < 3000; ++i) {
        if (!window.takeWindow()
            || SingleInstance::holderPid(folder.path(), ProgramNames::updaterWindowMutex)
                != QCoreApplication::applicationPid())
            ++unmarked;
        window.leaveWindow();
    }
    // They met: the looker saw the window.
    QVERIFY(RepeatedLook::finish(looker, stop) > 0);
    QCOMPARE(unmarked, 0);
}

namespace {

// Another updater: looks whether a window shows in the folder argv[2]
// until the file argv[3] is there; then says how often one did.
int lookForTheWindow(char *argv[])
{
    const UpdaterPresence other(QString::fromLocal8Bit(argv[2]));
    return RepeatedLook::run(QString::fromLocal8Bit(argv[3]), [&] { return other.otherWindowShown(); });
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--look") == 0)
        return lookForTheWindow(argv);
    QApplication app(argc, argv);
    // The window lives on after a close; the test decides when the loop ends.
    app.setQuitOnLastWindowClosed(false);
    TestUpdateWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatewindow.moc"
