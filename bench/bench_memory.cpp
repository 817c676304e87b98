// bench_memory [RUNS [TURNS]]
// What one question of the memory drills and one turn of the holistic
// drill cost, on the offscreen platform, set up as the trainer is before its
// first exercise window (TrainerSetUp.h).
//
// Picture recall: RUNS (default 20) runs of 20 questions, as the trainee
// meets them: each run in a fresh 1280 x 800 window, which has decoded no
// picture before the course is chosen, the first question included. The
// trainee reads what the course asks before the start: 200 ms here, in
// which the window may decode the first question's pictures off the GUI
// thread; whatever is left of that is waited for in the first question's
// time. A question is 25 pictures of 320 x 240 read from the program
// folder's "resource/xztp/", unscrambled and decoded in memory, the picture
// to remember shown alone, then the 5 x 5 grid of picture buttons. Timed: the work on the GUI thread that the
// trainee waits for, from the start of the run (the first question) or the
// end of the previous answer's 3 s pause to the picture on show, and from
// the end of its 5 s preview to the grid on show. The waits themselves
// take no time (a manual clock runs them), but a wait lets the work the
// program has handed to other threads run for as long as the trainee's
// wait lasts, at most. "On show" means every event handled until nothing is
// left to lay out or paint (TrainerSetUp.h: showPending). Goal: p99 over
// every question under 33 ms, and the first question of a run under 33 ms.
// Beside them, 25 decodes on one thread, the work the window does off the
// GUI thread meanwhile, and the choice of the course in the fresh window
// (the click on "4、寻找图片" until it is on show), where the window builds
// the pictures' stage that every question then reuses and draws the first
// question.
//
// Holistic perception: one turn at count level 63 (31 to 63 items) in a
// 1280 x 800 window, from the eye-jump timeout to the picture on show:
// the stage, the countdown (its waits take no time here, they only process
// events), the items placed one by one with events processed before each
// try, and all of them shown: laid out and painted (showPending). TURNS turns (default 200) of each course.
// Goal: under 50 ms.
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
#include "PictureButton.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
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

// Counts the time the GUI thread spends between the waits of a run. A wait
// first handles the pending events until all is on show (the paint of what
// was built before it: counted), then lets the work handed to other threads run for as long
// as the wait lasts at most (not counted: the trainee is waiting anyway),
// then moves the manual clock on. The answer's 3 s pause ends a question's
// answer: what follows it is the next question's.
class TraineeClock : public ManualClock
{
public:
    static constexpr int answerPauseMs = 3000;

    void begin()
    {
        m_counted = 0;
        m_lap.start();
    }
    // The time counted since begin() or the last answer pause, in ms.
    double take() const { return (m_counted + m_lap.nsecsElapsed()) / 1e6; }

    void waitProcessingEvents(int ms) override
    {
        showPending();
        m_counted += m_lap.nsecsElapsed();
        QThreadPool::globalInstance()->waitForDone(ms);
        ManualClock::waitProcessingEvents(ms);
        if (ms == answerPauseMs)
            m_counted = 0;
        m_lap.start();
    }

private:
    qint64 m_counted = 0;
    QElapsedTimer m_lap;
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

// Never inlined, so that a profiler can collect the first questions alone
// (valgrind --tool=callgrind --toggle-collect='*::firstQuestion(*'), or the
// later ones. Each returns the question's counted time, which also keeps
// its last call from becoming a jump that callgrind would not see return.
Q_NEVER_INLINE double firstQuestion(TraineeClock &clock, Memory *window)
{
    clock.begin();
    window->start();
    // The grid is laid out and painted as the trainee sees it.
    showPending();
    return clock.take();
}

Q_NEVER_INLINE double laterQuestion(TraineeClock &clock, Memory *window)
{
    // Any picture will do; the next question follows its pause.
    window->clickImageBtn(window->imageButtons.first());
    showPending();
    return clock.take();
}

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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int questions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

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
    if (!setUpAsTheTrainer(folder.path(), "bench_memory"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    initSpeedLevels();
    AppConst::sessionLength = 120000;
    ScriptedPrompter prompter;
    RecordingSoundEffects sounds;

    // The picture-recall runs.
    {
        std::vector<double> decodes;
        const QString programDir = AppConst::programDir();
        for (int i = 0; i < 100; ++i) {
            QStringList files = PictureRecallRound::listFiles(programDir);
            PictureRecallRound round;
            QElapsedTimer timer;
            timer.start();
            round.draw(&files, [&programDir](const QString &path) {
                return loadScrambledImage(QDir(programDir).filePath(path));
            });
            decodes.push_back(timer.nsecsElapsed() / 1e6);
        }

        TraineeClock clock;
        std::vector<double> all;
        std::vector<double> firsts;
        std::vector<double> choices;
        const int perRun = 20;
        for (int run = 0; run < runs; ++run) {
            QPointer<Memory> window = new Memory;
            window->resize(1280, 800);
            window->show();
            if (!QTest::qWaitForWindowExposed(window))
                std::fprintf(stderr, "bench_memory: window not exposed\n");
            QElapsedTimer choice;
            choice.start();
            window->clickBriefButton(3);
            showPending();
            choices.push_back(choice.nsecsElapsed() / 1e6);
            QTest::qWait(200);
            for (int q = 0; q < perRun; ++q) {
                const double ms = q == 0 ? firstQuestion(clock, window) : laterQuestion(clock, window);
                if (!window || window->imageButtons.size() != PictureRecallRound::pictureCount) {
                    std::fprintf(stderr, "bench_memory: run %d, question %d has no grid of %d pictures\n", run + 1,
                                 q + 1, PictureRecallRound::pictureCount);
                    return 1;
                }
                all.push_back(ms);
                if (q == 0)
                    firsts.push_back(ms);
            }
            window->stopRun();
            window->closing = true;
            window->close();
            delete window.data();
            QApplication::processEvents();
        }
        report("picture recall: 25 decodes, one thread", decodes);
        std::printf("picture recall: %d runs of %d questions, each run in a fresh window\n", runs, perRun);
        report("question (goal p99 < 33)", all);
        report("first question of a run (goal < 33)", firsts);
        report("choosing the course in a fresh window", choices);
        std::printf("%-40s %7.2f ms\n", "the process's first question", firsts.front());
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
                showPending();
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
