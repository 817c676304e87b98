/*
 * Builds check boxes that never take focus, by click or Tab.
 */
#include "CheckBox.h"

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}
