// The playing-card drill's cost on the offscreen platform, set up as the
// trainer is before its first exercise window (TrainerSetUp.h: the skin's
// style sheet and the application font among it): DEALS (default
// 200) deals of 52 cards (course "5、52张牌") in one window, each turned
// pair by pair, recalled in its grid of 52 places (every place chosen
// through the card picker, the dealt card) and scored, then dealt again
// with "继续测试" as the trainee does.
//
// Each step is timed from the click until its page is laid out and painted
// (the events it posted processed, then a synchronous repaint):
// - a deal: the 52 cards dealt and the turning page built;
// - a turn of one pair, with its hint lines;
// - a grid: the recall page with its 52 places and 26 group labels;
// - one place chosen: the picker opened, the card delivered, the picker
//   closed and deleted;
// - the score: every place judged, the history row written, the labels set.
// Between two clicks the event loop runs what the window left for it,
// while the trainee looks at the page: each step it takes there (one event
// or timer delivered, with all it does) is timed on its own, the recall
// page that the window builds ahead while the cards are turned among them,
// which is also given apart ("recall page built ahead").
// Goal: every one of these steps within one frame of a 60 Hz screen
// (16.7 ms), the trainee's clicks and the steps between them alike; the
// p99 and the maximum are each held to it.
//
// Memory: the resident set after deal 10 and after the last deal; goal:
// under 2 MB of growth, so that no page, picker or label is left behind.
// The goal counts the memory the process allocated itself (the anonymous
// resident set: heap, pictures, stacks); the pages of files read in and the
// whole resident set are printed beside it. Earlier versions of this bench
// counted the whole resident set. Library code is left out of the goal
// because it is read in once, the first time it runs, and the system drops
// it when it needs the room: the description page of the exercise frame
// polls its back-to-top button every 100 ms, and after about a minute of
// that the web engine's optimising compiler takes the script on and reads
// some 1.6 MB of its own code in at once, a step in the whole resident set
// once per process that is no growth of the drill. What the trainee keeps
// on purpose does grow: every scored deal adds a row to the history (its
// table and its database), about 1.5 KiB.
// A first pass runs with Qt's pixmap cache off. Qt's styles keep the
// pictures of the buttons they paint there under names that hold the
// button's palette; names of pictures evicted from the cache are dropped
// only in a flush timer of Qt's own, every 30 seconds of a running event
// loop, and the bench runs 200 deals without one, so that any button
// painted under a new palette each time would grow that table and hide
// what the drill itself keeps. The second pass, with the cache on, deals
// inside the application's event loop for SECONDS (second argument,
// default 90) after a first 40 s, so that Qt's flush runs as it does for
// the trainee; goal: under 2 MB of growth from after the first flush to
// the end. The third pass, with the cache on, gives the timings and
// reports its growth beside them.
//
// The first grids a trainee meets come after opening the window, in a
// process that has shown no grid yet; the passes above come after a first
// pass has laid a grid out. So FRESH processes (third argument, default
// 10) are started apart, each set up as the trainer and dealing three
// times in one new window, and their first, second and third grids are
// held to the same goal (16.7 ms); their deals are given beside them.
// There and in the third pass the event loop runs between two steps, as
// in the trainer while the trainee looks at the page (the window makes its
// recall page while the cards are turned); the first pass runs none.
//
// bench_cards [DEALS [SECONDS [FRESH]]]
#include "AppConst.h"
#include "ExerciseFixture.h"
#include "PokeTrainingWindow.h"
#include "PushButton3.h"
#include "PushButton4.h"
#include "ResidentMemory.h"
#include "SelectPokeColorAndNumberWindow.h"
#include "ToolButton2.h"
#include "TrainerSetUp.h"
#include "User.h"
#include "UserService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QProcess>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

// One frame of a 60 Hz screen: the goal of every step of the drill.
const double frame = 1000.0 / 60;

void report(const char *what, const std::vector<double> &ms, double goal = 0)
{
    if (ms.empty()) {
        std::printf("  %-36s none\n", what);
        return;
    }
    const double p99 = percentile(ms, 0.99);
    const double most = *std::max_element(ms.begin(), ms.end());
    std::printf("  %-36s n=%5zu  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms", what, ms.size(), percentile(ms, 0.5), p99,
                most);
    if (goal > 0)
        std::printf("  goal %.1f ms: p99 %s, max %s", goal, p99 < goal ? "met" : "NOT met",
                    most < goal ? "met" : "NOT met");
    std::printf("\n");
}

class Cards : public PokeTrainingWindow
{
public:
    using BaseReadTrainWindow::courseButtons;
    using BaseReadTrainWindow::pauseButton;
    using BaseReadTrainWindow::startButton;
    using PokeTrainingWindow::continueButton;
    using PokeTrainingWindow::drawnCards;
    using PokeTrainingWindow::recallButton;
    using PokeTrainingWindow::recallCells;
    using PokeTrainingWindow::submitButton;
    using PokeTrainingWindow::turnButton;
};

struct Resident
{
    long whole = -1;
    long allocated = -1;
    long files = -1;

    static Resident now() { return Resident{residentKiB(), anonymousResidentKiB(), fileResidentKiB()}; }
    bool taken() const { return whole >= 0; }
};

struct Figures
{
    std::vector<double> deal, turn, grid, choose, score;
    // Steps of the event loop between two clicks; the recall page built
    // ahead apart, in `ahead`, and not among `between`.
    std::vector<double> between, ahead;
    Resident first;
    Resident last;
};

// The figures that the steps of the event loop go to, while the trainee
// pauses; none otherwise.
Figures *pauseFigures = nullptr;
// The window whose recall page is built ahead, from a 0 ms single-shot
// timer of its own.
const QWidget *drillWindow = nullptr;

// Times every event the event loop delivers while the trainee pauses, each
// with all it does (the events it sends on its own among it).
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!pauseFigures || m_depth > 0) {
            ++m_depth;
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        // Asked before: the receiver may be gone after.
        const auto *timer = event->type() == QEvent::Timer ? qobject_cast<QTimer *>(receiver) : nullptr;
        const bool ahead = timer && drillWindow && timer->parent() == drillWindow && timer->isSingleShot()
                           && timer->interval() == 0;
        Figures *figures = pauseFigures;
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        (ahead ? figures->ahead : figures->between).push_back(clock.nsecsElapsed() / 1e6);
        return done;
    }

private:
    int m_depth = 0;
};

// Between two clicks the trainee looks at the page for a while, and the
// event loop runs whatever is due, the window's work ahead among it. Off
// in the first pass, which counts on no timer of Qt's running.
bool traineePauses = false;

// The figures of the deal under way, for the steps of the trainee's pause.
Figures *dealFigures = nullptr;

// Runs `step` and lets the window settle: the events it posted handled
// (deferred deletes too), its layout done and the window painted. Then the
// trainee's pause, each step of the event loop in it timed on its own.
double timed(QWidget &window, const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (traineePauses) {
        pauseFigures = dealFigures;
        drillWindow = &window;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
        pauseFigures = nullptr;
    }
    return ms;
}

// Never inlined, so that a profiler can collect the recall grids alone
// (valgrind --tool=callgrind --toggle-collect='*::recallGrid(*Cards&)').
// The pattern names the function itself: '*recallGrid*' also matches the
// lambda below and its std::function invoker, whose entries toggle the
// collection off again, so that the click itself went uncounted.
Q_NEVER_INLINE double recallGrid(Cards &window)
{
    return timed(window, [&] { window.recallButton->click(); });
}

// The same for the score (--toggle-collect='*::scoreGrid(*Cards&)').
Q_NEVER_INLINE double scoreGrid(Cards &window)
{
    return timed(window, [&] { window.submitButton->click(); });
}

// One deal, turned, recalled and scored; false, said, when the drill does
// not go as the trainee expects.
bool dealOnce(Cards &window, int d, Figures &figures)
{
    dealFigures = &figures;
    figures.deal.push_back(timed(window, [&] {
        if (d == 0)
            window.startButton->click();
        else
            window.continueButton->click();
    }));
    if (window.drawnCards.size() != 52 || !window.turnButton) {
        std::fprintf(stderr, "bench_cards: deal %d did not deal 52 cards\n", d + 1);
        return false;
    }
    for (int pair = 0; pair < 26; ++pair)
        figures.turn.push_back(timed(window, [&] { window.turnButton->click(); }));
    figures.grid.push_back(recallGrid(window));
    if (window.recallCells.size() != 52) {
        std::fprintf(stderr, "bench_cards: deal %d shows %d recall places\n", d + 1, int(window.recallCells.size()));
        return false;
    }
    for (int i = 0; i < 52; ++i) {
        const QString card = window.drawnCards.at(i).section(QChar(0x1E), 0, 0);
        figures.choose.push_back(timed(window, [&] {
            window.recallCells.at(i)->click();
            if (auto *picker = window.findChild<SelectPokeColorAndNumberWindow *>())
                picker->clickBtnOk(card);
        }));
    }
    if (window.findChild<SelectPokeColorAndNumberWindow *>() || !window.submitButton->isEnabled()) {
        std::fprintf(stderr, "bench_cards: deal %d: a picker stayed open or a place is still empty\n", d + 1);
        return false;
    }
    figures.score.push_back(scoreGrid(window));
    return true;
}

bool openWindow(Cards &window)
{
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.courseButtons.at(4)->click();
    return true;
}

// Deals, turns, recalls and scores `deals` times in a fresh window.
bool runDeals(int deals, Figures &figures)
{
    Cards window;
    if (!openWindow(window))
        return false;
    for (int d = 0; d < deals; ++d) {
        if (!dealOnce(window, d, figures))
            return false;
        if (d == 9)
            figures.first = Resident::now();
    }
    figures.last = Resident::now();
    // Stopped on its scored page, so the next pass starts from idle.
    window.pauseButton->click();
    return true;
}

// Deals one after the other inside the application's event loop for
// `seconds`, each deal a turn of the loop of its own, so that every timer
// runs between deals as it does for the trainee, Qt's pixmap-cache flush
// among them (every 30 s). The resident set is taken after the first flush
// and again at the end, the same time after a later flush.
bool runInEventLoop(int seconds, Figures &figures, int *deals)
{
    Cards window;
    if (!openWindow(window))
        return false;
    QElapsedTimer clock;
    clock.start();
    const qint64 firstSample = 40 * 1000;
    const qint64 end = firstSample + qint64(seconds) * 1000;
    bool ok = true;
    int d = 0;
    QTimer next;
    next.setInterval(0);
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (!dealOnce(window, d++, figures)) {
            ok = false;
            QCoreApplication::exit(1);
            return;
        }
        const qint64 now = clock.elapsed();
        if (!figures.first.taken() && now >= firstSample)
            figures.first = Resident::now();
        if (now >= end) {
            figures.last = Resident::now();
            QCoreApplication::exit(0);
        }
    });
    next.start();
    QCoreApplication::exec();
    next.stop();
    *deals = d;
    window.pauseButton->click();
    return ok && figures.last.taken();
}

// The growth of the allocated memory, of the pages of files read in and of
// the whole resident set between the two samples, `from` and `to` naming them.
void reportGrowth(const char *goal, const Figures &figures, const QString &from, const QString &to)
{
    const QByteArray fromText = from.toUtf8();
    const QByteArray toText = to.toUtf8();
    std::printf("  %-36s %s %ld KiB, %s %ld KiB: growth %ld KiB\n", goal, fromText.constData(),
                figures.first.allocated, toText.constData(), figures.last.allocated,
                figures.last.allocated - figures.first.allocated);
    std::printf("  %-36s %s %ld KiB, %s %ld KiB: growth %ld KiB\n", "pages of files read in", fromText.constData(),
                figures.first.files, toText.constData(), figures.last.files,
                figures.last.files - figures.first.files);
    std::printf("  %-36s %s %ld KiB, %s %ld KiB: growth %ld KiB\n", "whole resident set", fromText.constData(),
                figures.first.whole, toText.constData(), figures.last.whole,
                figures.last.whole - figures.first.whole);
}

void reportDealGrowth(const char *goal, const Figures &figures, int deals)
{
    reportGrowth(goal, figures, QStringLiteral("after deal 10"), QStringLiteral("after deal %1").arg(deals));
}

// In a process of its own: three deals in a new window, their grid and
// deal times, the recall page built ahead and the longest other step
// between two clicks, on one line of stdout ("grids a b c deals d e f ahead
// g between h").
int freshProcess()
{
    traineePauses = true;
    Figures figures;
    Cards window;
    if (!openWindow(window))
        return 1;
    for (int d = 0; d < 3; ++d) {
        if (!dealOnce(window, d, figures))
            return 1;
    }
    const double ahead = figures.ahead.empty() ? -1 : *std::max_element(figures.ahead.begin(), figures.ahead.end());
    const double between =
        figures.between.empty() ? -1 : *std::max_element(figures.between.begin(), figures.between.end());
    std::printf("grids %.3f %.3f %.3f deals %.3f %.3f %.3f ahead %.3f between %.3f\n", figures.grid.at(0),
                figures.grid.at(1), figures.grid.at(2), figures.deal.at(0), figures.deal.at(1), figures.deal.at(2),
                ahead, between);
    window.pauseButton->click();
    return 0;
}

// Starts `count` fresh processes one after the other; the n-th grid of
// each goes to grids[n], the n-th deal to deals[n], the recall page built
// ahead to `ahead` and the longest other step between clicks to `between`.
// False, said, when one failed.
bool runFreshProcesses(int count, std::vector<double> (&grids)[3], std::vector<double> (&deals)[3],
                       std::vector<double> &ahead, std::vector<double> &between)
{
    for (int run = 0; run < count; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fresh")});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_cards: fresh process %d failed\n", run + 1);
            return false;
        }
        const QStringList fields = QString::fromUtf8(child.readAllStandardOutput())
                                       .split(QLatin1Char('\n'))
                                       .filter(QStringLiteral("grids "))
                                       .value(0)
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 12 || fields.at(9).toDouble() < 0) {
            std::fprintf(stderr, "bench_cards: fresh process %d gave no figures\n", run + 1);
            return false;
        }
        for (int n = 0; n < 3; ++n) {
            grids[n].push_back(fields.at(1 + n).toDouble());
            deals[n].push_back(fields.at(5 + n).toDouble());
        }
        ahead.push_back(fields.at(9).toDouble());
        between.push_back(fields.at(11).toDouble());
    }
    return true;
}

QString storedNumberCodes()
{
    QStringList items;
    for (int k = 0; k < 110; ++k)
        items.append(QStringLiteral("编码%1").arg(k));
    return items.join(QChar(0x1E));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const bool fresh = argc > 1 && qstrcmp(argv[1], "--fresh") == 0;
    const int deals = argc > 1 && !fresh ? qMax(11, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    ExerciseFixture fixture;
    if (!fixture.ok())
        return 1;
    fixture.user()->setNumberCodes(storedNumberCodes());
    UserService().updateUser(fixture.user());
    if (!setUpAsTheTrainer(fixture.folder.path(), "bench_cards"))
        return 1;
    if (fresh)
        return freshProcess();
    std::printf("%s\n", trainerSetUpDescription());

    // The fresh processes first, while this one is idle.
    const int freshCount = argc > 3 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 10;
    std::vector<double> freshGrids[3];
    std::vector<double> freshDeals[3];
    std::vector<double> freshAhead;
    std::vector<double> freshBetween;
    if (!runFreshProcesses(freshCount, freshGrids, freshDeals, freshAhead, freshBetween))
        return 1;

    // Memory first, while nothing freed by an earlier pass can hide growth.
    const int cacheLimit = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(0);
    Figures memory;
    if (!runDeals(deals, memory))
        return 1;
    QPixmapCache::setCacheLimit(cacheLimit);
    const int seconds = argc > 2 ? qMax(31, QString::fromLocal8Bit(argv[2]).toInt()) : 90;
    Figures flushed;
    int flushedDeals = 0;
    if (!runInEventLoop(seconds, flushed, &flushedDeals))
        return 1;
    Figures timing;
    traineePauses = true;
    if (!runDeals(deals, timing))
        return 1;

    std::printf("%d fresh processes, three deals of 52 cards each in a new window:\n", freshCount);
    report("first grid", freshGrids[0], frame);
    report("second grid", freshGrids[1], frame);
    report("third grid", freshGrids[2], frame);
    report("first deal", freshDeals[0], frame);
    report("second deal", freshDeals[1], frame);
    report("recall page built ahead", freshAhead, frame);
    report("longest other step between clicks", freshBetween, frame);
    std::printf("%d deals of 52 cards, Qt's pixmap cache on:\n", deals);
    report("deal 52 cards", timing.deal, frame);
    report("turn one pair", timing.turn, frame);
    report("recall grid", timing.grid, frame);
    report("choose one place with the picker", timing.choose, frame);
    report("score the grid", timing.score, frame);
    report("recall page built ahead", timing.ahead, frame);
    report("other steps between clicks", timing.between, frame);
    reportDealGrowth("allocated", timing, deals);
    std::printf("%d deals of 52 cards, Qt's pixmap cache off:\n", deals);
    report("deal 52 cards", memory.deal);
    report("recall grid", memory.grid);
    reportDealGrowth("allocated (goal under 2048 KiB)", memory, deals);
    std::printf("%d deals in the event loop over %d s after the first 40, Qt's pixmap cache on:\n", flushedDeals,
                seconds);
    report("recall grid", flushed.grid);
    reportGrowth("allocated (goal under 2048 KiB)", flushed, QStringLiteral("after the first flush"),
                 QStringLiteral("at the end"));

    if (fixture.prompter.unexpectedCount() > 0) {
        std::fprintf(stderr, "bench_cards: %d unexpected message boxes\n", fixture.prompter.unexpectedCount());
        return 1;
    }
    return 0;
}
