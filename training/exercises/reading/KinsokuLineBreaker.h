#pragma once

#include <QString>
#include <QTextOption>

class QFontMetrics;
class QTextEdit;

// Where the drills may break a line of running text: never before closing
// punctuation (，。、；：？！”’）》」』】 … and , . ; : ? ! ) ] }) and never
// after opening punctuation (“‘（《「『【 … and ( [ {), as Chinese
// typesetting does. Every place that lays article text out goes through
// here: the rows the text drills cut by count (adjustedBreak), the reading
// areas that a QTextDocument lays out (apply: Qt's Unicode line breaking,
// which forbids the same breaks).
class KinsokuLineBreaker
{
public:
    static bool mayStartLine(QChar c);
    static bool mayEndLine(QChar c);

    // A line runs from start and the next would begin at end. Moves end
    // back, when needed, to the last place where the next line does not
    // start with closing punctuation and this one does not end with
    // opening punctuation; the line keeps at least one character. end
    // itself when it is at or past the text's end (then text.size()) or
    // when no such place exists.
    static int adjustedBreak(const QString &text, int start, int end);

    // The text option for a document that lays out running text: breaks at
    // the line-break opportunities of the Unicode rules, anywhere only
    // inside a word longer than the line.
    static QTextOption textOption();
    static void apply(QTextEdit *edit);

    // The room text keeps from the edge of the stage it is shown on: half
    // an em of its font, and never under 8 pixels.
    static int stageMargin(const QFontMetrics &metrics);
};
