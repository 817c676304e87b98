/*
 * Fills an open database with one trainee and known reading material through the program's own
 * services and DAOs. build() writes the training catalogue first, because courseId looks up
 * courses in it, then adds the user and makes it CurrentUser::user, then adds articles, questions
 * and history. Each static helper returns the new row's id, and build() checks those ids only at
 * the end. The destructor puts the earlier current user back, but only if this fixture's user is
 * still the current one.
 */
#include "TrainingFixture.h"

#include "Article.h"
#include "ArticleDao.h"
#include "CurrentUser.h"
#include "Question.h"
#include "QuestionDao.h"
#include "TrainHistory.h"
#include "TrainHistoryDao.h"
#include "TrainItem.h"
#include "TrainItemService.h"
#include "User.h"
#include "UserService.h"

const QString TrainingFixture::account = QStringLiteral("trainee1");
const QString TrainingFixture::password = QStringLiteral("pw-trainee1");

TrainingFixture::TrainingFixture()
    : m_previousUser(CurrentUser::user)
{
}

TrainingFixture::~TrainingFixture()
{
    // If a test has set some other user meanwhile, it is left in place, so m_user is never left
    // dangling as the current user.
    if (CurrentUser::user == m_user.get())
        CurrentUser::user = m_previousUser;
}

bool TrainingFixture::build()
{
    if (!writeCatalogue())
        return false;
    const int uid = addUser(account, password);
    // Ids below 1 are taken as failed inserts, here and in the check at the end.
    if (uid < 1)
        return false;
    UserService users;
    // The fixture owns the returned object and deletes it when it is destroyed.
    m_user.reset(users.getUserById(uid));
    if (!m_user)
        return false;
    CurrentUser::user = m_user.get();

    // The CRLF line break and the two sentences give the articles more than one line of text.
    const QString text = QStringLiteral("春天来了，小草从地里探出头来。\r\n河水解冻了，哗哗地向前流去。");
    for (int i = 0; i < 3; ++i) {
        // Server ids 101, 102 and 103; each also makes the article's content different by
        // appending it to the text.
        const int originalId = 101 + i;
        const int id = addArticle(uid, QStringLiteral("测试类"), text + QString::number(originalId), 0, originalId);
        m_articleIds[QStringLiteral("测试类")] << id;
        // Questions are tied both to the local article id and to the server id, with types 1 and
        // 2.
        addQuestion(id, originalId, QStringLiteral("第%1篇第一题").arg(i + 1), 1);
        addQuestion(id, originalId, QStringLiteral("第%1篇第二题").arg(i + 1), 2);
    }
    for (int i = 0; i < 3; ++i) {
        m_articleIds[QStringLiteral("短篇类")]
            << addArticle(uid, QStringLiteral("短篇类"), text + QString::number(201 + i), 0, 201 + i);
        m_articleIds[QStringLiteral("阅读类")]
            << addArticle(uid, QStringLiteral("阅读类"), text + QString::number(301 + i), 0, 301 + i);
    }
    for (int i = 0; i < 2; ++i) {
        // Own articles have no server id (0), share the same text, and differ only by title.
        m_articleIds[QStringLiteral("自选类")] << addArticle(uid, QStringLiteral("自选类"), text, 0, 0,
                                                             QStringLiteral("我的文章%1").arg(i + 1));
    }

    // Index 0 means the first course under each exercise, as courseId orders them.
    const int levelTest = courseId(QStringLiteral("水平测试"), 0);
    const int firstCourse = courseId(QStringLiteral("消除音读"), 0);
    addHistory(uid, levelTest, QStringLiteral("2015-03-01 09:00:00"), QStringLiteral("50% | 50%"));
    addHistory(uid, levelTest, QStringLiteral("2015-03-02 10:00:00"), QStringLiteral("80% | 61%"));
    for (int i = 0; i < 3; ++i)
        addHistory(uid, firstCourse, QStringLiteral("2015-03-03 08:0%1:00").arg(i), QStringLiteral("2分钟"));
    // Insert failures from the loops above are only caught here, after every row has been
    // attempted.
    for (const QList<int> &ids : qAsConst(m_articleIds)) {
        for (int id : ids) {
            if (id < 1)
                return false;
        }
    }
    // History insert ids are not checked; only the two course lookups must succeed.
    return levelTest > 0 && firstCourse > 0;
}

User *TrainingFixture::user() const
{
    return m_user.get();
}

int TrainingFixture::userId() const
{
    // Returns 0 before a successful build(), since m_user is set only there.
    return m_user ? m_user->id() : 0;
}

QList<int> TrainingFixture::articleIds(const QString &category) const
{
    // A category build() did not fill gives an empty list.
    return m_articleIds.value(category);
}

bool TrainingFixture::writeCatalogue()
{
    return TrainItemService().initTrainItems();
}

int TrainingFixture::addUser(const QString &account, const QString &password)
{
    User user;
    user.setAccount(account);
    user.setPassword(password);
    // Every user added here gets level 1.
    user.setLevel(1);
    return UserService().addUser(&user);
}

int TrainingFixture::addArticle(int uid, const QString &category, const QString &content, int usedCount,
                                int originalId, const QString &title)
{
    Article article;
    article.setUid(uid);
    article.setCategory(category);
    article.setContent(content);
    article.setUsedCount(usedCount);
    article.setOriginalId(originalId);
    article.setTitle(title);
    return ArticleDao().insert(&article);
}

int TrainingFixture::addQuestion(int articleId, int articleOriginalId, const QString &title, int type)
{
    Question question;
    question.setAId(articleId);
    question.setArticleOriginalId(articleOriginalId);
    question.setType(type);
    question.setTitle(title);
    question.setOption1(QStringLiteral("选项一"));
    question.setOption2(QStringLiteral("选项二"));
    question.setOption3(QStringLiteral("选项三"));
    question.setOption4(QStringLiteral("选项四"));
    return QuestionDao().insert(&question);
}

int TrainingFixture::addHistory(int uid, int trainItemId, const QString &dateTime, const QString &score)
{
    TrainHistory history;
    history.setUid(uid);
    history.setTrainItemId(trainItemId);
    history.setTrainDateTime(dateTime);
    history.setTrainScore(score);
    return TrainHistoryDao().insert(&history);
}

int TrainingFixture::courseId(const QString &exerciseName, int index)
{
    TrainItemService items;
    std::unique_ptr<TrainItem> exercise(items.getByName(exerciseName));
    // An exercise name not found in the catalogue gives 0, as does an index out of range below.
    if (!exercise)
        return 0;
    const QList<TrainItem *> courses = items.getChildren(exercise->id());
    const int id = index >= 0 && index < courses.size() ? courses.at(index)->id() : 0;
    // The caller owns the children, so they are deleted after the id is read.
    qDeleteAll(courses);
    return id;
}
