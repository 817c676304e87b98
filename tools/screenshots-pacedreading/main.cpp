// screenshots-pacedreading OUTDIR
// The paced reading as a trainee sees it: starts the trainer the way the
// program does (splash waits skipped) in a throw-away program folder with
// one trainee (level 20) who has reading texts and three own articles,
// logs in, and opens the speed-reading practice "速读实战". Saves
// OUTDIR/reading-horizontal.png and reading-vertical.png (a few seconds
// into a run of the first and the second course) and self-articles.png
// (the own-article manager with its three articles, the second being
// edited).
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "ReadCombatWindow.h"
#include "ReadingText.h"
#include "ScreenshotSession.h"
#include "Trainees.h"
#include "SelfArticleWindow.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

class ShotWindow : public ReadCombatWindow
{
public:
    ShotWindow()
        : ReadCombatWindow(nullptr)
    {
    }
    using BaseReadTrainWindow::stopRun;
};

// The trainee "lisi": level 20, last to log in, password remembered; two
// reading texts of our own river story and three own articles.
bool storeTrainee()
{
    const int uid = storeRememberedTrainee(QStringLiteral("lisi"), 20, [](User &fresh) {
        fresh.setTipSound(false);
        fresh.setRhythmSound(false);
    });
    if (uid < 1)
        return false;

    ArticleService articles;
    const QString story = riverText(6000);
    for (int i = 0; i < 2; ++i) {
        Article article;
        article.setUid(uid);
        article.setCategory(QStringLiteral("阅读类"));
        article.setTitle(QStringLiteral("河边的一天"));
        article.setContent(story.mid(i * 700));
        if (articles.addArticle(&article) < 1)
            return false;
    }
    const QString titles[] = {QStringLiteral("春天的小河"), QStringLiteral("山里的早晨"), QStringLiteral("赶集")};
    for (int i = 0; i < 3; ++i) {
        Article article;
        article.setUid(uid);
        article.setCategory(QStringLiteral("自选类"));
        article.setTitle(titles[i]);
        article.setContent(riverText(300 + 450 * i).mid(i * 60));
        article.setUsedCount(i);
        if (articles.addArticle(&article) < 1)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-pacedreading", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!session.logInBehindMainWindow(storeTrainee))
        return 1;

    auto *window = new ShotWindow;
    session.showSettled(window);

    int failures = 0;
    const char *names[] = {"reading-horizontal.png", "reading-vertical.png"};
    for (int course = 0; course < 2; ++course) {
        window->clickBriefButton(course);
        if (!window->start()) {
            std::fprintf(stderr, "screenshots-pacedreading: the run did not start\n");
            return 1;
        }
        QTest::qWait(course == 0 ? 6500 : 4500);
        failures += session.save(window, QString::fromLatin1(names[course])) ? 0 : 1;
        window->stopRun();
    }

    auto *manager = new SelfArticleWindow;
    manager->show();
    if (!QTest::qWaitForWindowExposed(manager))
        std::fprintf(stderr, "screenshots-pacedreading: manager not exposed\n");
    manager->articleTable->setCurrentCell(1, 1);
    manager->contentEdit->moveCursor(QTextCursor::End);
    manager->contentEdit->insertPlainText(QStringLiteral("\n（这一段是刚刚加上的。）"));
    QTest::qWait(500);
    failures += session.save(manager, QStringLiteral("self-articles.png")) ? 0 : 1;
    manager->edited = false;
    manager->closeWindow();

    window->closing = true;
    window->close();
    return failures == 0 ? 0 : 1;
}
