#pragma once

#include <QSemaphore>

// Holds every thread of the global thread pool, where the trainer does its
// work aside (reading a reply's result, storing a package), until released
// or gone: work started meanwhile waits for it.
class PoolHold
{
public:
    PoolHold();
    ~PoolHold();

    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    // Lets the threads go and waits until the pool has done all its work;
    // nothing once released.
    void release();

private:
    int m_threads;
    QSemaphore m_started;
    QSemaphore m_gate;
};
