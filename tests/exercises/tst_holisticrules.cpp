/*
 * Checks the holistic-perception rules that need no window: the stage size and square, how many
 * items a turn draws, how shapes split into three kinds, the four answer options, the difficulty
 * options, the character passage and its text groups, and the random placement of boxes. Random
 * draws are pinned with RandomSource::fix before a call, and cleanup releases them after every
 * test so pinned draws do not carry into the next. Placement tests run with a ManualClock on the
 * stack and pass a callback that placeRandomRect calls once per try; returning false from it stops
 * the search.
 */
#include "HolisticRules.h"
#include "ManualClock.h"
#include "RandomSource.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

// The holistic-perception rules without a window: counts, options, the
// difficulty options, the passage and the placement on the stage.
class TestHolisticRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void stage_data();
    void stage();
    void itemCountSpansHalfToFull_data();
    void itemCountSpansHalfToFull();
    void shapeSplitAddsUp();
    void answerOptions_data();
    void answerOptions();
    void difficulty_data();
    void difficulty();

    void passageIsPlainCharacters();
    void textGroupsStayInThePassage();

    void collision_data();
    void collision();
    void placedBoxesAreFreeAndOnTheStage();
    void stageNotLargerThanTheBoxGivesUpAtOnce_data();
    void stageNotLargerThanTheBoxGivesUpAtOnce();
    void fullStageGivesUpAfterTheTryLimit();
    void placementGivesUpAfterItsTime_data();
    void placementGivesUpAfterItsTime();
    void stopDuringATryLeavesThePlacesAlone();
};

// Runs after every test function, including failed ones.
void TestHolisticRules::cleanup()
{
    RandomSource::release();
}

void TestHolisticRules::stage_data()
{
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("side");
    // The side is two thirds of the view height, rounded down: 800 gives 533.33, so 533, and 601
    // gives 400.67, so 400.
    QTest::newRow("800") << 800 << 533;
    QTest::newRow("601") << 601 << 400;
    QTest::newRow("2") << 2 << 1;
    // A view 1 high gives a side of 0, an empty stage.
    QTest::newRow("1") << 1 << 0;
}

void TestHolisticRules::stage()
{
    QFETCH(int, viewHeight);
    QFETCH(int, side);
    QCOMPARE(HolisticRules::stageSide(viewHeight), side);
    const QRectF stage = HolisticRules::stageRect(side);
    // The stage is square and centred on the scene origin.
    QCOMPARE(stage.center(), QPointF(0, 0));
    QCOMPARE(stage.width(), double(side));
    QCOMPARE(stage.height(), double(side));
}

void TestHolisticRules::itemCountSpansHalfToFull_data()
{
    QTest::addColumn<int>("countLevel");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // The count lies between half the level, rounded down, and the level itself: level 5 gives 2
    // to 5, level 63 gives 31 to 63.
    QTest::newRow("4") << 4 << 2 << 4;
    QTest::newRow("5") << 5 << 2 << 5;
    QTest::newRow("63") << 63 << 31 << 63;
    QTest::newRow("0") << 0 << 0 << 0;
}

void TestHolisticRules::itemCountSpansHalfToFull()
{
    QFETCH(int, countLevel);
    QFETCH(int, low);
    QFETCH(int, high);
    QSet<int> seen;
    // With both ends checked, the size check proves that no count between them is missing from the
    // 200 pinned draws.
    for (int number = 0; number < 200; ++number) {
        RandomSource::fix({number});
        seen << HolisticRules::itemCount(countLevel);
    }
    QList<int> counts = seen.values();
    std::sort(counts.begin(), counts.end());
    QCOMPARE(counts.first(), low);
    QCOMPARE(counts.last(), high);
    QCOMPARE(counts.size(), high - low + 1);
}

void TestHolisticRules::shapeSplitAddsUp()
{
    for (int n = 0; n <= 63; ++n) {
        for (int a = 0; a < 12; ++a) {
            RandomSource::fix({a, 11 - a});
            const QVector<int> counts = HolisticRules::shapeSplit(n);
            QCOMPARE(counts.size(), 3);
            QCOMPARE(counts[0] + counts[1] + counts[2], n);
            // The first two kinds stay between a sixth and a third of n, rounded down, and the
            // third gets at least a third; for n = 12 the first two get 2 to 4 each.
            for (int k = 0; k < 2; ++k) {
                QVERIFY2(counts[k] >= n / 6 && counts[k] <= n / 3, qPrintable(QString::number(n)));
            }
            QVERIFY(counts[2] >= n / 3);
        }
    }
    // Below six a kind may get nothing.
    RandomSource::fix({0, 0});
    // For n = 5, n / 6 is 0, so draws of 0 leave both first kinds empty and the third takes all
    // five.
    QCOMPARE(HolisticRules::shapeSplit(5), (QVector<int>{0, 0, 5}));
}

void TestHolisticRules::answerOptions_data()
{
    QTest::addColumn<int>("rightValue");
    QTest::addColumn<bool>("zeroAllowed");
    // The lowest option of every list the random draws can give.
    QTest::addColumn<QList<int>>("lowest");

    // Options are four consecutive numbers that hold the right value; a right value of 0 still
    // starts at 0, giving 0 to 3, even when zero is not allowed.
    QTest::newRow("0") << 0 << false << QList<int>{0};
    QTest::newRow("1") << 1 << false << QList<int>{1};
    QTest::newRow("2") << 2 << false << QList<int>{1, 2};
    // Without zero allowed the lowest option is never below 1, so right value 3 can start at 1, 2
    // or 3.
    QTest::newRow("3") << 3 << false << QList<int>{1, 2, 3};
    QTest::newRow("4") << 4 << false << QList<int>{1, 2, 3, 4};
    // For 9 the lowest option runs from 9 - 3 = 6 up to 9.
    QTest::newRow("9") << 9 << false << QList<int>{6, 7, 8, 9};
    QTest::newRow("course 1: 0") << 0 << true << QList<int>{0};
    QTest::newRow("course 1: 1") << 1 << true << QList<int>{0, 1};
    QTest::newRow("course 1: 2") << 2 << true << QList<int>{0, 1, 2};
    QTest::newRow("course 1: 3") << 3 << true << QList<int>{0, 1, 2, 3};
    QTest::newRow("course 1: 8") << 8 << true << QList<int>{5, 6, 7, 8};
}

void TestHolisticRules::answerOptions()
{
    QFETCH(int, rightValue);
    QFETCH(bool, zeroAllowed);
    QFETCH(QList<int>, lowest);
    QSet<int> seen;
    // The 36 pinned draw pairs collect each lowest option the rules can give for this row.
    for (int first = 0; first < 6; ++first) {
        for (int second = 0; second < 6; ++second) {
            RandomSource::fix({first, second});
            const QVector<int> options = HolisticRules::answerOptions(rightValue, zeroAllowed);
            QCOMPARE(options.size(), 4);
            QVERIFY(options.contains(rightValue));
            for (int k = 1; k < 4; ++k)
                QCOMPARE(options[k], options[0] + k);
            seen << options[0];
        }
    }
    QList<int> found = seen.values();
    std::sort(found.begin(), found.end());
    QCOMPARE(found, lowest);
}

void TestHolisticRules::difficulty_data()
{
    QTest::addColumn<int>("userLevel");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("countLevel");
    QTest::addColumn<int>("atStart");
    QTest::newRow("30, III") << 30 << 2 << 5 << 5;
    QTest::newRow("30, none") << 30 << -1 << 30 << 30;
    QTest::newRow("30, II") << 30 << 1 << 7 << 7;
    // startCountLevel raises 3 and 0 to 4, while 5, 7, 30 and 70 stay as they are.
    QTest::newRow("7, I") << 7 << 0 << 3 << 4;
    QTest::newRow("0, none") << 0 << -1 << 0 << 4;
    QTest::newRow("70, none") << 70 << -1 << 70 << 70;
}

void TestHolisticRules::difficulty()
{
    QFETCH(int, userLevel);
    QFETCH(int, option);
    QFETCH(int, countLevel);
    QFETCH(int, atStart);
    QCOMPARE(HolisticRules::countLevel(userLevel, option), countLevel);
    QCOMPARE(HolisticRules::startCountLevel(countLevel), atStart);
}

void TestHolisticRules::passageIsPlainCharacters()
{
    const QString passage = HolisticRules::passage();
    // 231 characters, each inside the CJK unified ideographs block and none a punctuation mark or
    // a space, so any slice of it is plain characters.
    QCOMPARE(passage.size(), 231);
    for (const QChar c : passage) {
        QVERIFY2(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF, qPrintable(QString(c)));
        QVERIFY(!c.isPunct() && !c.isSpace());
    }
}

void TestHolisticRules::textGroupsStayInThePassage()
{
    const QString passage = HolisticRules::passage();
    RandomSource::fix({0});
    // The draw picks where the group starts: 0 gives the first two characters and 229 the last
    // two, since 231 - 2 = 229 is the last possible start.
    QCOMPARE(HolisticRules::randomTextGroup(passage, 2), passage.left(2));
    RandomSource::fix({229});
    QCOMPARE(HolisticRules::randomTextGroup(passage, 2), passage.right(2));
    RandomSource::fix({230});
    // A draw of 230 wraps back to the first group instead of running off the end.
    QCOMPARE(HolisticRules::randomTextGroup(passage, 2), passage.left(2));
    // A text shorter than the group comes back whole.
    QCOMPARE(HolisticRules::randomTextGroup(QStringLiteral("春"), 2), QStringLiteral("春"));
}

void TestHolisticRules::collision_data()
{
    QTest::addColumn<QRectF>("other");
    QTest::addColumn<bool>("collides");
    // Against the box (0, 0, 20, 20).
    QTest::newRow("same place") << QRectF(0, 0, 20, 20) << true;
    QTest::newRow("overlapping") << QRectF(10, 5, 20, 20) << true;
    // Touching an edge or a corner counts as a collision, so boxes that only touch are kept apart
    // by placement.
    QTest::newRow("touching the right edge") << QRectF(20, 0, 20, 20) << true;
    QTest::newRow("touching the bottom edge") << QRectF(3, 20, 20, 20) << true;
    QTest::newRow("touching a corner") << QRectF(-20, -20, 20, 20) << true;
    // A gap of half a unit is already free.
    QTest::newRow("half a unit right") << QRectF(20.5, 0, 20, 20) << false;
    QTest::newRow("one unit above") << QRectF(0, -21, 20, 20) << false;
    QTest::newRow("diagonally apart") << QRectF(21, 21, 20, 20) << false;
    // A box that encloses the other collides with it.
    QTest::newRow("around it") << QRectF(-5, -5, 40, 40) << true;
}

void TestHolisticRules::collision()
{
    QFETCH(QRectF, other);
    QFETCH(bool, collides);
    const QRectF box(0, 0, 20, 20);
    QCOMPARE(HolisticRules::collides(box, other), collides);
    // Both argument orders are checked, so collides must be symmetric.
    QCOMPARE(HolisticRules::collides(other, box), collides);
}

void TestHolisticRules::placedBoxesAreFreeAndOnTheStage()
{
    ManualClock clock;
    const QRectF stage = HolisticRules::stageRect(300);
    QList<QRectF> placed;
    int tries = 0;
    for (int i = 0; i < 40; ++i) {
        // The callback lets the search go on by returning true; counting its calls shows it runs
        // at least once per placed box.
        const HolisticRules::Placement p = HolisticRules::placeRandomRect(stage, placed, 20, 20, [&] {
            ++tries;
            return true;
        });
        QVERIFY(!p.stopped);
        QVERIFY(!p.rect.isEmpty());
        // Each placement is appended to placed, so later boxes have to avoid it.
        QCOMPARE(placed.last(), p.rect);
    }
    QCOMPARE(placed.size(), 40);
    for (int i = 0; i < placed.size(); ++i) {
        // Every box lies wholly inside the 300 stage, and no two boxes collide, touching included.
        QVERIFY(stage.contains(placed[i]));
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY(!HolisticRules::collides(placed[i], placed[j]));
    }
    QVERIFY(tries >= 40);
}

void TestHolisticRules::stageNotLargerThanTheBoxGivesUpAtOnce_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // In every row the stage is not larger than the box, which includes being only half a unit
    // larger, matching it in height, or having no size at all; placement then gives up before any
    // try, without a stop, and leaves placed empty.
    QTest::newRow("smaller") << 13 << 20.0 << 20.0;
    QTest::newRow("same size") << 20 << 20.0 << 20.0;
    QTest::newRow("less than a unit larger") << 20 << 19.5 << 19.5;
    QTest::newRow("too low for a text") << 40 << 30.0 << 40.0;
    QTest::newRow("no stage") << 0 << 20.0 << 20.0;
}

void TestHolisticRules::stageNotLargerThanTheBoxGivesUpAtOnce()
{
    QFETCH(int, side);
    QFETCH(double, width);
    QFETCH(double, height);
    ManualClock clock;
    QList<QRectF> placed;
    int tries = 0;
    const HolisticRules::Placement p =
        HolisticRules::placeRandomRect(HolisticRules::stageRect(side), placed, width, height, [&] {
            ++tries;
            return true;
        });
    QVERIFY(p.rect.isEmpty());
    QVERIFY(!p.stopped);
    QCOMPARE(tries, 0);
    QVERIFY(placed.isEmpty());
}

void TestHolisticRules::fullStageGivesUpAfterTheTryLimit()
{
    // The clock does not move: only the try limit ends the search.
    ManualClock clock;
    const QRectF stage = HolisticRules::stageRect(100);
    // The whole stage is already taken, so every try collides and only placementTryLimit ends the
    // search; placed keeps its one entry.
    QList<QRectF> placed{stage};
    int tries = 0;
    const HolisticRules::Placement p = HolisticRules::placeRandomRect(stage, placed, 20, 20, [&] {
        ++tries;
        return true;
    });
    QVERIFY(p.rect.isEmpty());
    QVERIFY(!p.stopped);
    QCOMPARE(tries, HolisticRules::placementTryLimit);
    QCOMPARE(placed.size(), 1);
}

void TestHolisticRules::placementGivesUpAfterItsTime_data()
{
    QTest::addColumn<qint64>("wallClockChange");
    QTest::newRow("wall clock steady") << qint64(0);
    // The search's time is its own, whatever the wall clock does meanwhile.
    QTest::newRow("wall clock set back") << qint64(-60000);
    QTest::newRow("wall clock set forward") << qint64(60000);
}

void TestHolisticRules::placementGivesUpAfterItsTime()
{
    QFETCH(qint64, wallClockChange);
    ManualClock clock;
    const QRectF stage = HolisticRules::stageRect(100);
    QList<QRectF> placed{stage};
    int tries = 0;
    const HolisticRules::Placement p = HolisticRules::placeRandomRect(stage, placed, 20, 20, [&] {
        // On the first try the wall clock jumps by the row's change, and each try advances the
        // clock 30 ms.
        if (++tries == 1)
            clock.setWallClock(clock.msecsSinceEpoch() + wallClockChange);
        clock.advance(30);
        return true;
    });
    QVERIFY(p.rect.isEmpty());
    // Tries start at 0, 30, ..., 180 ms; at 210 ms the time is up.
    QCOMPARE(tries, 7);
}

void TestHolisticRules::stopDuringATryLeavesThePlacesAlone()
{
    ManualClock clock;
    const QRectF stage = HolisticRules::stageRect(300);
    QList<QRectF> placed;
    // The callback returns false on the first try, which stops the search at once.
    const HolisticRules::Placement p = HolisticRules::placeRandomRect(stage, placed, 20, 20, [] { return false; });
    QVERIFY(p.stopped);
    QVERIFY(p.rect.isEmpty());
    QVERIFY(placed.isEmpty());
}

QTEST_GUILESS_MAIN(TestHolisticRules)
#include "tst_holisticrules.moc"
