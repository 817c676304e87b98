/*
 * Checks the kinsoku rules of KinsokuLineBreaker at three levels: the per-character predicates
 * mayStartLine and mayEndLine, where adjustedBreak lands a break given a line start and a proposed
 * end, and the lines a QTextEdit document lays out after apply has been called on it. Each data
 * function feeds rows to the test slot of the same name, and readingAreaBreaks_data reuses the
 * rows built by addTexts. Every set of laid-out lines goes through verifyLines, which checks that
 * no text is lost and that each line boundary obeys both predicates. stageMargin checks a margin
 * derived from font metrics.
 */
#include "KinsokuLineBreaker.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

// Where the drills break lines of article text: no line starts with closing
// punctuation or ends with opening punctuation, whether the rows are cut by
// count, laid out by width or laid out by a reading area's document.
class TestKinsokuLineBreaker : public QObject
{
    Q_OBJECT

private slots:
    void characters_data();
    void characters();
    void adjustedBreak_data();
    void adjustedBreak();
    void readingAreaBreaks_data();
    void readingAreaBreaks();
    void stageMargin();

private:
    static void addTexts();
    static void verifyLines(const QStringList &lines, const QString &text);
};

namespace {

// A pixel size, rather than a point size, keeps the line width computed in readingAreaBreaks
// independent of screen resolution.
QFont testFont()
{
    QFont font;
    font.setPixelSize(16);
    return font;
}

// Mixes full- and half-width opening and closing marks, runs of adjacent marks such as "。”" and
// "！”", and Latin words with spaces, so each width in addTexts meets breaks next to many kinds of
// punctuation.
const QString prose = QStringLiteral(
    "我们今天去了公园，看到了很多花。他说：“你好！”然后（我们）走了《书名》。"
    "她问：“今天几点？”我答：“八点。”「引用」、【注】；结束？是的！"
    "数字1,234.5和英文words, more words. (in brackets) [and] {braces}!"
    "省略号之后，还有“引号里的话。”");

} // namespace

void TestKinsokuLineBreaker::characters_data()
{
    QTest::addColumn<QString>("chars");
    QTest::addColumn<bool>("mayStart");
    QTest::addColumn<bool>("mayEnd");
    // Closing marks may end a line but never start one, opening marks are the reverse, and letters
    // and digits are allowed in both places.
    QTest::newRow("closing, full width") << QStringLiteral("，。、；：？！”’）》」』】〕〉…") << false << true;
    QTest::newRow("closing, half width") << QStringLiteral(",.;:?!)]}") << false << true;
    QTest::newRow("opening, full width") << QStringLiteral("“‘（《「『【〔〈") << true << false;
    QTest::newRow("opening, half width") << QStringLiteral("([{") << true << false;
    QTest::newRow("letters and digits") << QStringLiteral("测字aZ09") << true << true;
}

void TestKinsokuLineBreaker::characters()
{
    QFETCH(QString, chars);
    QFETCH(bool, mayStart);
    QFETCH(bool, mayEnd);
    // Each character is checked on its own, and a failure prints it, so the report shows which
    // mark is misclassified.
    for (QChar c : qAsConst(chars)) {
        QVERIFY2(KinsokuLineBreaker::mayStartLine(c) == mayStart, qPrintable(QString(c)));
        QVERIFY2(KinsokuLineBreaker::mayEndLine(c) == mayEnd, qPrintable(QString(c)));
    }
}

void TestKinsokuLineBreaker::adjustedBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("expected");
    // Each row gives the text, the line's start, the proposed break and where the break must land.
    // For "甲乙，丙" a break at 2 would put "，" at the head of the next line, so it moves back to 1
    // and "乙，丙" goes down together; in "甲乙丙。”丁" breaks at 4 and 3 both start on a closing mark, so
    // it lands at 2.
    QTest::newRow("plain break kept") << QStringLiteral("甲乙丙丁") << 0 << 2 << 2;
    QTest::newRow("comma pulls a character down") << QStringLiteral("甲乙，丙") << 0 << 2 << 1;
    QTest::newRow("full stop and closing quote") << QStringLiteral("甲乙丙。”丁") << 0 << 4 << 2;
    QTest::newRow("opening bracket goes down") << QStringLiteral("甲乙（丙）") << 0 << 3 << 2;
    QTest::newRow("opening quote before a comma") << QStringLiteral("甲乙“，丙") << 0 << 3 << 2;
    QTest::newRow("half-width comma") << QStringLiteral("ab,cd") << 0 << 2 << 1;
    QTest::newRow("from a later start") << QStringLiteral("甲乙丙丁，戊") << 2 << 4 << 3;
    // For "甲，，，，" from 0 to 3, breaks at 3, 2 and 1 each put a comma first, and 0 would leave the
    // line empty, so the proposed 3 is kept; the next row applies the same rule with a single
    // candidate.
    QTest::newRow("no place: the break stays") << QStringLiteral("甲，，，，") << 0 << 3 << 3;
    QTest::newRow("a line keeps a character") << QStringLiteral("甲，乙") << 0 << 1 << 1;
    QTest::newRow("at the end") << QStringLiteral("甲乙，") << 0 << 3 << 3;
    // An end beyond the text is clamped to its length, 3, where no following character can break a
    // rule.
    QTest::newRow("past the end") << QStringLiteral("甲乙，") << 0 << 9 << 3;
    // The character after 甲 takes two UTF-16 units, indexes 1 and 2, so a break at 2 would split
    // it and the break moves back to 1.
    QTest::newRow("never inside a surrogate pair")
        << (QStringLiteral("甲") + QString::fromUcs4(U"\U00020000") + QStringLiteral("乙")) << 0 << 2 << 1;
}

void TestKinsokuLineBreaker::adjustedBreak()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, expected);
    QCOMPARE(KinsokuLineBreaker::adjustedBreak(text, start, end), expected);
}

void TestKinsokuLineBreaker::addTexts()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    // From four characters on: a narrower line may hold no allowed break
    // at all ("【注】；"), and then the break stays where it fell.
    for (int chars : {4, 5, 7, 10, 13, 20}) {
        QTest::addRow("prose, %d characters wide", chars) << prose << chars;
        // The commas fall at every fifth position, so with four-character lines the first line
        // would otherwise leave a comma at the head of the second.
        QTest::addRow("every comma, %d wide", chars) << QStringLiteral("甲乙丙丁，").repeated(12) << chars;
    }
    // The newline makes two blocks, so readingAreaBreaks walks more than one block of layout.
    QTest::newRow("two paragraphs") << (prose + QLatin1Char('\n') + prose) << 9;
}

// Spaces are stripped on both sides because a layout may keep or drop them at a break, and
// newlines because each paragraph's lines come from a separate block; what remains must match
// exactly, so lost or doubled text fails. Lines that trim to empty are skipped; every other line
// but the first must start with an allowed character and every line but the last must end with
// one, and a failure prints all lines joined by '|'.
void TestKinsokuLineBreaker::verifyLines(const QStringList &lines, const QString &text)
{
    QVERIFY(!lines.isEmpty());
    QString joined = lines.join(QString());
    QCOMPARE(joined.remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (i > 0)
            QVERIFY2(KinsokuLineBreaker::mayStartLine(line.front()), qPrintable(lines.join(QLatin1Char('|'))));
        if (i + 1 < lines.size())
            QVERIFY2(KinsokuLineBreaker::mayEndLine(line.back()), qPrintable(lines.join(QLatin1Char('|'))));
    }
}

void TestKinsokuLineBreaker::readingAreaBreaks_data()
{
    addTexts();
}

void TestKinsokuLineBreaker::readingAreaBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, chars);
    // A reading area as the paced reading sets it up: the lines its
    // document lays out.
    QTextEdit edit;
    KinsokuLineBreaker::apply(&edit);
    edit.document()->setDefaultFont(testFont());
    edit.document()->setDocumentMargin(0);
    // With no document margin the text width is exactly chars advances of one character in the
    // test font, so a line of that character holds chars of them.
    edit.document()->setTextWidth(chars * QFontMetricsF(testFont()).horizontalAdvance(QChar(0x6D4B)));
    edit.setPlainText(text);
    QStringList lines;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        // The result is unused; asking for the rectangle makes the document layout lay out the
        // block, so its QTextLayout has lines to read.
        edit.document()->documentLayout()->blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        // Each line is cut from the block's text by its start and length, both relative to the
        // block.
        for (int i = 0; i < layout->lineCount(); ++i)
            lines << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    }
    verifyLines(lines, text);
}

void TestKinsokuLineBreaker::stageMargin()
{
    QFont small;
    small.setPixelSize(8);
    // An 8-pixel font must give exactly 8, while the 40-pixel case only has to land between 16 and
    // 24.
    QCOMPARE(KinsokuLineBreaker::stageMargin(QFontMetrics(small)), 8);
    QFont large;
    large.setPixelSize(40);
    const int margin = KinsokuLineBreaker::stageMargin(QFontMetrics(large));
    QVERIFY(margin >= 16 && margin <= 24);
}

QTEST_MAIN(TestKinsokuLineBreaker)
#include "tst_kinsokulinebreaker.moc"
