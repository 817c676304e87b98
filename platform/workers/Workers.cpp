#include "Workers.h"

#include "WorkerThread.h"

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
    Workers::stopAll();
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

void Workers::stopAll()
{
    waitAll(true);
}

void Workers::finishAll()
{
    waitAll(false);
}

void Workers::waitAll(bool askToStop)
{
    State &s = state();
    if (askToStop)
        ++s.stopping;
    {
        QMutexLocker lock(&s.mutex);
        // A job cannot wait for its own end.
        while (s.pending > s_onWorker)
            s.jobEnded.wait(&s.mutex);
        // Held while waiting: a thread is not destroyed meanwhile.
        for (WorkerThread *thread : qAsConst(s.threads)) {
            if (thread == QThread::currentThread())
                continue;
            if (askToStop)
                thread->requestInterruption();
            thread->wait();
        }
    }
    if (askToStop)
        --s.stopping;
}

void Workers::track(WorkerThread *thread)
{
    QMutexLocker lock(&state().mutex);
    state().threads.append(thread);
}

void Workers::untrack(WorkerThread *thread)
{
    QMutexLocker lock(&state().mutex);
    state().threads.removeAll(thread);
}
