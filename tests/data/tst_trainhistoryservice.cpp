/*
 * Tests TrainHistoryService, which works on the rows of whoever CurrentUser::user points to. The
 * DataTest base is built with the TrainingData fixture, which supplies a logged-in user, a course
 * catalogue in table6 and some history rows. Helpers read raw row counts, and read the best-score
 * text saved in the database, separately from the in-memory user. The tests cover adding records,
 * newest-first lists and pages, per-course counts, the RS/US-separated training data string,
 * best-score updates, and deletion. They also cover the no-user and missing-table cases.
 */
#include "CurrentUser.h"
#include "DataTest.h"
#include "DbConn.h"
#include "TrainHistory.h"
#include "TrainHistoryService.h"
#include "User.h"
#include "UserService.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// In trainDataString, RS separates fields, US separates records, and two US in a row separate the
// record half from the count groups.
const QString RS(QChar(0x1E));
const QString US(QChar(0x1F));

// Returns -1 if the count query yields no row, for example when the table is missing.
int rowCount(const QString &table)
{
    QSqlQuery raw(DbConn::database);
    raw.exec(QStringLiteral("select count(*) from ") + table);
    return raw.next() ? raw.value(0).toInt() : -1;
}

QString storedBestScore(int uid)
{
    std::unique_ptr<User> user(UserService().getUserById(uid));
    return user ? user->bestScore() : QStringLiteral("<none>");
}

} // namespace

class TestTrainHistoryService : public DataTest
{
    Q_OBJECT

public:
    TestTrainHistoryService()
        : DataTest(TrainingData)
    {
    }

private slots:
    void addTrainHistory();
    void addTrainHistoryFailure();
    void historiesNewestFirstPerUserAndCourse();
    void pagesAndCountsPerUserAndCourse();
    void trainDataStringWorkedExample();
    void trainDataStringWithoutLevelTests();
    void trainDataStringValuesAndGroups();
    void levelTestCount();
    void nobodyLoggedInTouchesNothing_data();
    void nobodyLoggedInTouchesNothing();
    void missingCatalogueGivesEmptyResults();
    void bestScoreExamples();
    void bestScoreWithoutRecordsKeepsText();
    void bestScoreStoredHigherSavesNothing();
    void bestScoreIgnoresOtherScoreForms();
    void deleteUserHistoriesOnlyCurrentUser();
};

void TestTrainHistoryService::addTrainHistory()
{
    TrainHistoryService service;
    // A null record is refused with the cannot-add message, which differs from the message for a
    // failed insert.
    QVERIFY(!service.addTrainHistory(nullptr));
    QCOMPARE(service.message(), QStringLiteral("无法添加训练历史！"));

    TrainHistory record;
    record.setUid(m_fixture->userId());
    record.setTrainItemId(14);
    record.setTrainDateTime(QStringLiteral("2015-04-01 12:00:00"));
    record.setTrainScore(QStringLiteral("2分钟"));
    QVERIFY(service.addTrainHistory(&record));
    QCOMPARE(service.message(), QStringLiteral("训练历史添加成功！"));
    // The record's id stays 0, so the caller's object is not updated with the new row id.
    QCOMPARE(record.id(), 0);
    const QList<TrainHistory *> stored = service.getHistories(14);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first()->trainDateTime(), QStringLiteral("2015-04-01 12:00:00"));
    qDeleteAll(stored);
}

void TestTrainHistoryService::addTrainHistoryFailure()
{
    TrainHistoryService service;
    // Dropping table7 makes the insert fail, and later reads come back empty.
    QSqlQuery(DbConn::database).exec(QStringLiteral("drop table table7"));
    TrainHistory record;
    QVERIFY(!service.addTrainHistory(&record));
    QCOMPARE(service.message(), QStringLiteral("训练历史添加失败！"));
    QVERIFY(service.getHistories(14).isEmpty());
}

void TestTrainHistoryService::historiesNewestFirstPerUserAndCourse()
{
    const int other = TrainingFixture::addUser(QStringLiteral("trainee2"));
    const int uid = m_fixture->userId();
    const int a = TrainingFixture::addHistory(uid, 14, "2015-04-01 10:00:00", "2分钟");
    TrainingFixture::addHistory(other, 14, "2015-04-01 10:01:00", "2分钟");
    TrainingFixture::addHistory(uid, 15, "2015-04-01 10:02:00", "2分钟");
    const int b = TrainingFixture::addHistory(uid, 14, "2015-04-01 10:03:00", "3分钟");

    TrainHistoryService service;
    // Only the current user's rows on course 14 come back, newest first; the other user's row and
    // the course 15 row are left out.
    const QList<TrainHistory *> records = service.getHistories(14);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0)->id(), b);
    QCOMPARE(records.at(1)->id(), a);
    qDeleteAll(records);
}

void TestTrainHistoryService::pagesAndCountsPerUserAndCourse()
{
    // The fixture's five records: two on a level test, three on course 1.
    const int other = TrainingFixture::addUser(QStringLiteral("trainee2"));
    const int uid = m_fixture->userId();
    QList<int> ids;
    for (int i = 0; i < 5; ++i) {
        // Prepending keeps ids newest first, the same order the pages use: times 10:00 to 10:04
        // give ids[0] = the 10:04 row.
        ids.prepend(TrainingFixture::addHistory(uid, 14, QStringLiteral("2015-04-01 10:0%1:00").arg(i), "2分钟"));
        TrainingFixture::addHistory(other, 14, "2015-04-01 11:00:00", "2分钟");
    }
    TrainingFixture::addHistory(uid, 15, "2015-04-01 12:00:00", "2分钟");

    TrainHistoryService service;
    // Only the current user's rows are counted, so the other user's five rows on course 14 do not
    // raise the count.
    QCOMPARE(service.countHistories(14), 5);
    QCOMPARE(service.countHistories(16), 0);
    const QHash<int, int> counts = service.countsByCourse();
    QCOMPARE(counts.value(14), 5);
    QCOMPARE(counts.value(15), 1);
    QVERIFY(!counts.contains(16));

    // Newest first, as getHistories lists them.
    const auto pageIds = [&](int offset, int limit) {
        QList<int> page;
        const QList<TrainHistory *> records = service.getHistoryPage(14, offset, limit);
        for (const TrainHistory *record : records)
            page << record->id();
        qDeleteAll(records);
        return page;
    };
    // Pages are offset/limit slices of the newest-first list: a limit past the end gives what
    // remains, and an offset of 5 or more gives nothing.
    QCOMPARE(pageIds(0, 2), ids.mid(0, 2));
    QCOMPARE(pageIds(1, 3), ids.mid(1, 3));
    QCOMPARE(pageIds(4, 10), ids.mid(4));
    QVERIFY(pageIds(5, 10).isEmpty());
    const QList<TrainHistory *> page = service.getHistoryPage(14, 0, 1);
    QCOMPARE(page.first()->trainDateTime(), QStringLiteral("2015-04-01 10:04:00"));
    QCOMPARE(page.first()->uid(), uid);
    qDeleteAll(page);
}

void TestTrainHistoryService::trainDataStringWorkedExample()
{
    TrainHistoryService service;
    // Each level-test record gives name, course name, value, time and upload flag. The value 70 is
    // (80 + 61) / 2, newest record first. After the double US come the account and the count
    // groups, ending with "0".
    const QString expected = "trainee1" + RS + "水平测试" + RS + "70" + RS + "2015-03-02 10:00:00" + RS + "0" + US
                           + "trainee1" + RS + "水平测试" + RS + "50" + RS + "2015-03-01 09:00:00" + RS + "0" + US + US
                           + "trainee1" + RS + "3,0,0,0,0" + RS + "0,0,0,0" + RS + "0,0,0,0,0,0" + RS + "0,0,0,0,0,0"
                           + RS + "0,0,0,0" + RS + "2,0" + RS + "0";
    QCOMPARE(service.trainDataString(), expected);
}

void TestTrainHistoryService::trainDataStringWithoutLevelTests()
{
    TrainHistoryService service;
    QSqlQuery(DbConn::database).exec(QStringLiteral("delete from table7"));
    const QString text = service.trainDataString();
    // With no history rows the record half is empty, so the text opens directly with the two US.
    QVERIFY(text.startsWith(US + US + "trainee1" + RS + "0,0,0,0,0" + RS));
    QVERIFY(text.endsWith(RS + "0,0" + RS + "0"));
    QCOMPARE(service.levelTestCount(), 0);
}

void TestTrainHistoryService::trainDataStringValuesAndGroups()
{
    const int uid = m_fixture->userId();
    // courseId looks up a course by catalogue name and index.
    const int second = TrainingFixture::courseId(QStringLiteral("水平测试"), 1);
    TrainingFixture::addHistory(uid, second, "2015-03-05 10:00:00", "85% | 70%");
    TrainingFixture::addHistory(uid, second, "2015-03-06 10:00:00", "90%"); // malformed: the missing part is 0
    TrainingFixture::addHistory(uid, TrainingFixture::courseId(QStringLiteral("速读实战"), 3), "2015-03-06 10:00:00",
                                "2分钟");

    TrainHistoryService service;
    const QString text = service.trainDataString();
    const QStringList halves = text.split(US + US);
    QCOMPARE(halves.size(), 2);
    const QStringList records = halves.at(0).split(US);
    QCOMPARE(records.size(), 4);
    // Catalogue order of the courses, newest first within each.
    QCOMPARE(records.at(0).split(RS).at(2), QStringLiteral("70"));
    QCOMPARE(records.at(1).split(RS).at(2), QStringLiteral("50"));
    // 45 is (90 + 0) / 2 from the malformed score; 77 is (85 + 70) / 2. The 03-06 record comes
    // before 03-05.
    QCOMPARE(records.at(2).split(RS).at(2), QStringLiteral("45"));
    QCOMPARE(records.at(3).split(RS).at(2), QStringLiteral("77"));

    const QStringList groups = halves.at(1).split(RS);
    QCOMPARE(groups.size(), 8); // account, six exercises, the closing "0"
    QList<int> sizes;
    for (int i = 1; i <= 6; ++i)
        sizes << groups.at(i).split(QLatin1Char(',')).size();
    QCOMPARE(sizes, (QList<int>{5, 4, 6, 6, 4, 2}));
    // The new row on index 3 of that course raises the fourth count of group 5. Group 6 now shows
    // two level tests on each of the two level-test courses.
    QCOMPARE(groups.at(5), QStringLiteral("0,0,0,1"));
    QCOMPARE(groups.at(6), QStringLiteral("2,2"));
}

void TestTrainHistoryService::levelTestCount()
{
    TrainHistoryService service;
    QCOMPARE(service.levelTestCount(), 2);
    TrainingFixture::addHistory(m_fixture->userId(), TrainingFixture::courseId(QStringLiteral("水平测试"), 1),
                                "2015-03-05 10:00:00", "0% | 0%");
    const int other = TrainingFixture::addUser(QStringLiteral("trainee2"));
    TrainingFixture::addHistory(other, TrainingFixture::courseId(QStringLiteral("水平测试"), 0), "2015-03-05", "1% | 1%");
    // Only the current user's level tests count: the user's new row raises 2 to 3, and the other
    // user's row is ignored.
    QCOMPARE(service.levelTestCount(), 3);
}

void TestTrainHistoryService::nobodyLoggedInTouchesNothing_data()
{
    QTest::addColumn<bool>("nullUser");
    QTest::newRow("null") << true;
    QTest::newRow("default record") << false;
}

void TestTrainHistoryService::nobodyLoggedInTouchesNothing()
{
    QFETCH(bool, nullUser);
    User defaultUser;
    // Both a null pointer and a default User record stand for nobody logged in.
    CurrentUser::user = nullUser ? nullptr : &defaultUser;
    // Rows under user id 0 must not be taken for the nobody's.
    TrainingFixture::addHistory(0, 37, "2015-03-05 10:00:00", "12");

    TrainHistoryService service;
    QVERIFY(service.getHistories(37).isEmpty());
    QVERIFY(service.getHistoryPage(37, 0, 10).isEmpty());
    QCOMPARE(service.countHistories(37), 0);
    QVERIFY(service.countsByCourse().isEmpty());
    QCOMPARE(service.levelTestCount(), 0);
    // Each query gives an empty or zero result, and no best-score text is written into the default
    // record.
    QVERIFY(service.trainDataString().isEmpty());
    QCOMPARE(service.updateBestScore(37), 0);
    QVERIFY(defaultUser.bestScore().isEmpty());
    const int before = rowCount("table7");
    QVERIFY(!service.deleteUserHistories());
    QCOMPARE(rowCount("table7"), before);
    // Puts the fixture's user back as the current user.
    CurrentUser::user = m_fixture->user();
}

void TestTrainHistoryService::missingCatalogueGivesEmptyResults()
{
    // With the catalogue in table6 emptied, no course is known, so no level tests are counted and
    // no data string is built.
    QSqlQuery(DbConn::database).exec(QStringLiteral("delete from table6"));
    TrainHistoryService service;
    QCOMPARE(service.levelTestCount(), 0);
    QVERIFY(service.trainDataString().isEmpty());
}

void TestTrainHistoryService::bestScoreExamples()
{
    const int uid = m_fixture->userId();
    for (const char *score : {"12", "20", "15"})
        TrainingFixture::addHistory(uid, 37, "2015-03-05 10:00:00", score);
    TrainHistoryService service;
    // The best is the highest plain-number score: of 12, 20 and 15 it is 20. It is set on the
    // in-memory user and also saved.
    QCOMPARE(service.updateBestScore(37), 20);
    QCOMPARE(m_fixture->user()->bestScore(), QStringLiteral("37=20"));
    QCOMPARE(storedBestScore(uid), QStringLiteral("37=20"));

    TrainingFixture::addHistory(uid, 37, "2015-03-05 10:05:00", "23");
    QCOMPARE(service.updateBestScore(37), 23);
    QCOMPARE(storedBestScore(uid), QStringLiteral("37=23"));

    for (const char *score : {"9", "4"})
        TrainingFixture::addHistory(uid, 38, "2015-03-05 10:10:00", score);
    QCOMPARE(service.updateBestScore(38), 9);
    // A new course is appended after RS, and the existing entry is kept.
    QCOMPARE(storedBestScore(uid), "37=23" + RS + "38=9");
}

void TestTrainHistoryService::bestScoreWithoutRecordsKeepsText()
{
    m_fixture->user()->setBestScore(QStringLiteral("37=30"));
    TrainHistoryService service;
    // With no records the result is 0, the in-memory text is kept, and nothing is saved, so the
    // stored text is still empty.
    QCOMPARE(service.updateBestScore(37), 0);
    QCOMPARE(m_fixture->user()->bestScore(), QStringLiteral("37=30"));
    QVERIFY(storedBestScore(m_fixture->userId()).isEmpty());
}

void TestTrainHistoryService::bestScoreStoredHigherSavesNothing()
{
    User *user = m_fixture->user();
    user->setBestScore(QStringLiteral("37=30"));
    UserService().updateUser(user);
    TrainingFixture::addHistory(user->id(), 37, "2015-03-05 10:00:00", "25");
    user->setFontSize(22); // an unsaved change that must stay unsaved
    TrainHistoryService service;
    // The stored 30 beats the record's 25, so 30 is returned and the user is not saved. The
    // unsaved font size of 22 therefore never reaches the database, which still holds 15.
    QCOMPARE(service.updateBestScore(37), 30);
    std::unique_ptr<User> stored(UserService().getUserById(user->id()));
    QCOMPARE(stored->bestScore(), QStringLiteral("37=30"));
    QCOMPARE(stored->fontSize(), 15);
}

void TestTrainHistoryService::bestScoreIgnoresOtherScoreForms()
{
    const int uid = m_fixture->userId();
    TrainingFixture::addHistory(uid, 37, "2015-03-05 10:00:00", "80% | 61%");
    TrainingFixture::addHistory(uid, 37, "2015-03-05 10:00:00", "2分钟");
    TrainingFixture::addHistory(uid, 37, "2015-03-05 10:00:00", "7");
    TrainHistoryService service;
    // Level-test and duration scores count as 0, so the only plain number, 7, is the best.
    QCOMPARE(service.updateBestScore(37), 7);
}

void TestTrainHistoryService::deleteUserHistoriesOnlyCurrentUser()
{
    const int other = TrainingFixture::addUser(QStringLiteral("trainee2"));
    TrainingFixture::addHistory(other, 33, "2015-03-05 10:00:00", "1% | 1%");
    TrainHistoryService service;
    QVERIFY(service.deleteUserHistories());
    // Only the current user's rows are deleted; the other user's row remains, so one row is left.
    QCOMPARE(rowCount("table7"), 1);
    QCOMPARE(service.levelTestCount(), 0);
}

QTEST_GUILESS_MAIN(TestTrainHistoryService)
#include "tst_trainhistoryservice.moc"
