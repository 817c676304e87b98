/*
 * Exercises the main menu by building a MainMenu over the training data that WindowTest prepares,
 * then triggering its actions by object name. Each test first puts global state in place through
 * AppConst, such as the current user, config values, the restart handler, the network settings
 * gate or the main window. It then constructs the menu, so that state is in place when the menu is
 * built. No dialog waits for a person: m_prompter records message boxes and answers them with
 * scripted button texts, and answerExec callbacks inspect each modal dialog and return its result.
 * Results are read back from the recorded messages, the stored user, the URLs sent to the browser
 * or a file written by a stub updater.
 */
#include "AppConst.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "ManualClock.h"
#include "NetConfig.h"
#include "TestFiles.h"
#include "UrlRecorder.h"
#include "User.h"
#include "UserService.h"
#include "WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Every test runs against the fixture that WindowTest sets up from TrainingData, which supplies
// the m_fixture, m_prompter and m_folder used below.
class TestMainMenu : public WindowTest
{
    Q_OBJECT

public:
    TestMainMenu()
        : WindowTest(TrainingData)
    {
    }

private slots:
    void entries();
    void developerEntry_data();
    void developerEntry();
    void developerEntryFollowsTheCode();
    void relogin_data();
    void relogin();
    void exitAsksTheMainWindow();
    void aboutBox();
    void developerDialogOpens();
    void accountDialogsOpen_data();
    void accountDialogsOpen();
    void linkAndUpdateEntriesReachTheirActions_data();
    void linkAndUpdateEntriesReachTheirActions();
};

// Walks the actions in order. A separator becomes "|", and any other entry becomes its text plus
// "*" when it has an icon, so one comparison checks order, grouping and icon presence together.
void TestMainMenu::entries()
{
    MainMenu menu;
    QStringList seen;
    for (QAction *action : menu.actions())
        seen << (action->isSeparator() ? QStringLiteral("|") : action->text() + (action->icon().isNull() ? "" : "*"));
    // '*' marks an entry with an icon.
    const QStringList expected = {"重新登录*", "|", "修改密码*", "修改密保问题*", "完善帐号资料*", "|",
                                  "背景音乐设置*", "管理自选文章*", "核对更新帐号*", "|", "慧眸达网站*",
                                  "学员论坛*", "|", "检查新版本*", "关于…*", "|", "退出*"};
    QCOMPARE(seen, expected);
    // Each name must resolve under :/mainMenu/ to an icon that renders at 16x16, so a missing
    // resource fails with its own name as the message.
    const char *const icons[] = {"relogin", "changePwd", "changePro", "changeAct", "music", "selfArticle",
                                 "chkUptAccount", "website", "bbs", "update", "about", "exit"};
    for (const char *icon : icons)
        QVERIFY2(!QIcon(QStringLiteral(":/mainMenu/") + QLatin1String(icon)).pixmap(16, 16).isNull(), icon);
}

// With no developer code configured, the account match ignores case but not length: "GbF" and
// "GBF" show the entry, while "gbfx" does not.
void TestMainMenu::developerEntry_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("shown");
    QTest::newRow("lower") << "gbf" << true;
    QTest::newRow("mixed") << "GbF" << true;
    QTest::newRow("upper") << "GBF" << true;
    QTest::newRow("longer") << "gbfx" << false;
    QTest::newRow("trainee") << "trainee1" << false;
}

void TestMainMenu::developerEntry()
{
    QFETCH(QString, account);
    QFETCH(bool, shown);
    AppConst::currentUser->setAccount(account);
    MainMenu menu;
    // When present, the developer entry is the very last action, after the exit entry, so the
    // action before it must be the exit entry.
    QAction *last = menu.actions().constLast();
    QCOMPARE(last->text() == QStringLiteral("XJQTEST"), shown);
    if (shown) {
        // Unlike the entries checked in entries(), the developer entry carries no icon.
        QVERIFY(last->icon().isNull());
        QCOMPARE(menu.actions().at(menu.actions().size() - 2)->text(), QStringLiteral("退出"));
    }
}

void TestMainMenu::developerEntryFollowsTheCode()
{
    // Once DEVELOPER/Code is set to ZOR, "zor" matches and "gbf" no longer does, so the configured
    // code replaces the built-in account instead of adding to it.
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/Code"), QStringLiteral("ZOR"));
    AppConst::currentUser->setAccount(QStringLiteral("zor"));
    QCOMPARE(MainMenu().actions().constLast()->text(), QStringLiteral("XJQTEST"));
    AppConst::currentUser->setAccount(QStringLiteral("gbf"));
    QCOMPARE(MainMenu().actions().constLast()->text(), QStringLiteral("退出"));
    // An empty code shows the entry to nobody, not to an empty account.
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/Code"), QString());
    AppConst::currentUser->setAccount(QString());
    QCOMPARE(MainMenu().actions().constLast()->text(), QStringLiteral("退出"));
}

// Each row gives the button text the prompter clicks and how many restarts that answer must cause.
void TestMainMenu::relogin_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("restarts");
    QTest::newRow("no") << "否" << 0;
    QTest::newRow("yes") << "是" << 1;
}

void TestMainMenu::relogin()
{
    QFETCH(QString, answer);
    QFETCH(int, restarts);
    // Auto login is switched on and saved first, so the test can tell from the database whether
    // the relogin path cleared it.
    User *user = m_fixture->user();
    user->setAutoLogin(true);
    QVERIFY(UserService().updateUser(user));
    int restarted = 0;
    // The handler only counts calls, so accepting the question does not restart the test process.
    AppConst::setRestartHandler([&restarted] { ++restarted; });

    m_prompter->answer(answer);
    MainMenu menu;
    menu.findChild<QAction *>(QStringLiteral("relogin"))->trigger();

    QCOMPARE(m_prompter->messages().size(), 1);
    const Prompter::Message message = m_prompter->messages().first();
    QCOMPARE(message.title, QStringLiteral("温馨提示"));
    QCOMPARE(message.text, QStringLiteral("您确定要退出，更换其他帐号登录吗？"));
    QCOMPARE(message.buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    // Default button 1 is the second listed button, "否", and -1 means no escape button was set.
    QCOMPARE(message.defaultButton, 1);
    QCOMPARE(message.escapeButton, -1);
    QCOMPARE(restarted, restarts);
    std::unique_ptr<User> stored(UserService().getUserById(m_fixture->userId()));
    // Accepting restarts once and stores autoLogin as false, so the next start asks for a login.
    // Declining leaves the stored flag true.
    QCOMPARE(stored->autoLogin(), restarts == 0);
}

void TestMainMenu::exitAsksTheMainWindow()
{
    // A QPointer is used so that the check below would notice if the exit action had deleted the
    // window.
    QPointer<MainWindow> window = new MainWindow;
    // The exit entry works through AppConst::mainWindow. The question matches MainWindow's own
    // exit question, so a "否" answer must leave the window alive and visible.
    AppConst::mainWindow = window;
    window->show();
    m_prompter->answer(QStringLiteral("否"));
    MainMenu menu;
    menu.findChild<QAction *>(QStringLiteral("exit"))->trigger();
    QCOMPARE(m_prompter->messages().size(), 1);
    QVERIFY(m_prompter->messages().first().text.endsWith(QStringLiteral("确定结束训练，退出训练系统吗？")));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    delete window;
}

void TestMainMenu::aboutBox()
{
    // A year far from the build's, so only the clock can have given it.
    ManualClock clock(QDateTime(QDate(2031, 6, 1), QTime(12, 0)).toMSecsSinceEpoch());
    QString text;
    QString okText;
    bool deletesItself = false;
    QColor background;
    // The callback grabs the box before closing it. It records the text, the OK button caption,
    // one background pixel and whether the box deletes itself on close.
    m_prompter->answerExec([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // Any other dialog is ignored and returns 0, so only the message box is inspected.
        if (!box)
            return 0;
        const QImage shot = box->grab().toImage();
        // The pixel at (width-3, 3) lies near the top right corner, away from the text and the
        // button.
        background = shot.pixelColor(shot.width() - 3, 3);
        text = box->text();
        okText = box->button(QMessageBox::Ok)->text();
        deletesItself = box->testAttribute(Qt::WA_DeleteOnClose);
        box->close();
        return 0;
    });
    MainMenu menu;
    menu.findChild<QAction *>(QStringLiteral("about"))->trigger();
    // One exec shows the box ran modally through the prompter exactly once.
    QCOMPARE(m_prompter->execCount(), 1);
    QCOMPARE(okText, QStringLiteral("确定"));
    QVERIFY(deletesItself);
    // White like the other boxes, not the window's grey.
    QCOMPARE(background, QColor(Qt::white));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("      软件版本号：2.3.0"));
    QVERIFY(text.contains(QStringLiteral("2005-2031")));
    // No made-up registration numbers.
    QVERIFY2(!text.contains(QStringLiteral("登记号")), qPrintable(text));
    // Every non-empty line carries the same six-space indent as the version line.
    for (const QString &line : lines)
        QVERIFY2(line.isEmpty() || line.startsWith(QStringLiteral("      ")) , qPrintable(line));
}

void TestMainMenu::developerDialogOpens()
{
    // Account "gbf" with no code configured makes the zorTest entry present. The callback records
    // the dialog's class name and rejects it.
    AppConst::currentUser->setAccount(QStringLiteral("gbf"));
    QString dialog;
    m_prompter->answerExec([&](QDialog *d) {
        dialog = QString::fromLatin1(d->metaObject()->className());
        return int(QDialog::Rejected);
    });
    MainMenu menu;
    menu.findChild<QAction *>(QStringLiteral("zorTest"))->trigger();
    // No message box may be raised on the way to the dialog.
    QVERIFY(m_prompter->texts().isEmpty());
    QCOMPARE(dialog, QStringLiteral("ZorTestWindow"));
    // Deferred deletes are flushed so that a window scheduled with deleteLater is gone before the
    // top-level widgets are scanned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!w->inherits("ZorTestWindow"));
}

void TestMainMenu::accountDialogsOpen_data()
{
    // The entry, the window it makes and the dialog that comes up first:
    // the server windows ask for the network settings before anything else.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("firstDialog");
    // Where window and firstDialog match, the entry execs its window directly. In the other rows
    // NetConfig is exec'd first, while the entry's window already exists as a top-level widget.
    QTest::newRow("password") << "changePwd" << "ChangePasswordWindow" << "ChangePasswordWindow";
    QTest::newRow("protection") << "changePro" << "ChangeAccountDetailWindow" << "NetConfig";
    QTest::newRow("detail") << "changeAct" << "ChangeAccountDetailWindow" << "NetConfig";
    QTest::newRow("own articles") << "selfArticle" << "SelfArticleWindow" << "SelfArticleWindow";
    QTest::newRow("account check") << "chkUptAccount" << "CheckUpdateWindow" << "NetConfig";
    QTest::newRow("music") << "music" << "MusicSetupWindow" << "MusicSetupWindow";
}

void TestMainMenu::accountDialogsOpen()
{
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(QString, firstDialog);
    // The trainee1 user is read from the database and owned by the unique_ptr for the rest of this
    // test. AppConst::currentUser points into it.
    std::unique_ptr<User> user(UserService().getUserByAccount(QStringLiteral("trainee1")));
    QVERIFY(user);
    AppConst::currentUser = user.get();
    QStringList shown;
    QString dialog;
    // Snapshots the class of every top-level widget at the moment the first dialog is exec'd. This
    // way the entry's window is found even when the dialog on screen is NetConfig.
    m_prompter->answerExec([&](QDialog *d) {
        dialog = QString::fromLatin1(d->metaObject()->className());
        for (QWidget *w : QApplication::topLevelWidgets())
            shown << QString::fromLatin1(w->metaObject()->className());
        return int(QDialog::Rejected);
    });
    MainMenu menu;
    menu.findChild<QAction *>(entry)->trigger();
    QVERIFY(m_prompter->texts().isEmpty());
    // Rejecting the first dialog ends the flow, so no second exec follows.
    QCOMPARE(m_prompter->execCount(), 1);
    QCOMPARE(dialog, firstDialog);
    QVERIFY2(shown.contains(window), qPrintable(shown.join(QLatin1Char(' '))));
    // A cancelled dialog leaves nothing behind once deferred deletes ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(QString::fromLatin1(w->metaObject()->className()) != window, qPrintable(window));
}

void TestMainMenu::linkAndUpdateEntriesReachTheirActions_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("url");         // the address the browser is sent to, if any
    // The update row has an empty url, meaning nothing may be sent to the browser for it.
    QTest::newRow("web site") << "website" << "http://site.example.com/?soft";
    QTest::newRow("forum") << "bbs" << "http://forum.example.com";
    QTest::newRow("new version") << "update" << "";
}

void TestMainMenu::linkAndUpdateEntriesReachTheirActions()
{
    QFETCH(QString, entry);
    QFETCH(QString, url);
    AppConst::setConfigValue(QStringLiteral("WEB/Host"), QStringLiteral("site.example.com"));
    AppConst::setConfigValue(QStringLiteral("WEB/ForumHost"), QStringLiteral("forum.example.com"));
    // The updater of the program folder notes how many arguments it got.
    const QString marker = m_folder->filePath(QStringLiteral("started"));
    // The stub named Update writes its argument count, $#, into "started" inside the program
    // folder, so the test can see both that it ran and how it was called.
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("Update")), "#!/bin/sh\necho \"$#\" > started\n", true));
    // With NetConfig::confirm as the gate, the update entry must pass through the NetConfig
    // dialog. The callback accepts it with okButton and returns the dialog's own result.
    AppConst::setNetworkSettingsGate(&NetConfig::confirm);
    QString settingsDialog;
    m_prompter->answerExec([&](QDialog *dialog) {
        settingsDialog = QString::fromLatin1(dialog->metaObject()->className());
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        return dialog->result();
    });
    // UrlRecorder collects the URLs handed to the browser instead of opening them.
    UrlRecorder browser;

    MainMenu menu;
    menu.findChild<QAction *>(entry)->trigger();

    QCOMPARE(browser.urls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QVERIFY(m_prompter->texts().isEmpty());
    // The updater runs as a separate process, so QTRY polls until the marker holds the count "0".
    if (entry == QLatin1String("update")) {
        QCOMPARE(settingsDialog, QStringLiteral("NetConfig"));
        // Manual mode: no argument.
        QTRY_COMPARE(readFile(marker).trimmed(), QByteArray("0"));
    } else {
        // The link entries open no dialog and never start the updater.
        QCOMPARE(m_prompter->execCount(), 0);
        QVERIFY(!QFile::exists(marker));
    }
    // The gate is cleared so that later code does not pass through NetConfig.
    AppConst::setNetworkSettingsGate(nullptr);
}

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
