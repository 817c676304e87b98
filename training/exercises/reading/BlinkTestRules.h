#pragma once

#include "QuestionItem.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The rules of the blink test (part two of the level-test answer sheet)
// that need no window. A group flashes rows x cols characters of the
// cleaned article, then asks one to three questions whose four options
// each are optionLength characters long: the right one a piece of the
// flashed text, the wrong ones pieces of the rest of the article that occur
// nowhere in the flashed text.
//
// How the sheet runs a group with these:
//   const BlinkFlash flash = BlinkTestRules::chooseFlash(
//       BlinkTestRules::cleanedText(article->content()), rows, cols);
//   ... show flash.shownText for flashMs ...
//   const QList<QuestionItem> questions =
//       BlinkTestRules::buildQuestions(flash.shownText, flash.restText, blinkAnswered);
//   ... one ArticleQuestionWidget per item, then
//   groupBox->setTitle(BlinkTestRules::groupTitle(groupCount, group, answered, right));
//
// Every random number comes from RandomSource, so tests fix them. Short
// texts are safe everywhere: an empty or one-character article still gives
// a group whose questions can be answered.
struct BlinkFlash
{
    // The flashed characters: min(rows x cols, text length) of them.
    QString shownText;
    // The text before the flashed part followed by the text after it.
    QString restText;
    // Where shownText starts in the cleaned text.
    int offset = 0;
};

class BlinkTestRules
{
public:
    // The article's content as the test flashes it: line breaks ("\r\n",
    // then a "\n" or "\r" left alone), tabs and spaces removed.
    static QString cleanedText(const QString &content);

    // L: rows x cols, but no more than the text holds (never below 0).
    static int flashedLength(int rows, int cols, int textLength);
    // The flashed stretch at a random offset of the cleaned text; from
    // offset 0 when the text is no longer than rows x cols.
    static BlinkFlash chooseFlash(const QString &cleanedText, int rows, int cols);

    // floor(log2 L): the length of every option of a group; 0 for L 0 or 1.
    static int optionLength(int flashedLength);
    // 3 questions when L is over 10, 2 for 5 to 10, 1 for 4 or less.
    static int questionCount(int flashedLength);
    // "第12题".
    static QString questionTitle(int number);

    // The questions of one group, numbered on from answeredBefore (the blink
    // questions answered in earlier groups): id 1, 2, 3 within the group,
    // type 1, the right option first, then the three wrong ones.
    // A right option differs from every option of the group's earlier
    // questions; a wrong one differs from every option chosen in the group
    // so far and does not occur in shownText. Among the pieces that fit,
    // each is equally likely; when none fits, a random piece is kept. When
    // restText is shorter than the option length, the wrong options are all
    // of restText (possibly empty).
    static QList<QuestionItem> buildQuestions(const QString &shownText, const QString &restText,
                                              int answeredBefore);

    // "闪读测试 — 共10组测试，当前第0组。已完成0道测试题，共答对0道，正确率0％。":
    // the group box's title before the first group.
    static QString initialGroupTitle(int groupCount);
    // "闪读测试 | 共 10 组测试，当前第 3 组 | 已完成 9 道测试题，共答对 6 道，正确率 66％".
    static QString groupTitle(int groupCount, int group, int answered, int right);

    // The number of lines that fit above the group box when the panel would
    // reach into it (its bottom edge, top + height - 1, plus 1 beyond the
    // box's top); rows unchanged otherwise. Never below 1.
    static int fittedRows(int rows, int panelTop, int panelHeight, int groupBoxTop, int panelPadding,
                          int lineHeight);
    // The countdown's digit after elapsedMs: 3, 2, 1.
    static int countdownDigit(qint64 elapsedMs);
};
