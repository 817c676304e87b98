// bench_pacedreading
// The paced reading on the offscreen platform: a 12,000-character article
// of our own Chinese text in the speed-reading practice, its drill area
// 1600 x 1000. For each direction (horizontal at level 30, vertical at
// level 63), set up as the trainer is before its first exercise window
// (TrainerSetUp.h), each until its drill area is laid out and painted
// (showPending): the first layout (the start of a run: the article loaded
// and laid out), every glance step (an eye-jump tick and the eye-stop tick
// after it, called one after the other without the timers' waits) and,
// apart, the steps that turned a page (with the top-up from the article),
// as median, 99th percentile and maximum. Goal: a glance step under 2 ms
// at the 99th percentile.
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "Clock.h"
#include "ReadCombatWindow.h"
#include "ReadingText.h"
#include "RecordingSoundEffects.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TextContentBrowser.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Busy waits process the pending events once and take no time.
class NoWaitClock : public Clock
{
public:
    void waitProcessingEvents(int) override { QCoreApplication::processEvents(); }
};

class BenchWindow : public ReadCombatWindow
{
public:
    BenchWindow()
        : ReadCombatWindow(nullptr)
    {
    }
    using BaseReadTrainWindow::centralArea;
    using BaseReadTrainWindow::clickBriefButton;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
};

void print(const char *name, QVector<double> values)
{
    if (values.isEmpty()) {
        std::printf("  %-22s none\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values.at(std::min(int(values.size()) - 1, int(fraction * values.size())));
    };
    std::printf("  %-22s n=%5d  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name, int(values.size()), at(0.5),
                at(0.99), values.last());
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void run(User *user, int articleId, int level, int course, const char *label)
{
    // Unread again: a used-up text would make the practice ask first.
    ArticleService service;
    std::unique_ptr<Article> article(service.getArticleById(articleId));
    article->setUsedCount(0);
    service.updateArticle(article.get());
    user->setLevel(level);
    UserService().updateUser(user);
    BenchWindow window;
    window.resize(1900, 1100);
    window.show();
    QCoreApplication::processEvents();
    window.clickBriefButton(course);
    window.centralArea->setFixedSize(1600, 1000);

    QElapsedTimer timer;
    timer.start();
    if (!window.start()) {
        std::printf("%s: the run did not start\n", label);
        return;
    }
    showPending();
    const double layout = msSince(timer);
    window.eyeJumpTimer->stop();

    QVector<double> steps;
    QVector<double> turns;
    int previousOffset = window.pageOffset;
    // Once through the article: it is the only reading text, and its end
    // would load it again.
    while (window.running && window.readPosition < 12000 - 1 && steps.size() + turns.size() < 200000) {
        timer.restart();
        window.timerEyeJumpTimeout();
        window.eyeStopTimer->stop();
        if (window.readCursor.position() >= window.guardCursor.position()) {
            // The article's last group: its eye-stop tick would load the
            // next article.
            steps << msSince(timer);
            break;
        }
        window.timerEyeStopTimeout();
        window.eyeJumpTimer->stop();
        showPending();
        const double ms = msSince(timer);
        if (window.pageOffset != previousOffset) {
            turns << ms;
            previousOffset = window.pageOffset;
        } else {
            steps << ms;
        }
    }
    std::printf("%s (level %d: %d characters a glance, %d lines a glance; reading area %d x %d, line %d px)\n", label,
                level, window.charsPerLine, window.linesPerGlance, window.readingArea->width(),
                window.readingArea->height(), window.lineHeight);
    std::printf("  %-22s %7.3f ms\n", "first layout", layout);
    print("glance step", steps);
    print("page turn step", turns);
    window.running = false;
    window.closing = true;
    window.close();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempProgramFolder folder;
    TrainingFixture training;
    if (!folder.isValid() || !folder.openDatabase() || !training.build()) {
        std::fprintf(stderr, "bench_pacedreading: cannot prepare the program folder\n");
        return 1;
    }
    AppConst::setDpiScaleOverride(1.0);
    if (!setUpAsTheTrainer(folder.path(), "bench_pacedreading"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    initSpeedLevels();
    AppConst::sessionLength = 3600000;
    NoWaitClock clock;
    Clock::install(&clock);
    RecordingSoundEffects sounds;

    // The one reading text left: our 12,000 characters.
    ArticleService service;
    for (const QString &category : {QStringLiteral("短篇类"), QStringLiteral("阅读类")}) {
        for (int id : training.articleIds(category)) {
            std::unique_ptr<Article> article(service.getArticleById(id));
            service.deleteArticle(article.get());
        }
    }
    const int articleId = TrainingFixture::addArticle(training.userId(), QStringLiteral("阅读类"), riverText(12000));

    run(training.user(), articleId, 30, 0, "horizontal");
    run(training.user(), articleId, 63, 1, "vertical");
    Clock::install(nullptr);
    return 0;
}
