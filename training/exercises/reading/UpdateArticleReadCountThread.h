#pragma once

#include "WorkerThread.h"

// Counts an article as read beside the GUI thread: its use count goes up by
// one and its bookmark back to the start. Nothing is reported back; an id
// that no longer exists changes nothing.
class UpdateArticleReadCountThread : public WorkerThread
{
    Q_OBJECT

public:
    explicit UpdateArticleReadCountThread(QObject *parent = nullptr);
    // Waits for an update still running, before the id it reads goes.
    ~UpdateArticleReadCountThread() override;

    // An update still running is waited for first: QThread::start would
    // silently drop the second article.
    void startUpdate(int articleId);

    int articleId = 0;

protected:
    void run() override;
};
