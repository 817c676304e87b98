/*
 * Serves the reading exercises and the courseware download on top of ArticleDao, QuestionDao and
 * UserService, which the service creates and owns. A pick draws a random article among the
 * least-used of a category and frees the other candidates. For tests and reading texts it raises
 * the pick's use count at once. Saving a package runs in one transaction on articleDao. It first
 * removes the used or old articles or adds the user, then stores the test articles with their
 * questions and the read and short articles. On any failure it marks the transaction failed, so
 * ending it rolls everything back. Store and add failures leave their text in m_message.
 */
#include "ArticleService.h"

#include "Article.h"
#include "ArticleDao.h"
#include "DbConn.h"
#include "Question.h"
#include "QuestionDao.h"
#include "RandomSource.h"
#include "User.h"
#include "UserService.h"
#include "Workers.h"

#include <QSqlError>

namespace {

const QString testCategory = QStringLiteral("测试类");
const QString shortCategory = QStringLiteral("短篇类");
const QString readingCategory = QStringLiteral("阅读类");
const QString ownCategory = QStringLiteral("自选类");

// Joins a fixed message with the driver's text on a new line. A blank error text, as in the empty
// QSqlError used to mark failures, leaves the message unchanged.
QString describe(const QString &what, const QSqlError &error)
{
    const QString detail = error.text().trimmed();
    return detail.isEmpty() ? what : what + QLatin1Char('\n') + detail;
}

} // namespace

ArticleService::ArticleService(QObject *parent)
    : ServiceBase(parent)
    , articleDao(std::make_unique<ArticleDao>())
    , questionDao(std::make_unique<QuestionDao>())
    , userService(std::make_unique<UserService>())
{
}

ArticleService::~ArticleService() = default;

QString ArticleService::message()
{
    return m_message;
}

int ArticleService::addArticle(Article *article)
{
    if (!article) {
        m_message = QStringLiteral("无法添加新文章");
        return 0;
    }
    // insert returns the new row id. Any value below 1 counts as a failure and is handed back to
    // the caller as is.
    const int id = articleDao->insert(article);
    m_message = id >= 1 ? QStringLiteral("新文章添加成功！") : QStringLiteral("添加文章失败！");
    return id;
}

int ArticleService::addQuestion(Question *question)
{
    if (!question) {
        m_message = QStringLiteral("无法添加文章的问题");
        return 0;
    }
    const int id = questionDao->insert(question);
    m_message = id >= 1 ? QStringLiteral("新问题添加成功！") : QStringLiteral("添加问题失败！");
    return id;
}

bool ArticleService::updateArticle(Article *article)
{
    if (!article) {
        m_message = QStringLiteral("更新文章失败！");
        return false;
    }
    // The message is set only for a null record. A failed update leaves the previous message in
    // place.
    return articleDao->update(article);
}

bool ArticleService::deleteArticle(Article *article)
{
    if (!article)
        return false;
    return articleDao->deleteById(article->id());
}

Article *ArticleService::getArticleById(int id)
{
    return articleDao->findById(id);
}

bool ArticleService::deleteArticlesByOriginalIds(User *user, const QString &ids)
{
    return articleDao->deleteByOriginalIds(user, ids);
}

bool ArticleService::deleteQuestions(Article *article)
{
    return questionDao->deleteByArticleId(article);
}

QList<Question *> ArticleService::getQuestions(int articleId)
{
    // The article is read only to give the question query a record, and it is freed on return. An
    // unknown id gives no questions.
    std::unique_ptr<Article> article(articleDao->findById(articleId));
    if (!article)
        return {};
    return questionDao->findByArticleId(article.get());
}

bool ArticleService::isCategoryUsedUp(User *user, const QString &category)
{
    // hasUnusedArticles also answers false for a null user or a failed query, so those cases read
    // as used up.
    return !articleDao->hasUnusedArticles(user, category);
}

bool ArticleService::hasArticles(User *user, const QString &category)
{
    // A minimum exists whenever the category has any article. The id list is therefore empty only
    // when there is none or the query failed.
    return !articleDao->findLeastUsedIds(user, category).isEmpty();
}

QList<Article *> ArticleService::getSelfArticles(User *user, bool withContent)
{
    return articleDao->findByCategory(user, ownCategory, withContent);
}

Article *ArticleService::takeRandom(QList<Article *> candidates)
{
    // The list is taken by value and the pick is removed from it. Every other candidate is freed
    // here, so the caller owns only the returned article.
    if (candidates.isEmpty())
        return nullptr;
    Article *picked = candidates.takeAt(RandomSource::pickIndex(candidates.size()));
    qDeleteAll(candidates);
    return picked;
}

QList<Article *> ArticleService::readingCandidates(User *user)
{
    // Each category at its own minimum: a short text used more often than
    // the least-used reading texts still stands beside them.
    return articleDao->findLeastUsed(user, shortCategory) + articleDao->findLeastUsed(user, readingCategory);
}

Article *ArticleService::nextTestArticle(User *user)
{
    Article *picked = takeRandom(articleDao->findLeastUsed(user, testCategory));
    if (!picked)
        return nullptr;
    // The pick is counted as used before returning. Example: with counts 1, 1 and 2 the pick rises
    // to 2, so the next call draws the other article at 1.
    picked->setUsedCount(picked->usedCount() + 1);
    articleDao->update(picked);
    return picked;
}

QString ArticleService::nextReadingText(User *user)
{
    // The record is freed on return; only its text leaves the method.
    std::unique_ptr<Article> picked(takeRandom(readingCandidates(user)));
    if (!picked)
        return QString();
    picked->setUsedCount(picked->usedCount() + 1);
    articleDao->update(picked.get());
    return picked->content();
}

Article *ArticleService::randomReadingArticle(User *user)
{
    // The thread's own random source is seeded once when the thread first
    // draws, so a fresh worker does not repeat an earlier worker's choice.
    return takeRandom(readingCandidates(user));
}

QString ArticleService::usedArticleIds(User *user, const QString &category)
{
    const QList<Article *> used = articleDao->findUsed(user, category);
    // Example: used articles with server ids 12 and 40 give "12,40", the form that originalIds
    // reads back.
    QString ids;
    for (const Article *article : used) {
        if (!ids.isEmpty())
            ids += QLatin1Char(',');
        ids += QString::number(article->originalId());
    }
    qDeleteAll(used);
    return ids;
}

bool ArticleService::deleteUserArticles(User *user)
{
    if (!user)
        return false;
    // Test articles are read without their text, because only their ids matter for finding the
    // questions.
    const QList<Article *> tests = articleDao->findByCategory(user, testCategory, false);
    // The list alone cannot tell an empty category from a failed query, so the DAO's error
    // decides.
    const bool listed = !articleDao->lastError().isValid();
    bool questionsDeleted = true;
    for (const Article *article : tests) {
        if (!questionDao->deleteByArticleId(article)) {
            questionsDeleted = false;
            // The first failure stops the loop. The remaining questions stay, and so do all the
            // articles.
            break;
        }
    }
    qDeleteAll(tests);
    // Without the list or with a question left behind, deleting the articles
    // would strand questions that nothing can reach any more.
    if (!listed || !questionsDeleted)
        return false;
    return articleDao->deleteByUser(user);
}

bool ArticleService::storeUsedDeletions(User *user, const QString &usedTestIds, const QString &usedReadIds,
                                        const QString &usedShortIds, QString *failure)
{
    // With no used ids at all, the whole old set is replaced: every article of the user goes,
    // along with the test articles' questions.
    if (usedTestIds.isEmpty() && usedReadIds.isEmpty() && usedShortIds.isEmpty()) {
        if (deleteUserArticles(user))
            return true;
        // questionDao's error is taken when set, because a failure there ends deleteUserArticles
        // before any article statement runs.
        const QSqlError error = questionDao->lastError().isValid() ? questionDao->lastError() : articleDao->lastError();
        *failure = describe(QStringLiteral("删除旧文章失败！"), error);
        return false;
    }
    // The used test articles' questions go first, found by the same reading
    // of the ids as the articles themselves below.
    const QList<int> usedTests = ArticleDao::originalIds(usedTestIds);
    for (const int originalId : usedTests) {
        std::unique_ptr<Article> article(articleDao->findByOriginalId(user->id(), originalId));
        // findByOriginalId answers null both when no row matches and when the query fails, and the
        // error tells the two apart. A missing article simply has no questions to delete.
        if (articleDao->lastError().isValid()) {
            *failure = describe(QStringLiteral("查找已用文章失败！"), articleDao->lastError());
            return false;
        }
        if (article && !questionDao->deleteByArticleId(article.get())) {
            *failure = describe(QStringLiteral("删除已用文章的问题失败！"), questionDao->lastError());
            return false;
        }
    }
    // Test, read and short lists are deleted in that order. The first failing list ends the
    // method, and the transaction is left to roll back.
    for (const QString &ids : {usedTestIds, usedReadIds, usedShortIds}) {
        if (!ids.isEmpty() && !articleDao->deleteByOriginalIds(user, ids)) {
            *failure = describe(QStringLiteral("删除已用文章失败！"), articleDao->lastError());
            return false;
        }
    }
    return true;
}

bool ArticleService::storePackage(int uid, const QList<Article *> &testArticles, const QList<Article *> &readArticles,
                                  const QList<Article *> &shortArticles, const QList<Question *> &questions,
                                  QString *failure)
{
    // Asked between articles, whose every insert is quick: the program
    // ends, and a store cut short rolls back whole.
    const auto ending = [failure] {
        if (!Workers::stopping())
            return false;
        *failure = QStringLiteral("程序正在退出，课件没有保存。");
        return true;
    };
    for (Article *article : testArticles) {
        if (ending())
            return false;
        if (article)
            article->setUid(uid);
        // addArticle returns 0 for a null entry, so a null article ends the store here, before its
        // originalId is read below.
        const int articleId = addArticle(article);
        if (articleId < 1) {
            *failure = describe(m_message, articleDao->lastError());
            return false;
        }
        // Questions are matched by the article's server id and re-pointed to its new local id.
        // Example: a question with articleOriginalId 17 is stored under the id just returned for
        // the article with originalId 17.
        for (Question *question : questions) {
            if (!question || question->articleOriginalId() != article->originalId())
                continue;
            question->setAId(articleId);
            if (addQuestion(question) < 1) {
                *failure = describe(m_message, questionDao->lastError());
                return false;
            }
        }
    }
    // Read and short articles carry no questions.
    for (const QList<Article *> *list : {&readArticles, &shortArticles}) {
        for (Article *article : *list) {
            if (ending())
                return false;
            if (article)
                article->setUid(uid);
            if (addArticle(article) < 1) {
                *failure = describe(m_message, articleDao->lastError());
                return false;
            }
        }
    }
    return true;
}

bool ArticleService::saveDownloadedArticles(User *user, const QList<Article *> &testArticles,
                                            const QList<Article *> &readArticles,
                                            const QList<Article *> &shortArticles, const QList<Question *> &questions,
                                            const QString &usedTestIds, const QString &usedReadIds,
                                            const QString &usedShortIds)
{
    if (!articleDao->beginTransaction()) {
        // Without a transaction a failure halfway would leave half a package.
        m_message = describe(QStringLiteral("保存课件失败！"), DbConn::connectionForThread().lastError());
        return false;
    }

    QString failure;
    int uid = 0;
    // An existing user keeps its id. The used or old articles are removed first, and the user row
    // is updated only after that succeeds.
    if (user && user->id() > 0) {
        uid = user->id();
        if (storeUsedDeletions(user, usedTestIds, usedReadIds, usedShortIds, &failure)
            && !userService->updateUser(user))
            failure = userService->message();
    } else {
        // A new user is added inside the same transaction, and its new id becomes the owner of the
        // package.
        uid = userService->addUser(user);
        if (uid < 1) {
            m_message = QStringLiteral("核对更新帐号失败，请重试！") + userService->message() + QStringLiteral("(uid:")
                      + QString::number(uid) + QStringLiteral(")") + QStringLiteral("\nError: 写本地数据异常，请重试！")
                      + articleDao->lastError().text();
            // A user row that was written but whose id was not read back
            // must not stay behind.
            articleDao->markFailed(QSqlError());
            articleDao->endTransaction();
            return false;
        }
    }

    // The package is stored only when the deletions and the user update went through. Every false
    // return of storeUsedDeletions and storePackage fills failure.
    if (failure.isEmpty())
        storePackage(uid, testArticles, readArticles, shortArticles, questions, &failure);

    if (!failure.isEmpty()) {
        // Marking the transaction failed makes ending it roll back the deletions, the user row and
        // any stored article together.
        articleDao->markFailed(QSqlError());
        articleDao->endTransaction();
        m_message = failure;
        return false;
    }
    // The commit itself can still fail. The DAO's error is preferred, otherwise the connection's
    // error is used.
    if (!articleDao->endTransaction()) {
        const QSqlError error = articleDao->lastError().isValid() ? articleDao->lastError()
                                                                   : DbConn::connectionForThread().lastError();
        m_message = describe(QStringLiteral("保存课件失败！"), error);
        return false;
    }
    // On success the message holds the DAO's last error text, which is empty unless an error was
    // recorded.
    m_message = articleDao->lastError().text();
    return true;
}
