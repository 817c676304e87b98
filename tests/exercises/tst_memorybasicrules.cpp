/*
 * Tests the rules of three memory drills without a window: the digit-order grid's rows, shuffle
 * and result text; the digit-count question's draw, counting, options, highlighting and answer
 * marks; and the picture-recall round's grid sizing, file listing and picture draw, plus the built
 * scrambled pictures and the answer sounds. Randomness comes from RandomSource::fix, fed either
 * short hand-written lists or long streams from stream(), and cleanup releases it after every test
 * so no fixed draws carry over. FakeLoader stands in for image decoding in the draw tests, tagging
 * which path each image came from and which paths fail.
 */
#include "AnswerOptionMarks.h"
#include "ContrastRatio.h"
#include "DigitCountQuestion.h"
#include "DigitOrderGrid.h"
#include "PictureRecallRound.h"
#include "RandomSource.h"
#include "ScrambledImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

namespace {

// A long deterministic stream of draws for RandomSource::fix, one per seed.
QList<int> stream(quint32 seed, int length = 4000)
{
    QList<int> numbers;
    // The seed is multiplied into the starting state, and each step is a linear congruential
    // update whose unsigned overflow wraps modulo 2^32; the shift drops the top bit so every draw
    // fits a non-negative int.
    quint32 state = seed * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        numbers.append(int(state >> 1));
    }
    return numbers;
}

QStringList pictureNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("resource/xztp/P%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    return names;
}

// Decodes every name except the broken ones; counts the loads.
struct FakeLoader
{
    QSet<QString> broken;
    int loads = 0;
    // Broken paths decode to a null image; any other path gives a 2x2 image filled from its hash
    // and tagged with the path under the key "path", so a test can tell which file produced each
    // image. Every call is counted, broken or not.
    QImage operator()(const QString &path)
    {
        ++loads;
        if (broken.contains(path))
            return QImage();
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(qHash(path));
        image.setText(QStringLiteral("path"), path);
        return image;
    }
};

} // namespace

// The rules of the basic memory drills, without a window: the digit-order
// rows, the counting questions and the picture-recall draws.
class TestMemoryBasicRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void digitOrderRows_data();
    void digitOrderRows();
    void digitOrderShuffleIsAPermutation();
    void digitOrderShuffleSwapsDrawnPlaces();
    void digitOrderResultText_data();
    void digitOrderResultText();

    void countTargets();
    void countQuestionInvariants();
    void countQuestionAllZeroDraws();
    void countInStaysInsideCells_data();
    void countInStaysInsideCells();
    void countOptions_data();
    void countOptions();
    void countTexts();
    void countOptionMarks_data();
    void countOptionMarks();

    void pictureGridFits_data();
    void pictureGridFits();
    void pictureShownSize_data();
    void pictureShownSize();
    void pictureFrames();
    void listFiles();
    void listFilesWithoutFolder();
    void drawEachPictureOnce();
    void drawInThePartsOrder();
    void drawRefusesTooFewPictures_data();
    void drawRefusesTooFewPictures();
    void drawDropsABrokenPictureAndGoesOn();

    void builtPictures();
    void answerSounds();
};

void TestMemoryBasicRules::cleanup()
{
    // Runs after every test function, so fixed draws set by one test never feed the next.
    RandomSource::release();
}

void TestMemoryBasicRules::digitOrderRows_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QList<int>>("rightClicks");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("row");

    // Each row replays the right clicks from 1, checking each against the expected number before
    // stepping with next, then checks the five-number row shown for the expected number. In the
    // odd course 1 is followed by 3 and 3 by 5, and the rows shown for 3 and 5 start at 2 and 4.
    QTest::newRow("numbers, start") << 0 << QList<int>{} << 1 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("numbers after 1 2 3") << 0 << QList<int>{1, 2, 3} << 4 << QList<int>{4, 5, 6, 7, 8};
    // With no clicks the replay check is skipped, so this row checks only the row shown for 41.
    QTest::newRow("numbers after 1..40") << 0 << QList<int>{} << 41 << QList<int>{41, 42, 43, 44, 45};
    QTest::newRow("odd, start") << 1 << QList<int>{} << 1 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("odd after 1") << 1 << QList<int>{1} << 3 << QList<int>{2, 3, 4, 5, 6};
    QTest::newRow("odd after 1 3") << 1 << QList<int>{1, 3} << 5 << QList<int>{4, 5, 6, 7, 8};
}

void TestMemoryBasicRules::digitOrderRows()
{
    QFETCH(int, course);
    QFETCH(QList<int>, rightClicks);
    QFETCH(int, expected);
    QFETCH(QList<int>, row);

    // Both courses start with 1 as the first number to click.
    int next = 1;
    for (int click : rightClicks) {
        QCOMPARE(click, next);
        next = DigitOrderGrid::next(course, next);
    }
    if (!rightClicks.isEmpty())
        QCOMPARE(next, expected);
    QCOMPARE(DigitOrderGrid::numbers(course, expected), row);
    QVERIFY(row.contains(expected));
    // The grid has exactly as many cells as a row has numbers.
    QCOMPARE(DigitOrderGrid::rows * DigitOrderGrid::cols, 5);
}

void TestMemoryBasicRules::digitOrderShuffleIsAPermutation()
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        RandomSource::fix(stream(seed));
        // Sorting the result must give back the input for each of twenty seeds, so the shuffle
        // only moves values and never loses or repeats one.
        QList<int> shuffled = DigitOrderGrid::shuffled({7, 8, 9, 10, 11});
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, (QList<int>{7, 8, 9, 10, 11}));
    }
}

void TestMemoryBasicRules::digitOrderShuffleSwapsDrawnPlaces()
{
    // Five swaps of the places drawn in pairs: (0,4), (1,3), (0,0), (2,2), (4,1).
    RandomSource::fix({0, 4, 1, 3, 0, 0, 2, 2, 4, 1});
    // From 1 2 3 4 5, swapping places 0 and 4 gives 5 2 3 4 1, swapping 1 and 3 gives 5 4 3 2 1,
    // the two self-swaps change nothing, and swapping 4 and 1 gives 5 1 3 2 4.
    QCOMPARE(DigitOrderGrid::shuffled({1, 2, 3, 4, 5}), (QList<int>{5, 1, 3, 2, 4}));
}

void TestMemoryBasicRules::digitOrderResultText_data()
{
    QTest::addColumn<int>("historyBest");
    QTest::addColumn<int>("runBest");
    QTest::addColumn<QString>("text");
    // A history best of 0 gives a text with only this run's best.
    QTest::newRow("first run") << 0 << 7 << "本次训练最好成绩是数字“7”。";
    QTest::newRow("with a best") << 23 << 1 << "您的历史最好成绩是数字“23”，本次训练最好成绩是数字“1”。";
}

void TestMemoryBasicRules::digitOrderResultText()
{
    QFETCH(int, historyBest);
    QFETCH(int, runBest);
    QFETCH(QString, text);
    QCOMPARE(DigitOrderGrid::resultText(historyBest, runBest), text);
}

void TestMemoryBasicRules::countTargets()
{
    const QStringList targets = DigitCountQuestion::targets();
    // 81 targets: first digits 1 to 9, each with the nine second digits that differ from it,
    // listed in ascending order, so "11" is skipped between "10" and "12".
    QCOMPARE(targets.size(), 81);
    QCOMPARE(targets.first(), QStringLiteral("10"));
    QCOMPARE(targets.at(1), QStringLiteral("12"));
    QCOMPARE(targets.last(), QStringLiteral("98"));
    for (const QString &target : targets) {
        QCOMPARE(target.size(), 2);
        QVERIFY(target.at(0) != target.at(1));
        QVERIFY(target.at(0) != QLatin1Char('0'));
    }
}

void TestMemoryBasicRules::countQuestionInvariants()
{
    // A cell must be exactly five digits, and a red mark must wrap exactly two digits.
    const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    const QRegularExpression red(QStringLiteral("<font color=red>([0-9]{2})</font>"));
    // Two hundred seeded draws, each held to the same invariants.
    for (quint32 seed = 1; seed <= 200; ++seed) {
        RandomSource::fix(stream(seed));
        const DigitCountQuestion question = DigitCountQuestion::draw();
        QVERIFY(DigitCountQuestion::targets().contains(question.target));
        QCOMPARE(question.cells.size(), 25);
        for (const QString &cell : question.cells)
            QVERIFY2(fiveDigits.match(cell).hasMatch(), qPrintable(cell));
        // Every insertion survives, so at least that many are there; chance
        // occurrences may add to them.
        QVERIFY(question.inserted >= 5 && question.inserted <= 20);
        QVERIFY2(question.rightCount >= question.inserted, qPrintable(QString::number(seed)));
        QCOMPARE(question.rightCount, DigitCountQuestion::countIn(question.cells, question.target));

        // The four options are consecutive, include the right count and never go below 2.
        QCOMPARE(question.options.size(), 4);
        QVERIFY(question.options.contains(question.rightCount));
        for (int i = 1; i < 4; ++i)
            QCOMPARE(question.options.at(i), question.options.at(0) + i);
        QVERIFY(question.options.first() >= 2);

        // The red marks show exactly the occurrences counted.
        int marked = 0;
        for (const QString &cell : question.cells) {
            const QString shown = DigitCountQuestion::highlighted(cell, question.target);
            auto matches = red.globalMatch(shown);
            while (matches.hasNext()) {
                QCOMPARE(matches.next().captured(1), question.target);
                ++marked;
            }
            // Stripping the font tags must give back the cell, so highlighting only adds markup
            // and leaves every digit in place.
            QString plain = shown;
            plain.remove(QStringLiteral("<font color=red>")).remove(QStringLiteral("</font>"));
            QCOMPARE(plain, cell);
        }
        // The total of marks across all cells equals the count, so highlighted and countIn agree
        // on every occurrence.
        QCOMPARE(marked, question.rightCount);
    }
}

void TestMemoryBasicRules::countQuestionAllZeroDraws()
{
    // Target "10" over zeros, five insertions each at the first place left:
    // the neighbours of an insertion are never written over.
    RandomSource::fix({0});
    const DigitCountQuestion question = DigitCountQuestion::draw();
    QCOMPARE(question.target, QStringLiteral("10"));
    QCOMPARE(question.inserted, 5);
    // The first two cells each hold two insertions, at places 0 and 2, and the third holds the
    // fifth at place 0; the right count equals the 5 inserted, so no other cell holds the target
    // by chance.
    QCOMPARE(question.cells.mid(0, 4),
             (QStringList{QStringLiteral("10100"), QStringLiteral("10100"), QStringLiteral("10000"),
                          QStringLiteral("00000")}));
    QCOMPARE(question.rightCount, 5);
    // With every draw 0 the right count takes the first place, so the options run upward from 5,
    // as in the "first" row of countOptions.
    QCOMPARE(question.options, (QList<int>{5, 6, 7, 8}));
}

void TestMemoryBasicRules::countInStaysInsideCells_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("count");
    // Counting is per cell, so a "5" ending one cell and a "6" starting the next are no match.
    // "37370" holds two and "00037" one, giving 3; in "73737" the target sits at places 1 and 3,
    // while "73" does not count.
    QTest::newRow("across two cells") << QStringList{"12345", "67890"} << "56" << 0;
    QTest::newRow("twice in a cell") << QStringList{"37370", "00037"} << "37" << 3;
    QTest::newRow("reversed is no match") << QStringList{"73737"} << "37" << 2;
    QTest::newRow("none") << QStringList{"11111"} << "12" << 0;
}

void TestMemoryBasicRules::countInStaysInsideCells()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, target);
    QFETCH(int, count);
    QCOMPARE(DigitCountQuestion::countIn(cells, target), count);
}

void TestMemoryBasicRules::countOptions_data()
{
    QTest::addColumn<int>("rightCount");
    QTest::addColumn<int>("place");
    QTest::addColumn<QList<int>>("options");
    // place is where the right count sits among four consecutive options, so they start at
    // rightCount minus place: 7 at place 3 gives 4 to 7, and the smallest right count a draw can
    // have, 5, at the last place gives 2 to 5, the lower bound of 2 checked in
    // countQuestionInvariants.
    QTest::newRow("first") << 7 << 0 << QList<int>{7, 8, 9, 10};
    QTest::newRow("last") << 7 << 3 << QList<int>{4, 5, 6, 7};
    QTest::newRow("smallest count") << 5 << 3 << QList<int>{2, 3, 4, 5};
}

void TestMemoryBasicRules::countOptions()
{
    QFETCH(int, rightCount);
    QFETCH(int, place);
    QFETCH(QList<int>, options);
    QCOMPARE(DigitCountQuestion::optionsFor(rightCount, place), options);
}

void TestMemoryBasicRules::countTexts()
{
    QCOMPARE(DigitCountQuestion::questionText(5, QStringLiteral("37")), QStringLiteral("第5题：“37”出现的次数？"));
    // Each occurrence is wrapped on its own, and the "1" between them stays plain.
    QCOMPARE(DigitCountQuestion::highlighted(QStringLiteral("37137"), QStringLiteral("37")),
             QStringLiteral("<font color=red>37</font>1<font color=red>37</font>"));
}

void TestMemoryBasicRules::countOptionMarks_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("rightCount");
    QTest::addColumn<int>("mark");
    using Mark = AnswerOptionMarks::Mark;
    // The mark depends on whether the option's value is the chosen one and whether it is the right
    // count; all three are passed as text.
    QTest::newRow("chosen and right") << 12 << 12 << 12 << int(Mark::ChosenRight);
    QTest::newRow("chosen and wrong") << 11 << 11 << 12 << int(Mark::ChosenWrong);
    QTest::newRow("right, not chosen") << 12 << 11 << 12 << int(Mark::Right);
    QTest::newRow("neither") << 13 << 11 << 12 << int(Mark::Other);
}

void TestMemoryBasicRules::countOptionMarks()
{
    QFETCH(int, value);
    QFETCH(int, chosen);
    QFETCH(int, rightCount);
    QFETCH(int, mark);
    using Mark = AnswerOptionMarks::Mark;
    const Mark got = AnswerOptionMarks::markOf(QString::number(value), QString::number(chosen), QString::number(rightCount));
    QCOMPARE(int(got), mark);

    // Every option's text, open or answered, reads on the drill area: 4.5:1.
    for (Mark each : {Mark::Open, got}) {
        const double ratio = ContrastRatio::between(AnswerOptionMarks::textColour(each), DigitCountQuestion::background());
        QVERIFY2(ratio >= ContrastRatio::readable, qPrintable(QString::number(ratio)));
    }
    // The chosen one is framed in its text colour, the others are not framed.
    const QString style = AnswerOptionMarks::optionStyle(got);
    const bool framed = got == Mark::ChosenRight || got == Mark::ChosenWrong;
    // The frame is looked for as a solid border in the exact colour name of the text, so a frame
    // in any other colour fails too.
    QCOMPARE(style.contains(QStringLiteral("solid ") + AnswerOptionMarks::textColour(got).name()), framed);
    QVERIFY(style.contains(QStringLiteral("QRadioButton:disabled")));
    // The right one and the chosen wrong one each stand apart from the rest.
    QCOMPARE(AnswerOptionMarks::textColour(got) == AnswerOptionMarks::textColour(Mark::Other), got == Mark::Other);
}

void TestMemoryBasicRules::pictureGridFits_data()
{
    QTest::addColumn<QSize>("area");
    // The drill area of the frame at 1024x768, 1366x768 and 1920x1080, and
    // areas too small for a picture.
    QTest::newRow("1024x768") << QSize(724, 768);
    QTest::newRow("1366x768") << QSize(1066, 768);
    QTest::newRow("1920x1080") << QSize(1620, 1080);
    QTest::newRow("odd sizes") << QSize(733, 561);
    // Tiny areas must still give a picture of at least 1x1, and the fit checks below are skipped
    // for areas narrower than 100.
    QTest::newRow("tiny") << QSize(20, 10);
}

void TestMemoryBasicRules::pictureGridFits()
{
    QFETCH(QSize, area);
    const QSize picture = PictureRecallRound::pictureSize(area);
    QVERIFY(picture.width() >= 1 && picture.height() >= 1);
    if (area.width() < 100)
        return;
    // Five framed pictures, a gap between two and at either edge.
    const int side = PictureRecallRound::side;
    // Each picture has a frame on both sides, and side pictures in a row leave side + 1 gaps, so
    // with five a row spans 5 pictures, 10 frame widths and 6 gaps.
    const int frame = 2 * PictureRecallRound::frameWidth;
    const int gaps = (side + 1) * PictureRecallRound::gap;
    QVERIFY(side * (picture.width() + frame) + gaps <= area.width());
    QVERIFY(side * (picture.height() + frame) + gaps <= area.height());
    // And little is left over: no more than a pixel per picture.
    QVERIFY(side * (picture.width() + frame + 1) + gaps > area.width());
}

void TestMemoryBasicRules::pictureShownSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("shown");
    // Pictures are scaled to fit the room with their aspect kept and are never enlarged: 400x300
    // into 130 wide scales by 130/400 to 130 by 97.5, shown as 97, and 300x400 into 100 high
    // scales by 1/4 to 75x100. An empty image size yields the whole room.
    QTest::newRow("wide picture, tall room") << QSize(400, 300) << QSize(130, 140) << QSize(130, 97);
    QTest::newRow("tall picture, wide room") << QSize(300, 400) << QSize(200, 100) << QSize(75, 100);
    QTest::newRow("small picture is not blown up") << QSize(60, 40) << QSize(130, 140) << QSize(60, 40);
    QTest::newRow("no picture") << QSize() << QSize(130, 140) << QSize(130, 140);
}

void TestMemoryBasicRules::pictureShownSize()
{
    QFETCH(QSize, image);
    QFETCH(QSize, room);
    QFETCH(QSize, shown);
    QCOMPARE(PictureRecallRound::shownSize(image, room), shown);
}

void TestMemoryBasicRules::pictureFrames()
{
    using Frame = PictureRecallRound::Frame;
    // An answered picture that is neither the answer nor the choice shows
    // no frame.
    QCOMPARE(PictureRecallRound::frameColour(Frame::Plain).alpha(), 0);
    // The marks of the answer sheets.
    QCOMPARE(PictureRecallRound::markPicture(Frame::Right), QStringLiteral(":/sdxl/gou"));
    QCOMPARE(PictureRecallRound::markPicture(Frame::Wrong), QStringLiteral(":/sdxl/cha"));
    QCOMPARE(PictureRecallRound::markPicture(Frame::Plain), QString());
    // Both frames stand out on the drill area's grey: 3:1, as WCAG asks of
    // the parts of a graphic that carry its meaning.
    for (Frame frame : {Frame::Right, Frame::Wrong})
        QVERIFY(ContrastRatio::between(PictureRecallRound::frameColour(frame), QColor(0xC9, 0xC9, 0xC9)) >= 3.0);
}

// Builds a program folder holding picture files, a text file, a file named with a temp_ prefix, a
// subfolder and a symbolic link; listFiles gets the program folder and returns paths relative to
// it in name order, leaving out the subfolder, the temp_ file and the link.
void TestMemoryBasicRules::listFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir program(dir.path());
    QVERIFY(program.mkpath(QStringLiteral("resource/xztp/sub")));
    for (const char *name : {"b.jpg", "a.png", "notes.txt", "temp_a.png"}) {
        QFile file(program.filePath(QStringLiteral("resource/xztp/") + QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QFile::link(program.filePath(QStringLiteral("resource/xztp/b.jpg")),
                        program.filePath(QStringLiteral("resource/xztp/link.jpg"))));
    // Every regular file counts, whatever its name; decoding sorts them out.
    QCOMPARE(PictureRecallRound::listFiles(dir.path()),
             (QStringList{"resource/xztp/a.png", "resource/xztp/b.jpg", "resource/xztp/notes.txt"}));
}

void TestMemoryBasicRules::listFilesWithoutFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With no resource/xztp folder under the program folder the list is empty.
    QVERIFY(PictureRecallRound::listFiles(dir.path()).isEmpty());
}

void TestMemoryBasicRules::drawEachPictureOnce()
{
    // With exactly 25 names the round must use every one once: the list is left as it was, each
    // name is loaded once, and each image, by its path tag, matches the path in the same cell.
    // Twenty seeds vary the order.
    const QStringList names = pictureNames(25);
    for (quint32 seed = 1; seed <= 20; ++seed) {
        RandomSource::fix(stream(seed));
        QStringList files = names;
        FakeLoader loader;
        PictureRecallRound round;
        // std::ref makes the round's calls reach this loader, so loads counts every decode the
        // round does.
        QVERIFY(round.draw(&files, std::ref(loader)));
        QCOMPARE(files, names);
        QCOMPARE(round.images.size(), 25);
        QCOMPARE(loader.loads, 25);
        QStringList drawn = round.paths;
        std::sort(drawn.begin(), drawn.end());
        QCOMPARE(drawn, names);
        QVERIFY(round.answerIndex >= 0 && round.answerIndex < 25);
        for (int i = 0; i < 25; ++i)
            QCOMPARE(round.images.at(i).text(QStringLiteral("path")), round.paths.at(i));
    }
}

void TestMemoryBasicRules::drawInThePartsOrder()
{
    // Target pick, then row and column, then each other cell from the rest.
    RandomSource::fix({3, 1, 2, 0});
    QStringList files = pictureNames(30);
    FakeLoader loader;
    PictureRecallRound round;
    QVERIFY(round.draw(&files, std::ref(loader)));
    // Draws 3, 1 and 2: the target is file 3, placed at row 1, column 2, which is cell 1 × 5 + 2 =
    // 7.
    QCOMPARE(round.answerIndex, 7);
    QCOMPARE(round.paths.at(7), files.at(3));
    // The draws go on 0, 3, 1, 2, 0, ... over the pool without the target.
    QStringList pool = files;
    pool.removeAt(3);
    const QList<int> draws{0, 3, 1, 2};
    for (int cell = 0, d = 0; cell < 25; ++cell) {
        if (cell == 7)
            continue;
        // The test expects the four fixed draws to repeat. Each is taken modulo the pool's current
        // size and removes that file, so cell 0 gets file 0, and cell 1 takes index 3 of what
        // remains, which is file 5.
        QCOMPARE(round.paths.at(cell), pool.takeAt(draws.at(d++ % 4) % pool.size()));
    }
}

void TestMemoryBasicRules::drawRefusesTooFewPictures_data()
{
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("broken");
    QTest::addColumn<int>("left");
    // A round needs 25 usable pictures, so 24 are refused; a broken file is removed from the list
    // once tried, so 24 good and 1 broken end with 24.
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("24") << 24 << 0 << 24;
    QTest::newRow("24 and a broken one") << 24 << 1 << 24;
    // Broken files are dropped as they are tried, until too few are left.
    QTest::newRow("only broken ones") << 0 << 30 << 24;
}

void TestMemoryBasicRules::drawRefusesTooFewPictures()
{
    QFETCH(int, good);
    QFETCH(int, broken);
    QFETCH(int, left);
    for (quint32 seed = 1; seed <= 10; ++seed) {
        RandomSource::fix(stream(seed));
        // Good names come first, broken ones after them.
        QStringList files = pictureNames(good + broken);
        FakeLoader loader;
        for (int i = 0; i < broken; ++i)
            loader.broken.insert(files.at(good + i));
        PictureRecallRound round;
        // A refused draw leaves the round empty with answerIndex -1, and the list keeps only what
        // was not dropped.
        QVERIFY(!round.draw(&files, std::ref(loader)));
        QVERIFY(round.images.isEmpty());
        QVERIFY(round.paths.isEmpty());
        QCOMPARE(round.answerIndex, -1);
        QCOMPARE(files.size(), left);
    }
}

void TestMemoryBasicRules::drawDropsABrokenPictureAndGoesOn()
{
    QStringList files = pictureNames(27);
    FakeLoader loader;
    // Files 0 and 5 are broken, leaving 25 good ones.
    loader.broken = {files.at(0), files.at(5)};
    // The first pick is the broken target: it goes, and the next pick is taken.
    RandomSource::fix({0});
    PictureRecallRound round;
    QVERIFY(round.draw(&files, std::ref(loader)));
    QCOMPARE(files.size(), 25);
    // QSet order is unspecified, so the first and last of its two values together cover both
    // broken files.
    QVERIFY(!files.contains(loader.broken.values().first()));
    QVERIFY(!files.contains(loader.broken.values().last()));
    QStringList drawn = round.paths;
    std::sort(drawn.begin(), drawn.end());
    // With both broken files gone, the 25 left are exactly the pictures drawn.
    QCOMPARE(drawn, files);

    // Gone for good: the next question draws from the 25 left.
    loader.loads = 0;
    QVERIFY(round.draw(&files, std::ref(loader)));
    // One load per picture: no broken file is tried again.
    QCOMPARE(loader.loads, 25);
}

void TestMemoryBasicRules::builtPictures()
{
    // Forty scrambled pictures of 320 x 240, no two alike, none readable
    // without unscrambling.
    const QDir programDir(QDir::cleanPath(QStringLiteral(BUILT_XZTP "/../..")));
    const QStringList files = PictureRecallRound::listFiles(programDir.path());
    QCOMPARE(files.size(), 40);
    QSet<QByteArray> seen;
    for (const QString &file : files) {
        const QString path = programDir.filePath(file);
        QVERIFY2(QImage(path).isNull(), qPrintable(path));
        const QImage image = loadScrambledImage(path);
        QCOMPARE(image.size(), QSize(320, 240));
        // Each picture is reduced to 16x12 in one fixed format, and its raw bytes serve as a
        // fingerprint; a repeated fingerprint marks two pictures as alike.
        const QImage small = image.scaled(16, 12).convertToFormat(QImage::Format_RGB32);
        const QByteArray pixels(reinterpret_cast<const char *>(small.constBits()), int(small.sizeInBytes()));
        QVERIFY2(!seen.contains(pixels), qPrintable(path));
        seen.insert(pixels);
    }
}

void TestMemoryBasicRules::answerSounds()
{
    // Short WAV sounds, the right one rising and the wrong one low.
    for (const QString &sound : {QStringLiteral(":/sounds/anwserOK"), QStringLiteral(":/sounds/anwserError")}) {
        QFile file(sound);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sound));
        const QByteArray wav = file.readAll();
        // The checks read a canonical 44-byte WAV header: "RIFF" at 0, "WAVE" at 8 and the
        // little-endian byte rate at offset 28.
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        const int bytesPerSecond = qFromLittleEndian<quint32>(wav.constData() + 28);
        // The data after the header must last more than a tenth of a second and less than one
        // second at that byte rate.
        QVERIFY(wav.size() - 44 > bytesPerSecond / 10);
        QVERIFY(wav.size() - 44 < bytesPerSecond);
    }
}

QTEST_MAIN(TestMemoryBasicRules)
#include "tst_memorybasicrules.moc"
