/*
 * Checks the rules of the blink test in BlinkTestRules. chooseFlash cuts a piece of rows × cols
 * characters out of a text at a drawn offset and keeps what is left as restText. buildQuestions
 * turns that piece and rest into four-option questions: option 0 comes from the flashed piece and
 * the others from the rest. Draws go through RandomSource, which single tests fix to known values
 * and cleanup releases after every test function. The other slots check titles, text cleaning, row
 * fitting and the countdown digit.
 */
#include "ArticleQuestionWidget.h"
#include "BlinkTestRules.h"
#include "RandomSource.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

// The blink test's rules without the answer sheet: how much is flashed,
// how long the options are, how many questions a group asks and where
// their options come from.
class TestBlinkTestRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void group_data();
    void group();
    void flashFromFixedOffset();
    void optionsInsideAndOutside_data();
    void optionsInsideAndOutside();
    void noFittingOption();
    void shortRestText_data();
    void shortRestText();
    void numbering();
    void titles_data();
    void titles();
    void cleanedText_data();
    void cleanedText();
    void fittedRows_data();
    void fittedRows();
    void countdown_data();
    void countdown();
};

namespace {

// A text of `length` characters in which every four-character piece is
// different from every other one.
QString distinctText(int length)
{
    // Characters come from consecutive code points after one fixed value, so no character repeats
    // and every piece occurs once; contains() then tells whether a piece came from the flashed
    // part or the rest.
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(0x4E00 + i);
    return text;
}

} // namespace

// Releasing after every test function keeps a sequence fixed by one test out of the draws of the
// next.
void TestBlinkTestRules::cleanup()
{
    RandomSource::release();
}

void TestBlinkTestRules::group_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("flashed");
    QTest::addColumn<int>("optionLength");
    QTest::addColumn<int>("questions");

    // For example, 2 × 10 over 300 characters flashes 20 and asks 3 questions with 4-character
    // options. A 7-character text flashes only its 7. An empty text still yields one question,
    // with empty options.
    QTest::newRow("2 x 10") << 2 << 10 << 300 << 20 << 4 << 3;
    QTest::newRow("1 x 8") << 1 << 8 << 300 << 8 << 3 << 2;
    QTest::newRow("1 x 4") << 1 << 4 << 300 << 4 << 2 << 1;
    QTest::newRow("1 x 5") << 1 << 5 << 300 << 5 << 2 << 2;
    QTest::newRow("L 10") << 2 << 5 << 300 << 10 << 3 << 2;
    QTest::newRow("L 11") << 1 << 11 << 300 << 11 << 3 << 3;
    QTest::newRow("42 x 40") << 42 << 40 << 3000 << 1680 << 10 << 3;
    QTest::newRow("text as long as the flash") << 2 << 10 << 20 << 20 << 4 << 3;
    QTest::newRow("text shorter than rows x cols") << 2 << 10 << 7 << 7 << 2 << 2;
    QTest::newRow("one character") << 2 << 10 << 1 << 1 << 0 << 1;
    QTest::newRow("empty text") << 2 << 10 << 0 << 0 << 0 << 1;
}

void TestBlinkTestRules::group()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, textLength);
    QFETCH(int, flashed);
    QFETCH(int, optionLength);
    QFETCH(int, questions);

    const QString text = distinctText(textLength);
    QCOMPARE(BlinkTestRules::flashedLength(rows, cols, textLength), flashed);
    QCOMPARE(BlinkTestRules::optionLength(flashed), optionLength);
    QCOMPARE(BlinkTestRules::questionCount(flashed), questions);

    // No draws are fixed here, so twenty runs let chooseFlash pick different offsets. Each run
    // must flash exactly the text at its offset and leave the text before and after it, joined, as
    // the rest.
    for (int run = 0; run < 20; ++run) {
        const BlinkFlash flash = BlinkTestRules::chooseFlash(text, rows, cols);
        QCOMPARE(flash.shownText.size(), flashed);
        QCOMPARE(flash.shownText, text.mid(flash.offset, flashed));
        QCOMPARE(flash.restText, text.left(flash.offset) + text.mid(flash.offset + flashed));

        // The third argument is the count of questions already answered; it shifts the titles,
        // while ids still start at 1 within the group.
        const QList<QuestionItem> items = BlinkTestRules::buildQuestions(flash.shownText, flash.restText, 0);
        QCOMPARE(items.size(), questions);
        for (int q = 0; q < items.size(); ++q) {
            const QuestionItem &item = items.at(q);
            QCOMPARE(item.id, q + 1);
            QCOMPARE(item.type, 1);
            QCOMPARE(item.options.size(), 4);
            // A rest too short for an option gives all it has.
            QCOMPARE(item.options.at(0).size(), optionLength);
            for (const QString &wrong : item.options.mid(1))
                QCOMPARE(wrong.size(), qMin(optionLength, flash.restText.size()));
        }

        // However short the text, every question can be answered and the
        // group comes to its end.
        int finished = 0;
        // Clicking the last option answers a question whatever its text, even the empty options of
        // a 0- or 1-character text. Each widget must report itself answered and emit finishAnwser,
        // so finished reaches the question count.
        for (const QuestionItem &item : items) {
            ArticleQuestionWidget widget(item);
            connect(&widget, &ArticleQuestionWidget::finishAnwser, this, [&finished] { ++finished; });
            widget.optionButtons().constLast()->click();
            QVERIFY(widget.isAnswered());
        }
        QCOMPARE(finished, questions);
    }
}

void TestBlinkTestRules::flashFromFixedOffset()
{
    const QString text = distinctText(30);
    // 47 mod (30 - 10 + 1) = 5.
    RandomSource::fix({47});
    const BlinkFlash flash = BlinkTestRules::chooseFlash(text, 1, 10);
    QCOMPARE(flash.offset, 5);
    QCOMPARE(flash.shownText, text.mid(5, 10));
    QCOMPARE(flash.restText, text.left(5) + text.mid(15));

    // A text no longer than the flash is flashed whole.
    const BlinkFlash whole = BlinkTestRules::chooseFlash(text.left(7), 3, 10);
    // Three rows of ten ask for 30 characters; with only 7 there, the offset is 0.
    QCOMPARE(whole.offset, 0);
    QCOMPARE(whole.shownText, text.left(7));
    QVERIFY(whole.restText.isEmpty());
}

void TestBlinkTestRules::optionsInsideAndOutside_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("rest");

    // The rest is characters 20 to 299 of the same sequence, so it shares no character with the 20
    // flashed ones.
    QTest::newRow("distinct characters") << distinctText(20) << distinctText(300).mid(20);
    // Most pieces of the rest also occur in the flashed text; only those
    // that reach into the tail may be wrong options.
    QTest::newRow("rest mostly inside the flash")
        << QStringLiteral("甲乙丙丁甲乙丙丁甲乙丙丁甲乙丙丁戊己庚辛")
        << QStringLiteral("甲乙丙丁").repeated(50) + QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // Few different right pieces: the three right options must still differ.
    QTest::newRow("repeating flash") << QStringLiteral("甲乙甲乙甲乙甲乙甲乙甲乙甲乙甲乙丙丁")
                                     << distinctText(100);
    // Case counts: "cdab" from the rest may be a wrong option although "cdAB" occurs in the shown
    // text, while "abcd" and "ABCD" may not.
    QTest::newRow("latin, case counts") << QStringLiteral("abcdABCDabcdABCDabcd")
                                        << QStringLiteral("abcdabcdABCDbcdAxyzwXYZW");
}

void TestBlinkTestRules::optionsInsideAndOutside()
{
    QFETCH(QString, shown);
    QFETCH(QString, rest);

    // Fifty runs cover many draws. Each right option must lie in the shown text. Each wrong one
    // must lie in the rest and not in the shown text. No option may repeat one before it in the
    // same question or in an earlier question of the group.
    for (int run = 0; run < 50; ++run) {
        const QList<QuestionItem> items = BlinkTestRules::buildQuestions(shown, rest, 0);
        QCOMPARE(items.size(), 3);
        QStringList earlier;
        for (const QuestionItem &item : items) {
            const QString right = item.options.at(0);
            QCOMPARE(right.size(), 4);
            QVERIFY2(shown.contains(right), qPrintable(right));
            QVERIFY2(!earlier.contains(right), qPrintable(right));
            for (int i = 1; i < 4; ++i) {
                const QString wrong = item.options.at(i);
                QCOMPARE(wrong.size(), 4);
                QVERIFY2(rest.contains(wrong), qPrintable(wrong));
                QVERIFY2(!shown.contains(wrong), qPrintable(wrong));
                QVERIFY2(!earlier.contains(wrong), qPrintable(wrong));
                QVERIFY2(!item.options.mid(0, i).contains(wrong), qPrintable(wrong));
            }
            earlier += item.options;
        }
    }
}

void TestBlinkTestRules::noFittingOption()
{
    // Nothing outside the flash, and one right piece only: every draw is
    // kept as it comes, at once.
    const QString shown = QStringLiteral("甲").repeated(12);
    // With 3 already answered the first title is number 4, and every option is the same
    // three-character piece, the only one either text holds.
    const QList<QuestionItem> items = BlinkTestRules::buildQuestions(shown, QStringLiteral("甲").repeated(5), 3);
    QCOMPARE(items.size(), 3);
    for (const QuestionItem &item : items)
        QCOMPARE(item.options, QVector<QString>(4, QStringLiteral("甲甲甲")).toList());
    QCOMPARE(items.at(0).title, QStringLiteral("第4题"));
}

void TestBlinkTestRules::shortRestText_data()
{
    QTest::addColumn<QString>("rest");

    QTest::newRow("two characters") << QStringLiteral("子丑");
    QTest::newRow("empty") << QString();
}

void TestBlinkTestRules::shortRestText()
{
    QFETCH(QString, rest);

    // optionLength 4 with less than 4 characters left: the whole rest.
    const QList<QuestionItem> items = BlinkTestRules::buildQuestions(distinctText(20), rest, 0);
    QCOMPARE(items.size(), 3);
    for (const QuestionItem &item : items) {
        QCOMPARE(item.options.at(0).size(), 4);
        // All three wrong options are the whole rest, even when the rest is empty.
        QCOMPARE(item.options.mid(1), QVector<QString>(3, rest).toList());
    }
}

void TestBlinkTestRules::numbering()
{
    // Nine groups of three answered before the tenth.
    const QList<QuestionItem> items = BlinkTestRules::buildQuestions(distinctText(20), distinctText(200).mid(20), 27);
    QStringList titles;
    for (const QuestionItem &item : items)
        titles << item.title;
    // The titles count on from the 27 already answered.
    QCOMPARE(titles, (QStringList{QStringLiteral("第28题"), QStringLiteral("第29题"), QStringLiteral("第30题")}));
}

void TestBlinkTestRules::titles_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("title");

    // The rate is right / answered as a whole percent, cut down, and 0 when nothing is answered: 6
    // of 9 is 66.7 and shows as 66.
    QTest::newRow("nothing answered") << 1 << 0 << 0
                                      << QStringLiteral("闪读测试 | 共 10 组测试，当前第 1 组 | 已完成 0 道测试题，共答对 0 道，正确率 0％");
    QTest::newRow("cut, not rounded") << 3 << 9 << 6
                                      << QStringLiteral("闪读测试 | 共 10 组测试，当前第 3 组 | 已完成 9 道测试题，共答对 6 道，正确率 66％");
    QTest::newRow("the end") << 10 << 30 << 30
                             << QStringLiteral("闪读测试 | 共 10 组测试，当前第 10 组 | 已完成 30 道测试题，共答对 30 道，正确率 100％");
}

void TestBlinkTestRules::titles()
{
    QFETCH(int, group);
    QFETCH(int, answered);
    QFETCH(int, right);
    QFETCH(QString, title);

    QCOMPARE(BlinkTestRules::groupTitle(10, group, answered, right), title);
    // The title shown before any group has its own wording and punctuation, different from
    // groupTitle.
    QCOMPARE(BlinkTestRules::initialGroupTitle(10),
             QStringLiteral("闪读测试 — 共10组测试，当前第0组。已完成0道测试题，共答对0道，正确率0％。"));
}

void TestBlinkTestRules::cleanedText_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("cleaned");

    // Carriage returns, line feeds, tabs and ASCII spaces are dropped wherever they occur; the
    // full-width space stays.
    QTest::newRow("windows breaks") << QStringLiteral("第一段。\r\n第二段。") << QStringLiteral("第一段。第二段。");
    QTest::newRow("unix breaks") << QStringLiteral("第一段。\n第二段。\n") << QStringLiteral("第一段。第二段。");
    QTest::newRow("tabs and spaces") << QStringLiteral("\tA B  C\t") << QStringLiteral("ABC");
    QTest::newRow("full-width space kept") << QStringLiteral("　　开头") << QStringLiteral("　　开头");
    QTest::newRow("empty") << QString() << QString();
}

void TestBlinkTestRules::cleanedText()
{
    QFETCH(QString, content);
    QFETCH(QString, cleaned);
    QCOMPARE(BlinkTestRules::cleanedText(content), cleaned);
}

void TestBlinkTestRules::fittedRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("panelTop");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<int>("groupBoxTop");
    QTest::addColumn<int>("fitted");

    // Padding 4, lines of 20 px.
    QTest::newRow("fits") << 5 << 100 << 104 << 300 << 5;
    QTest::newRow("ends on the box's top line") << 5 << 100 << 104 << 204 << 5;
    QTest::newRow("one pixel into the box") << 5 << 100 << 104 << 203 << 4;
    QTest::newRow("far too tall") << 42 << 10 << 844 << 300 << 14;
    QTest::newRow("no room at all: one line") << 3 << 100 << 64 << 90 << 1;
}

void TestBlinkTestRules::fittedRows()
{
    QFETCH(int, rows);
    QFETCH(int, panelTop);
    QFETCH(int, panelHeight);
    QFETCH(int, groupBoxTop);
    QFETCH(int, fitted);
    QCOMPARE(BlinkTestRules::fittedRows(rows, panelTop, panelHeight, groupBoxTop, 4, 20), fitted);
}

void TestBlinkTestRules::countdown_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("digit");

    // The digit counts whole seconds down from 3: 999 ms still shows 3, 1000 ms shows 2 and 2999
    // ms shows 1.
    QTest::newRow("start") << 0 << 3;
    QTest::newRow("999 ms") << 999 << 3;
    QTest::newRow("1 s") << 1000 << 2;
    QTest::newRow("2999 ms") << 2999 << 1;
}

void TestBlinkTestRules::countdown()
{
    QFETCH(int, elapsed);
    QFETCH(int, digit);
    QCOMPARE(BlinkTestRules::countdownDigit(elapsed), digit);
}

// QTEST_MAIN makes an application object, which the ArticleQuestionWidget instances in group need.
QTEST_MAIN(TestBlinkTestRules)
#include "tst_blinktestrules.moc"
