#pragma once

#include "WorkerThread.h"

#include <memory>

class Article;

// Loads the next article of an exercise beside the GUI thread: a random
// pick among the user's least-used reading texts, or one article by id.
// The user is taken by id when the load starts, so the worker never reads
// the current-user pointer the GUI thread may change. The result lives on
// the thread that owns this object once the run is over.
class RandomArticleThread : public WorkerThread
{
    Q_OBJECT

public:
    explicit RandomArticleThread(QObject *parent = nullptr);
    // Waits for a load still running, before the result it writes goes.
    ~RandomArticleThread() override;

    // A load still running is waited for first, so no request is lost; its
    // result, untaken, is dropped.
    void startRandom();
    void startById(int id);

    // The result of the last finished load (null when nothing was found);
    // read it only after the thread has finished.
    Article *article() const;
    // Hands the result over; the thread keeps none.
    std::unique_ptr<Article> takeArticle();

    bool byId = false;
    int articleId = 0;

protected:
    void run() override;

private:
    void startLoad();

    int m_userId = 0;
    std::unique_ptr<Article> m_article;
};
