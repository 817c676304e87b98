// screenshots-exercise OUTDIR
// The exercise frame as a trainee sees it: starts the trainer the way the
// program does (splash waits skipped) in a throw-away program folder with
// one trainee (level 20) who has training history and two own articles,
// logs in, and opens the test exercise window on "视幅扩展" with all its
// options shown. Saves OUTDIR/exercise-idle.png (courses, description,
// history), exercise-running.png, exercise-collapsed.png (side columns
// hidden during the run), exercise-idle-gold.png (another skin) and
// waiting-note.png (the waiting note after 65 s).
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "CheckBox.h"
#include "ScreenshotSession.h"
#include "Trainees.h"
#include "TestExerciseWindow.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"
#include "WaitingWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

// The trainee "lisi": level 20, last to log in, password remembered; five
// runs on the first course of "视幅扩展", two on the third, and two own
// articles, the second read part of the way.
bool storeTrainee()
{
    TrainItemService items;
    UserService users;
    const int uid = storeRememberedTrainee(QStringLiteral("lisi"), 20, [](User &fresh) {
        fresh.setRhythmSound(true);
        fresh.setTipSound(false);
    });
    if (uid < 1)
        return false;
    std::unique_ptr<User> user(users.getUserById(uid));
    User *previous = AppConst::currentUser;
    AppConst::currentUser = user.get();

    std::unique_ptr<TrainItem> exercise(items.getByName(QStringLiteral("视幅扩展")));
    if (!exercise)
        return false;
    const QList<TrainItem *> courses = items.getChildren(exercise->id());
    TrainHistoryService histories;
    const int runs[][2] = {{0, 5}, {2, 2}};
    for (const auto &run : runs) {
        for (int i = 0; i < run[1]; ++i) {
            TrainHistory history;
            history.setUid(uid);
            history.setTrainItemId(courses.at(run[0])->id());
            history.setTrainDateTime(QStringLiteral("2015-03-0%1 19:%2:00").arg(i + 1).arg(10 + 7 * i));
            history.setTrainScore(run[0] == 2 ? QStringLiteral("5×5") : QStringLiteral("2分钟"));
            histories.addTrainHistory(&history);
        }
    }
    qDeleteAll(courses);

    ArticleService articles;
    const QString titles[] = {QStringLiteral("春天的小河"), QStringLiteral("山里的早晨")};
    for (int i = 0; i < 2; ++i) {
        Article article;
        article.setUid(uid);
        article.setCategory(QStringLiteral("自选类"));
        article.setTitle(titles[i]);
        article.setContent(QStringLiteral("清晨的阳光洒在河面上，水波一闪一闪的。岸边的柳树刚刚冒出新芽。"));
        article.setBookmarkPosition(i == 1 ? 12 : 0);
        articles.addArticle(&article);
    }
    AppConst::currentUser = previous;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-exercise", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!session.logInBehindMainWindow(storeTrainee))
        return 1;

    auto *window = new TestExerciseWindow(QStringLiteral("视幅扩展"), true);
    for (QWidget *option : std::initializer_list<QWidget *>{window->selfArticleOption, window->selfArticleList,
                                                           window->promptSoundOption, window->rhythmSoundOption,
                                                           window->fontSizeChoice, window->lineCountSpin,
                                                           window->charsPerLineSpin})
        option->show();
    session.showSettled(window);
    int failures = session.save(window, QStringLiteral("exercise-idle.png")) ? 0 : 1;

    window->start();
    QTest::qWait(1500);
    failures += session.save(window, QStringLiteral("exercise-running.png")) ? 0 : 1;
    window->hideEdgeColumn();
    QTest::qWait(300);
    failures += session.save(window, QStringLiteral("exercise-collapsed.png")) ? 0 : 1;
    window->stopRun();

    AppConst::currentUser->setSkinIndex(2);
    AppConst::applySkin();
    window->clickBriefButton(2);
    QTest::qWait(800);
    failures += session.save(window, QStringLiteral("exercise-idle-gold.png")) ? 0 : 1;

    auto *note = new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), window);
    note->show();
    for (int i = 0; i < 65; ++i)
        note->showElapseTime();
    QTest::qWait(300);
    failures += session.save(note, QStringLiteral("waiting-note.png")) ? 0 : 1;
    note->close();

    window->closing = true;
    window->close();
    return failures == 0 ? 0 : 1;
}
