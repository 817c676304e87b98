/*
 * Runs an article load on a worker thread. startRandom or startById first waits out any running
 * load, then sets the request fields; startLoad clears the last result and takes the user's id
 * before starting. run then queries the service and leaves the result in m_article, where article
 * or takeArticle read it once the thread has finished.
 */
#include "RandomArticleThread.h"

#include "AppConst.h"
#include "Article.h"
#include "ArticleService.h"
#include "ThreadConnection.h"
#include "User.h"

RandomArticleThread::RandomArticleThread(QObject *parent)
    : WorkerThread(parent)
{
}

RandomArticleThread::~RandomArticleThread()
{
    wait();
}

void RandomArticleThread::startRandom()
{
    // The last load ends first: its fields are set here.
    wait();
    byId = false;
    startLoad();
}

void RandomArticleThread::startById(int id)
{
    wait();
    byId = true;
    articleId = id;
    startLoad();
}

void RandomArticleThread::startLoad()
{
    m_article.reset();
    const User *user = AppConst::currentUser;
    m_userId = user ? user->id() : 0;
    startNext();
}

Article *RandomArticleThread::article() const
{
    return m_article.get();
}

std::unique_ptr<Article> RandomArticleThread::takeArticle()
{
    return std::move(m_article);
}

void RandomArticleThread::run()
{
    std::unique_ptr<Article> loaded;
    {
        const ThreadConnection connection;
        // The program ends: nothing to load for.
        if (!connection.isOpen() || isInterruptionRequested())
            return;
        ArticleService service;
        if (byId) {
            loaded.reset(service.getArticleById(articleId));
        } else if (m_userId > 0) {
            User user;
            user.setId(m_userId);
            loaded.reset(service.randomReadingArticle(&user));
        }
    }
    // run executes on the worker, so the loaded object is moved to the thread that owns this
    // QThread object before it is handed over.
    if (loaded)
        loaded->moveToThread(thread());
    m_article = std::move(loaded);
}
