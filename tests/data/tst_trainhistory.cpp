/*
 * Tests the TrainHistory record and TrainHistoryDao against table7. Rows are added through a small
 * helper that fills a record and returns the DAO's insert result. Raw SQL reads the stored columns
 * and compares them with TextScrambler's encoding, and the DAO reads them back decoded. Lists and
 * single records returned by the DAO are heap objects that the test deletes itself. One test drops
 * the table first, to show what each call returns when its statement fails.
 */
#include "DataTest.h"
#include "DbConn.h"
#include "TextScrambler.h"
#include "TrainHistory.h"
#include "TrainHistoryDao.h"
#include "User.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// isUploaded is never set here, so it keeps its default 0; the return value is the new row's id,
// which is 1 for the first row in an empty table.
int addRecord(TrainHistoryDao &dao, int uid, int item, const QString &time, const QString &score)
{
    TrainHistory record;
    record.setUid(uid);
    record.setTrainItemId(item);
    record.setTrainDateTime(time);
    record.setTrainScore(score);
    return dao.insert(&record);
}

// Ids are kept in list order, so a comparison also checks the order the DAO returned.
QList<int> idsOf(const QList<TrainHistory *> &records)
{
    QList<int> ids;
    for (const TrainHistory *r : records)
        ids << r->id();
    return ids;
}

} // namespace

class TestTrainHistory : public DataTest
{
    Q_OBJECT

private slots:
    void newRecordIsEmpty();
    void columnMapIsFreshAndEncoded();
    void storedEncodedAndReadBack();
    void findByItemNewestFirstPerUserAndCourse();
    void deleteByUserLeavesOtherUsers();
    void findByIdOfMissingRowIsNull();
    void failedStatementsGiveEmptyResults();
};

void TestTrainHistory::newRecordIsEmpty()
{
    TrainHistory record;
    QCOMPARE(record.id(), 0);
    QCOMPARE(record.uid(), 0);
    QCOMPARE(record.trainItemId(), 0);
    QCOMPARE(record.isUploaded(), 0);
    QVERIFY(record.trainDateTime().isEmpty());
    QVERIFY(record.trainScore().isEmpty());
}

void TestTrainHistory::columnMapIsFreshAndEncoded()
{
    // Two calls are made to show that each call builds new config objects: the uid entries differ,
    // and both maps must be freed.
    const auto a = TrainHistory::fieldConfigs();
    const auto b = TrainHistory::fieldConfigs();
    QCOMPARE(a.keys(), (QStringList{"id", "isUploaded", "trainDateTime", "trainItemId", "trainScore", "uid"}));
    QVERIFY(a.value("uid") != b.value("uid"));
    QVERIFY(a.value("id")->isPrimaryKey());
    QVERIFY(!a.value("id")->isEncoded());
    const QStringList columns = {a.value("uid")->columnName(), a.value("trainItemId")->columnName(),
                                 a.value("trainDateTime")->columnName(), a.value("trainScore")->columnName(),
                                 a.value("isUploaded")->columnName()};
    // All five data fields map to f1 to f5 in this order and are stored encoded; only id is the
    // unencoded primary key.
    QCOMPARE(columns, (QStringList{"f1", "f2", "f3", "f4", "f5"}));
    for (const char *key : {"uid", "trainItemId", "trainDateTime", "trainScore", "isUploaded"})
        QVERIFY(a.value(key)->isEncoded() && !a.value(key)->isPrimaryKey());
    qDeleteAll(a);
    qDeleteAll(b);
}

void TestTrainHistory::storedEncodedAndReadBack()
{
    TrainHistoryDao dao;
    const int id = addRecord(dao, 3, 33, QStringLiteral("2015-03-02 10:00:00"), QStringLiteral("80% | 61%"));
    QCOMPARE(id, 1);

    QSqlQuery raw(DbConn::database);
    QVERIFY(raw.exec(QStringLiteral("select id,f1,f2,f3,f4,f5 from table7")));
    QVERIFY(raw.next());
    const TextScrambler codec;
    QCOMPARE(raw.value(0).toInt(), 1);
    QCOMPARE(raw.value(1).toString(), codec.encode(QStringLiteral("3")));
    QCOMPARE(raw.value(2).toString(), codec.encode(QStringLiteral("33")));
    QCOMPARE(raw.value(4).toString(), codec.encode(QStringLiteral("80% | 61%")));
    // The isUploaded column holds the encoded text of 0, even though the record never set it.
    QCOMPARE(raw.value(5).toString(), codec.encode(QStringLiteral("0")));

    // findById hands over ownership of a new record, so unique_ptr frees it.
    std::unique_ptr<TrainHistory> loaded(dao.findById(id));
    QVERIFY(loaded);
    QCOMPARE(loaded->id(), 1);
    QCOMPARE(loaded->uid(), 3);
    QCOMPARE(loaded->trainItemId(), 33);
    QCOMPARE(loaded->trainDateTime(), QStringLiteral("2015-03-02 10:00:00"));
    QCOMPARE(loaded->trainScore(), QStringLiteral("80% | 61%"));
    QCOMPARE(loaded->isUploaded(), 0);
}

void TestTrainHistory::findByItemNewestFirstPerUserAndCourse()
{
    TrainHistoryDao dao;
    const int a = addRecord(dao, 1, 14, "2015-03-01 09:00:00", "2分钟");
    addRecord(dao, 2, 14, "2015-03-01 09:01:00", "2分钟"); // another user
    addRecord(dao, 1, 15, "2015-03-01 09:02:00", "2分钟"); // another course
    const int b = addRecord(dao, 1, 14, "2015-03-01 09:03:00", "3分钟");
    // Ids 1 and 14 encode like 11 and 4 would not: a prefix must not match.
    addRecord(dao, 11, 4, "2015-03-01 09:04:00", "2分钟");
    const int c = addRecord(dao, 1, 14, "2015-03-01 09:05:00", "4分钟");

    const QList<TrainHistory *> records = dao.findByItem(1, 14);
    // Only user 1's rows on item 14 come back, newest time first: 09:05, 09:03 and 09:00 give c,
    // b, a.
    QCOMPARE(idsOf(records), (QList<int>{c, b, a}));
    QCOMPARE(records.first()->trainScore(), QStringLiteral("4分钟"));
    qDeleteAll(records);

    // A user with no rows gets an empty list, not a null or error.
    QCOMPARE(dao.findByItem(3, 14).size(), 0);
    // countByItem maps each item id to that user's row count: user 1 has three rows on 14 and one
    // on 15.
    const QHash<int, int> counts = dao.countByItem(1);
    QCOMPARE(counts.value(14), 3);
    QCOMPARE(counts.value(15), 1);
    QCOMPARE(counts.size(), 2);
    // User 11 gets only its own item 4, so neither the uid nor the item is matched by prefix.
    QCOMPARE(dao.countByItem(11), (QHash<int, int>{{4, 1}}));
}

void TestTrainHistory::deleteByUserLeavesOtherUsers()
{
    TrainHistoryDao dao;
    addRecord(dao, 1, 14, "2015-03-01 09:00:00", "1");
    addRecord(dao, 1, 33, "2015-03-01 09:00:00", "50% | 50%");
    const int kept = addRecord(dao, 2, 14, "2015-03-01 09:00:00", "1");
    User user;
    user.setId(1);
    QVERIFY(dao.deleteByUser(&user));
    QCOMPARE(dao.findByItem(1, 14).size(), 0);
    QCOMPARE(dao.findByItem(1, 33).size(), 0);
    const QList<TrainHistory *> others = dao.findByItem(2, 14);
    QCOMPARE(idsOf(others), QList<int>{kept});
    qDeleteAll(others);
    // A null user is refused and deletes nothing.
    QVERIFY(!dao.deleteByUser(nullptr));
}

void TestTrainHistory::findByIdOfMissingRowIsNull()
{
    TrainHistoryDao dao;
    QVERIFY(!dao.findById(42));
}

void TestTrainHistory::failedStatementsGiveEmptyResults()
{
    TrainHistoryDao dao;
    addRecord(dao, 1, 14, "2015-03-01 09:00:00", "1");
    // exec is called directly to drop the table, so that every later DAO statement fails; each
    // call then returns an empty, null or false result, and lastError is set.
    QVERIFY(dao.exec(QStringLiteral("drop table table7")));
    QVERIFY(dao.findByItem(1, 14).isEmpty());
    QVERIFY(dao.lastError().isValid());
    QVERIFY(!dao.findById(1));
    QVERIFY(dao.countByItem(1).isEmpty());
    User user;
    user.setId(1);
    QVERIFY(!dao.deleteByUser(&user));
}

QTEST_GUILESS_MAIN(TestTrainHistory)
#include "tst_trainhistory.moc"
