/*
 * Tests the Question record and QuestionDao against table4. They cover the property-to-column map,
 * in which every column but id is stored encoded, and inserts whose numbers land in the table as
 * TextScrambler-encoded text and decode on read. They also cover lookups and deletes filtered by
 * the article's local id, and failures after the table is gone. The row counts assume each test
 * function starts with an empty table4.
 */
#include "Article.h"
#include "DataTest.h"
#include "DbConn.h"
#include "Question.h"
#include "QuestionDao.h"
#include "TextScrambler.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Inserts one question for article aId and returns dao.insert's result, which
// storedEncodedAndReadBack expects to be a positive id that grows with each insert. The original
// id is derived as 400 + aId, so aId 12 gives 412. A four-option question gets type 3 and a
// two-option one gets type 1.
int addQuestion(QuestionDao &dao, int aId, const QString &title, bool fourOptions = true)
{
    Question q;
    q.setAId(aId);
    q.setArticleOriginalId(400 + aId);
    q.setType(fourOptions ? 3 : 1);
    q.setTitle(title);
    q.setOption1(QStringLiteral("甲"));
    q.setOption2(QStringLiteral("乙"));
    // Two-option questions leave option3 and option4 unset, so reading them back checks that unset
    // options come back empty.
    if (fourOptions) {
        q.setOption3(QStringLiteral("丙"));
        q.setOption4(QStringLiteral("丁"));
    }
    return dao.insert(&q);
}

} // namespace

// An article that only carries its local id, which is all the questions read.
struct ArticleRef
{
    // Only the id is set, because the DAO's article filters are expected to read nothing else.
    explicit ArticleRef(int id) { article.setId(id); }
    Article article;
};

class TestQuestion : public DataTest
{
    Q_OBJECT

private slots:
    void newRecordHasEmptyTexts();
    void columnMapFollowsTheTable();
    void storedEncodedAndReadBack();
    void findByArticleIdMatchesOnlyThatArticle();
    void deleteByArticleIdLeavesOthers();
    void missingRowsGiveNullOrEmpty();
};

void TestQuestion::newRecordHasEmptyTexts()
{
    Question q;
    for (const QString &text : {q.title(), q.option1(), q.option2(), q.option3(), q.option4()})
        QVERIFY(text.isEmpty());
}

void TestQuestion::columnMapFollowsTheTable()
{
    // fieldConfigs hands back heap-allocated configs that the caller owns, which is why they are
    // freed with qDeleteAll at the end.
    const auto map = Question::fieldConfigs();
    const QList<QPair<QString, QString>> expected = {{"id", "id"},      {"aId", "f1"},     {"type", "f2"},
                                                     {"option1", "f3"}, {"option2", "f4"}, {"option3", "f5"},
                                                     {"option4", "f6"}, {"title", "f7"},   {"articleOriginalId", "f8"}};
    QCOMPARE(map.size(), expected.size());
    for (const auto &e : expected) {
        QVERIFY2(map.contains(e.first), qPrintable(e.first));
        QCOMPARE(map.value(e.first)->columnName(), e.second);
        // Every column except id is expected to be encoded, and id is expected to be the only
        // primary key.
        QCOMPARE(map.value(e.first)->isEncoded(), e.first != QLatin1String("id"));
        QCOMPARE(map.value(e.first)->isPrimaryKey(), e.first == QLatin1String("id"));
    }
    qDeleteAll(map);
}

void TestQuestion::storedEncodedAndReadBack()
{
    QuestionDao dao;
    const int four = addQuestion(dao, 12, QStringLiteral("作者是谁？"));
    const int two = addQuestion(dao, 12, QStringLiteral("对还是错？"), false);
    // two > four holds only if ids increase in insertion order.
    QVERIFY(four > 0 && two > four);

    QSqlQuery raw(DbConn::database);
    // The raw query bypasses the DAO so it sees the stored form. By the map above, f1, f8 and f2
    // hold aId, articleOriginalId and type, each stored as encoded decimal text, e.g. 12 as
    // encode("12").
    QVERIFY(raw.exec(QStringLiteral("select f1, f8, f2 from table4 where id = %1").arg(four)));
    QVERIFY(raw.next());
    const TextScrambler codec;
    QCOMPARE(raw.value(0).toString(), codec.encode(QStringLiteral("12")));
    QCOMPARE(raw.value(1).toString(), codec.encode(QStringLiteral("412")));
    QCOMPARE(raw.value(2).toString(), codec.encode(QStringLiteral("3")));

    // findById returns a pointer the caller must delete, hence the unique_ptr.
    std::unique_ptr<Question> q(dao.findById(four));
    QVERIFY(q);
    QCOMPARE(q->aId(), 12);
    QCOMPARE(q->articleOriginalId(), 412);
    QCOMPARE(q->type(), 3);
    QCOMPARE(q->title(), QStringLiteral("作者是谁？"));
    QCOMPARE(q->option4(), QStringLiteral("丁"));

    std::unique_ptr<Question> t(dao.findById(two));
    QCOMPARE(t->option2(), QStringLiteral("乙"));
    // Options that were never set read back as empty strings.
    QVERIFY(t->option3().isEmpty());
    QVERIFY(t->option4().isEmpty());
}

void TestQuestion::findByArticleIdMatchesOnlyThatArticle()
{
    QuestionDao dao;
    addQuestion(dao, 12, "a");
    addQuestion(dao, 1, "b");
    addQuestion(dao, 2, "c");
    addQuestion(dao, 12, "d");

    ArticleRef twelve(12);
    // Only rows whose aId equals the article's id match, and they come back in insertion order
    // ("a" then "d"). The caller owns and deletes the list's questions.
    QList<Question *> found = dao.findByArticleId(&twelve.article);
    QStringList titles;
    for (const Question *q : found)
        titles << q->title();
    QCOMPARE(titles, (QStringList{"a", "d"}));
    qDeleteAll(found);

    ArticleRef none(7);
    QVERIFY(dao.findByArticleId(&none.article).isEmpty());
    // A null article gives an empty list rather than failing.
    QVERIFY(dao.findByArticleId(nullptr).isEmpty());

    // All four rows are still present, so the filtered lookups read the table without changing it.
    const QList<Question *> all = dao.findAll();
    QCOMPARE(all.size(), 4);
    qDeleteAll(all);
}

void TestQuestion::deleteByArticleIdLeavesOthers()
{
    QuestionDao dao;
    addQuestion(dao, 12, "a");
    addQuestion(dao, 2, "b");
    ArticleRef twelve(12);
    QVERIFY(dao.deleteByArticleId(&twelve.article));
    // lastQuery keeps the SQL of the last statement, here a delete filtered on f1 (aId) with a
    // bound parameter.
    QCOMPARE(dao.lastQuery(), QStringLiteral("delete from table4 where f1 = ?"));
    const QList<Question *> rest = dao.findAll();
    QCOMPARE(rest.size(), 1);
    QCOMPARE(rest.first()->aId(), 2);
    qDeleteAll(rest);

    ArticleRef none(99);
    // A delete that matches no rows still reports success; only a null article returns false.
    QVERIFY(dao.deleteByArticleId(&none.article));
    QVERIFY(!dao.deleteByArticleId(nullptr));
}

void TestQuestion::missingRowsGiveNullOrEmpty()
{
    QuestionDao dao;
    QVERIFY(!dao.findById(5));
    QVERIFY(dao.findAll().isEmpty());
    QVERIFY(dao.exec(QStringLiteral("drop table table4")));
    QVERIFY(dao.findAll().isEmpty());
    // After the drop, findAll still returns an empty list, so only lastError tells a failed query
    // from an empty table.
    QVERIFY(dao.lastError().isValid());
    ArticleRef a(1);
    // With the table gone, the delete reports failure.
    QVERIFY(!dao.deleteByArticleId(&a.article));
}

QTEST_GUILESS_MAIN(TestQuestion)
#include "tst_question.moc"
