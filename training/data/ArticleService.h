#pragma once

#include "ServiceBase.h"

#include <QList>
#include <QString>

#include <memory>

class Article;
class ArticleDao;
class Question;
class QuestionDao;
class User;
class UserService;

// The articles and questions of the users: the least-used picks of the
// reading exercises, the user's own articles, and the storing of a
// downloaded courseware package in one transaction.
class ArticleService : public ServiceBase
{
public:
    explicit ArticleService(QObject *parent = nullptr);
    ~ArticleService() override;

    QString message() override;

    int addArticle(Article *article);
    int addQuestion(Question *question);
    bool updateArticle(Article *article);
    bool deleteArticle(Article *article);
    Article *getArticleById(int id);
    bool deleteArticlesByOriginalIds(User *user, const QString &ids);
    bool deleteQuestions(Article *article);
    QList<Question *> getQuestions(int articleId);
    bool isCategoryUsedUp(User *user, const QString &category);
    // The user has at least one article of the category. Reads only: unlike
    // nextTestArticle it counts no pick as used.
    bool hasArticles(User *user, const QString &category);
    QList<Article *> getSelfArticles(User *user, bool withContent);
    // Picks among the least-used articles; the first two count the pick as
    // used at once, the third leaves that to the caller.
    Article *nextTestArticle(User *user);
    QString nextReadingText(User *user);
    Article *randomReadingArticle(User *user);
    QString usedArticleIds(User *user, const QString &category);
    bool deleteUserArticles(User *user);
    // All or nothing: on any failure nothing of the package is stored, the
    // user's articles stay as they were, and message() says what failed.
    bool saveDownloadedArticles(User *user, const QList<Article *> &testArticles,
                                const QList<Article *> &readArticles, const QList<Article *> &shortArticles,
                                const QList<Question *> &questions, const QString &usedTestIds,
                                const QString &usedReadIds, const QString &usedShortIds);

private:
    QList<Article *> readingCandidates(User *user);
    Article *takeRandom(QList<Article *> candidates);
    bool storeUsedDeletions(User *user, const QString &usedTestIds, const QString &usedReadIds,
                            const QString &usedShortIds, QString *failure);
    bool storePackage(int uid, const QList<Article *> &testArticles, const QList<Article *> &readArticles,
                      const QList<Article *> &shortArticles, const QList<Question *> &questions, QString *failure);

    QString m_message;
    std::unique_ptr<ArticleDao> articleDao;
    std::unique_ptr<QuestionDao> questionDao;
    std::unique_ptr<UserService> userService;
};
