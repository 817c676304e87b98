// bench_exercise [SECONDS] [CYCLES]
// The exercise frame's timing and memory, on the offscreen platform, set up
// as the trainer is before its first exercise window (TrainerSetUp.h).
//
// Timing: one timed run of the test exercise window (SECONDS, default 120,
// the trainee's run length) at speed level 20: its eye timers alternate
// (stop, then jump, the 17-dot row redrawn at every jump), and the rhythm
// clap plays in its varying rhythm with the frame's 20 ms tick. Beside it,
// in the same event loop, a bare precise timer alternates the same two
// intervals. For every timeout: how late it came (fire time - start time -
// interval), as median, 99th percentile and maximum.
//
// Memory: the resident set before and after CYCLES (default 100) windows
// opened, shown, left through "返回" and deleted, after one window made
// beforehand so that one-time loads (fonts, WebKit, style) are not counted.
#include "AppConst.h"
#include "RecordingSoundEffects.h"
#include "ResidentMemory.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "TestExerciseWindow.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void printLateness(const char *name, QVector<double> values)
{
    if (values.isEmpty()) {
        std::printf("%-28s no timeouts\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values.at(std::min(int(values.size()) - 1, int(fraction * values.size())));
    };
    std::printf("%-28s n=%5d  median %6.3f ms  p99 %6.3f ms  max %6.3f ms\n", name, int(values.size()), at(0.5),
                at(0.99), values.last());
}

// A precise single-shot timer alternating two intervals, logging lateness
// the same way as the window does.
class BareTimer : public QObject
{
public:
    BareTimer(int first, int second)
        : m_intervals{first, second}
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            lateness.append((m_clock.nsecsElapsed() - m_startNs) / 1e6 - m_interval);
            restart();
        });
        m_clock.start();
    }
    void restart()
    {
        m_interval = m_intervals[m_next];
        m_next = 1 - m_next;
        m_startNs = m_clock.nsecsElapsed();
        m_timer.start(m_interval);
    }
    void stop() { m_timer.stop(); }

    QVector<double> lateness;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_intervals[2];
    int m_next = 0;
    int m_interval = 0;
    qint64 m_startNs = 0;
};

void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 120;
    const int cycles = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    TempProgramFolder folder;
    TrainingFixture training;
    if (!folder.isValid() || !folder.openDatabase() || !training.build()) {
        std::fprintf(stderr, "bench_exercise: cannot prepare the program folder\n");
        return 1;
    }
    training.user()->setLevel(20);
    training.user()->setRhythmSound(true);
    training.user()->setTipSound(false);
    UserService().updateUser(training.user());
    if (!setUpAsTheTrainer(folder.path(), "bench_exercise"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    initSpeedLevels();
    AppConst::sessionLength = seconds * 1000;
    RecordingSoundEffects sounds;

    const SpeedLevelTable *level = speedLevelRecord(20);
    std::printf("level 20: eye stop %d ms, eye jump %d ms; run %d s\n", level->eyeStopTime(), level->eyeJumpTime(),
                seconds);

    {
        QPointer<TestExerciseWindow> window = new TestExerciseWindow;
        window->show();
        // The trainee reads the course first: the description page has
        // loaded before the start.
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        BareTimer bare(level->eyeStopTime(), level->eyeJumpTime());
        QEventLoop loop;
        // The run ends by its main timer: the window records its score.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!window || !window->running)
                loop.quit();
        });
        watch.start(100);
        if (!window->start()) {
            std::fprintf(stderr, "bench_exercise: the run did not start\n");
            return 1;
        }
        bare.restart();
        loop.exec();
        bare.stop();

        std::printf("dot redraws: %d, claps: %d\n", window->dotRow()->paintCount(),
                    sounds.count(QStringLiteral(":/sounds/pai")));
        printLateness("eye timers (window)", window->eyeLateness);
        printLateness("clap (window)", window->clapLateness);
        printLateness("bare precise timer", bare.lateness);
        window->closing = true;
        window->close();
        processDeferredDeletes();
    }

    // One window first: what it loads once stays for the process.
    {
        auto *window = new TestExerciseWindow;
        window->show();
        QCoreApplication::processEvents();
        window->close2();
        processDeferredDeletes();
    }
    const long before = residentKiB();
    QElapsedTimer cycleTime;
    cycleTime.start();
    for (int i = 0; i < cycles; ++i) {
        if (i % 25 == 0)
            std::printf("  cycle %3d: %ld KiB\n", i, residentKiB());
        auto *window = new TestExerciseWindow;
        window->show();
        QCoreApplication::processEvents();
        window->close2();
        processDeferredDeletes();
    }
    const double msPerCycle = double(cycleTime.elapsed()) / cycles;
    const long after = residentKiB();
    std::printf("open, show, leave and delete: %.1f ms a window\n", msPerCycle);
    std::printf("top-level widgets left: %d\n", int(QApplication::topLevelWidgets().size()));
    std::printf("resident set: %ld KiB before, %ld KiB after %d open/close cycles: %+ld KiB\n", before, after, cycles,
                after - before);
    return 0;
}
