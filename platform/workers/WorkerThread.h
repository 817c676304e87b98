#pragma once

#include <QThread>

// A thread of the program's own that runs one task at a time: stopAll()
// of Workers asks it to stop (requestInterruption) and waits for it. A
// subclass waits in its own destructor, before the members its run() uses
// go.
class WorkerThread : public QThread
{
public:
    explicit WorkerThread(QObject *parent = nullptr);
    ~WorkerThread() override;

protected:
    // Waits for a run still going, then starts the next: QThread::start
    // would silently drop a start while the thread runs.
    void startNext();
};
