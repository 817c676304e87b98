#include "Workers.h"

#include "WorkerThread.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <cstdlib>

namespace {

// Made once and never freed: the exit hook may run after every static of
// the process has been torn down, from each of its registrations.
struct State
{
    QMutex mutex;
    QWaitCondition jobEnded;
    int pending = 0;
    QList<WorkerThread *> threads;
    // The threads being joined (by each caller of waitAll(), one), waited
    // for without the lock: none is destroyed meanwhile (untrack() waits),
    // and any other worker may start or end.
    QList<WorkerThread *> joining;
    QWaitCondition joinEnded;
    std::atomic<int> stopping{0};
};

State &state()
{
    static State *const made = new State;
    return *made;
}

// How many jobs of run() the calling thread is inside (one, or none).
thread_local int s_onWorker = 0;

void stopBeforeTeardown()
{
    if (!Workers::stopAllBeforeTheEnd())
        std::_Exit(EXIT_FAILURE);
}

} // namespace

Workers::Ticket::Ticket()
{
    armExitHook();
    QMutexLocker lock(&state().mutex);
    ++state().pending;
}

Workers::Ticket::~Ticket()
{
    QMutexLocker lock(&state().mutex);
    --state().pending;
    state().jobEnded.wakeAll();
}

Workers::OnWorker::OnWorker()
{
    ++s_onWorker;
}

Workers::OnWorker::~OnWorker()
{
    --s_onWorker;
}

bool Workers::stopping()
{
    return state().stopping.load() > 0;
}

int Workers::pendingJobs()
{
    QMutexLocker lock(&state().mutex);
    return state().pending;
}

void Workers::armExitHook()
{
    // The pool's own static must outlive the hook: made before it, it is
    // torn down after it.
    QThreadPool::globalInstance();
    std::atexit(stopBeforeTeardown);
}

bool Workers::stopAll(QDeadlineTimer deadline)
{
    return waitAll(true, deadline);
}

// Between two looks at stopping() a job takes one step: a record read, a
// batch of rows written, a rollback, well under a second on an idle
// machine; the bound leaves ten times that for a loaded one. A job still
// running past it does not look at all, and would read what the teardown
// frees, or write through it into the store: the process then ends at once,
// with nothing torn down, and the store's journal undoes the transaction
// left open. The status exit() was given is not known to the hook.
bool Workers::stopAllBeforeTheEnd()
{
    return stopAll(QDeadlineTimer(endBoundMs));
}

void Workers::finishAll()
{
    waitAll(false, QDeadlineTimer(QDeadlineTimer::Forever));
}

bool Workers::waitAll(bool askToStop, QDeadlineTimer deadline)
{
    State &s = state();
    if (askToStop)
        ++s.stopping;
    bool ended = true;
    {
        QMutexLocker lock(&s.mutex);
        // Until no worker runs: one that was waited for may have started
        // another meanwhile.
        while (ended) {
            // A job cannot wait for its own end.
            while (ended && s.pending > s_onWorker)
                ended = s.jobEnded.wait(&s.mutex, deadline) || s.pending <= s_onWorker;
            WorkerThread *running = nullptr;
            for (WorkerThread *thread : qAsConst(s.threads)) {
                if (thread != QThread::currentThread() && thread->isRunning()) {
                    running = thread;
                    break;
                }
            }
            if (!ended || !running)
                break;
            if (askToStop)
                running->requestInterruption();
            s.joining.append(running);
            lock.unlock();
            ended = running->wait(deadline);
            lock.relock();
            s.joining.removeOne(running);
            s.joinEnded.wakeAll();
        }
    }
    if (askToStop)
        --s.stopping;
    return ended;
}

void Workers::track(WorkerThread *thread)
{
    QMutexLocker lock(&state().mutex);
    state().threads.append(thread);
}

void Workers::untrack(WorkerThread *thread)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // A thread ending itself waits for no join of its own.
    while (s.joining.contains(thread) && QThread::currentThread() != thread)
        s.joinEnded.wait(&s.mutex);
    s.threads.removeAll(thread);
}
