#pragma once

#include <QCheckBox>

// A check box that never takes the keyboard focus; its indicator pictures
// come from the skin style sheets.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);
};
