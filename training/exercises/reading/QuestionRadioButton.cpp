/*
 * Overrides the click toggle so that a locked radio option keeps its state.
 */
#include "QuestionRadioButton.h"

QuestionRadioButton::QuestionRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
}

void QuestionRadioButton::nextCheckState()
{
    setChecked(locked ? isChecked() : !isChecked());
}
