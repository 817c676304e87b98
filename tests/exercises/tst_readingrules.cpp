/*
 * Checks the pure drill rules behind the reading windows: step sizes, grid sides and run lengths
 * of the visual span drill, the Schulte grid material, the focus paths, and the pronunciation
 * drill's dot orders, word lists and scrambled pictures. Each slot either reads rows from its
 * _data partner or builds its own inputs, and then compares a rule's result with fixed
 * expectations. Most rules are free functions or static members called one at a time. The focus
 * tests instead drive one FocusMovePath object: setUp first, then repeated step calls, with
 * step(true) meaning the run time is up. The build uses QTEST_GUILESS_MAIN, so no widget is ever
 * created.
 */
#include "FocusMovePath.h"
#include "PronunciationRules.h"
#include "ScrambledImage.h"
#include "SchulteMaterial.h"
#include "TextScrambler.h"
#include "VisionRangeRules.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

// The drill rules of visual span, focus movement and pronunciation
// suppression, without any window.
class TestReadingRules : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void maxStepIndex_data();
    void maxStepIndex();
    void squarePoints();
    void ringRadius_data();
    void ringRadius();
    void figureBounces();
    void firstGridSide_data();
    void firstGridSide();
    void gridRunLength_data();
    void gridRunLength();
    void lineLengths_data();
    void lineLengths();

    void gridMaterial_data();
    void gridMaterial();
    void digits();

    void circleEndsAtTop_data();
    void circleEndsAtTop();
    void horizontalWave();
    void verticalWaveInterval();
    void crossing();
    void crossingEndsAtTopLeft();
    void textStops_data();
    void textStops();

    void dotOrders_data();
    void dotOrders();
    void wordLists();
    void scrambledImage_data();
    void scrambledImage();
};

void TestReadingRules::steps_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("length");
    // The rows fix the rounding: 605 and 614 both give a unit of 60, but 604 gives 59. A side of 5
    // gives 0. The expected step length is half the unit, rounded down (59 gives 29).
    QTest::newRow("605") << 605 << 60 << 30;
    QTest::newRow("614") << 614 << 60 << 30;
    QTest::newRow("604") << 604 << 59 << 29;
    QTest::newRow("tiny") << 5 << 0 << 0;
}

void TestReadingRules::steps()
{
    QFETCH(int, side);
    QFETCH(int, unit);
    QFETCH(int, length);
    // The second argument, 5, is held fixed in every row, so only the side varies.
    QCOMPARE(VisionRangeRules::stepUnit(side, 5), unit);
    QCOMPARE(VisionRangeRules::stepLength(unit), length);
}

void TestReadingRules::maxStepIndex_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("steps");
    // The step count rises by 2 at levels 11, 21, 31 and 41, and stays at 2 below level 11 and at
    // 10 from level 41 up to 70. Level 40 still gives 8, which pins each threshold to a level
    // ending in 1.
    QTest::newRow("0 clamped") << 0 << 2;
    QTest::newRow("10") << 10 << 2;
    QTest::newRow("11") << 11 << 4;
    QTest::newRow("21") << 21 << 6;
    QTest::newRow("31") << 31 << 8;
    QTest::newRow("40") << 40 << 8;
    QTest::newRow("41") << 41 << 10;
    QTest::newRow("70 clamped") << 70 << 10;
}

void TestReadingRules::maxStepIndex()
{
    QFETCH(int, level);
    QFETCH(int, steps);
    QCOMPARE(VisionRangeRules::maxStepIndex(level), steps);
}

void TestReadingRules::squarePoints()
{
    // The 16 points run clockwise in screen coordinates (y grows downwards), starting at the top
    // middle and spaced half a side apart. Index 4 is the right middle, index 8 the bottom middle
    // and index 12 the left middle.
    const QVector<QPointF> points = VisionRangeRules::squarePoints(300);
    QCOMPARE(points.size(), 16);
    QCOMPARE(points.first(), QPointF(0, -300));
    QCOMPARE(points.at(1), QPointF(150, -300));
    QCOMPARE(points.at(4), QPointF(300, 0));
    QCOMPARE(points.at(8), QPointF(0, 300));
    QCOMPARE(points.at(12), QPointF(-300, 0));
    QCOMPARE(points.last(), QPointF(-150, -300));
    // Odd half sides are halved in floating point.
    QCOMPARE(VisionRangeRules::squarePoints(3).at(1), QPointF(1.5, -3));
    // A zero half side collapses every point onto the origin rather than failing.
    for (const QPointF &p : VisionRangeRules::squarePoints(0))
        QCOMPARE(p, QPointF(0, 0));
}

void TestReadingRules::ringRadius_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("stepIndex");
    QTest::addColumn<bool>("shrinking");
    QTest::addColumn<int>("next");
    // With step length 30 and dot radius 5, the size at a step index is index × 30, so index 2
    // gives 60. Growing adds 30 (5 gives 35) but stops at the size (55 gives 60, not 85).
    // Shrinking subtracts 30 (90 gives 60) but never goes below the size (70 gives 60). At index 0
    // a growing ring becomes 0, while a shrinking one ends at the dot radius of 5.
    QTest::newRow("grows") << 5 << 2 << false << 35;
    QTest::newRow("cut to the size") << 55 << 2 << false << 60;
    QTest::newRow("at size 0 stays the dot") << 5 << 0 << false << 0;
    QTest::newRow("shrinks") << 90 << 2 << true << 60;
    QTest::newRow("raised to the size") << 70 << 2 << true << 60;
    QTest::newRow("raised to the dot") << 20 << 0 << true << 5;
}

void TestReadingRules::ringRadius()
{
    QFETCH(int, radius);
    QFETCH(int, stepIndex);
    QFETCH(bool, shrinking);
    QFETCH(int, next);
    // The fixed arguments are the step length of 30 and the dot radius of 5 that the rows above
    // rely on.
    QCOMPARE(VisionRangeRules::nextRingRadius(radius, stepIndex, 30, 5, shrinking), next);
}

void TestReadingRules::figureBounces()
{
    int k = 0;
    bool shrinking = false;
    QList<int> sizes{k};
    // bounce turns round at each bound, so eight calls between 0 and 2 trace two full up-and-down
    // cycles and end back at 0.
    for (int i = 0; i < 8; ++i) {
        VisionRangeRules::bounce(k, shrinking, 0, 2);
        sizes << k;
    }
    QCOMPARE(sizes, (QList<int>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
    int n = 30;
    shrinking = true; // left from another course
    // Sitting on the lower bound with a leftover shrinking flag must still move up (30 gives 31),
    // not below 30.
    VisionRangeRules::bounce(n, shrinking, 30, 40);
    QCOMPARE(n, 31);
}

void TestReadingRules::firstGridSide_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("side");
    // Side n first appears at level (n−1)²+1, so 5 gives 3, 10 gives 4, 17 gives 5 and 50 gives 8.
    // Levels below 5 keep the smallest side 2, and the side never goes above 8, even at level 70.
    const QList<QPair<int, int>> rows{{0, 2},  {1, 2},  {4, 2},  {5, 3},  {9, 3},  {10, 4}, {16, 4}, {17, 5},
                                      {25, 5}, {26, 6}, {36, 6}, {37, 7}, {49, 7}, {50, 8}, {63, 8}, {70, 8}};
    for (const auto &row : rows)
        QTest::addRow("level %d", row.first) << row.first << row.second;
}

void TestReadingRules::firstGridSide()
{
    QFETCH(int, level);
    QFETCH(int, side);
    QCOMPARE(VisionRangeRules::firstGridSide(level), side);
}

void TestReadingRules::gridRunLength_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("length");
    // Side 6 keeps the given base of 120000. Larger sides get fixed longer runs that do not grow
    // by an even step (7 gives 180000, 8 gives 200000).
    QTest::newRow("6") << 6 << 120000;
    QTest::newRow("7") << 7 << 180000;
    QTest::newRow("8") << 8 << 200000;
    QTest::newRow("9") << 9 << 250000;
    QTest::newRow("10") << 10 << 300000;
}

void TestReadingRules::gridRunLength()
{
    QFETCH(int, side);
    QFETCH(int, length);
    QCOMPARE(VisionRangeRules::gridRunLength(side, 120000), length);
}

void TestReadingRules::lineLengths_data()
{
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("shortest");
    // Each row is ten fewer than the longest line but never below 2: 12 gives 2, 13 gives 3 and 40
    // gives 30. The short 5 is held at 2.
    QTest::newRow("12") << 12 << 2;
    QTest::newRow("5") << 5 << 2;
    QTest::newRow("13") << 13 << 3;
    QTest::newRow("40") << 40 << 30;
}

void TestReadingRules::lineLengths()
{
    QFETCH(int, longest);
    QFETCH(int, shortest);
    QCOMPARE(VisionRangeRules::minCharsPerLine(longest), shortest);
}

void TestReadingRules::gridMaterial_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("source");
    // The array is indexed by side minus 2, so entry 0 is the source quoted under the 2×2 grid and
    // entry 8 the one under the 10×10 grid.
    const char *sources[] = {"慧眸达", "名言", "名言", "慧眸达", "名言", "长歌行", "慧眸达", "慧眸达", "慧眸达"};
    for (int n = 2; n <= 10; ++n)
        QTest::addRow("%d", n) << n << QString::fromUtf8(sources[n - 2]);
}

void TestReadingRules::gridMaterial()
{
    QFETCH(int, side);
    QFETCH(QString, source);
    const QStringList text = SchulteMaterial::gridText(side);
    // Each grid entry must be exactly one character, and there must be one per cell.
    QCOMPARE(text.size(), side * side);
    for (const QString &c : text)
        QCOMPARE(c.size(), 1);
    const QString hint = SchulteMaterial::hint(side);
    QVERIFY(hint.contains(QStringLiteral("—— ") + source + QStringLiteral("</")));
    // Grids up to 3×3 put the attribution inline in a font tag; larger grids put it in a
    // right-aligned div.
    const QString attribution = side <= 3 ? QStringLiteral("<font style='font-size:11pt;font-style:italic;margin-right:5px;'>")
                                          : QStringLiteral("<div align='right' style='font-size:11pt;font-style:italic;margin-right:5px;'>");
    QVERIFY(hint.contains(attribution));
    // The hint's words, stripped of the attribution, tags and punctuation,
    // begin with the grid's text (side 7 leaves out the poem's last word).
    QString words = hint.left(hint.indexOf(attribution));
    // Tags go first, then punctuation and white space (\p{P} and \s), so only the hint's readable
    // characters are left to compare with the grid text.
    words.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    words.remove(QRegularExpression(QStringLiteral("[\\p{P}\\s]")));
    QVERIFY2(words.startsWith(text.join(QString())), qPrintable(words));
    // At most one character beyond the grid is allowed, which is the one extra word left over at
    // side 7.
    QVERIFY(words.size() <= side * side + 1);
    // Every character clicked in order is found by the hint's search from
    // one place further on for each click.
    int searchPos = 0;
    // This replays the window's highlighting search: each click searches from a start one place
    // further on. The index found must still be strictly after the previous match, so repeated
    // characters are matched in order.
    int lastFound = -1;
    for (const QString &c : text) {
        const int i = hint.indexOf(c, searchPos);
        QVERIFY2(i > lastFound, qPrintable(c));
        lastFound = i;
        ++searchPos;
    }
}

void TestReadingRules::digits()
{
    // Digit grids list 1 up to side², as decimal strings in order.
    QCOMPARE(SchulteMaterial::digits(2), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(SchulteMaterial::digits(10).size(), 100);
    QCOMPARE(SchulteMaterial::digits(10).last(), QStringLiteral("100"));
    // Text grids exist only for sides 2 to 10; 1 and 11 give an empty list.
    QVERIFY(SchulteMaterial::gridText(1).isEmpty());
    QVERIFY(SchulteMaterial::gridText(11).isEmpty());
}

void TestReadingRules::circleEndsAtTop_data()
{
    QTest::addColumn<int>("stepsBeforeTimeUp");
    QTest::newRow("going forward") << 300;
    QTest::newRow("going backward") << 1200;
    QTest::newRow("at the start") << 0;
}

void TestReadingRules::circleEndsAtTop()
{
    QFETCH(int, stepsBeforeTimeUp);
    FocusMovePath path;
    // With a width of 800, a height of 600 and a margin of 10, the circle radius is 290, i.e. half
    // the smaller side less the margin. The centre starts at the top of the circle, (0, −290).
    path.setUp(0, 800, 600, 10);
    QCOMPARE(path.circleRadius(), 290);
    QCOMPARE(path.centre(), QPointF(0, -290));
    for (int i = 0; i < stepsBeforeTimeUp; ++i)
        QVERIFY(path.step(false));
    int steps = 0;
    // After the time is up, step keeps returning true until the path is back at the top. The 2000
    // bound stops an endless loop from hanging the test.
    while (path.step(true))
        QVERIFY(++steps < 2000);
    // Back at the top, whichever way it was going.
    QVERIFY(std::abs(path.centre().x()) < 290 * 0.0071);
    QVERIFY(path.centre().y() < -289.9);
}

void TestReadingRules::horizontalWave()
{
    FocusMovePath path;
    path.setUp(1, 800, 600, 10);
    // The horizontal wave starts at the left edge (x = −400) on the centre line.
    QCOMPARE(path.centre(), QPointF(-400, 0));
    const QVector<QPointF> wave = path.wavePoints();
    // There are 1601 points from −400 to 400, 0.5 apart in x.
    QCOMPARE(wave.size(), 1601);
    QCOMPARE(wave.first().x(), -400.0);
    QCOMPARE(wave.last().x(), 400.0);
    // Three full periods: the wave crosses 0 at both ends and the middle.
    QVERIFY(std::abs(wave.at(800).y()) < 1e-3);
    QVERIFY(std::abs(wave.last().y()) < 1e-3);
    double lowest = 0;
    for (const QPointF &p : wave)
        lowest = qMin(lowest, p.y());
    // The lowest point is −290, the same amplitude as the circle's radius, checked within 0.1.
    QVERIFY(lowest < -289.9 && lowest >= -290.0);
    // 1600 steps to the far end, then back.
    for (int i = 0; i < 1600; ++i)
        QVERIFY(path.step(false));
    QCOMPARE(path.centre().x(), 400.0);
    QVERIFY(path.step(false));
    // One step past the right end turns the path round; it moves back by the same 0.5.
    QCOMPARE(path.centre().x(), 399.5);
    // Time up between the ends: goes on to the near end.
    int steps = 0;
    while (path.step(true))
        ++steps;
    // From 399.5 back to −400 is 799.5 / 0.5 = 1599 more steps that return true, so the time-up
    // run finishes at the near end instead of stopping midway.
    QCOMPARE(steps, 1599);
    QCOMPARE(path.centre().x(), -400.0);
}

void TestReadingRules::verticalWaveInterval()
{
    // The expected interval for 800×600 with margin 10 is 13.
    QCOMPARE(FocusMovePath::verticalWaveInterval(800, 600, 10), 13);
    FocusMovePath path;
    path.setUp(2, 800, 600, 10);
    QCOMPARE(path.centre(), QPointF(0, -300));
    QVERIFY(path.step(false));
    // The vertical wave starts at the top edge. One step moves it 0.5 scaled by height over width:
    // 0.5 × 600 / 800 = 0.375.
    QCOMPARE(path.centre().y(), -300 + 0.5 * 600 / 800);
}

void TestReadingRules::crossing()
{
    FocusMovePath path;
    path.setUp(3, 800, 600, 10);
    const QVector<QPointF> corners = path.corners();
    // The corners are listed in the order they are visited: top left, bottom right, top right,
    // bottom left, each at ±290.
    QCOMPARE(corners, (QVector<QPointF>{{-290, -290}, {290, 290}, {290, -290}, {-290, 290}}));
    QCOMPARE(path.centre(), QPointF(-290, -290));
    // The diagonal TL to BR, then the right side upwards.
    QVERIFY(path.step(false));
    // Each step moves 1.5 along both axes on a diagonal, and 1.5 along one axis on a side.
    QCOMPARE(path.centre(), QPointF(-288.5, -288.5));
    while (path.centre().x() < 290)
        QVERIFY(path.step(false));
    // After reaching a corner, the next step already lies on the next leg, so each check below
    // confirms the direction of the new leg.
    QVERIFY(path.step(false));
    QCOMPARE(path.centre(), QPointF(290, 288.5));
    while (path.centre().y() > -290)
        QVERIFY(path.step(false));
    QVERIFY(path.step(false));
    QCOMPARE(path.centre(), QPointF(288.5, -288.5));
    while (path.centre().x() > -290)
        QVERIFY(path.step(false));
    QVERIFY(path.step(false));
    QCOMPARE(path.centre(), QPointF(-290, 288.5));
    while (path.centre().y() > -290)
        QVERIFY(path.step(false));
    QVERIFY(path.step(false));
    // The fourth leg, up the left side, leads back onto the first diagonal, so the crossing
    // repeats.
    QCOMPARE(path.centre(), QPointF(-288.5, -288.5));
}

void TestReadingRules::crossingEndsAtTopLeft()
{
    FocusMovePath path;
    path.setUp(3, 700, 700, 10);
    int steps = 0;
    // A time-up signalled from the very first step still runs a full lap. The step count must pass
    // 1000, and it must end at the top-left corner (±340 for 700×700).
    while (path.step(true))
        QVERIFY(++steps < 5000);
    QCOMPARE(path.centre().x(), -340.0);
    QVERIFY(path.centre().y() <= -340.0);
    QVERIFY(steps > 1000);
}

void TestReadingRules::textStops_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QVector<QPoint>>("stops");
    // In a 600×400 area, rows alternate left and right ends at y = 0, 100, …, 400. Columns
    // alternate top and bottom at x = 0, 150, …, 600. Both give ten stops.
    QTest::newRow("rows") << 4
                          << QVector<QPoint>{{0, 0},   {600, 0},   {0, 100},  {600, 100}, {0, 200},
                                             {600, 200}, {0, 300}, {600, 300}, {0, 400},  {600, 400}};
    QTest::newRow("columns") << 5
                             << QVector<QPoint>{{0, 0},   {0, 400},   {150, 0}, {150, 400}, {300, 0},
                                                {300, 400}, {450, 0}, {450, 400}, {600, 0}, {600, 400}};
}

void TestReadingRules::textStops()
{
    QFETCH(int, course);
    QFETCH(QVector<QPoint>, stops);
    QCOMPARE(FocusMovePath::textStops(course, 600, 400), stops);
}

void TestReadingRules::dotOrders_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("varying");
    // Letters stand for dot indexes (A is 0). Course 0 uses two dots; courses 1 and 2 share one
    // four-dot order, and they differ only in the varying rhythm.
    QTest::newRow("0") << 0 << "ABAAABABBB" << false;
    QTest::newRow("1") << 1 << "ABCCCDABBBCDAAABCDDD" << false;
    QTest::newRow("2") << 2 << "ABCCCDABBBCDAAABCDDD" << true;
}

void TestReadingRules::dotOrders()
{
    QFETCH(int, course);
    QFETCH(QString, letters);
    QFETCH(bool, varying);
    QString shown;
    // Each dot index is turned into a letter so that a whole order compares as one string.
    for (int dot : PronunciationRules::dotOrder(course))
        shown += QChar('A' + dot);
    QCOMPARE(shown, letters);
    QCOMPARE(PronunciationRules::varyingRhythm(course), varying);
    // The varying rhythm is also on for courses 3 and 4, so only courses 0 and 1 keep a steady
    // beat.
    QVERIFY(PronunciationRules::varyingRhythm(3) && PronunciationRules::varyingRhythm(4));
}

void TestReadingRules::wordLists()
{
    // Carriage returns, empty lines and surrounding spaces are all dropped.
    QCOMPARE(PronunciationRules::splitWords(QStringLiteral("苹果\r\n\n 老虎 \n")), (QStringList{"苹果", "老虎"}));
    const TextScrambler scrambler;
    for (int k = 1; k <= 4; ++k) {
        // The four word lists are Qt resources :/files/w1 to :/files/w4.
        QFile file(QStringLiteral(":/files/w%1").arg(k));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString stored = QString::fromUtf8(file.readAll());
        // Stored encoded, not as plain words.
        QVERIFY(!stored.contains(QLatin1Char('\n')));
        const QStringList words = PronunciationRules::splitWords(scrambler.decode(stored));
        QVERIFY2(words.size() >= 30, qPrintable(QString::number(k)));
        for (const QString &word : words)
            QVERIFY(word.size() >= 1 && word.size() <= 6);
    }
    // Only list 0 and list 3 have their colours pinned here.
    QCOMPARE(PronunciationRules::wordColour(0), QStringLiteral("#0000FF"));
    QCOMPARE(PronunciationRules::wordColour(3), QStringLiteral("#FF9900"));
}

void TestReadingRules::scrambledImage_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("scrambled");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("jpeg") << QByteArray("JPEG") << true << true;
    QTest::newRow("png") << QByteArray("PNG") << true << true;
    QTest::newRow("stored plain") << QByteArray("PNG") << false << false;
    QTest::newRow("no picture") << QByteArray() << true << false;
    QTest::newRow("missing") << QByteArray("missing") << true << false;
}

void TestReadingRules::scrambledImage()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, scrambled);
    QFETCH(bool, decodes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file name stays .jpg whatever format is really written, so the loader must not rely on
    // the extension.
    const QString path = dir.filePath(QStringLiteral("A0000000001.jpg"));
    if (format != "missing") {
        QByteArray bytes("no picture at all");
        // An empty format writes the plain bytes "no picture at all" instead of an encoded image.
        // The "missing" row writes no file at all.
        if (!format.isEmpty()) {
            QImage image(80, 60, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QBuffer buffer(&bytes);
            bytes.clear();
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            // The image is encoded into the byte array through a QBuffer; clear() first removes
            // the placeholder text.
            QVERIFY(image.save(&buffer, format.constData()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // TextScrambler::xorBytes scrambles the bytes on disk. An unscrambled PNG is expected to
        // fail to load, so the loader always unscrambles before decoding.
        file.write(scrambled ? TextScrambler().xorBytes(bytes) : bytes);
    }
    const QImage image = loadScrambledImage(path);
    // Only a scrambled real image decodes; plain images, non-images and a missing file all give a
    // null QImage.
    QCOMPARE(!image.isNull(), decodes);
    if (decodes)
        QCOMPARE(image.size(), QSize(80, 60));
    // Decoded in memory only.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), format == "missing" ? 0 : 1);
}

// QTEST_GUILESS_MAIN creates only a core application, which is enough for QImage and QBuffer work.
QTEST_GUILESS_MAIN(TestReadingRules)
#include "tst_readingrules.moc"
