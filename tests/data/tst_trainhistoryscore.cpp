/*
 * Tests the pure text helpers behind training scores, mostly through QTest data rows.
 * TrainScoreText builds the score forms and parses them back, into a level-test value or a plain
 * number. BestScoreText::merge keeps "item=best" entries separated by RS and raises an item's
 * entry only when the new best is higher. The last test fixes RandomSource to a known sequence,
 * checks it across threads, then releases it.
 */
#include "BestScoreText.h"
#include "RandomSource.h"
#include "TrainScoreText.h"

#include <QThread>
#include <QtTest>

namespace {
// Record separator placed between the "item=best" entries of a best-score text.
const QString RS(QChar(0x1E));
}

class TestTrainHistoryScore : public QObject
{
    Q_OBJECT

private slots:
    void scoreTextForms_data();
    void scoreTextForms();
    void percentOf();
    void levelTestValue_data();
    void levelTestValue();
    void plainNumber_data();
    void plainNumber();
    void bestScoreMerge_data();
    void bestScoreMerge();
    void fixedRandomNumbersReachEveryThread();
};

void TestTrainHistoryScore::scoreTextForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("minutes") << TrainScoreText::minutes(2) << QStringLiteral("2分钟");
    // The expected value is given as UTF-8 bytes, so the check does not depend on how the source
    // file is encoded.
    QTest::newRow("grid") << TrainScoreText::gridSize(7) << QString::fromUtf8("7\xC3\x97" "7");
    QTest::newRow("not passed") << TrainScoreText::notPassed() << QStringLiteral("未通过");
    QTest::newRow("level test") << TrainScoreText::levelTest(80, 61) << QStringLiteral("80% | 61%");
    QTest::newRow("percent") << TrainScoreText::percent(77) << QStringLiteral("77%");
    QTest::newRow("full-width percent") << TrainScoreText::fullWidthPercent(77) << QString::fromUtf8("77\xEF\xBC\x85");
    QTest::newRow("number") << TrainScoreText::number(23) << QStringLiteral("23");
}

void TestTrainHistoryScore::scoreTextForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestTrainHistoryScore::percentOf()
{
    // The result is truncated: 7 of 9 is 77.7, which becomes 77. A total of 0 gives 0 rather than
    // dividing.
    QCOMPARE(TrainScoreText::percentOf(7, 9), 77);
    QCOMPARE(TrainScoreText::percentOf(9, 9), 100);
    QCOMPARE(TrainScoreText::percentOf(0, 9), 0);
    QCOMPARE(TrainScoreText::percentOf(3, 0), 0);
}

void TestTrainHistoryScore::levelTestValue_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("value");
    // The value is the average of the first two percentages with the fraction dropped: (80 + 61) /
    // 2 = 70 and (85 + 70) / 2 = 77.
    QTest::newRow("example") << "80% | 61%" << 70;
    QTest::newRow("fraction dropped") << "85% | 70%" << 77;
    QTest::newRow("equal") << "50% | 50%" << 50;
    QTest::newRow("zeros") << "0% | 0%" << 0;
    // A missing or unparsable second part counts as 0, so "80%" gives (80 + 0) / 2 = 40.
    QTest::newRow("one part") << "80%" << 40;
    QTest::newRow("second not a percentage") << "80% | abc" << 40;
    // Each part needs an ASCII percent sign, and the separator must be exactly " | "; otherwise
    // the parts count as 0.
    QTest::newRow("no percent sign") << "80 | 60" << 0;
    QTest::newRow("duration") << "2分钟" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("wrong separator") << "80%|60%" << 0;
    // Only the first two " | " parts are used. In "80% |  | 60%" the second part is empty, which
    // gives 40.
    QTest::newRow("third part left out") << "80% | 60% | 10%" << 70;
    QTest::newRow("empty first part") << " | 60%" << 30;
    QTest::newRow("empty second part") << "80% | " << 40;
    QTest::newRow("two separators in a row") << "80% |  | 60%" << 40;
    QTest::newRow("leading zeros") << "080% | 060%" << 70;
    QTest::newRow("ten digits") << "1000000000% | 0%" << 500000000;
    // A number too large for int counts as 0, giving (0 + 60) / 2 = 30, while ten digits that
    // still fit halve to 500000000.
    QTest::newRow("too large") << "3000000000% | 60%" << 30;
    QTest::newRow("digit and letter") << "8a% | 60%" << 30;
    QTest::newRow("full-width percent") << QString::fromUtf8("80\xEF\xBC\x85 | 60%") << 30;
}

void TestTrainHistoryScore::levelTestValue()
{
    QFETCH(QString, score);
    QFETCH(int, value);
    QCOMPARE(TrainScoreText::levelTestValue(score), value);
}

void TestTrainHistoryScore::plainNumber_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("value");
    // Only a string made wholly of digits gives its value, with leading zeros allowed; every other
    // score form gives 0.
    QTest::newRow("number") << "23" << 23;
    QTest::newRow("leading zero") << "07" << 7;
    QTest::newRow("level test") << "80% | 61%" << 0;
    QTest::newRow("duration") << "2分钟" << 0;
    QTest::newRow("grid") << QString::fromUtf8("7\xC3\x97" "7") << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestTrainHistoryScore::plainNumber()
{
    QFETCH(QString, score);
    QFETCH(int, value);
    QCOMPARE(TrainScoreText::plainNumber(score), value);
}

void TestTrainHistoryScore::bestScoreMerge_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("best");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("changed");
    QTest::newRow("empty") << "" << 37 << 20 << "37=20" << 20 << true;
    // Empty or whitespace-only text is replaced by the single new entry.
    QTest::newRow("blank only") << "  \t" << 37 << 20 << "37=20" << 20 << true;
    QTest::newRow("raised") << "37=20" << 37 << 23 << "37=23" << 23 << true;
    QTest::newRow("appended") << "37=23" << 38 << 9 << "37=23" + RS + "38=9" << 9 << true;
    // A stored best that is higher or equal is kept: merge returns it and reports no change.
    QTest::newRow("stored higher") << "37=30" << 37 << 25 << "37=30" << 30 << false;
    QTest::newRow("stored equal") << "37=30" << 37 << 30 << "37=30" << 30 << false;
    // Keys are compared by number, so "07" matches item 7, and the key is written back as it
    // stood.
    QTest::newRow("matched by number") << "07=5" << 7 << 8 << "07=8" << 8 << true;
    // Only the first entry for the item is rewritten; a later duplicate is left as it is.
    QTest::newRow("first of two entries") << "37=5" + RS + "37=50" << 37 << 9 << "37=9" + RS + "37=50" << 9 << true;
    QTest::newRow("middle entry") << "36=1" + RS + "37=2" + RS + "38=3" << 37 << 4
                                  << "36=1" + RS + "37=4" + RS + "38=3" << 4 << true;
    QTest::newRow("entry without =") << "37" << 37 << 6 << "37=6" << 6 << true;
    // An entry without "=" or with a non-numeric value counts as 0, so only a best above 0
    // rewrites it.
    QTest::newRow("entry without =, best 0") << "37" << 37 << 0 << "37" << 0 << false;
    QTest::newRow("value not a number") << "37=x" << 37 << 3 << "37=3" << 3 << true;
}

void TestTrainHistoryScore::bestScoreMerge()
{
    QFETCH(QString, before);
    QFETCH(int, item);
    QFETCH(int, best);
    QFETCH(QString, after);
    QFETCH(int, result);
    QFETCH(bool, changed);
    QString text = before;
    // didChange starts as the opposite of the expected flag, so the check passes only if merge
    // writes it.
    bool didChange = !changed;
    QCOMPARE(BestScoreText::merge(text, item, best, &didChange), result);
    QCOMPARE(text, after);
    QCOMPARE(didChange, changed);
}

void TestTrainHistoryScore::fixedRandomNumbersReachEveryThread()
{
    // The fixed values are shared by all threads and used in turn: 5 gives index 2 of 3 here, -1
    // gives index 2 on the worker, and next() is back at 5.
    RandomSource::fix({5, -1});
    QCOMPARE(RandomSource::pickIndex(3), 2);
    int onWorker = -1;
    QThread *worker = QThread::create([&] { onWorker = RandomSource::pickIndex(3); });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(onWorker, 2); // -1 lands on the last index
    QCOMPARE(RandomSource::next(), 5);
    RandomSource::release();
    // Once released, the numbers are non-negative and indexes stay below the bound.
    for (int i = 0; i < 50; ++i) {
        const int n = RandomSource::next();
        QVERIFY(n >= 0);
        QVERIFY(RandomSource::pickIndex(4) < 4);
    }
    // A bound of 0 gives index 0.
    QCOMPARE(RandomSource::pickIndex(0), 0);
}

QTEST_GUILESS_MAIN(TestTrainHistoryScore)
#include "tst_trainhistoryscore.moc"
