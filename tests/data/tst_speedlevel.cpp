/*
 * Tests SpeedLevelTable's plain accessors and description(), which builds text from the level
 * together with lineCount and charsPerLine. Levels below 25, including zero and negatives, give
 * the one-glance form with the number of characters. Levels 25 to 60 give a lines-per-glance form,
 * levels 61 to 63 give a page form, and levels 64 and above give an empty string.
 */
#include "SpeedLevelTable.h"

#include <QtTest>

class TestSpeedLevel : public QObject
{
    Q_OBJECT

private slots:
    void accessorsKeepValues();
    void description_data();
    void description();
};

void TestSpeedLevel::accessorsKeepValues()
{
    SpeedLevelTable record;
    // A record built without arguments has no parent.
    QVERIFY(!record.parent());
    record.setLevel(41);
    // The setters keep values unchecked, a negative one included.
    record.setEyeStopTime(-5);
    record.setEyeJumpTime(120);
    record.setLineCount(2);
    record.setCharsPerLine(10);
    record.setSpeed(2400);
    QCOMPARE(record.level(), 41);
    QCOMPARE(record.eyeStopTime(), -5);
    QCOMPARE(record.eyeJumpTime(), 120);
    QCOMPARE(record.lineCount(), 2);
    QCOMPARE(record.charsPerLine(), 10);
    QCOMPARE(record.speed(), 2400);
}

void TestSpeedLevel::description_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1") << 1 << 1 << 2 << "一眼看2个字";
    QTest::newRow("0") << 0 << 1 << 3 << "一眼看3个字";
    QTest::newRow("negative") << -7 << 1 << 3 << "一眼看3个字";
    QTest::newRow("24") << 24 << 1 << 12 << "一眼看12个字";
    // Level 25 is given lineCount 9 yet still gets the one-line text, so that count is not read at
    // this level.
    QTest::newRow("25") << 25 << 9 << 12 << "一目一行  每行12个字";
    QTest::newRow("40") << 40 << 1 << 20 << "一目一行  每行20个字";
    // From 41 the text names several lines. These rows pass a lineCount equal to the line count
    // named, so they do not show which value it comes from.
    QTest::newRow("41") << 41 << 2 << 10 << "一目两行  每行10个字";
    QTest::newRow("46") << 46 << 2 << 10 << "一目两行  每行10个字";
    QTest::newRow("47") << 47 << 3 << 10 << "一目三行  每行10个字";
    QTest::newRow("49") << 49 << 3 << 10 << "一目三行  每行10个字";
    QTest::newRow("50") << 50 << 4 << 10 << "一目四行  每行10个字";
    QTest::newRow("51") << 51 << 4 << 10 << "一目四行  每行10个字";
    QTest::newRow("52") << 52 << 5 << 10 << "一目五行  每行10个字";
    QTest::newRow("53") << 53 << 5 << 10 << "一目五行  每行10个字";
    QTest::newRow("54") << 54 << 6 << 10 << "一目六行  每行10个字";
    QTest::newRow("55") << 55 << 7 << 10 << "一目七行  每行10个字";
    QTest::newRow("56") << 56 << 8 << 10 << "一目八行  每行10个字";
    QTest::newRow("57") << 57 << 10 << 10 << "一目十行  每行10个字";
    QTest::newRow("58") << 58 << 13 << 10 << "一目十三行  每行10个字";
    QTest::newRow("59") << 59 << 16 << 10 << "一目十六行  每行10个字";
    // At 60 the named line count stays fixed even with lineCount 99, while charsPerLine is still
    // used.
    QTest::newRow("60 ignores lineCount") << 60 << 99 << 30 << "一目十九行  每行30个字";
    // From 61 to 63 the page form reports lineCount as lines per page together with charsPerLine.
    QTest::newRow("61") << 61 << 30 << 35 << "一目一页  每页30行  每行35个字";
    QTest::newRow("63") << 63 << 42 << 40 << "一目一页  每页42行  每行40个字";
    // At 64 and above the description is empty.
    QTest::newRow("64") << 64 << 42 << 40 << "";
    QTest::newRow("1000") << 1000 << 42 << 40 << "";
}

void TestSpeedLevel::description()
{
    QFETCH(int, level);
    QFETCH(int, lines);
    QFETCH(int, chars);
    QFETCH(QString, expected);
    SpeedLevelTable record;
    record.setLevel(level);
    record.setLineCount(lines);
    record.setCharsPerLine(chars);
    QCOMPARE(record.description(), expected);
}

QTEST_GUILESS_MAIN(TestSpeedLevel)
#include "tst_speedlevel.moc"
