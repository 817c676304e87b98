#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QAbstractButton;

// How the options of a counting question show before and after the answer
// (the digit count of the memory drills, holistic perception's questions):
// afterwards the right one stands out, the chosen one is framed in the
// colour of its verdict and the others stay readable. An answered option is
// disabled, and without rules of its own it took the style's light grey.
class AnswerOptionMarks
{
public:
    enum class Mark { Open, Other, Right, ChosenRight, ChosenWrong };

    static Mark markOf(const QString &value, const QString &chosen, const QString &right);
    // Each colour reads at 4.5:1 or more on white and on the drills' grey.
    static QColor textColour(Mark mark);
    // The option's style sheet. Every option keeps the same border and
    // padding in every state, so a frame coming up moves nothing.
    static QString optionStyle(Mark mark);

    // Gives an option of a question still open its look.
    static void open(QAbstractButton *option);
    // Disables every option of an answered question and marks it against
    // the chosen option and the right answer's text.
    static void answer(const QList<QAbstractButton *> &options, const QAbstractButton *chosen, const QString &right);
};
