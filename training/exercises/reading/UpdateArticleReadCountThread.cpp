/*
 * Counts an article as read in a worker thread: it sets the bookmark to 0, raises the use count by
 * one and stores the record through the thread's own database connection. startUpdate and the
 * destructor wait for the previous run, so articleId never changes while a run uses it.
 */
#include "UpdateArticleReadCountThread.h"

#include "Article.h"
#include "ArticleService.h"
#include "ThreadConnection.h"

#include <memory>

UpdateArticleReadCountThread::UpdateArticleReadCountThread(QObject *parent)
    : WorkerThread(parent)
{
}

UpdateArticleReadCountThread::~UpdateArticleReadCountThread()
{
    wait();
}

void UpdateArticleReadCountThread::startUpdate(int id)
{
    // The last update ends first: its id is set here.
    wait();
    articleId = id;
    startNext();
}

void UpdateArticleReadCountThread::run()
{
    const ThreadConnection connection;
    // If the connection cannot be opened, nothing is stored.
    if (!connection.isOpen())
        return;
    ArticleService service;
    std::unique_ptr<Article> article(service.getArticleById(articleId));
    if (!article)
        return;
    article->setBookmarkPosition(0);
    article->setUsedCount(article->usedCount() + 1);
    service.updateArticle(article.get());
}
