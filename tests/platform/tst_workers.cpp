#include "ChildRun.h"
#include "WorkerThread.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

// exit() while workers run: they stop before anything made before them is
// torn down. Each case runs in a child, which ends by exit().
class TestWorkers : public QObject
{
    Q_OBJECT

private slots:
    void exitStopsWorkersBeforeTheTeardown_data();
    void exitStopsWorkersBeforeTheTeardown();
    void stopAllWaitsForEveryWorker();
};

namespace {

constexpr int exitCode = 5;
constexpr int usedAfterTeardown = 9;

// What a worker uses, made before the workers start, as the cipher library's
// state or the SQL registry are: its destructor runs among the exit
// handlers. A worker still running then says so and ends the process with
// its own code; the destructor gives it the time to.
struct Shared
{
    std::atomic<bool> alive{true};
    std::atomic<int> running{0};

    ~Shared()
    {
        alive = false;
        for (int i = 0; i < 2000 && running > 0; ++i)
            QThread::msleep(1);
    }
};

Shared &shared()
{
    static Shared made;
    return made;
}

// Uses the shared state until asked to stop.
void useSharedUntil(const std::function<bool()> &stopAsked)
{
    ++shared().running;
    while (!stopAsked()) {
        if (!shared().alive) {
            std::printf("USED AFTER TEARDOWN\n");
            std::fflush(stdout);
            std::_Exit(usedAfterTeardown);
        }
        QThread::msleep(1);
    }
    --shared().running;
}

void work()
{
    useSharedUntil(&Workers::stopping);
}

class LoopingThread : public WorkerThread
{
public:
    void begin() { startNext(); }

protected:
    void run() override
    {
        useSharedUntil([this] { return isInterruptionRequested(); });
    }
};

// The child: starts the workers the case names and ends by exit() once
// they run.
int exitWhileWorking(const QString &kind)
{
    shared();
    QSemaphore started;
    // exit() never returns: it is never destroyed.
    LoopingThread thread;
    if (kind == QLatin1String("pool job")) {
        Workers::run([&started] {
            started.release();
            work();
        });
    } else if (kind == QLatin1String("jobs queued behind a full pool")) {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads + 2; ++i) {
            Workers::run([&started] {
                started.release();
                work();
            });
        }
        started.acquire(threads);
        std::exit(exitCode);
    } else if (kind == QLatin1String("worker thread")) {
        thread.begin();
        while (shared().running == 0)
            QThread::msleep(1);
        started.release();
    }
    started.acquire();
    std::exit(exitCode);
}

} // namespace

void TestWorkers::exitStopsWorkersBeforeTheTeardown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pool job") << QStringLiteral("pool job");
    // Counted from the call: a job that has not begun at the exit runs
    // before the teardown, not after it.
    QTest::newRow("jobs queued behind a full pool") << QStringLiteral("jobs queued behind a full pool");
    QTest::newRow("worker thread") << QStringLiteral("worker thread");
}

void TestWorkers::exitStopsWorkersBeforeTheTeardown()
{
    QFETCH(QString, kind);
    for (int cut = 0; cut < 5; ++cut) {
        const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--exit-while-working"), kind}, 60000);
        QVERIFY2(run.ended, "the child crashed or hung");
        QVERIFY2(!run.output.contains("USED AFTER TEARDOWN"), run.output.constData());
        QCOMPARE(run.exitCode, exitCode);
    }
}

void TestWorkers::stopAllWaitsForEveryWorker()
{
    std::atomic<int> stoppedJobs{0};
    QSemaphore started;
    for (int i = 0; i < 3; ++i) {
        Workers::run([&] {
            started.release();
            while (!Workers::stopping())
                QThread::msleep(1);
            ++stoppedJobs;
        });
    }
    started.acquire(3);
    QCOMPARE(Workers::pendingJobs(), 3);
    Workers::stopAll();
    QCOMPARE(stoppedJobs.load(), 3);
    QCOMPARE(Workers::pendingJobs(), 0);
    // Asked only while it stops them: the next job runs as usual.
    QVERIFY(!Workers::stopping());
    QCOMPARE(Workers::run([] { return Workers::stopping(); }).result(), false);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--exit-while-working") == 0)
        return exitWhileWorking(QString::fromLatin1(argv[2]));
    TestWorkers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workers.moc"
