// bench_startup [RUNS]
// Start-up of the trainer beside a bare QApplication, each run as a child
// process on the offscreen platform: the time from starting the process to
// its first window shown (the login window, once it is on screen and the
// splash has made way for it), and its resident memory there (the bare
// program: once its window is shown). The bare program is this one, which
// links the trainer's libraries as Redudade does, so that the differences
// are what the trainer does; the smallest Widgets program
// (bench_barewidget) is started beside it, to show what loading those
// libraries costs. Runs alternate between them; the program folder and its database are made
// once, before the runs, as on a machine where the trainer has started
// before. The folder holds what the delivered one does for start-up: the
// font file (whose family the trainer reads) and an updater, here one that
// ends at once, since the real one would ask the update server.
//
// The splash's two fixed waits (2000 ms before the single-instance check,
// 1000 ms after the updater's start) are part of the required behaviour and
// take no time here: no figure counts them, as the output says. What is
// left is the work of start-up, and the waits it does not choose (the
// dynamic loader, the disk, the sound and display servers).
//
// A third run starts the trainer in a second folder whose database holds a
// trainee chosen for the automatic login, with ten records on every course:
// the time from main() to the main window shown by that login, the time
// from the login window shown to the main window shown (less the login's
// 100 ms wait), and the resident memory once the main window and its pages
// are built and refreshed for the trainee. Then each other page of the main
// window is opened once, as its navigation button does: the time from the
// turn to the page laid out and painted (its posted events handled, then a
// synchronous repaint), goal under 100 ms for every page.
//
// Goals: the trainer within 100 ms of the bare window to its login window,
// and within 40 MB of its resident memory once the main window is built and
// shown on the home page after a login (the automatic login's run; the
// memory at the login window, before, is printed beside it).
#include "AppConst.h"
#include "DbConn.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "Startup.h"
#include "StartupRun.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The main window's pages; the home page shows with the window.
constexpr int pageCount = 8;

const char *const pageNames[pageCount] = {"home",     "lecture hall", "web site", "forum",
                                          "breathing", "speed reading", "memory", "upload"};

void report()
{
    std::printf("SHOWN %ld %.1f\n", residentKiB(), processCpuMs());
    std::fflush(stdout);
}

int runTrainer(int argc, char *argv[])
{
    WatchedStart start(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (!start.run())
        return 1;
    // The main window exists from here on; the login window is shown.
    report();
    return 0;
}

// Opens the folder's database (made by an earlier trainer run) and stores
// the auto-login trainee with its history.
int storeAutoLoginTrainee(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Startup::prepareProgramFolder(QString::fromLocal8Bit(argv[2]));
    DbConn::open();
    if (!DbConn::problem().isEmpty())
        return 1;
    UserService users;
    User fresh;
    fresh.setAccount(QStringLiteral("autotrainee"));
    fresh.setPassword(QStringLiteral("123456"));
    fresh.setLevel(12);
    fresh.setRememberPwd(true);
    fresh.setAutoLogin(true);
    const int uid = users.addUser(&fresh);
    if (uid < 1)
        return 1;
    std::unique_ptr<User> user(users.getUserById(uid));
    users.setAutoLoginUser(user.get());
    AppConst::currentUser = user.get();

    // Ten runs on every course of both training kinds, a few hundred
    // records as after some weeks of training.
    TrainItemService items;
    TrainHistoryService histories;
    int stored = 0;
    for (const char *kindName : {"速读训练", "记忆训练"}) {
        std::unique_ptr<TrainItem> kind(items.getByName(QString::fromUtf8(kindName)));
        if (!kind)
            return 1;
        const QList<TrainItem *> exercises = items.getChildren(kind->id());
        for (const TrainItem *exercise : exercises) {
            const QList<TrainItem *> courses = items.getChildren(exercise->id());
            for (const TrainItem *course : courses) {
                for (int i = 0; i < 10; ++i) {
                    TrainHistory history;
                    history.setUid(uid);
                    history.setTrainItemId(course->id());
                    history.setTrainDateTime(QStringLiteral("2015-03-%1 10:00:00").arg(i + 1, 2, 10, QLatin1Char('0')));
                    history.setTrainScore(QStringLiteral("2分钟"));
                    if (histories.addTrainHistory(&history))
                        ++stored;
                }
            }
            qDeleteAll(courses);
        }
        qDeleteAll(exercises);
    }
    AppConst::currentUser = nullptr;
    DbConn::close();
    std::printf("STORED %d\n", stored);
    return stored > 0 ? 0 : 1;
}

// The splash screen's finish() waits up to a second for the login window
// to be exposed, and the automatic login runs inside that wait, so the main
// window shows long before run() returns.
int runAutoLogin(int argc, char *argv[])
{
    WatchedStart start(argc, argv, QString::fromLocal8Bit(argv[2]));
    const ShowWatcher &watcher = start.watcher;
    if (!start.run())
        return 1;
    QElapsedTimer waited;
    waited.start();
    while (watcher.mainShownMs < 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (watcher.mainShownMs < 0 || watcher.loginShownMs < 0)
        return 1;
    // The pages are built and refreshed for the trainee by now.
    QCoreApplication::processEvents();
    const long resident = residentKiB();
    auto *main = qobject_cast<MainWindow *>(AppConst::mainWindow);
    if (!main)
        return 1;
    QString pages;
    for (int page = 1; page < pageCount; ++page) {
        QElapsedTimer opened;
        opened.start();
        main->turnPage(QString::number(page));
        QCoreApplication::sendPostedEvents();
        main->repaint();
        pages += QStringLiteral(" %1").arg(opened.nsecsElapsed() / 1e6, 0, 'f', 1);
    }
    std::printf("SHOWN %ld %.1f %.1f %.1f%s\n", resident, processCpuMs(), watcher.mainShownMs,
                watcher.mainShownMs - watcher.loginShownMs - 100, qPrintable(pages));
    std::fflush(stdout);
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
    double cpuMs = 0;
    // What the child measured itself, when it does.
    double innerMs = 0;
    double innerMs2 = 0;
    // The first show of each page but the home page.
    std::vector<double> pageMs;
};

// The minimal Widgets program, built beside this one.
QString minimalProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_barewidget");
}

bool runProgram(const QString &program, const QStringList &arguments, Sample *sample)
{
    ChildLine line;
    if (!firstLineOf(program, arguments, &line))
        return false;
    const QList<QByteArray> &fields = line.words;
    sample->ms = line.ms;
    sample->rssKiB = fields.size() >= 2 ? fields.at(1).toLong() : -1;
    sample->cpuMs = fields.size() >= 3 ? fields.at(2).toDouble() : 0;
    sample->innerMs = fields.size() >= 4 ? fields.at(3).toDouble() : 0;
    sample->innerMs2 = fields.size() >= 5 ? fields.at(4).toDouble() : 0;
    for (int i = 5; i < fields.size(); ++i)
        sample->pageMs.push_back(fields.at(i).toDouble());
    return fields.first() == "SHOWN";
}

bool runChild(const QString &mode, const QString &dir, Sample *sample)
{
    return runProgram(QCoreApplication::applicationFilePath(), {mode, dir}, sample);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--trainer") == 0)
        return runTrainer(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--store") == 0)
        return storeAutoLoginTrainee(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--autologin") == 0)
        return runAutoLogin(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? qMax(1, QByteArray(argv[1]).toInt()) : 9;
    QTemporaryDir dir;
    if (!dir.isValid() || !furnishProgramFolder(dir.path())) {
        std::fprintf(stderr, "bench_startup: the program folder could not be made\n");
        return 1;
    }

    Sample warmUp;
    if (!runChild(QStringLiteral("--trainer"), dir.path(), &warmUp)) {
        std::fprintf(stderr, "bench_startup: the trainer did not start\n");
        return 1;
    }
    std::printf("first start (creates the database): %.1f ms\n", warmUp.ms);

    QTemporaryDir autoDir;
    Sample autoWarmUp;
    if (!autoDir.isValid() || !furnishProgramFolder(autoDir.path())
        || !runChild(QStringLiteral("--trainer"), autoDir.path(), &autoWarmUp)
        || QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--store"), autoDir.path()})
               != 0) {
        std::fprintf(stderr, "bench_startup: the auto-login trainee could not be stored\n");
        return 1;
    }

    std::vector<double> trainerMs, bareMs, trainerRss, bareRss, autoMs, autoLoginMs, autoRss;
    std::vector<double> trainerCpu, bareCpu, minimalMs, minimalRss, minimalCpu;
    std::vector<std::vector<double>> pageMs(pageCount);
    for (int i = 0; i < runs; ++i) {
        Sample trainer, bare, autoLogin, minimal;
        if (!runChild(QStringLiteral("--trainer"), dir.path(), &trainer)
            || !runChild(QStringLiteral("--bare"), dir.path(), &bare)
            || !runChild(QStringLiteral("--autologin"), autoDir.path(), &autoLogin)
            || !runProgram(minimalProgram(), {}, &minimal)) {
            std::fprintf(stderr, "bench_startup: a run failed\n");
            return 1;
        }
        trainerMs.push_back(trainer.ms);
        bareMs.push_back(bare.ms);
        trainerCpu.push_back(trainer.cpuMs);
        bareCpu.push_back(bare.cpuMs);
        trainerRss.push_back(trainer.rssKiB);
        bareRss.push_back(bare.rssKiB);
        minimalMs.push_back(minimal.ms);
        minimalRss.push_back(minimal.rssKiB);
        minimalCpu.push_back(minimal.cpuMs);
        autoMs.push_back(autoLogin.innerMs);
        autoLoginMs.push_back(autoLogin.innerMs2);
        autoRss.push_back(autoLogin.rssKiB);
        if (autoLogin.pageMs.size() != size_t(pageCount - 1)) {
            std::fprintf(stderr, "bench_startup: the pages were not all opened\n");
            return 1;
        }
        for (int page = 1; page < pageCount; ++page)
            pageMs[page].push_back(autoLogin.pageMs.at(page - 1));
    }

    const double trainer = median(trainerMs);
    const double bare = median(bareMs);
    const double bareResident = median(bareRss);
    std::printf("runs: %d each (median; min)\n", runs);
    std::printf("the splash's fixed waits (2000 ms and 1000 ms, required) are left out of every figure\n");
    std::printf("baseline of both goals, \"bare window\": this program (bench_startup, linked with all of the trainer's\n"
                "libraries, as Redudade is) showing one empty QWidget, so that only what the trainer does counts\n");
    std::printf("%-38s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "trainer, process start to login:", trainer,
                *std::min_element(trainerMs.begin(), trainerMs.end()), median(trainerRss));
    std::printf("%-38s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "bare window (bench_startup --bare):", bare,
                *std::min_element(bareMs.begin(), bareMs.end()), bareResident);
    std::printf("%-38s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "minimal Qt Widgets program (no goal):", median(minimalMs),
                *std::min_element(minimalMs.begin(), minimalMs.end()), median(minimalRss));
    std::printf("  (bench_barewidget links QtWidgets only: the bare window's %.1f ms and %.1f MB more are the\n"
                "  loading of the trainer's libraries)\n",
                bare - median(minimalMs), (bareResident - median(minimalRss)) / 1024);
    std::printf("processor time to the window: trainer %.1f ms, bare %.1f ms, minimal %.1f ms, trainer - bare %.1f ms\n",
                median(trainerCpu), median(bareCpu), median(minimalCpu), median(trainerCpu) - median(bareCpu));
    std::printf("time goal, trainer to its login window within 100 ms of the bare window: %.1f ms (%s)\n",
                trainer - bare, trainer - bare <= 100 ? "met" : "NOT met");
    const double mainMiB = (median(autoRss) - bareResident) / 1024;
    std::printf("memory goal, trainer with its main window shown on the home page after a login within 40 MB\n"
                "of the bare window: %+.1f MB (%s); at the login window, before the main window: %+.1f MB\n",
                mainMiB, mainMiB <= 40 ? "met" : "NOT met", (median(trainerRss) - bareResident) / 1024);
    std::printf("%-38s %9.1f ms (%.1f)   RSS %7.0f KiB\n", "trainer, main() to auto-login main:", median(autoMs),
                *std::min_element(autoMs.begin(), autoMs.end()), median(autoRss));
    std::printf("%-38s %9.1f ms (%.1f)\n", "  login shown to main, less 100 ms:", median(autoLoginMs),
                *std::min_element(autoLoginMs.begin(), autoLoginMs.end()));
    std::printf("first show of each page (median; max), goal under 100 ms:\n");
    double slowest = 0;
    for (int page = 1; page < pageCount; ++page) {
        const double pageMedian = median(pageMs[page]);
        slowest = std::max(slowest, pageMedian);
        std::printf("  %-36s %9.1f ms (%.1f)\n", pageNames[page], pageMedian,
                    *std::max_element(pageMs[page].begin(), pageMs[page].end()));
    }
    std::printf("slowest page: %.1f ms\n", slowest);
    return 0;
}
