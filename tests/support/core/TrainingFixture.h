#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class User;

// A trainee with reading material and history in an open database (build it
// after TempProgramFolder::openDatabase()). build() writes the training
// catalogue, stores the user "trainee1" and makes it the current user, then
// adds for it:
// - 3 "测试类" articles (server ids 101-103), each with 2 questions;
// - 3 "短篇类" (201-203) and 3 "阅读类" (301-303) articles, 2 own "自选类"
//   articles with titles; every use count 0;
// - history: on the first level-test course "80% | 61%" at
//   2015-03-02 10:00:00 (newer) and "50% | 50%" at 2015-03-01 09:00:00; three
//   "2分钟" runs on the first course of "消除音读".
// The destructor puts the previous current user back.
class TrainingFixture
{
public:
    static const QString account;
    static const QString password;

    TrainingFixture();
    ~TrainingFixture();

    TrainingFixture(const TrainingFixture &) = delete;
    TrainingFixture &operator=(const TrainingFixture &) = delete;

    bool build();

    // The stored user, which is the current user while the fixture lives.
    User *user() const;
    int userId() const;
    // Local ids of the articles build() made for a category, in insert order.
    QList<int> articleIds(const QString &category) const;

    // Building blocks, usable without build(). Each returns the new id.
    static bool writeCatalogue();
    static int addUser(const QString &account, const QString &password = QString());
    static int addArticle(int uid, const QString &category, const QString &content, int usedCount = 0,
                          int originalId = 0, const QString &title = QString());
    static int addQuestion(int articleId, int articleOriginalId, const QString &title, int type = 1);
    static int addHistory(int uid, int trainItemId, const QString &dateTime, const QString &score);
    // The id of an exercise's course by position (0 = "1、..."), or 0.
    static int courseId(const QString &exerciseName, int index);

private:
    std::unique_ptr<User> m_user;
    User *m_previousUser;
    QMap<QString, QList<int>> m_articleIds;
};
