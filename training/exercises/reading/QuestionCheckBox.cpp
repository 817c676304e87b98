/*
 * Overrides the click toggle so that a locked option keeps its check state.
 */
#include "QuestionCheckBox.h"

QuestionCheckBox::QuestionCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void QuestionCheckBox::nextCheckState()
{
    setChecked(locked ? isChecked() : !isChecked());
}
