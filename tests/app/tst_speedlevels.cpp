/*
 * Checks the speed-level rules in two ways. The per-level functions (jump time, characters per
 * line, line count, speed and stop time) are compared against a fixed table of 63 rows. The
 * SpeedLevelTable records that initSpeedLevels puts in AppConst::speedLevels are compared against
 * the same table. The records are read by index level - 1, so each test that reads them calls
 * initSpeedLevels first, and that call must be able to run again without changing the set. Levels
 * below 1 or above 63 are expected to read as level 1 or level 63.
 */
#include "AppConst.h"
#include "SpeedLevelTable.h"
#include "SpeedLevels.h"

#include <QtTest>

class TestSpeedLevels : public QObject
{
    Q_OBJECT

private slots:
    void rulesOfLevel_data();
    void rulesOfLevel();
    void tableHoldsOneRecordPerLevelInOrder();
    void buildingTwiceKeepsOneSet();
    void regularLevelsTakeSixHundredMillisecondsPerGlance();
    void levelsOutsideTheTableReadAsTheNearest();
};

void TestSpeedLevels::rulesOfLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("stop");

    // The band edges of the jump time and the regular rows.
    QTest::newRow("1") << 1 << 300 << 2 << 1 << 100 << 900;
    // Level 1 differs from the rows after it: its jump and stop times add to 1200 rather than 600,
    // and it shows 2 characters per line, while levels 2 to 40 show as many characters as their
    // level.
    QTest::newRow("2") << 2 << 300 << 2 << 1 << 200 << 300;
    QTest::newRow("5") << 5 << 300 << 5 << 1 << 500 << 300;
    // At each band edge the jump time drops by 50 ms and the stop time rises by 50 ms, so the sum
    // stays at 600: level 5 is 300 + 300, level 6 is 250 + 350.
    QTest::newRow("6") << 6 << 250 << 6 << 1 << 600 << 350;
    QTest::newRow("10") << 10 << 250 << 10 << 1 << 1000 << 350;
    QTest::newRow("11") << 11 << 200 << 11 << 1 << 1100 << 400;
    QTest::newRow("20") << 20 << 200 << 20 << 1 << 2000 << 400;
    QTest::newRow("21") << 21 << 150 << 21 << 1 << 2100 << 450;
    QTest::newRow("30") << 30 << 150 << 30 << 1 << 3000 << 450;
    QTest::newRow("31") << 31 << 100 << 31 << 1 << 3100 << 500;
    QTest::newRow("40") << 40 << 100 << 40 << 1 << 4000 << 500;
    // From level 41 on every row is irregular.
    QTest::newRow("41") << 41 << 100 << 10 << 2 << 2400 << 400;
    QTest::newRow("42") << 42 << 100 << 12 << 2 << 2800 << 414;
    QTest::newRow("43") << 43 << 100 << 15 << 2 << 3500 << 414;
    QTest::newRow("44") << 44 << 100 << 20 << 2 << 4400 << 445;
    QTest::newRow("45") << 45 << 100 << 26 << 2 << 5600 << 457;
    QTest::newRow("46") << 46 << 100 << 32 << 2 << 7000 << 448;
    QTest::newRow("47") << 47 << 100 << 38 << 3 << 8700 << 686;
    QTest::newRow("48") << 48 << 100 << 40 << 3 << 10600 << 579;
    QTest::newRow("49") << 49 << 100 << 40 << 3 << 12600 << 471;
    QTest::newRow("50") << 50 << 100 << 40 << 4 << 15000 << 540;
    QTest::newRow("51") << 51 << 100 << 40 << 4 << 17900 << 436;
    QTest::newRow("52") << 52 << 100 << 40 << 5 << 21300 << 463;
    QTest::newRow("53") << 53 << 100 << 40 << 5 << 25400 << 372;
    QTest::newRow("54") << 54 << 100 << 40 << 6 << 30200 << 376;
    QTest::newRow("55") << 55 << 100 << 40 << 7 << 36000 << 366;
    QTest::newRow("56") << 56 << 100 << 40 << 8 << 42900 << 347;
    QTest::newRow("57") << 57 << 100 << 40 << 10 << 51100 << 369;
    QTest::newRow("58") << 58 << 100 << 40 << 13 << 60900 << 412;
    QTest::newRow("59") << 59 << 100 << 40 << 16 << 72500 << 429;
    QTest::newRow("60") << 60 << 100 << 40 << 19 << 86400 << 427;
    QTest::newRow("61") << 61 << 100 << 40 << 22 << 102800 << 413;
    QTest::newRow("62") << 62 << 100 << 40 << 29 << 122500 << 468;
    QTest::newRow("63") << 63 << 100 << 40 << 42 << 154700 << 551;
}

void TestSpeedLevels::rulesOfLevel()
{
    QFETCH(int, level);
    QFETCH(int, jump);
    QFETCH(int, chars);
    QFETCH(int, lines);
    QFETCH(int, speed);
    QFETCH(int, stop);

    // rulesOfLevel is the first test, so for its first row these calls run before any
    // initSpeedLevels call, with no table built yet.
    QCOMPARE(eyeJumpTimeOfLevel(level), jump);
    QCOMPARE(charsPerLineOfLevel(level), chars);
    QCOMPARE(lineCountOfLevel(level), lines);
    QCOMPARE(speedOfLevel(level), speed);
    QCOMPARE(eyeStopTimeOfLevel(level), stop);

    initSpeedLevels();
    QCOMPARE(AppConst::speedLevels.size(), speedLevelCount);
    // The list holds level 1 at index 0, so level 63 is the last record, at index 62.
    const SpeedLevelTable *record = AppConst::speedLevels.at(level - 1);
    QCOMPARE(record->level(), level);
    QCOMPARE(record->eyeJumpTime(), jump);
    QCOMPARE(record->charsPerLine(), chars);
    QCOMPARE(record->lineCount(), lines);
    QCOMPARE(record->speed(), speed);
    QCOMPARE(record->eyeStopTime(), stop);
}

void TestSpeedLevels::tableHoldsOneRecordPerLevelInOrder()
{
    initSpeedLevels();
    QCOMPARE(speedLevelCount, 63);
    QCOMPARE(AppConst::speedLevels.size(), 63);
    for (int i = 0; i < AppConst::speedLevels.size(); ++i) {
        QCOMPARE(AppConst::speedLevels.at(i)->level(), i + 1);
        // On failure, the message gives the level (index + 1) whose stop time is not positive.
        QVERIFY2(AppConst::speedLevels.at(i)->eyeStopTime() > 0, qPrintable(QString::number(i + 1)));
    }
}

void TestSpeedLevels::buildingTwiceKeepsOneSet()
{
    initSpeedLevels();
    // Comparing the pointer as well as the size catches a second call that replaces the records
    // with new ones or appends another set.
    SpeedLevelTable *first = AppConst::speedLevels.first();
    initSpeedLevels();
    QCOMPARE(AppConst::speedLevels.size(), speedLevelCount);
    QCOMPARE(AppConst::speedLevels.first(), first);
}

void TestSpeedLevels::regularLevelsTakeSixHundredMillisecondsPerGlance()
{
    // Level 1 is left out: its 300 ms jump and 900 ms stop add to 1200.
    for (int level = 2; level <= 40; ++level)
        QCOMPARE(eyeJumpTimeOfLevel(level) + eyeStopTimeOfLevel(level), 600);
}

void TestSpeedLevels::levelsOutsideTheTableReadAsTheNearest()
{
    initSpeedLevels();
    // Out-of-range levels read as the nearest end: 0 and -5 read as level 1 (hence 2 characters
    // per line), and 64 reads as 63.
    QCOMPARE(speedOfLevel(0), speedOfLevel(1));
    QCOMPARE(lineCountOfLevel(64), lineCountOfLevel(63));
    QCOMPARE(charsPerLineOfLevel(-5), 2);
    // A user who has no level yet (0) or a corrupt one still finds a record.
    QCOMPARE(speedLevelRecord(0)->level(), 1);
    QCOMPARE(speedLevelRecord(42)->level(), 42);
    // speedLevelRecord clamps the same way, so 1000 gives the level-63 record, while an in-range
    // level such as 42 gets its own.
    QCOMPARE(speedLevelRecord(1000)->level(), 63);
}

QTEST_GUILESS_MAIN(TestSpeedLevels)
#include "tst_speedlevels.moc"
