/*
 * Works out each option's mark by comparing texts (the option's, the chosen option's and the right
 * answer's), then turns the mark into a style sheet: a text colour and, for the chosen option
 * only, a frame in that same colour.
 */
#include "AnswerOptionMarks.h"

#include <QAbstractButton>

AnswerOptionMarks::Mark AnswerOptionMarks::markOf(const QString &value, const QString &chosen, const QString &right)
{
    // Chosen takes precedence: chosen "5" with right answer "5" gives ChosenRight, and an unchosen
    // option whose text equals the right answer gives Right.
    if (value == chosen)
        return value == right ? Mark::ChosenRight : Mark::ChosenWrong;
    return value == right ? Mark::Right : Mark::Other;
}

QColor AnswerOptionMarks::textColour(Mark mark)
{
    switch (mark) {
    case Mark::Open:
        return QColor(0x00, 0x00, 0x00);
    case Mark::Other:
        return QColor(0x40, 0x40, 0x40);
    case Mark::Right:
    case Mark::ChosenRight:
        return QColor(0x00, 0x00, 0xFF);
    case Mark::ChosenWrong:
        return QColor(0xA0, 0x00, 0x00);
    }
    // Reached only for a value outside the enum's names; it falls back to the open colour.
    return QColor(0x00, 0x00, 0x00);
}

QString AnswerOptionMarks::optionStyle(Mark mark)
{
    const bool chosen = mark == Mark::ChosenRight || mark == Mark::ChosenWrong;
    return QStringLiteral("QRadioButton, QRadioButton:disabled {color:%1; border:2px solid %2; padding:2px 6px;}")
        .arg(textColour(mark).name(), chosen ? textColour(mark).name() : QStringLiteral("transparent"));
}

void AnswerOptionMarks::open(QAbstractButton *option)
{
    option->setStyleSheet(optionStyle(Mark::Open));
}

void AnswerOptionMarks::answer(const QList<QAbstractButton *> &options, const QAbstractButton *chosen,
                               const QString &right)
{
    // With no chosen button the chosen text is empty, so an option is marked chosen only if its
    // own text is empty too.
    const QString chosenText = chosen ? chosen->text() : QString();
    for (QAbstractButton *option : options) {
        option->setEnabled(false);
        option->setStyleSheet(optionStyle(markOf(option->text(), chosenText, right)));
    }
}
