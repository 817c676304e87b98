// screenshots-reading OUTDIR
// The reading drills as a trainee sees them mid-run: starts the trainer the
// way the program does in a throw-away program folder with one trainee
// (level 20) who has reading articles, copies the built exercise pictures
// into its "resource/wskt/", logs in and runs every course of the three
// windows for a moment. Saves vision-N.png, focus-N.png and
// pronunciation-N.png (N = course number as the buttons show it).
#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "EliminatePronunciationWindow.h"
#include "FocusMoveWindow.h"
#include "PushButton3.h"
#include "ScreenshotSession.h"
#include "Trainees.h"
#include "User.h"
#include "UserService.h"
#include "VisionRangeWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {

// The passage each stored article repeats three times as its content.
const QString spring = QStringLiteral(
    "春天来了，山坡上的小草悄悄探出了头，嫩绿嫩绿的。河边的柳树垂下长长的枝条，像姑娘的长发在风中轻轻飘动。"
    "桃花、杏花、梨花争先恐后地开放，红的像火，粉的像霞，白的像雪。蜜蜂在花丛中忙着采蜜，蝴蝶在花间翩翩起舞。"
    "田野里，农民伯伯开始播种，他们把希望撒进泥土，等待秋天的收获。孩子们在草地上放风筝，笑声飘得很远很远。");

// Stores "lisi" at level 20 with the tip sound on, then six articles for that trainee. Only a
// failed trainee store makes it return false; the article adds' results are not looked at.
bool storeTrainee()
{
    const int uid = storeRememberedTrainee(QStringLiteral("lisi"), 20,
                                           [](User &fresh) { fresh.setTipSound(true); });
    if (uid < 1)
        return false;
    ArticleService articles;
    for (int i = 0; i < 3; ++i) {
        // Each of the three rounds adds one article per category, so "春天1" to "春天3" each exist
        // once as 短篇类 and once as 阅读类.
        for (const QString &category : {QStringLiteral("短篇类"), QStringLiteral("阅读类")}) {
            Article article;
            article.setUid(uid);
            article.setCategory(category);
            article.setTitle(QStringLiteral("春天%1").arg(i + 1));
            article.setContent(spring.repeated(3));
            articles.addArticle(&article);
        }
    }
    return true;
}

// Copies every file of the built picture folder into the program folder's "resource/wskt/".
// Success means the target folder exists and the built folder listed at least one file.
bool copyPictures(const QString &programFolder)
{
    const QDir built(QStringLiteral(BUILT_PICTURES));
    const QDir target(QDir(programFolder).filePath(QStringLiteral("resource/wskt")));
    // mkpath(".") creates the folder and any missing parents, and succeeds when it already exists.
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    const QStringList names = built.entryList(QDir::Files);
    for (const QString &name : names)
        QFile::copy(built.filePath(name), target.filePath(name));
    return !names.isEmpty();
}

// Makes stopRun public and offers course(), which clicks that course's brief button, so shootAll
// can drive each of the three window types through the same calls.
template<typename Base>
class Shot : public Base
{
public:
    using Base::stopRun;
    void course(int index) { this->clickBriefButton(index); }
};

// Clicks the grid's first cells in order, so part of the hint turns blue.
void clickCells(QWidget *window, const QStringList &texts, int count)
{
    // For each of the first `count` texts, clicks the first enabled cell showing it and then stops
    // looking. A text with no enabled cell is passed over without a message. A repeated text such
    // as the second 以 takes whichever enabled match comes first at that moment.
    for (int i = 0; i < count; ++i) {
        for (PushButton3 *cell : window->findChildren<PushButton3 *>(QStringLiteral("cell"))) {
            if (cell->isEnabled() && cell->text() == texts.at(i)) {
                cell->click();
                break;
            }
        }
    }
}

// Opens one window maximised and, for course index c from 0 to courses-1, selects it, starts a
// run, waits `waitMs`, lets `during` act, and saves PREFIX-(c+1).png. For example, "vision" at c =
// 2 saves vision-3.png. Returns how many courses failed to start or to save.
template<typename Window>
int shootAll(ScreenshotSession &session, const char *prefix, int courses, int waitMs,
             const std::function<void(Window *, int)> &during = {})
{
    auto *window = new Window;
    window->showMaximized();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("screenshot: the window was never exposed");
    QTest::qWait(800);
    int failures = 0;
    for (int c = 0; c < courses; ++c) {
        window->course(c);
        QTest::qWait(300);
        // A course that does not start counts one failure and gets no picture and no stopRun.
        if (!window->start()) {
            std::fprintf(stderr, "screenshots-reading: %s course %d did not start\n", prefix, c + 1);
            ++failures;
            continue;
        }
        QTest::qWait(waitMs);
        if (during)
            during(window, c);
        QTest::qWait(200);
        failures += session.save(window, QStringLiteral("%1-%2.png").arg(QLatin1String(prefix)).arg(c + 1)) ? 0 : 1;
        // The run may already have ended on its own during the wait.
        if (window->running)
            window->stopRun();
    }
    window->closing = true;
    window->close();
    QTest::qWait(100);
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotSession session("screenshots-reading", app.arguments(), false);
    if (!session.isValid())
        return 2;
    if (!copyPictures(session.folderPath())) {
        std::fprintf(stderr, "screenshots-reading: no built pictures in %s\n", BUILT_PICTURES);
        return 1;
    }
    if (!session.logInBehindMainWindow(storeTrainee))
        return 1;

    // Six vision courses at 2.5 s each. The third course as the buttons number it (index 2) gets
    // its digits clicked, and the fourth (index 3) its ten characters.
    int failures = shootAll<Shot<VisionRangeWindow>>(session, "vision", 6, 2500, [](auto *window, int course) {
        if (course == 2)
            clickCells(window, {"1", "2", "3", "4", "5", "6"}, 6);
        if (course == 3) {
            const QStringList text{"宁", "静", "以", "致", "远", "淡", "泊", "以", "明", "志"};
            clickCells(window, text, text.size());
        }
    });
    failures += shootAll<Shot<FocusMoveWindow>>(session, "focus", 6, 2500);
    // Only five courses here, each pictured after 1.7 s.
    failures += shootAll<Shot<EliminatePronunciationWindow>>(session, "pronunciation", 5, 1700);
    return failures == 0 ? 0 : 1;
}
