// bench_memory [QUESTIONS]
// What one question of the memory drills and one turn of the holistic
// drill cost, on the offscreen platform.
//
// Picture recall: one question is 25 pictures of 320 x 240 read from the
// program folder's "resource/xztp/", unscrambled and decoded in memory,
// and the 5 × 5 grid of picture buttons built in a 1280 × 800 window (the
// preview's 5 s take no time: a manual clock runs the waits). Measured
// from the start of a run to the grid on show, QUESTIONS times (default
// 200), and, beside it, the 25 decodes alone. Goal: p99 under 33 ms.
//
// Holistic perception: one turn at count level 63 (31 to 63 items) in a
// 1280 x 800 window, from the eye-jump timeout to the picture on show:
// the stage, the countdown (its waits take no time here, they only process
// events), the items placed one by one with events processed before each
// try, and all of them shown. QUESTIONS turns of each course. Goal: under
// 50 ms.
#include "AppConst.h"
#include "BaseReadTrainWindow.h"
#include "Clock.h"
#include "HolisticPerceptionWindow.h"
#include "ManualClock.h"
#include "MemoryBasicWindow.h"
#include "PictureRecallRound.h"
#include "PushButton4.h"
#include "RandomSource.h"
#include "RecordingSoundEffects.h"
#include "ScrambledImage.h"
#include "ScriptedPrompter.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "ToolButton2.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-40s n=%4zu  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, ms.size(), percentile(ms, 0.5),
                percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
}

class Memory : public MemoryBasicWindow
{
public:
    using BaseReadTrainWindow::clickBriefButton;
    using BaseReadTrainWindow::start;
    using BaseReadTrainWindow::stopRun;
    using MemoryBasicWindow::imageButtons;
};

// Real time, but a busy wait only processes the pending events once: the
// countdown takes no time, the placement's time limit still holds.
class NoWaitClock : public Clock
{
public:
    void waitProcessingEvents(int) override { QCoreApplication::processEvents(); }
};

class Holistic : public HolisticPerceptionWindow
{
public:
    using BaseReadTrainWindow::clickBriefButton;
    using BaseReadTrainWindow::eyeJumpTimer;
    using BaseReadTrainWindow::eyeStopTimer;
    using BaseReadTrainWindow::stopRun;
    using HolisticPerceptionWindow::countLevel;
    using HolisticPerceptionWindow::flashItems;
};

bool copyPictures(const QString &programFolder)
{
    const QDir built(QStringLiteral(BUILT_XZTP));
    const QDir target(QDir(programFolder).filePath(QStringLiteral("resource/xztp")));
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    const QStringList names = built.entryList(QDir::Files);
    for (const QString &name : names)
        QFile::copy(built.filePath(name), target.filePath(name));
    return names.size() >= PictureRecallRound::pictureCount;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int questions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    TempProgramFolder folder;
    TrainingFixture training;
    if (!folder.isValid() || !folder.openDatabase() || !training.build()) {
        std::fprintf(stderr, "bench_memory: cannot prepare the program folder\n");
        return 1;
    }
    if (!copyPictures(folder.path())) {
        std::fprintf(stderr, "bench_memory: no built pictures in %s\n", BUILT_XZTP);
        return 1;
    }
    initSpeedLevels();
    AppConst::sessionLength = 120000;
    ScriptedPrompter prompter;
    RecordingSoundEffects sounds;

    // The picture-recall question.
    {
        ManualClock clock;
        auto *window = new Memory;
        window->resize(1280, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "bench_memory: window not exposed\n");
        window->clickBriefButton(3);
        QTest::qWait(200);

        std::vector<double> decodes;
        const QString programDir = AppConst::programDir();
        for (int i = 0; i < questions; ++i) {
            QStringList files = PictureRecallRound::listFiles(programDir);
            PictureRecallRound round;
            QElapsedTimer timer;
            timer.start();
            round.draw(&files, [&programDir](const QString &path) {
                return loadScrambledImage(QDir(programDir).filePath(path));
            });
            decodes.push_back(timer.nsecsElapsed() / 1e6);
        }

        std::vector<double> builds;
        for (int i = 0; i < questions; ++i) {
            QElapsedTimer timer;
            timer.start();
            window->start();
            // The grid is laid out and painted as the trainee sees it.
            QApplication::processEvents();
            builds.push_back(timer.nsecsElapsed() / 1e6);
            if (window->imageButtons.size() != PictureRecallRound::pictureCount) {
                std::fprintf(stderr, "bench_memory: question %d has %d pictures\n", i, int(window->imageButtons.size()));
                return 1;
            }
            window->stopRun();
        }
        report("picture recall: 25 decodes", decodes);
        report("picture recall: question (goal p99 < 33)", builds);
        window->closing = true;
        window->close();
        QTest::qWait(50);
    }

    // The holistic turn at count level 63.
    {
        training.user()->setLevel(63);
        UserService().updateUser(training.user());
        NoWaitClock clock;
        Clock::install(&clock);
        auto *window = new Holistic;
        window->resize(1280, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            std::fprintf(stderr, "bench_memory: window not exposed\n");
        const char *names[] = {"holistic: shapes turn (goal < 50)", "holistic: shape mix turn (goal < 50)",
                               "holistic: digit groups turn (goal < 50)", "holistic: character groups (goal < 50)"};
        for (int course = 0; course < 4; ++course) {
            window->clickBriefButton(course);
            QTest::qWait(100);
            if (!window->start() || window->countLevel != 63) {
                std::fprintf(stderr, "bench_memory: the holistic run did not start at level 63\n");
                return 1;
            }
            std::vector<double> times;
            long items = 0;
            for (int i = 0; i < questions; ++i) {
                window->eyeJumpTimer->stop();
                QElapsedTimer timer;
                timer.start();
                window->timerEyeJumpTimeout();
                times.push_back(timer.nsecsElapsed() / 1e6);
                // The flash is not asked about: the next turn clears it.
                window->eyeStopTimer->stop();
                items += window->flashItems.size();
            }
            report(names[course], times);
            std::printf("%-40s mean %.1f items drawn a turn\n", "", double(items) / questions);
            window->stopRun();
        }
        window->closing = true;
        window->close();
        QTest::qWait(50);
        Clock::install(nullptr);
    }
    return 0;
}
