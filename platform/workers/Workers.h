#pragma once

#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThreadPool>

#include <type_traits>
#include <utility>

class WorkerThread;

// The program's worker threads, asked to stop and waited for before the
// process tears down what they use: whatever ends it.
//
// exit() (which Qt's X11 plug-in calls on the GUI thread, from inside any
// wait, when the display connection breaks) runs the exit handlers and the
// destructors of statics in the reverse order of their registration: the
// cipher library's state, the SQL connection registry, the statics of
// functions. A worker still running then reads freed memory. The hook that
// stops the workers is registered anew right before each worker starts, so
// that it runs before the teardown of everything made until then, all that
// the worker was handed or will find. What a worker makes for itself on
// its first use must need no teardown (a constant table, not a static
// QHash); it would be registered after the hook and freed before it.
// Each registration keeps a few bytes until the end: a long session starts
// some hundreds of workers.
//
// The hook waits a bounded time: a job that never looks at stopping() would
// hold the process, its window gone, for good. Past the bound the process
// ends at once, with nothing torn down (Workers.cpp says why that bound).
//
// A normal quit lets the workers finish (finishAll()) before the
// single-instance lock is released: a store the trainee waited for is kept.
class Workers
{
public:
    // Runs the job on Qt's global thread pool, as QtConcurrent::run does.
    // The job counts as running from this call until it, everything it
    // holds and its task are gone, so that stopAll() waits for a job that
    // has not begun as well.
    template<typename Job>
    static auto run(Job job) -> QFuture<std::invoke_result_t<Job>>;

    // True while stopAll() runs: a long job looks between its steps and
    // gives up (a store rolls its transaction back).
    static bool stopping();

    // Asks every worker to stop and waits until each has, or the deadline
    // passed (then false): the jobs of run() and every WorkerThread. Called
    // from a worker it waits for the others only. Workers may start and end
    // while it waits. Nothing it uses is ever torn down, so it may run at
    // any point of the process's end; the exit hook gives it a bound.
    static bool stopAll(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // How long the process's end gives its workers to stop (Workers.cpp
    // says why), and stopAll() within it: whatever ends the process, exit()
    // or a restart, waits this long and no longer.
    static constexpr int endBoundMs = 10000;
    static bool stopAllBeforeTheEnd();
    // Waits until every worker has ended of itself, asking none to stop:
    // what they were doing is done, not rolled back.
    static void finishAll();

    // Registers the exit hook after everything registered so far. run() and
    // WorkerThread call it before each start.
    static void armExitHook();

    // Workers of run() that have not yet returned.
    static int pendingJobs();

private:
    friend class WorkerThread;
    static bool waitAll(bool askToStop, QDeadlineTimer deadline);
    static void track(WorkerThread *thread);
    static void untrack(WorkerThread *thread);

    // The count of one job, from its start to its end.
    class Ticket
    {
    public:
        Ticket();
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
    };

    template<typename Job, typename Result>
    class Task;

    // The thread a job runs on counts as one of ours for as long as this
    // lives.
    class OnWorker
    {
    public:
        OnWorker();
        ~OnWorker();
        OnWorker(const OnWorker &) = delete;
        OnWorker &operator=(const OnWorker &) = delete;
    };
};

template<typename Job>
auto Workers::run(Job job) -> QFuture<std::invoke_result_t<Job>>
{
    return (new Task<Job, std::invoke_result_t<Job>>(std::move(job)))->start();
}

// The pool deletes a task once it has run: the count ends with it, after
// the job, what it holds and its result have gone.
template<typename Job, typename Result>
class Workers::Task : public QRunnable
{
public:
    explicit Task(Job job)
        : m_job(std::move(job))
    {
    }

    QFuture<Result> start()
    {
        m_promise.reportStarted();
        QFuture<Result> future = m_promise.future();
        QThreadPool::globalInstance()->start(this);
        return future;
    }

    void run() override
    {
        const OnWorker onWorker;
        if constexpr (std::is_void_v<Result>)
            m_job();
        else
            m_promise.reportResult(m_job());
        m_promise.reportFinished();
    }

private:
    // Made first, so that it goes last.
    Ticket m_ticket;
    QFutureInterface<Result> m_promise;
    Job m_job;
};
