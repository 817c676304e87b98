// screenshots-shell OUTDIR
// Starts the trainer the way the program does (splash waits skipped) in a
// throw-away program folder holding one trainee with some training history,
// and saves OUTDIR/login.png (the login window, account and remembered
// password filled in), OUTDIR/home.png (the main window on its home page
// after the login), OUTDIR/sdxl.png and OUTDIR/jyxl.png (the two
// training-centre pages). Prints what the background music is doing.
#include "AppConst.h"
#include "LoginWindow.h"
#include "MainWindow.h"
#include "ScreenshotSession.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

// The trainee "zhangsan": level 12, last to log in, password remembered;
// history on a few courses of both training kinds.
bool storeTrainee()
{
    TrainItemService items;
    UserService users;
    User fresh;
    fresh.setAccount(QStringLiteral("zhangsan"));
    fresh.setPassword(QStringLiteral("123456"));
    fresh.setLevel(12);
    fresh.setDictName(QStringLiteral("速读入门课件"));
    fresh.setRememberPwd(true);
    fresh.setLastLogin(true);
    const int uid = users.addUser(&fresh);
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-shell", app.arguments(), true);
    if (!session.isValid())
        return 2;
    if (!session.startTrainer(storeTrainee))
        return 1;
    auto *login = static_cast<LoginWindow *>(AppConst::loginWindow.data());
    auto *main = static_cast<MainWindow *>(AppConst::mainWindow.data());
    if (!QTest::qWaitForWindowExposed(login))
        std::fprintf(stderr, "screenshots-shell: login window not exposed\n");
    QTest::qWait(500);
    int failures = session.save(login, QStringLiteral("login.png")) ? 0 : 1;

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
    main->turnPage(QStringLiteral("5"));
    QTest::qWait(800);
    failures += session.save(main, QStringLiteral("sdxl.png")) ? 0 : 1;
    main->turnPage(QStringLiteral("6"));
    QTest::qWait(800);
    failures += session.save(main, QStringLiteral("jyxl.png")) ? 0 : 1;

    std::printf("music: state %d, status %d, track %d, %s\n", int(main->player->state()),
                int(main->player->mediaStatus()), main->playlist->currentIndex(),
                qPrintable(main->player->currentMedia().request().url().toLocalFile()));
    main->player->stop();
    return failures == 0 ? 0 : 1;
}
