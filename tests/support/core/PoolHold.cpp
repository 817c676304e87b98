/*
 * Fills every pool thread with a task that releases m_started and then blocks on m_gate. The
 * constructor returns only once all of them have started. release() opens the gate for all of them
 * and waits for the pool to drain.
 */
#include "PoolHold.h"

#include <QThreadPool>

PoolHold::PoolHold()
    : m_threads(QThreadPool::globalInstance()->maxThreadCount())
{
    for (int i = 0; i < m_threads; ++i)
        QThreadPool::globalInstance()->start([this] {
            m_started.release();
            m_gate.acquire();
        });
    m_started.acquire(m_threads);
}

PoolHold::~PoolHold()
{
    release();
}

void PoolHold::release()
{
    if (m_threads == 0)
        return;
    m_gate.release(m_threads);
    m_threads = 0;
    QThreadPool::globalInstance()->waitForDone();
}
