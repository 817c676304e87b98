// bench_startup [RUNS]
// Start-up of the trainer beside a bare QApplication, each run as a child
// process on the offscreen platform: the time from starting the process to
// its first window shown (the login window; the splash waits take no time
// here), and the resident memory once the trainer's main window is built
// (the bare program: once its window is shown). Runs alternate between the
// two; the program folder and its database are made once, before the runs,
// as on a machine where the trainer has started before.
#include "Clock.h"
#include "ResidentMemory.h"
#include "Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class NoWaitClock : public Clock
{
public:
    void waitProcessingEvents(int) override { QCoreApplication::processEvents(); }
};

void report()
{
    std::printf("SHOWN %ld\n", residentKiB());
    std::fflush(stdout);
}

int runTrainer(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    Startup::prepareProgramFolder(dir);
    NoWaitClock clock;
    Clock::install(&clock);
    Startup startup;
    if (!startup.run())
        return 1;
    // The main window exists from here on; the login window is shown.
    report();
    return 0;
}

int runBare(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QCoreApplication::processEvents();
    report();
    return 0;
}

struct Sample
{
    double ms = 0;
    long rssKiB = 0;
};

bool runChild(const QString &mode, const QString &dir, Sample *sample)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, dir});
    QByteArray output;
    while (!output.contains('\n')) {
        if (!child.waitForReadyRead(30000))
            return false;
        output += child.readAllStandardOutput();
    }
    sample->ms = timer.nsecsElapsed() / 1e6;
    const QList<QByteArray> fields = output.left(output.indexOf('\n')).split(' ');
    sample->rssKiB = fields.size() == 2 ? fields.at(1).toLong() : -1;
    child.waitForFinished(30000);
    return fields.first() == "SHOWN";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--trainer") == 0)
        return runTrainer(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    Sample warmUp;
    if (!runChild(QStringLiteral("--trainer"), dir.path(), &warmUp)) {
        std::fprintf(stderr, "bench_startup: the trainer did not start\n");
        return 1;
    }
    std::printf("first start (creates the database): %.1f ms\n", warmUp.ms);

    std::vector<double> trainerMs, bareMs, trainerRss, bareRss;
    for (int i = 0; i < runs; ++i) {
        Sample trainer, bare;
        if (!runChild(QStringLiteral("--trainer"), dir.path(), &trainer)
            || !runChild(QStringLiteral("--bare"), dir.path(), &bare)) {
            std::fprintf(stderr, "bench_startup: a run failed\n");
            return 1;
        }
        trainerMs.push_back(trainer.ms);
        bareMs.push_back(bare.ms);
        trainerRss.push_back(trainer.rssKiB);
        bareRss.push_back(bare.rssKiB);
    }

    const double trainer = median(trainerMs);
    const double bare = median(bareMs);
    std::printf("runs: %d each (median; min)\n", runs);
    std::printf("%-34s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "trainer, process start to login:", trainer,
                *std::min_element(trainerMs.begin(), trainerMs.end()), median(trainerRss));
    std::printf("%-34s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "bare QApplication, one window:", bare,
                *std::min_element(bareMs.begin(), bareMs.end()), median(bareRss));
    std::printf("difference: %.1f ms (goal: within 150 ms), %.0f KiB\n", trainer - bare,
                median(trainerRss) - median(bareRss));
    return 0;
}
