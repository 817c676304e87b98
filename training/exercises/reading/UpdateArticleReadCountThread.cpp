#include "UpdateArticleReadCountThread.h"

#include "Article.h"
#include "ArticleService.h"
#include "ThreadConnection.h"

#include <memory>

UpdateArticleReadCountThread::UpdateArticleReadCountThread(QObject *parent)
    : QThread(parent)
{
}

UpdateArticleReadCountThread::~UpdateArticleReadCountThread()
{
    wait();
}

void UpdateArticleReadCountThread::startUpdate(int id)
{
    wait();
    articleId = id;
    start(QThread::InheritPriority);
}

void UpdateArticleReadCountThread::run()
{
    const ThreadConnection connection;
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
