/*
 * Checks ArticleDao against the database of the DataTest fixture, reading results back through the
 * DAO, through raw SQL on table5, or through the text of lastQuery. Columns f1, f2, f3 and f6 are
 * stored as TextScrambler-encoded text while f5, the use count, stays an integer, so raw reads
 * decode before comparing. Users are passed as a User whose id alone is set, and the queries are
 * expected to match only that user's rows.
 */
#include "Article.h"
#include "ArticleDao.h"
#include "DataTest.h"
#include "DbConn.h"
#include "TextScrambler.h"
#include "User.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Category values; the tests rely only on the four being distinct and compared exactly.
const QString test = QStringLiteral("测试类");
const QString shortText = QStringLiteral("短篇类");
const QString reading = QStringLiteral("阅读类");
const QString own = QStringLiteral("自选类");

// Inserts one article and returns the id the DAO assigned; originalId 0 marks an article with no
// server id, which the delete tests treat as the user's own article.
int addArticle(ArticleDao &dao, int uid, const QString &category, int usedCount = 0, int originalId = 0,
               const QString &content = QStringLiteral("正文"), const QString &title = QString())
{
    Article a;
    a.setUid(uid);
    a.setCategory(category);
    a.setUsedCount(usedCount);
    a.setOriginalId(originalId);
    a.setContent(content);
    a.setTitle(title);
    return dao.insert(&a);
}

// Keeps the list order, so callers either compare order directly or sort first with sorted.
QList<int> idsOf(const QList<Article *> &articles)
{
    QList<int> ids;
    for (const Article *a : articles)
        ids << a->id();
    return ids;
}

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads table5 directly, bypassing the DAO, decoding f2 as the owner and f1 as the server id;
// returns that user's server ids in id order and skips other users' rows.
QList<int> remainingOriginalIds(int uid)
{
    QSqlQuery raw(DbConn::database);
    raw.exec(QStringLiteral("select f1, f2 from table5 order by id"));
    const TextScrambler codec;
    QList<int> ids;
    while (raw.next()) {
        if (codec.decode(raw.value(1).toString()).toInt() == uid)
            ids << codec.decode(raw.value(0).toString()).toInt();
    }
    return ids;
}

// Wraps a User with only its id set, which is enough for every DAO call in these tests.
struct UserRef
{
    explicit UserRef(int id) { user.setId(id); }
    User user;
};

} // namespace

class TestArticle : public DataTest
{
    Q_OBJECT

private slots:
    void newRecord();
    void storedFormAndReadBack();
    void deleteByOriginalIds_data();
    void deleteByOriginalIds();
    void deleteByUserTakesOwnArticlesToo();
    void hasUnusedArticles();
    void leastUsedComparesCountsAsNumbers();
    void leastUsedIgnoresOtherUsersAndCategories();
    void leastUsedStatementText();
    void findByOriginalIdIsPerUser();
    void findUsedLeavesOutUnused();
    void findByCategoryOrderAndContent();
    void recordWithoutContentKeepsStoredText();
    void categoryWithBlanksFindsNothing();
    void closedDatabaseGivesEmptyResults();
};

// A new Article counts as having its content loaded; only records read without content, as by
// findByCategory with false, report otherwise.
void TestArticle::newRecord()
{
    Article a;
    QCOMPARE(a.originalId(), 0);
    QCOMPARE(a.usedCount(), 0);
    QCOMPARE(a.bookmarkPosition(), 0);
    QVERIFY(a.category().isEmpty() && a.content().isEmpty() && a.title().isEmpty());
    QVERIFY(a.isContentLoaded());
}

void TestArticle::storedFormAndReadBack()
{
    ArticleDao dao;
    Article a;
    a.setOriginalId(40);
    a.setUid(3);
    a.setCategory(own);
    a.setContent(QStringLiteral("第一段\r\n第二段"));
    a.setUsedCount(12);
    a.setBookmarkPosition(7);
    a.setTitle(QStringLiteral("我的文章"));
    const int id = dao.insert(&a);
    QCOMPARE(id, 1);
    // The returned id, 1, shows the table starts empty for this test.
    QCOMPARE(a.id(), 0); // the record keeps its own id

    QSqlQuery raw(DbConn::database);
    // typeof(f5) is read as column 8 to check that the use count is stored as an integer, which
    // lets Min(f5) and f5>0 compare numbers.
    QVERIFY(raw.exec(QStringLiteral("select id,f1,f2,f3,f4,f5,f6,f7, typeof(f5) from table5")));
    QVERIFY(raw.next());
    const TextScrambler codec;
    // Server id, owner, category and bookmark are stored encoded, so each raw value equals
    // TextScrambler::encode of its text, for example "40" for server id 40.
    QCOMPARE(raw.value(1).toString(), codec.encode("40"));
    QCOMPARE(raw.value(2).toString(), codec.encode("3"));
    QCOMPARE(raw.value(3).toString(), codec.encode(own));
    QCOMPARE(raw.value(5).toInt(), 12);
    QCOMPARE(raw.value(8).toString(), QStringLiteral("integer"));
    QCOMPARE(raw.value(6).toString(), codec.encode("7"));

    std::unique_ptr<Article> loaded(dao.findById(id));
    QVERIFY(loaded);
    QCOMPARE(loaded->id(), id);
    QCOMPARE(loaded->originalId(), 40);
    QCOMPARE(loaded->uid(), 3);
    QCOMPARE(loaded->category(), own);
    // The CR LF pair survives the round trip.
    QCOMPARE(loaded->content(), QStringLiteral("第一段\r\n第二段"));
    QCOMPARE(loaded->usedCount(), 12);
    QCOMPARE(loaded->bookmarkPosition(), 7);
    QCOMPARE(loaded->title(), QStringLiteral("我的文章"));
    QVERIFY(!dao.findById(id + 1));
}

void TestArticle::deleteByOriginalIds_data()
{
    // The list is split on commas: empty parts, unknown ids and text that is not a number delete
    // nothing, blanks and a plus sign still parse, and 0 does not remove the own article.
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QList<int>>("remaining");
    // The user holds server ids 5, 9, 12 and an own article (server id 0).
    QTest::newRow("two ids") << "5,9" << QList<int>{12, 0};
    QTest::newRow("empty part between") << "5,,12" << QList<int>{9, 0};
    QTest::newRow("empty text") << "" << QList<int>{5, 9, 12, 0};
    QTest::newRow("zero spares own articles") << "0" << QList<int>{5, 9, 12, 0};
    QTest::newRow("zero among ids") << "9,0" << QList<int>{5, 12, 0};
    QTest::newRow("unknown id") << "77" << QList<int>{5, 9, 12, 0};
    QTest::newRow("not a number") << "abc" << QList<int>{5, 9, 12, 0};
    QTest::newRow("blanks and sign") << " 5,+9 " << QList<int>{12, 0};
}

// User 2 holds the same server ids, so its unchanged list shows that deletion is limited to the
// given user.
void TestArticle::deleteByOriginalIds()
{
    QFETCH(QString, ids);
    QFETCH(QList<int>, remaining);
    ArticleDao dao;
    for (int originalId : {5, 9, 12})
        addArticle(dao, 1, reading, 0, originalId);
    addArticle(dao, 1, own);
    for (int originalId : {5, 9, 12})
        addArticle(dao, 2, reading, 0, originalId);

    UserRef user(1);
    // Returns true even when nothing matched, as in the empty, unknown and non-numeric rows.
    QVERIFY(dao.deleteByOriginalIds(&user.user, ids));
    QCOMPARE(remainingOriginalIds(1), remaining);
    QCOMPARE(remainingOriginalIds(2), (QList<int>{5, 9, 12}));
}

// Deleting by user removes every row of user 1, own article included, and leaves user 2's row,
// since the statement filters on the owner column only.
void TestArticle::deleteByUserTakesOwnArticlesToo()
{
    ArticleDao dao;
    addArticle(dao, 1, test, 0, 5);
    addArticle(dao, 1, own);
    addArticle(dao, 2, own);
    UserRef user(1);
    QVERIFY(dao.deleteByUser(&user.user));
    QCOMPARE(dao.lastQuery(), QStringLiteral("delete from table5 where f2 = ?"));
    QVERIFY(remainingOriginalIds(1).isEmpty());
    QCOMPARE(remainingOriginalIds(2).size(), 1);
}

// A user with no rows has nothing unused; the reading rows of user 1 have counts 1 and 2, and user
// 2's count 0 reading row does not count for user 1.
void TestArticle::hasUnusedArticles()
{
    ArticleDao dao;
    UserRef user(1);
    QVERIFY(!dao.hasUnusedArticles(&user.user, reading));
    addArticle(dao, 1, reading, 1);
    addArticle(dao, 1, reading, 2);
    addArticle(dao, 1, shortText, 0);
    addArticle(dao, 2, reading, 0);
    QVERIFY(!dao.hasUnusedArticles(&user.user, reading));
    QVERIFY(dao.hasUnusedArticles(&user.user, shortText));
    QCOMPARE(dao.lastQuery(), QStringLiteral("select count(*) from table5 where f2 = ? and f3 = ? and f5=0"));
}

// Counts 3, 1, 2, 1 give the two rows with count 1, and findLeastUsedIds must return the same ids
// in the same order as findLeastUsed.
void TestArticle::leastUsedComparesCountsAsNumbers()
{
    ArticleDao dao;
    UserRef user(1);
    const int a = addArticle(dao, 1, test, 3);
    const int b = addArticle(dao, 1, test, 1);
    addArticle(dao, 1, test, 2);
    const int d = addArticle(dao, 1, test, 1);
    QList<Article *> least = dao.findLeastUsed(&user.user, test);
    QCOMPARE(sorted(idsOf(least)), (QList<int>{b, d}));
    QCOMPARE(dao.findLeastUsedIds(&user.user, test), idsOf(least));
    qDeleteAll(least);

    // Text comparison would take "10" for less than "9".
    ArticleDao other;
    // Of counts 9 and 10 only 9 is least, which holds because f5 is compared as an integer.
    const int nine = addArticle(other, 1, reading, 9);
    addArticle(other, 1, reading, 10);
    QCOMPARE(other.findLeastUsedIds(&user.user, reading), QList<int>{nine});
    Q_UNUSED(a)

    QVERIFY(dao.findLeastUsed(&user.user, shortText).isEmpty());
    // A category with no rows gives empty lists from both calls.
    QVERIFY(dao.findLeastUsedIds(&user.user, shortText).isEmpty());
}

// Lower counts of another user or category must not lower the minimum, so only the reading article
// with count 4 is returned.
void TestArticle::leastUsedIgnoresOtherUsersAndCategories()
{
    ArticleDao dao;
    UserRef user(1);
    addArticle(dao, 2, reading, 0);   // another user's lower count
    addArticle(dao, 1, shortText, 0); // another category's lower count
    const int a = addArticle(dao, 1, reading, 4);
    addArticle(dao, 1, reading, 5);
    QCOMPARE(dao.findLeastUsedIds(&user.user, reading), QList<int>{a});
}

// Both statements repeat owner and category inside the subquery, so each binds four values; only
// the statement text is checked here.
void TestArticle::leastUsedStatementText()
{
    ArticleDao dao;
    UserRef user(1);
    qDeleteAll(dao.findLeastUsed(&user.user, reading));
    QCOMPARE(dao.lastQuery(), QStringLiteral("select * from table5 where f2 = ? and f3 = ? and f5 = (select Min(f5) "
                                             "from table5 where f2 = ? and f3 = ? ) "));
    dao.findLeastUsedIds(&user.user, reading);
    QCOMPARE(dao.lastQuery(), QStringLiteral("select id from table5 where f2 = ? and f3 = ? and f5 = (select Min(f5) "
                                             "from table5 where f2 = ? and f3 = ? ) "));
}

// Server id 40 exists for users 1 and 2; the lookup must pick user 1's row, and an unknown user or
// server id gives null.
void TestArticle::findByOriginalIdIsPerUser()
{
    ArticleDao dao;
    addArticle(dao, 2, test, 0, 40);
    const int mine = addArticle(dao, 1, test, 0, 40);
    std::unique_ptr<Article> found(dao.findByOriginalId(1, 40));
    QVERIFY(found);
    QCOMPARE(found->id(), mine);
    QCOMPARE(dao.lastQuery(), QStringLiteral("select * from table5 where f2 = ? and f1 = ?"));
    QVERIFY(!dao.findByOriginalId(3, 40));
    QVERIFY(!dao.findByOriginalId(1, 41));
}

// Only counts above zero for this user and category: the count 0 reading article, the short text
// article and user 2's article are left out.
void TestArticle::findUsedLeavesOutUnused()
{
    ArticleDao dao;
    UserRef user(1);
    const int a = addArticle(dao, 1, reading, 1, 12);
    addArticle(dao, 1, reading, 0, 8);
    const int c = addArticle(dao, 1, reading, 3, 7);
    addArticle(dao, 1, shortText, 2, 6);
    addArticle(dao, 2, reading, 2, 5);
    QList<Article *> used = dao.findUsed(&user.user, reading);
    QCOMPARE(sorted(idsOf(used)), (QList<int>{a, c}));
    QCOMPARE(dao.lastQuery(), QStringLiteral("select * from table5 where f2 = ? and f3 = ? and f5>0"));
    qDeleteAll(used);
}

// Order is by count ascending, then id descending: counts 2, 0, 2, 0 for a, b, c, d give d, b,
// then c, a.
void TestArticle::findByCategoryOrderAndContent()
{
    ArticleDao dao;
    UserRef user(1);
    const int a = addArticle(dao, 1, own, 2, 0, "甲", "A");
    const int b = addArticle(dao, 1, own, 0, 0, "乙", "B");
    const int c = addArticle(dao, 1, own, 2, 0, "丙", "C");
    const int d = addArticle(dao, 1, own, 0, 0, "丁", "D");
    addArticle(dao, 2, own, 0);
    addArticle(dao, 1, reading, 0);

    QList<Article *> full = dao.findByCategory(&user.user, own, true);
    QCOMPARE(idsOf(full), (QList<int>{d, b, c, a}));
    QCOMPARE(full.first()->content(), QStringLiteral("丁"));
    QVERIFY(full.first()->isContentLoaded());
    QCOMPARE(dao.lastQuery(), QStringLiteral("select * from table5 where f2 = ? and f3 = ? order by f5 asc,id desc"));
    qDeleteAll(full);

    // With false the statement leaves out f4, so content is empty and the record reports it as not
    // loaded, while title, category and owner still load.
    QList<Article *> brief = dao.findByCategory(&user.user, own, false);
    QCOMPARE(dao.lastQuery(),
             QStringLiteral("select id,f1,f2,f3,f5,f6,f7 from table5 where f2 = ? and f3 = ? order by f5 asc,id desc"));
    QCOMPARE(idsOf(brief), (QList<int>{d, b, c, a}));
    const Article *first = brief.first();
    QVERIFY(first->content().isEmpty());
    QVERIFY(!first->isContentLoaded());
    QCOMPARE(first->title(), QStringLiteral("D"));
    QCOMPARE(first->category(), own);
    QCOMPARE(first->uid(), 1);
    qDeleteAll(brief);
}

// Updating a record read without content must keep the stored text rather than write the empty
// one, while the changed count and title are saved.
void TestArticle::recordWithoutContentKeepsStoredText()
{
    ArticleDao dao;
    UserRef user(1);
    const int id = addArticle(dao, 1, own, 0, 0, "原文", "标题");
    QList<Article *> brief = dao.findByCategory(&user.user, own, false);
    QCOMPARE(brief.size(), 1);
    brief.first()->setUsedCount(4);
    brief.first()->setTitle(QStringLiteral("新标题"));
    // Through the base class as well: the guard is not a hidden overload.
    DaoBase &base = dao;
    QVERIFY(base.update(brief.first()));
    qDeleteAll(brief);

    std::unique_ptr<Article> stored(dao.findById(id));
    QCOMPARE(stored->content(), QStringLiteral("原文"));
    QCOMPARE(stored->usedCount(), 4);
    QCOMPARE(stored->title(), QStringLiteral("新标题"));

    // A text set on purpose is written.
    stored->setContent(QStringLiteral("改写"));
    QVERIFY(dao.update(stored.get()));
    std::unique_ptr<Article> again(dao.findById(id));
    QCOMPARE(again->content(), QStringLiteral("改写"));
}

// Category matching is exact: the surrounding blanks are not trimmed, so neither lookup finds the
// stored reading article.
void TestArticle::categoryWithBlanksFindsNothing()
{
    ArticleDao dao;
    UserRef user(1);
    addArticle(dao, 1, reading, 0);
    QVERIFY(dao.findByCategory(&user.user, QStringLiteral(" 阅读类 "), true).isEmpty());
    QVERIFY(!dao.hasUnusedArticles(&user.user, QStringLiteral(" 阅读类 ")));
}

// After one insert the database is closed; then every read gives empty or null, lastError holds
// the failure and both deletes return false.
void TestArticle::closedDatabaseGivesEmptyResults()
{
    {
        ArticleDao before;
        addArticle(before, 1, reading, 0, 5);
    }
    m_folder->closeDatabase();
    ArticleDao dao;
    UserRef user(1);
    QVERIFY(dao.findAll().isEmpty());
    QVERIFY(dao.lastError().isValid());
    QVERIFY(!dao.findById(1));
    QVERIFY(!dao.findByOriginalId(1, 5));
    QVERIFY(dao.findUsed(&user.user, reading).isEmpty());
    QVERIFY(dao.findByCategory(&user.user, reading, false).isEmpty());
    QVERIFY(dao.findLeastUsed(&user.user, reading).isEmpty());
    QVERIFY(!dao.hasUnusedArticles(&user.user, reading));
    QVERIFY(!dao.deleteByUser(&user.user));
    QVERIFY(!dao.deleteByOriginalIds(&user.user, QStringLiteral("5")));
}

QTEST_GUILESS_MAIN(TestArticle)
#include "tst_article.moc"
