#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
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
//
// A normal quit calls stopAll() itself, before the single-instance lock is
// released.
class Workers
{
public:
    // Runs the job on Qt's global thread pool, as QtConcurrent::run does.
    // The job counts as running from this call until it and everything it
    // holds are gone, so that stopAll() waits for a job that has not begun
    // as well.
    template<typename Job>
    static auto run(Job job) -> QFuture<std::invoke_result_t<Job>>;

    // True while stopAll() runs: a long job looks between its steps and
    // gives up (a store rolls its transaction back).
    static bool stopping();

    // Asks every worker to stop and waits until each has: the jobs of run()
    // and every WorkerThread. Called from a worker it waits for the others
    // only. Nothing it uses is ever torn down, so it may run at any point
    // of the process's end.
    static void stopAll();

    // Registers the exit hook after everything registered so far. run() and
    // WorkerThread call it before each start.
    static void armExitHook();

    // Workers of run() that have not yet returned.
    static int pendingJobs();

private:
    friend class WorkerThread;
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
    using Result = std::invoke_result_t<Job>;
    // QtConcurrent keeps the functor it runs until after the result has
    // been reported, past the count: the job and what it holds go inside.
    auto held = std::make_shared<std::optional<Job>>(std::move(job));
    auto ticket = std::make_shared<Ticket>();
    return QtConcurrent::run([held, ticket]() mutable -> Result {
        const OnWorker onWorker;
        // Declared first, so that it goes last: after the job.
        const std::shared_ptr<Ticket> counted = std::move(ticket);
        const std::shared_ptr<std::optional<Job>> task = std::move(held);
        if constexpr (std::is_void_v<Result>) {
            (**task)();
            task->reset();
        } else {
            Result result = (**task)();
            task->reset();
            return result;
        }
    });
}
