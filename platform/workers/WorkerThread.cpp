/*
 * Each thread is registered with Workers for its lifetime, and the exit hook is re-armed before
 * each start.
 */
#include "WorkerThread.h"

#include "Workers.h"

WorkerThread::WorkerThread(QObject *parent)
    : QThread(parent)
{
    Workers::track(this);
}

WorkerThread::~WorkerThread()
{
    Workers::untrack(this);
    wait();
}

void WorkerThread::startNext()
{
    wait();
    Workers::armExitHook();
    start(QThread::InheritPriority);
}
