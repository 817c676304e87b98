// bench_doder [REPAINTS]
// Doder's slideshow on a real display (run it under Xvfb at 1024x768:
// xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_doder):
// - each of the ten transitions played in real time on the shown window,
//   its duration beside the sum of its pauses (goal: within 5 %);
// - a full repaint of the window at the last step of the grid and of a wipe,
//   REPAINTS times each (default 300): median and 99th percentile of the
//   wall time (goal: p99 under 4 ms) and of the thread's CPU time (the same
//   work without the waits of a busy machine), beside the time to rebuild
//   the picture area from the published state alone.
#include "Clock.h"
#include "PictureWorker.h"
#include "RarezDialog.h"
#include "TransitionEffect.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// Real single shots and waits; the second that seeds the picture choice is
// set by the benchmark so that each effect comes up in turn, and the time
// runs on from there.
class SeedClock : public Clock
{
public:
    SeedClock() { m_running.start(); }
    qint64 msecsSinceEpoch() const override { return m_seedSeconds * 1000 + m_running.elapsed() - m_setAt; }
    void seed(qint64 seconds)
    {
        m_seedSeconds = seconds;
        m_setAt = m_running.elapsed();
    }
    qint64 seedSeconds() const { return m_seedSeconds; }

private:
    QElapsedTimer m_running;
    qint64 m_seedSeconds = 1700000000;
    qint64 m_setAt = 0;
};

struct Spread
{
    double median;
    double p99;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) { return values[std::min(values.size() - 1, size_t(q * values.size()))]; };
    return {at(0.5), at(0.99)};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(doder_pictures);
    Q_INIT_RESOURCE(doder_sounds);
    const int repaints = argc > 1 ? std::max(1, atoi(argv[1])) : 300;

    QTemporaryDir programDir;
    QDir::setCurrent(programDir.path());
    SeedClock clock;
    Clock::install(&clock);

    RarezDialog dialog;
    dialog.InitScreen();
    dialog.show();
    dialog.OnStart();
    // The benchmark starts the pictures itself.
    for (int id = 0; id < 3; ++id)
        dialog.timer(id)->stop();
    dialog.musicPlayer().Close();
    dialog.narrationPlayer().Close();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents();

    std::printf("screen %dx%d\n", dialog.width(), dialog.height());
    std::printf("%-5s %7s %10s %10s %8s\n", "kind", "steps", "pauses ms", "took ms", "over %");
    PictureWorker &pictures = dialog.pictureWorker();
    double worst = 0;
    for (int kind = 1; kind <= TransitionEffect::kindCount; ++kind) {
        clock.seed(PictureWorker::secondPicking(kind, clock.seedSeconds() + 1));
        QElapsedTimer took;
        took.start();
        pictures.start();
        while (pictures.isDrawing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double elapsed = took.nsecsElapsed() / 1e6;
        const int steps = TransitionEffect::lastStep(kind, 800, 600) + 1;
        const double pauses = double(steps) * TransitionEffect::pauseMs(kind);
        const double over = 100.0 * (elapsed - pauses) / pauses;
        worst = std::max(worst, std::abs(over));
        std::printf("%-5d %7d %10.0f %10.1f %8.2f\n", kind, steps, pauses, elapsed, over);
    }
    std::printf("worst deviation %.2f %% (goal: within 5 %%)\n", worst);

    std::printf("\n%-18s %10s %10s %10s %10s %12s\n", "repaint at last", "median ms", "p99 ms", "cpu med", "cpu p99",
                "rebuild p99");
    for (int kind : {3, 5}) {
        clock.seed(PictureWorker::secondPicking(kind, clock.seedSeconds() + 1));
        pictures.start();
        while (pictures.state().effectStep < TransitionEffect::lastStep(kind, 800, 600))
            pictures.step();
        std::vector<double> paint;
        std::vector<double> cpu;
        std::vector<double> rebuild;
        const SlideshowState state = pictures.state();
        const QImage shown = PictureWorker::loadPicture(state.shownPicture);
        const QImage drawing = PictureWorker::loadPicture(state.drawingPicture);
        for (int i = 0; i < repaints; ++i) {
            QElapsedTimer t;
            const double cpuStart = threadCpuMs();
            t.start();
            dialog.repaint();
            paint.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(threadCpuMs() - cpuStart);
            t.restart();
            const QImage area = PictureWorker::rebuild(state, shown, drawing);
            rebuild.push_back(t.nsecsElapsed() / 1e6);
            Q_UNUSED(area);
        }
        pictures.stop();
        const Spread p = spread(paint);
        const Spread c = spread(cpu);
        const Spread r = spread(rebuild);
        std::printf("%-18s %10.3f %10.3f %10.3f %10.3f %12.3f\n", kind == 3 ? "grid (step 80)" : "wipe (step 800)",
                    p.median, p.p99, c.median, c.p99, r.p99);
    }
    std::printf("goal: repaint p99 under 4 ms\n");

    dialog.CleanUp();
    Clock::install(nullptr);
    return 0;
}
