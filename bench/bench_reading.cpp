// bench_reading [SECONDS]
// The reading drills' timing on the offscreen platform, set up as the
// trainer is before its first exercise window (TrainerSetUp.h): one timed run
// (SECONDS, default 120) of each of
//   FocusMoveWindow course 0         the dot steps every 10 ms,
//   VisionRangeWindow course 0       level 41: the square of dots,
//   EliminatePronunciationWindow 2   the dots lit by the varying clap.
// For every timeout of an eye timer or a clap: how late it came (its
// handler's start - the end of the handler that started it - the interval).
// For the dot steps also how long one step took. Median, 99th percentile
// and maximum of each.
#include "AppConst.h"
#include "EliminatePronunciationWindow.h"
#include "FocusMoveWindow.h"
#include "RecordingSoundEffects.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"
#include "TempProgramFolder.h"
#include "Timer1.h"
#include "TrainerSetUp.h"
#include "TrainingFixture.h"
#include "User.h"
#include "UserService.h"
#include "VisionRangeWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

QElapsedTimer g_clock;

double nowMs()
{
    return g_clock.nsecsElapsed() / 1e6;
}

void printStats(const char *name, QVector<double> values)
{
    if (values.isEmpty()) {
        std::printf("  %-26s none\n", name);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values.at(std::min(int(values.size()) - 1, int(fraction * values.size())));
    };
    std::printf("  %-26s n=%6d  median %6.3f ms  p99 %6.3f ms  max %7.3f ms\n", name, int(values.size()), at(0.5),
                at(0.99), values.last());
}

// Notes when each timer was last started (the end of the handler that
// started it) and how late its next timeout came.
struct LatenessLog
{
    std::map<const QTimer *, double> startedAt;
    QVector<double> lateness;
    QVector<double> handlerMs;

    void arrived(const QTimer *timer, double entry)
    {
        const auto it = startedAt.find(timer);
        if (it != startedAt.end())
            lateness << entry - it->second - timer->interval();
    }
    void startedBy(std::initializer_list<const QTimer *> timers, double exit)
    {
        for (const QTimer *timer : timers)
            if (timer->isActive())
                startedAt[timer] = exit;
    }
    // Runs a timer's handler, noting how late it came, how long it took and
    // which timers it restarted.
    template<typename Handler>
    void around(const QTimer *fired, std::initializer_list<const QTimer *> restarted, Handler handler)
    {
        const double entry = nowMs();
        arrived(fired, entry);
        handler();
        const double exit = nowMs();
        handlerMs << exit - entry;
        startedBy(restarted, exit);
    }
};

class FocusBench : public FocusMoveWindow
{
public:
    LatenessLog log;
    void begin() { clickBriefButton(0); }
    void timerEyeJumpTimeout() override
    {
        log.around(eyeJumpTimer, {eyeJumpTimer}, [this] { FocusMoveWindow::timerEyeJumpTimeout(); });
    }
    void noteStart() { log.startedBy({eyeJumpTimer}, nowMs()); }
};

class VisionBench : public VisionRangeWindow
{
public:
    LatenessLog log;
    void begin() { clickBriefButton(0); }
    void timerEyeJumpTimeout() override
    {
        log.around(eyeJumpTimer, {eyeStopTimer}, [this] { VisionRangeWindow::timerEyeJumpTimeout(); });
    }
    void timerEyeStopTimeout() override
    {
        log.arrived(eyeStopTimer, nowMs());
        VisionRangeWindow::timerEyeStopTimeout();
        log.startedBy({eyeJumpTimer}, nowMs());
    }
    void noteStart() { log.startedBy({eyeJumpTimer}, nowMs()); }
};

class PronunciationBench : public EliminatePronunciationWindow
{
public:
    LatenessLog log;
    void begin() { clickBriefButton(2); }
    void timerEliminatePronunciationTimeOut() override
    {
        const double entry = nowMs();
        log.arrived(rhythmTimer, entry);
        EliminatePronunciationWindow::timerEliminatePronunciationTimeOut();
        // The clap restarts itself right after this tick.
        QTimer::singleShot(0, this, [this] { log.startedBy({rhythmTimer}, nowMs()); });
        log.handlerMs << nowMs() - entry;
    }
    void noteStart() { log.startedBy({rhythmTimer}, nowMs()); }
};

template<typename Window>
void runOne(const char *title, int seconds)
{
    QPointer<Window> window = new Window;
    window->show();
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    window->begin();
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!window || !window->running)
            loop.quit();
    });
    watch.start(100);
    const double started = nowMs();
    if (!window->start()) {
        std::fprintf(stderr, "bench_reading: %s did not start\n", title);
        return;
    }
    window->noteStart();
    loop.exec();
    std::printf("%s: run of %d s ended after %.1f s\n", title, seconds, (nowMs() - started) / 1000);
    printStats("timer lateness", window->log.lateness);
    printStats("handler time", window->log.handlerMs);
    window->closing = true;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 120;

    TempProgramFolder folder;
    TrainingFixture training;
    if (!folder.isValid() || !folder.openDatabase() || !training.build()) {
        std::fprintf(stderr, "bench_reading: cannot prepare the program folder\n");
        return 1;
    }
    training.user()->setRhythmSound(false);
    training.user()->setTipSound(true);
    training.user()->setLevel(41);
    UserService().updateUser(training.user());
    if (!setUpAsTheTrainer(folder.path(), "bench_reading"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    initSpeedLevels();
    AppConst::sessionLength = seconds * 1000;
    RecordingSoundEffects sounds;
    g_clock.start();

    const SpeedLevelTable *level = speedLevelRecord(41);
    std::printf("level 41: eye stop %d ms, eye jump %d ms\n", level->eyeStopTime(), level->eyeJumpTime());
    runOne<FocusBench>("FocusMoveWindow course 0 (step 10 ms)", seconds);
    runOne<VisionBench>("VisionRangeWindow course 0 (level 41)", seconds);
    runOne<PronunciationBench>("EliminatePronunciationWindow course 2 (claps)", seconds);
    std::printf("prompt ticks %d, claps %d\n", sounds.count(QStringLiteral(":/sounds/ta")),
                sounds.count(QStringLiteral(":/sounds/pai")));
    return 0;
}
