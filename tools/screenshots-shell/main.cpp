// screenshots-shell OUTDIR
// Starts the trainer the way the program does (splash waits skipped) in a
// throw-away program folder holding one trainee with some training history
// and one marked to log in by itself whose stored row the store refuses,
// and saves OUTDIR/login-refused.png and login-refused-screen.png (the box
// saying why that login did not start, as the login window opens, alone and
// with the screen around it), OUTDIR/login.png (the login window, account and remembered
// password filled in), OUTDIR/login-empty.png (its fields emptied, showing
// their placeholders), OUTDIR/login-focus-N-NAME.png (the login window as
// it opens and after each Tab, NAME the focused control), OUTDIR/home.png
// (the main window on its home page after the login), OUTDIR/sdxl.png and
// OUTDIR/jyxl.png (the two training-centre pages), the lecture hall with a tab's contents open
// (xlxz.png), the web-site, forum and calm-breathing pages (fwwz.png,
// jllt.png, jxtx.png), the upload page blocked and, once the history
// allows it, ready (scgx-blocked.png, scgx-ready.png), the main menu with
// the developer entry (menu.png), the music settings (music.png) and the
// developer dialog's three tabs (zortest-0.png .. zortest-2.png), the About
// box (about.png), the file dialog of the music settings' "添 加"
// (music-add.png) and a message box over the music settings
// (music-box.png), each of the last three also with the whole screen
// around it (*-screen.png), to show where it opens, and the whole screen
// with each skinned dialog over the main window (over-NAME.png). Prints
// what the background music is doing.
#include "AppConst.h"
#include "ChangePasswordWindow.h"
#include "CheckUpdateWindow.h"
#include "DbConn.h"
#include "LocalWebView.h"
#include "LoginWindow.h"
#include "MainMenu.h"
#include "MainWindow.h"
#include "MusicSetupWindow.h"
#include "NetConfig.h"
#include "Prompter.h"
#include "ScreenshotSession.h"
#include "SelfArticleWindow.h"
#include "TextScrambler.h"
#include "Trainees.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"
#include "ZorTestWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTabWidget>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The trainee "zhangsan": level 12, last to log in, password remembered;
// history on a few courses of both training kinds.
bool storeTrainee()
{
    TrainItemService items;
    UserService users;
    const int uid = storeRememberedTrainee(QStringLiteral("zhangsan"), 12, [](User &fresh) {
        fresh.setDictName(QStringLiteral("速读入门课件"));
    });
    if (uid < 1)
        return false;
    std::unique_ptr<User> user(users.getUserById(uid));
    User *previous = AppConst::currentUser;
    AppConst::currentUser = user.get();

    struct Runs
    {
        const char *exercise;
        int course;
        int count;
        const char *score;
    };
    const Runs runs[] = {
        {"视幅扩展", 0, 5, "2分钟"}, {"视幅扩展", 2, 3, "5×5"},    {"焦点移动", 1, 4, "2分钟"},
        {"消除音读", 0, 2, "2分钟"}, {"水平测试", 0, 1, "80% | 61%"}, {"基础训练", 0, 6, "2分钟"},
        {"扑克牌训练", 1, 2, "12"},
    };
    TrainHistoryService histories;
    int minute = 0;
    for (const Runs &run : runs) {
        std::unique_ptr<TrainItem> exercise(items.getByName(QString::fromUtf8(run.exercise)));
        if (!exercise)
            continue;
        const QList<TrainItem *> courses = items.getChildren(exercise->id());
        if (run.course < courses.size()) {
            for (int i = 0; i < run.count; ++i) {
                TrainHistory history;
                history.setUid(uid);
                history.setTrainItemId(courses.at(run.course)->id());
                history.setTrainDateTime(QStringLiteral("2015-03-02 10:%1:00").arg(minute++ % 60, 2, 10, QLatin1Char('0')));
                history.setTrainScore(QString::fromUtf8(run.score));
                histories.addTrainHistory(&history);
            }
        }
        qDeleteAll(courses);
    }
    AppConst::currentUser = previous;
    return true;
}

// The trainee "wangwu", marked to log in by itself, whose stored level is a
// megabyte long: the store refuses the row, so the automatic login does not
// start and the login window says why.
bool storeRefusedAutoLogin()
{
    const int uid = storeRememberedTrainee(QStringLiteral("wangwu"), 12, [](User &fresh) {
        fresh.setAutoLogin(true);
        fresh.setLastLogin(false);
    });
    QSqlQuery query(DbConn::database);
    if (uid < 1 || !query.prepare(QStringLiteral("update table8 set f5 = ? where id = ?")))
        return false;
    query.addBindValue(TextScrambler().encode(QString(1024 * 1024, QLatin1Char('7'))));
    query.addBindValue(uid);
    return query.exec();
}

// One run on every course of the required speed-reading exercises and five
// level tests: what the upload asks for.
void completeUploadRequirements()
{
    TrainItemService items;
    TrainHistoryService histories;
    int minute = 0;
    for (const char *name : {"视幅扩展", "焦点移动", "速读实战", "水平测试"}) {
        std::unique_ptr<TrainItem> exercise(items.getByName(QString::fromUtf8(name)));
        if (!exercise)
            continue;
        const QList<TrainItem *> courses = items.getChildren(exercise->id());
        const int runs = qstrcmp(name, "水平测试") == 0 ? 5 : courses.size();
        for (int i = 0; i < runs && !courses.isEmpty(); ++i) {
            TrainHistory history;
            history.setUid(AppConst::currentUser->id());
            history.setTrainItemId(courses.at(i % courses.size())->id());
            history.setTrainDateTime(QStringLiteral("2015-03-03 11:%1:00").arg(minute++ % 60, 2, 10, QLatin1Char('0')));
            history.setTrainScore(QStringLiteral("2分钟"));
            histories.addTrainHistory(&history);
        }
        qDeleteAll(courses);
    }
}

// Shows a dialog without its modal loop, saves it and closes it.
int saveDialog(ScreenshotSession &session, QWidget *dialog, const QString &name)
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        std::fprintf(stderr, "screenshots-shell: %s not exposed\n", qPrintable(name));
    QTest::qWait(300);
    return session.save(dialog, name) ? 0 : 1;
}

// Says on stderr, as the layout check does, when the box a person is to
// answer is not the active window or its keys go elsewhere: a message box's
// to one of its buttons, any other dialog's to one of its controls.
void reportFocus(const QDialog *modal, const QString &name)
{
    const QWidget *focused = QApplication::focusWidget();
    QString problem;
    if (QApplication::activeWindow() != modal)
        problem = QStringLiteral("not the active window");
    else if (!focused || !modal->isAncestorOf(focused))
        problem = QStringLiteral("the focus is outside it");
    else if (qobject_cast<const QMessageBox *>(modal) && !qobject_cast<const QAbstractButton *>(focused))
        problem = QStringLiteral("the focus is on %1, not a button").arg(QLatin1String(focused->metaObject()->className()));
    if (!problem.isEmpty())
        std::fprintf(stderr, "layout: %s: %s\n", qPrintable(name), qPrintable(problem));
}

// Runs `open`, which shows a modal box or dialog through the real widgets,
// at once or from a timer it starts, saves that box as NAME.png and the
// whole screen as NAME-screen.png, and closes the box.
int saveModal(ScreenshotSession &session, const QString &name, const std::function<void()> &open)
{
    int failures = 0;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (seen || !modal || !modal->isVisible())
            return;
        seen = true;
        poll.stop();
        QTest::qWait(400);
        failures += session.save(modal, name + QStringLiteral(".png")) ? 0 : 1;
        reportFocus(modal, name + QStringLiteral(".png"));
        failures += session.saveScreen(name + QStringLiteral("-screen.png")) ? 0 : 1;
        modal->reject();
    });
    poll.start(50);
    open();
    if (!QTest::qWaitFor([&seen] { return seen; }, 5000)) {
        std::fprintf(stderr, "screenshots-shell: %s never showed\n", qPrintable(name));
        ++failures;
    }
    return failures;
}

// Opens each skinned window over `owner` and saves the whole screen as
// over-NAME.png, to show where it opens.
int saveOver(ScreenshotSession &session, QWidget *owner)
{
    const QList<QPair<const char *, std::function<QWidget *()>>> windows{
        {"selfarticle", [owner] { return new SelfArticleWindow(owner); }},
        {"netconfig", [owner] { return new NetConfig(owner); }},
        {"password", [owner] { return new ChangePasswordWindow(owner); }},
        {"accountcheck",
         [owner] {
             return new CheckUpdateWindow(AppConst::currentUser->account(), AppConst::currentUser->password(), owner,
                                          false);
         }},
        {"music", [owner] { return new MusicSetupWindow(owner); }},
        {"waiting",
         [owner] {
             return new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), owner, false);
         }},
    };
    int failures = 0;
    for (const auto &entry : windows) {
        QPointer<QWidget> window = entry.second();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "screenshots-shell: %s not exposed\n", entry.first);
        QTest::qWait(300);
        failures += session.saveScreen(QStringLiteral("over-%1.png").arg(QLatin1String(entry.first))) ? 0 : 1;
        delete window;
    }
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-shell", app.arguments(), true);
    if (!session.isValid())
        return 2;
    // The refusal shows as the login window opens, while the start-up
    // still waits for it to be exposed.
    bool started = false;
    int failures = saveModal(session, QStringLiteral("login-refused"), [&] {
        started = session.startTrainer([] { return storeTrainee() && storeRefusedAutoLogin(); });
    });
    if (!started)
        return 1;
    auto *login = static_cast<LoginWindow *>(AppConst::loginWindow.data());
    auto *main = static_cast<MainWindow *>(AppConst::mainWindow.data());
    if (!QTest::qWaitForWindowExposed(login))
        std::fprintf(stderr, "screenshots-shell: login window not exposed\n");
    QTest::qWait(500);
    failures += session.save(login, QStringLiteral("login.png")) ? 0 : 1;
    // The fields emptied show their placeholders.
    const QString account = login->accountCombo->currentText();
    const QString password = login->passwordEdit->text();
    login->accountCombo->setEditText(QString());
    login->passwordEdit->clear();
    failures += session.save(login, QStringLiteral("login-empty.png")) ? 0 : 1;
    login->accountCombo->setEditText(account);
    login->passwordEdit->setText(password);
    failures += session.saveFocusCycle(login, QStringLiteral("login-focus"));

    login->login();
    if (!main->isVisible()) {
        std::fprintf(stderr, "screenshots-shell: the login did not show the main window\n");
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(main))
        std::fprintf(stderr, "screenshots-shell: main window not exposed\n");
    // The pages build themselves and their web views load.
    QTest::qWait(1500);
    failures += session.save(main, QStringLiteral("home.png")) ? 0 : 1;
    // The statistics tab, whose web view comes when it is first opened.
    if (auto *homeTabs = main->findChild<QTabWidget *>(QStringLiteral("tabWidget"))) {
        homeTabs->setCurrentIndex(1);
        QTest::qWait(1500);
        failures += session.save(main, QStringLiteral("home-statistics.png")) ? 0 : 1;
        homeTabs->setCurrentIndex(0);
    }
    main->turnPage(QStringLiteral("5"));
    QTest::qWait(800);
    failures += session.save(main, QStringLiteral("sdxl.png")) ? 0 : 1;
    main->turnPage(QStringLiteral("6"));
    QTest::qWait(800);
    failures += session.save(main, QStringLiteral("jyxl.png")) ? 0 : 1;

    // The lecture hall, third tab, its contents panel opened as a click on
    // the contents picture does.
    main->turnPage(QStringLiteral("1"));
    if (auto *tabs = main->findChild<QTabWidget *>(QStringLiteral("lectureTabs"))) {
        tabs->setCurrentIndex(2);
        QTest::qWait(800);
        if (auto *view = tabs->currentWidget()->findChild<LocalWebView *>())
            view->page()->mainFrame()->evaluateJavaScript(QStringLiteral("document.getElementById('leftimage').onclick();"));
    }
    QTest::qWait(500);
    failures += session.save(main, QStringLiteral("xlxz.png")) ? 0 : 1;
    const struct
    {
        const char *page;
        const char *file;
    } infoPages[] = {{"2", "fwwz.png"}, {"3", "jllt.png"}, {"4", "jxtx.png"}, {"7", "scgx-blocked.png"}};
    for (const auto &info : infoPages) {
        main->turnPage(QString::fromLatin1(info.page));
        QTest::qWait(800);
        failures += session.save(main, QString::fromLatin1(info.file)) ? 0 : 1;
    }
    completeUploadRequirements();
    main->refreshAccountInfo();
    QTest::qWait(300);
    failures += session.save(main, QStringLiteral("scgx-ready.png")) ? 0 : 1;

    // The developer entry shows for the account named by the code setting.
    AppConst::setConfigValue(QStringLiteral("DEVELOPER/Code"), AppConst::currentUser->account().toUpper());
    MainMenu menu;
    menu.popup(main->mapToGlobal(QPoint(main->width() - 260, 30)));
    failures += saveDialog(session, &menu, QStringLiteral("menu.png"));
    menu.hide();

    failures += saveModal(session, QStringLiteral("about"), [&menu] {
        menu.findChild<QAction *>(QStringLiteral("about"))->trigger();
    });

    auto *music = new MusicSetupWindow(main);
    failures += saveDialog(session, music, QStringLiteral("music.png"));
    failures += saveModal(session, QStringLiteral("music-add"), [music] {
        music->findChild<QAbstractButton *>(QStringLiteral("addButton"))->click();
    });
    failures += saveModal(session, QStringLiteral("music-box"), [music] {
        Prompter::information(music, QStringLiteral("温馨提示"), QStringLiteral("密码修改成功，请牢记您的新密码！"));
    });
    music->close();

    failures += saveOver(session, main);

    auto *zorTest = new ZorTestWindow(main);
    auto *tabs = zorTest->findChild<QTabWidget *>(QStringLiteral("testTabs"));
    for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        failures += saveDialog(session, zorTest, QStringLiteral("zortest-%1.png").arg(tab));
    }
    zorTest->close();

    std::printf("music: state %d, status %d, track %d, %s\n", int(main->musicPlayer()->state()),
                int(main->musicPlayer()->mediaStatus()), main->musicPlaylist()->currentIndex(),
                qPrintable(main->musicPlayer()->currentMedia().request().url().toLocalFile()));
    main->musicPlayer()->stop();
    return failures == 0 ? 0 : 1;
}
