/*
 * Exercises ArticleService against the training data that DataTest sets up, checking return
 * values, status messages and the raw rows left behind. Helpers in the anonymous namespace query
 * table5 (articles), table4 (questions) and table8 (users) directly through DbConn::database.
 * Before comparing, they encode plain values with TextScrambler, because those columns hold
 * encoded text. Package builds downloaded courseware whose articles and questions it owns, for the
 * saveDownloadedArticles cases. RandomSource::fix makes picks repeatable, and cleanup releases it
 * before DataTest::cleanup so a fixed sequence never carries into the next test.
 */
#include "Article.h"
#include "ArticleService.h"
#include "DataTest.h"
#include "DbConn.h"
#include "Question.h"
#include "RandomSource.h"
#include "TextScrambler.h"
#include "ThreadConnection.h"
#include "User.h"
#include "UserService.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString test = QStringLiteral("测试类");
const QString shortText = QStringLiteral("短篇类");
const QString reading = QStringLiteral("阅读类");
const QString own = QStringLiteral("自选类");

// Runs sql as given and returns the first column of the first row as an int, or -1 when no row
// comes back; a failed statement or an unknown id reads as -1, not 0.
int rowCount(const QString &sql)
{
    QSqlQuery raw(DbConn::database);
    raw.exec(sql);
    return raw.next() ? raw.value(0).toInt() : -1;
}

int usedCountOf(int articleId)
{
    // f5 holds the used count as a plain number, so the id is put in unencoded.
    return rowCount(QStringLiteral("select f5 from table5 where id = %1").arg(articleId));
}

QString encoded(const QString &text)
{
    return TextScrambler().encode(text);
}

int articlesOf(int uid)
{
    // f2 is stored encoded, so the uid is encoded as text before comparing; comparing against the
    // plain number would count nothing.
    return rowCount(QStringLiteral("select count(*) from table5 where f2 = '%1'").arg(encoded(QString::number(uid))));
}

int questionsOf(int articleId)
{
    // The article id in f1 of table4 is stored encoded too, so it goes through the same encoding.
    return rowCount(
        QStringLiteral("select count(*) from table4 where f1 = '%1'").arg(encoded(QString::number(articleId))));
}

// A table dump, to show that a failed store changed nothing.
QStringList snapshot()
{
    QStringList rows;
    QSqlQuery raw(DbConn::database);
    // Each table is read in id order so that two dumps of unchanged data compare equal line for
    // line, each line prefixed with its table name.
    for (const char *table : {"table4", "table5", "table8"}) {
        raw.exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by id"));
        while (raw.next()) {
            QStringList values;
            // A fixed 25 values are read per row; an index past the row's last column gives an
            // invalid QVariant, which turns into an empty string.
            for (int i = 0; i < 25; ++i)
                values << raw.value(i).toString();
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

void failInsertsOf(const QString &table, const QString &column, const QString &plainValue)
{
    QSqlQuery raw(DbConn::database);
    // Creates an SQLite trigger named injected that aborts any insert into table whose column
    // equals the encoded plainValue, so one chosen row fails part-way with the text 'injected
    // failure'. Because the name is fixed, a second call fails while the first trigger exists.
    QVERIFY(raw.exec(QStringLiteral("create trigger injected before insert on %1 when new.%2 = '%3' "
                                    "begin select raise(abort, 'injected failure'); end")
                         .arg(table, column, encoded(plainValue))));
}

// The parts of a courseware package, owned here.
struct Package
{
    // Keeps every Article and Question alive for the whole test, while the lists below hold raw
    // pointers into this storage in the form the service takes.
    std::vector<std::unique_ptr<Article>> owned;
    std::vector<std::unique_ptr<Question>> ownedQuestions;
    QList<Article *> tests, reads, shorts;
    QList<Question *> questions;

    // Makes an article of the given category and originalId, with content numbered by that id,
    // appends it to list and returns it; id and uid are not set here.
    Article *article(QList<Article *> &list, const QString &category, int originalId)
    {
        owned.push_back(std::make_unique<Article>());
        Article *a = owned.back().get();
        a->setCategory(category);
        a->setOriginalId(originalId);
        a->setContent(QStringLiteral("下载的文章%1").arg(originalId));
        list << a;
        return a;
    }
    // Ties the question to an article only through articleOriginalId, leaving the service to match
    // it to a stored article; the type and both options are fixed.
    Question *question(int articleOriginalId, const QString &title)
    {
        ownedQuestions.push_back(std::make_unique<Question>());
        Question *q = ownedQuestions.back().get();
        q->setArticleOriginalId(articleOriginalId);
        q->setType(1);
        q->setTitle(title);
        q->setOption1(QStringLiteral("对"));
        q->setOption2(QStringLiteral("错"));
        questions << q;
        return q;
    }
};

} // namespace

namespace {

// The number of the user's own articles; the records read are freed.
int selfArticleCount(ArticleService &service, User *user)
{
    // getSelfArticles gives the caller ownership of the records, so they are deleted before the
    // count is returned.
    const QList<Article *> records = service.getSelfArticles(user, false);
    qDeleteAll(records);
    return records.size();
}

} // namespace

class TestArticleService : public DataTest
{
    Q_OBJECT

public:
    TestArticleService()
        : DataTest(TrainingData)
    {
    }

private slots:
    void cleanup();

    void addArticleAndQuestionStatus();
    void updateAndDeleteArticle();
    void getQuestions();
    void nextTestArticlePicksLeastUsed();
    void nextReadingTextJoinsBothMinimums();
    void randomReadingArticleChangesNothing();
    void usedArticleIdsAndUsedUp();
    void hasArticlesCountsNoPick();
    void selfArticlesWithoutContentKeepText();
    void deleteUserArticles();
    void deleteUserArticlesAfterAnEarlierFailure();
    void saveForNewUser();
    void saveForStoredUserWithoutUsedIds();
    void saveForStoredUserWithUsedIds_data();
    void saveForStoredUserWithUsedIds();
    void failureHalfwayStoresNothing_data();
    void failureHalfwayStoresNothing();
    void addUserFailureStoresNoHalfUser();
    void workerLoadsWhileGuiThreadWrites();
};

// Releases any fixed random sequence first, so the next test does not start with this test's
// draws.
void TestArticleService::cleanup()
{
    RandomSource::release();
    DataTest::cleanup();
}

void TestArticleService::addArticleAndQuestionStatus()
{
    ArticleService service;
    // A null pointer gives 0 plus a message, distinct from the negative value a failed statement
    // gives below.
    QCOMPARE(service.addArticle(nullptr), 0);
    QCOMPARE(service.message(), QStringLiteral("无法添加新文章"));
    QCOMPARE(service.addQuestion(nullptr), 0);
    QCOMPARE(service.message(), QStringLiteral("无法添加文章的问题"));

    Article article;
    article.setUid(m_fixture->userId());
    article.setCategory(own);
    const int id = service.addArticle(&article);
    QVERIFY(id > 0);
    // The new id is only returned; the article object keeps id 0.
    QCOMPARE(article.id(), 0);
    QCOMPARE(service.message(), QStringLiteral("新文章添加成功！"));
    Question question;
    question.setAId(id);
    QVERIFY(service.addQuestion(&question) > 0);
    QCOMPARE(service.message(), QStringLiteral("新问题添加成功！"));

    // Dropping table4 makes the next addQuestion fail at the database. table4 goes before table5
    // so the question case fails on its own.
    QSqlQuery(DbConn::database).exec(QStringLiteral("drop table table4"));
    QVERIFY(service.addQuestion(&question) < 0);
    QCOMPARE(service.message(), QStringLiteral("添加问题失败！"));
    QSqlQuery(DbConn::database).exec(QStringLiteral("drop table table5"));
    QVERIFY(service.addArticle(&article) < 0);
    QCOMPARE(service.message(), QStringLiteral("添加文章失败！"));
}

void TestArticleService::updateAndDeleteArticle()
{
    ArticleService service;
    // A null article fails with the same message as a failed update.
    QVERIFY(!service.updateArticle(nullptr));
    QCOMPARE(service.message(), QStringLiteral("更新文章失败！"));
    const int id = m_fixture->articleIds(reading).first();
    std::unique_ptr<Article> article(service.getArticleById(id));
    QVERIFY(article);
    article->setBookmarkPosition(0);
    article->setUsedCount(article->usedCount() + 1);
    QVERIFY(service.updateArticle(article.get()));
    // The fixture's reading articles start at used count 0, so one increment stores 1.
    QCOMPARE(usedCountOf(id), 1);

    // Deleting an article leaves its questions.
    const int testId = m_fixture->articleIds(test).first();
    std::unique_ptr<Article> withQuestions(service.getArticleById(testId));
    QVERIFY(service.deleteArticle(withQuestions.get()));
    QVERIFY(!service.getArticleById(testId));
    // The fixture gives each test article two questions, and deleteArticle leaves them in table4.
    QCOMPARE(questionsOf(testId), 2);
    QVERIFY(!service.deleteArticle(nullptr));
}

void TestArticleService::getQuestions()
{
    ArticleService service;
    const int id = m_fixture->articleIds(test).at(1);
    // Questions are looked up by stored article id, come back with aId set to that id and first
    // question first; an unknown id gives an empty list.
    const QList<Question *> questions = service.getQuestions(id);
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.first()->title(), QStringLiteral("第2篇第一题"));
    QCOMPARE(questions.first()->aId(), id);
    qDeleteAll(questions);
    QVERIFY(service.getQuestions(9999).isEmpty());
}

void TestArticleService::nextTestArticlePicksLeastUsed()
{
    const int uid = TrainingFixture::addUser(QStringLiteral("picker"));
    User user;
    user.setId(uid);
    ArticleService service;
    // With no test articles the pick gives null and leaves the message empty, so an empty category
    // is not reported as an error.
    QVERIFY(!service.nextTestArticle(&user));
    QCOMPARE(service.message(), QString());

    const int a = TrainingFixture::addArticle(uid, test, "a", 2);
    const int b = TrainingFixture::addArticle(uid, test, "b", 1);
    const int c = TrainingFixture::addArticle(uid, test, "c", 1);
    TrainingFixture::addArticle(uid, test, "d", 5);

    // Only the least-used articles are candidates: b and c at 1, never a at 2 or d at 5. The
    // picked article's count goes from 1 to 2 both in the object and in the row.
    RandomSource::fix({0});
    std::unique_ptr<Article> first(service.nextTestArticle(&user));
    QVERIFY(first);
    QVERIFY(first->id() == b || first->id() == c);
    QCOMPARE(first->usedCount(), 2);
    QCOMPARE(usedCountOf(first->id()), 2);

    // Once the first pick reaches 2, the other of b and c is the only article left at 1, so it is
    // picked whatever the draw; a keeps its 2.
    std::unique_ptr<Article> second(service.nextTestArticle(&user));
    QCOMPARE(second->id(), first->id() == b ? c : b);
    QCOMPARE(usedCountOf(second->id()), 2);
    QCOMPARE(usedCountOf(a), 2);
}

void TestArticleService::nextReadingTextJoinsBothMinimums()
{
    const int uid = TrainingFixture::addUser(QStringLiteral("reader"));
    User user;
    user.setId(uid);
    ArticleService service;
    // With no short or reading texts the result is a null string, not merely empty.
    QVERIFY(service.nextReadingText(&user).isNull());

    TrainingFixture::addArticle(uid, shortText, "short A", 3);
    TrainingFixture::addArticle(uid, shortText, "short B", 3);
    const int zero = TrainingFixture::addArticle(uid, reading, "reading at 0", 0);
    TrainingFixture::addArticle(uid, reading, "reading at 4", 4);

    // Three candidates: the two short texts, then the reading text at 0.
    RandomSource::fix({5});
    // Draw 5 has to land on the third candidate, the reading text at 0, and the pick raises its
    // count to 1.
    QCOMPARE(service.nextReadingText(&user), QStringLiteral("reading at 0"));
    QCOMPARE(usedCountOf(zero), 1);
    // The reading text now at 1 is still the only reading minimum, so the candidates stay the two
    // short texts at 3 plus it, and these draws must land on a short text.
    RandomSource::fix({0, 1});
    QVERIFY(service.nextReadingText(&user).startsWith(QStringLiteral("short")));
}

void TestArticleService::randomReadingArticleChangesNothing()
{
    ArticleService service;
    const QList<int> shorts = m_fixture->articleIds(shortText);
    const QList<int> reads = m_fixture->articleIds(reading);
    RandomSource::fix({4});
    std::unique_ptr<Article> picked(service.randomReadingArticle(m_fixture->user()));
    QVERIFY(picked);
    QCOMPARE(picked->id(), reads.at(1)); // index 4 of 3 short + 3 reading texts
    // Unlike nextReadingText, this pick leaves every used count at 0.
    for (int id : shorts + reads)
        QCOMPARE(usedCountOf(id), 0);

    User nobody;
    nobody.setId(9999);
    // A user with no articles gets null.
    QVERIFY(!service.randomReadingArticle(&nobody));
}

void TestArticleService::usedArticleIdsAndUsedUp()
{
    const int uid = TrainingFixture::addUser(QStringLiteral("counter"));
    User user;
    user.setId(uid);
    ArticleService service;
    QVERIFY(service.usedArticleIds(&user, reading).isEmpty());
    // A category with no articles at all counts as used up.
    QVERIFY(service.isCategoryUsedUp(&user, reading));
    TrainingFixture::addArticle(uid, reading, "x", 1, 12);
    TrainingFixture::addArticle(uid, reading, "y", 0, 8);
    TrainingFixture::addArticle(uid, reading, "z", 2, 7);
    // Only articles with a used count above zero contribute their original id, joined by commas in
    // the order they were added: x gives 12 and z gives 7, while y at 0 gives nothing.
    QCOMPARE(service.usedArticleIds(&user, reading), QStringLiteral("12,7"));
    QVERIFY(!service.isCategoryUsedUp(&user, reading));
    QVERIFY(service.usedArticleIds(&user, shortText).isEmpty());
}

void TestArticleService::hasArticlesCountsNoPick()
{
    const int uid = TrainingFixture::addUser(QStringLiteral("tester"));
    User user;
    user.setId(uid);
    ArticleService service;
    QVERIFY(!service.hasArticles(&user, test));
    // A null user gives false rather than failing.
    QVERIFY(!service.hasArticles(nullptr, test));
    // Another user's test article is not this user's.
    QVERIFY(service.hasArticles(m_fixture->user(), test));

    const int id = TrainingFixture::addArticle(uid, test, "x", 3, 41);
    QVERIFY(service.hasArticles(&user, test));
    QVERIFY(!service.hasArticles(&user, reading));
    // Asking twice changes nothing: a used-up category still has articles.
    QVERIFY(service.hasArticles(&user, test));
    // The count stays at 3, so hasArticles neither picks nor marks an article.
    QCOMPARE(usedCountOf(id), 3);
}

void TestArticleService::selfArticlesWithoutContentKeepText()
{
    ArticleService service;
    QList<Article *> brief = service.getSelfArticles(m_fixture->user(), false);
    QCOMPARE(brief.size(), 2);
    QCOMPARE(brief.first()->id(), m_fixture->articleIds(own).last()); // equal counts: highest id first
    // Records listed without content have empty text. Updating such a record must not blank the
    // stored text, which the reload below checks.
    QVERIFY(brief.first()->content().isEmpty());
    brief.first()->setBookmarkPosition(12);
    QVERIFY(service.updateArticle(brief.first()));
    std::unique_ptr<Article> stored(service.getArticleById(brief.first()->id()));
    QVERIFY(!stored->content().isEmpty());
    QCOMPARE(stored->bookmarkPosition(), 12);
    qDeleteAll(brief);

    const QList<Article *> full = service.getSelfArticles(m_fixture->user(), true);
    QVERIFY(!full.first()->content().isEmpty());
    qDeleteAll(full);
}

void TestArticleService::deleteUserArticles()
{
    const int other = TrainingFixture::addUser(QStringLiteral("neighbour"));
    // The neighbour's test article and its question must outlast the deletion of the fixture
    // user's articles.
    const int othersTest = TrainingFixture::addArticle(other, test, "t", 0, 101);
    TrainingFixture::addQuestion(othersTest, 101, "q");

    ArticleService service;
    QVERIFY(service.deleteUserArticles(m_fixture->user()));
    // All of the fixture user's articles go, and so do the questions of its test articles.
    QCOMPARE(articlesOf(m_fixture->userId()), 0);
    for (int id : m_fixture->articleIds(test))
        QCOMPARE(questionsOf(id), 0);
    QCOMPARE(articlesOf(other), 1);
    QCOMPARE(questionsOf(othersTest), 1);
}

void TestArticleService::deleteUserArticlesAfterAnEarlierFailure()
{
    ArticleService service;
    QSqlQuery raw(DbConn::database);
    QVERIFY(raw.exec(QStringLiteral("alter table table5 rename to table5_away")));
    // While table5 is renamed away the load fails and leaves an error in the service; the rename
    // back restores the table before the deletion.
    QVERIFY(!std::unique_ptr<Article>(service.getArticleById(m_fixture->articleIds(reading).first())));
    QVERIFY(raw.exec(QStringLiteral("alter table table5_away rename to table5")));

    // The failure long past does not stand in for the listing that worked.
    QVERIFY(service.deleteUserArticles(m_fixture->user()));
    QCOMPARE(articlesOf(m_fixture->userId()), 0);
    for (int id : m_fixture->articleIds(test))
        QCOMPARE(questionsOf(id), 0);
}

void TestArticleService::saveForNewUser()
{
    User newUser;
    newUser.setAccount(QStringLiteral("newcomer"));
    newUser.setLevel(3);
    Package p;
    p.article(p.tests, test, 40);
    p.question(40, "q1");
    // Original id 41 matches no article in the package, so this question is not stored.
    p.question(41, "q for a missing article");
    p.question(40, "q2");
    p.article(p.reads, reading, 50);
    p.article(p.shorts, shortText, 60);
    p.article(p.shorts, shortText, 61);

    const int usersBefore = rowCount("select count(*) from table8");
    const int fixtureArticles = articlesOf(m_fixture->userId());
    ArticleService service;
    // With all three used-id strings empty and a user without id, the save adds the user and then
    // the package.
    QVERIFY(service.saveDownloadedArticles(&newUser, p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    QCOMPARE(service.message(), QString());
    // The caller's User keeps id 0, so the stored user is read back by account.
    QCOMPARE(newUser.id(), 0);

    std::unique_ptr<User> stored(UserService().getUserByAccount(QStringLiteral("newcomer")));
    QVERIFY(stored);
    QCOMPARE(stored->level(), 3);
    QCOMPARE(rowCount("select count(*) from table8"), usersBefore + 1);
    QCOMPARE(articlesOf(stored->id()), 4);
    QCOMPARE(articlesOf(m_fixture->userId()), fixtureArticles);
    // The new user's id is written into the package articles.
    QCOMPARE(p.tests.first()->uid(), stored->id());

    User storedRef;
    storedRef.setId(stored->id());
    std::unique_ptr<Article> testArticle(service.nextTestArticle(&storedRef));
    QVERIFY(testArticle);
    // The package has one test article, the one with original id 40.
    QCOMPARE(testArticle->originalId(), 40);
    const QList<Question *> questions = service.getQuestions(testArticle->id());
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(0)->title(), QStringLiteral("q1"));
    QCOMPARE(questions.at(1)->title(), QStringLiteral("q2"));
    qDeleteAll(questions);
    // The fixture's six questions, two for each of its three test articles, plus the two matched
    // ones; the unmatched question adds nothing.
    QCOMPARE(rowCount("select count(*) from table4"), 6 + 2);
}

void TestArticleService::saveForStoredUserWithoutUsedIds()
{
    User *user = m_fixture->user();
    // The changed name must be stored together with the package.
    user->setNameCN(QStringLiteral("张三"));
    Package p;
    p.article(p.tests, test, 70);
    p.question(70, "new q");
    ArticleService service;
    QVERIFY(service.saveDownloadedArticles(user, p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    // Everything of the user went first, own articles and old questions too.
    QCOMPARE(articlesOf(user->id()), 1);
    // Only the new question is left, since all the fixture's questions belonged to this user's
    // test articles.
    QCOMPARE(rowCount("select count(*) from table4"), 1);
    std::unique_ptr<User> stored(UserService().getUserById(user->id()));
    QCOMPARE(stored->nameCN(), QStringLiteral("张三"));
}

void TestArticleService::saveForStoredUserWithUsedIds_data()
{
    QTest::addColumn<QString>("usedTest");
    QTest::addColumn<QString>("usedRead");
    QTest::addColumn<QString>("usedShort");
    QTest::addColumn<QList<int>>("gone");          // server ids removed
    QTest::addColumn<QList<int>>("questionsGone"); // server ids of test articles whose questions went
    // Fixture original ids are 1xx for test, 2xx for short and 3xx for reading articles, numbered
    // from 1 within each category, which is how the test body maps an id back to its fixture
    // article.
    QTest::newRow("test ids") << "101,103" << "" << "" << QList<int>{101, 103} << QList<int>{101, 103};
    // Id 102 in the reading list still removes the test article with that original id, but its
    // questions stay.
    QTest::newRow("reading id takes a test article, not its questions")
        << "" << "102" << "" << QList<int>{102} << QList<int>{};
    // 301 also matches the neighbour's reading article, which must stay because only this user's
    // articles are removed.
    QTest::newRow("every list") << "101" << "301,302" << "203" << QList<int>{101, 301, 302, 203} << QList<int>{101};
    // Zeros and empty pieces between commas match no article.
    QTest::newRow("zero and empty parts") << "0,,0" << "0" << "," << QList<int>{} << QList<int>{};
    // An unknown or non-numeric id removes nothing and does not make the save fail.
    QTest::newRow("unknown ids") << "999" << "abc" << "" << QList<int>{} << QList<int>{};
    // Ids are read as numbers for the questions and the articles alike, so a
    // test article never stays behind without its questions.
    QTest::newRow("loosely written ids") << " 101,+102,0103 " << "" << "" << QList<int>{101, 102, 103}
                                         << QList<int>{101, 102, 103};
}

void TestArticleService::saveForStoredUserWithUsedIds()
{
    QFETCH(QString, usedTest);
    QFETCH(QString, usedRead);
    QFETCH(QString, usedShort);
    QFETCH(QList<int>, gone);
    QFETCH(QList<int>, questionsGone);

    const int uid = m_fixture->userId();
    const int other = TrainingFixture::addUser(QStringLiteral("neighbour"));
    // This article shares original id 301 with a fixture reading article but belongs to another
    // user.
    TrainingFixture::addArticle(other, reading, "theirs", 0, 301);
    const int before = articlesOf(uid);
    Package p;
    p.article(p.reads, reading, 401);

    ArticleService service;
    QVERIFY(service.saveDownloadedArticles(m_fixture->user(), p.tests, p.reads, p.shorts, p.questions, usedTest,
                                           usedRead, usedShort));
    // Each listed id removes one article and the downloaded reading article adds one; for 'every
    // list' four go, so the count ends at before - 4 + 1.
    QCOMPARE(articlesOf(uid), before - gone.size() + 1);
    QCOMPARE(articlesOf(other), 1);
    // Used ids never touch the user's own articles, so the fixture's two remain.
    QCOMPARE(selfArticleCount(service, m_fixture->user()), 2);
    const QList<int> testIds = m_fixture->articleIds(test);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(questionsOf(testIds.at(i)), questionsGone.contains(101 + i) ? 0 : 2);
    for (int originalId : gone) {
        std::unique_ptr<Article> left(service.getArticleById(
            m_fixture->articleIds(originalId / 100 == 1 ? test : originalId / 100 == 2 ? shortText : reading)
                .at(originalId % 100 - 1)));
        QVERIFY2(!left, qPrintable(QString::number(originalId)));
    }
}

void TestArticleService::failureHalfwayStoresNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("failure");
    // Each row fails one insert part-way: the question titled q2 after q1 has gone in, or the
    // short article whose f1 is 61 after 60 has gone in.
    QTest::newRow("second question") << "table4" << "f7" << "q2" << QStringLiteral("添加问题失败！");
    QTest::newRow("short article") << "table5" << "f1" << "61" << QStringLiteral("添加文章失败！");
}

void TestArticleService::failureHalfwayStoresNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, failure);

    User *user = m_fixture->user();
    user->setNameCN(QStringLiteral("不应保存"));
    Package p;
    p.article(p.tests, test, 40);
    p.question(40, "q1");
    p.question(40, "q2");
    p.article(p.shorts, shortText, 60);
    p.article(p.shorts, shortText, 61);
    failInsertsOf(table, column, value);
    const QStringList before = snapshot();

    ArticleService service;
    // No used ids: the user's articles, own ones included, go first.
    QVERIFY(!service.saveDownloadedArticles(user, p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    // The message starts with the failing step's text and carries the database error after it.
    QVERIFY(service.message().startsWith(failure));
    QVERIFY(service.message().contains(QStringLiteral("injected failure")));
    // Every earlier step is undone, including the deletion of the user's articles and the changed
    // name in table8.
    QCOMPARE(snapshot(), before);
    // The two own articles are still there, because the deletions were rolled back.
    QCOMPARE(selfArticleCount(service, user), 2);

    // The same connection takes the next package normally.
    QSqlQuery(DbConn::database).exec(QStringLiteral("drop trigger injected"));
    // Once the trigger is dropped the same package saves, leaving three articles: one test and two
    // short, with the own ones now gone.
    QVERIFY(service.saveDownloadedArticles(user, p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    QCOMPARE(articlesOf(user->id()), 3);
}

void TestArticleService::addUserFailureStoresNoHalfUser()
{
    User newUser;
    newUser.setAccount(QStringLiteral("newcomer"));
    Package p;
    p.article(p.reads, reading, 50);
    // Aborts the insert of the table8 row whose f1 is the encoded account newcomer.
    failInsertsOf("table8", "f1", "newcomer");
    const QStringList before = snapshot();
    ArticleService service;
    QVERIFY(!service.saveDownloadedArticles(&newUser, p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    QVERIFY(service.message().startsWith(
        QStringLiteral("核对更新帐号失败，请重试！新用户添加失败！(uid:-2)\nError: 写本地数据异常，请重试！")));
    // A user insert that fails leaves no user row and no article behind.
    QCOMPARE(snapshot(), before);

    // A user update that fails rolls the deletions back as well.
    QSqlQuery(DbConn::database)
        .exec(QStringLiteral("create trigger injectedUpdate before update on table8 "
                             "begin select raise(abort, 'injected failure'); end"));
    // The fixture user is already stored, so this save updates table8 and the update trigger
    // aborts it after the deletions have run.
    QVERIFY(!service.saveDownloadedArticles(m_fixture->user(), p.tests, p.reads, p.shorts, p.questions, "", "", ""));
    QVERIFY(!service.message().isEmpty());
    QCOMPARE(snapshot(), before);
}

void TestArticleService::workerLoadsWhileGuiThreadWrites()
{
    const int id = m_fixture->articleIds(reading).first();
    std::atomic<bool> stop{false};
    QString loadedContent;
    int loads = 0;
    bool connected = false;
    // The worker opens its own connection through ThreadConnection. It records results in plain
    // variables, which are checked here only after the thread has ended.
    QThread *worker = QThread::create([&] {
        ThreadConnection connection;
        connected = connection.isOpen();
        if (!connected)
            return;
        ArticleService service;
        // Keep loading until the GUI thread has written a good deal meanwhile.
        while (!stop.load() || loads < 5) {
            std::unique_ptr<Article> article(service.getArticleById(id));
            if (article)
                loadedContent = article->content();
            ++loads;
        }
    });
    worker->start();
    ArticleService writer;
    for (int i = 0; i < 50; ++i) {
        Article article;
        article.setUid(m_fixture->userId());
        article.setCategory(own);
        article.setContent(QStringLiteral("写入%1").arg(i));
        QVERIFY(writer.addArticle(&article) > 0);
    }
    // Setting stop does not end the worker at once: it still runs until it has done at least five
    // loads.
    stop = true;
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QVERIFY(worker->wait(1000)); // makes the worker's results visible here
    delete worker;
    QVERIFY(connected);
    QVERIFY(loads >= 5);
    // The content of the untouched reading article must still be whole after loads interleaved
    // with the writes.
    QVERIFY(loadedContent.endsWith(QStringLiteral("301")));
    // The fixture user's 11 articles plus the 50 written here.
    QCOMPARE(articlesOf(m_fixture->userId()), 11 + 50);
}

QTEST_GUILESS_MAIN(TestArticleService)
#include "tst_articleservice.moc"
