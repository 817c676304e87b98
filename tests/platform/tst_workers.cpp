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
#include <utility>

// exit() while workers run: they stop before anything made before them is
// torn down. Each case runs in a child, which ends by exit().
class TestWorkers : public QObject
{
    Q_OBJECT

private slots:
    void exitStopsWorkersBeforeTheTeardown_data();
    void exitStopsWorkersBeforeTheTeardown();
    void stopAllWaitsForEveryWorker();
    void stopAllWaitsForWorkersStartedMeanwhile();
    void aJobCountsUntilWhatItHoldsIsGone_data();
    void aJobCountsUntilWhatItHoldsIsGone();
};

namespace {

constexpr int exitCode = 5;
constexpr int usedAfterTeardown = 9;
// exit() gave up waiting for a worker that never stops.
constexpr int gaveUpWaiting = EXIT_FAILURE;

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

// Never looks at stopping() or its interruption, and uses nothing that
// exit() tears down.
void spinForever()
{
    static std::atomic<bool> never{false};
    while (!never)
        QThread::msleep(1);
}

class SpinningThread : public WorkerThread
{
public:
    void begin() { startNext(); }

protected:
    void run() override { spinForever(); }
};

// Asked to stop, starts and ends other workers before it ends: a job, and
// a thread of its own; and leaves a job running, which the hook waits for
// as well.
class StartingThread : public WorkerThread
{
public:
    void begin() { startNext(); }

protected:
    void run() override
    {
        ++shared().running;
        while (!isInterruptionRequested())
            QThread::msleep(1);
        Workers::run([] { QThread::msleep(5); }).waitForFinished();
        Workers::run(&work);
        {
            LoopingThread other;
            other.begin();
            other.requestInterruption();
            // Before its run() goes with it.
            other.wait();
        }
        --shared().running;
    }
};

// The child: starts the workers the case names and ends by exit() once
// they run.
int exitWhileWorking(const QString &kind)
{
    // This one makes it after a first worker armed the hook.
    if (kind != QLatin1String("static made after a worker ended"))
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
    } else if (kind == QLatin1String("static made after a worker ended")) {
        Workers::run([] {}).waitForFinished();
        while (Workers::pendingJobs() > 0)
            QThread::msleep(1);
        shared();
        thread.begin();
        while (shared().running == 0)
            QThread::msleep(1);
        started.release();
    } else if (kind == QLatin1String("workers that never stop")) {
        static SpinningThread spinning;
        spinning.begin();
        Workers::run([&started] {
            started.release();
            spinForever();
        });
    } else if (kind == QLatin1String("a worker starting others while stopped")) {
        static StartingThread starting;
        starting.begin();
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
    QTest::addColumn<int>("cuts");
    QTest::addColumn<int>("code");
    QTest::newRow("pool job") << QStringLiteral("pool job") << 5 << exitCode;
    // Counted from the call: a job that has not begun at the exit runs
    // before the teardown, not after it.
    QTest::newRow("jobs queued behind a full pool") << QStringLiteral("jobs queued behind a full pool") << 5
                                                    << exitCode;
    QTest::newRow("worker thread") << QStringLiteral("worker thread") << 5 << exitCode;
    // The hook armed again for each worker: it runs before what was made
    // after the first one is torn down.
    QTest::newRow("static made after a worker ended") << QStringLiteral("static made after a worker ended") << 3
                                                      << exitCode;
    // Joined without the lock: what it starts and ends takes it.
    QTest::newRow("a worker starting others while stopped")
        << QStringLiteral("a worker starting others while stopped") << 3 << exitCode;
    // Waited for a bounded time, then the process ends with nothing torn
    // down: once, for the bound is long.
    QTest::newRow("workers that never stop") << QStringLiteral("workers that never stop") << 1 << gaveUpWaiting;
}

void TestWorkers::exitStopsWorkersBeforeTheTeardown()
{
    QFETCH(QString, kind);
    QFETCH(int, cuts);
    QFETCH(int, code);
    for (int cut = 0; cut < cuts; ++cut) {
        const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--exit-while-working"), kind}, 60000);
        QVERIFY2(run.ended, "the child crashed or hung");
        QVERIFY2(!run.output.contains("USED AFTER TEARDOWN"), run.output.constData());
        QCOMPARE(run.exitCode, code);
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

namespace {

// Asked to stop, leaves a job behind that runs until it is asked too, or
// until the test lets it go.
class HandingOnThread : public WorkerThread
{
public:
    explicit HandingOnThread(std::atomic<bool> *letGo)
        : m_letGo(letGo)
    {
    }
    ~HandingOnThread() override { wait(); }
    void begin() { startNext(); }

protected:
    void run() override
    {
        while (!isInterruptionRequested())
            QThread::msleep(1);
        std::atomic<bool> *letGo = m_letGo;
        Workers::run([letGo] {
            while (!Workers::stopping() && !*letGo)
                QThread::msleep(1);
        });
    }

private:
    std::atomic<bool> *m_letGo;
};

} // namespace

void TestWorkers::stopAllWaitsForWorkersStartedMeanwhile()
{
    // As before a restart, with no exit hook to run again: the job a
    // stopped thread leaves behind is waited for as well.
    std::atomic<bool> letGo{false};
    HandingOnThread thread(&letGo);
    thread.begin();
    Workers::stopAll();
    const int pendingAfterStop = Workers::pendingJobs();
    letGo = true;
    Workers::finishAll();
    QCOMPARE(pendingAfterStop, 0);
}

namespace {

// Held by a job: its end takes a while, and says when it is over.
class SlowToGo
{
public:
    explicit SlowToGo(std::atomic<bool> *gone)
        : m_gone(gone)
    {
    }
    SlowToGo(SlowToGo &&other) noexcept
        : m_gone(std::exchange(other.m_gone, nullptr))
    {
    }
    SlowToGo(const SlowToGo &) = delete;
    SlowToGo &operator=(const SlowToGo &) = delete;
    SlowToGo &operator=(SlowToGo &&) = delete;
    ~SlowToGo()
    {
        if (!m_gone)
            return;
        QThread::msleep(50);
        *m_gone = true;
    }

private:
    std::atomic<bool> *m_gone;
};

} // namespace

void TestWorkers::aJobCountsUntilWhatItHoldsIsGone_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("finished") << false;
    QTest::newRow("stopped") << true;
}

void TestWorkers::aJobCountsUntilWhatItHoldsIsGone()
{
    // What a job holds may be the last owner of something the teardown
    // frees (a connection, a package): it goes before the wait ends.
    QFETCH(bool, stop);
    std::atomic<bool> gone{false};
    QSemaphore started;
    Workers::run([held = SlowToGo(&gone), &started] { started.release(); });
    started.acquire();
    if (stop)
        Workers::stopAll();
    else
        Workers::finishAll();
    QVERIFY(gone);
    QCOMPARE(Workers::pendingJobs(), 0);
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
