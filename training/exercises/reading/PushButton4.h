#pragma once

#include <QPushButton>

// A course button of the exercises' left column: flat, left-aligned text,
// grey when normal, the skin's course picture behind white text when
// selected.
class PushButton4 : public QPushButton
{
    Q_OBJECT

public:
    explicit PushButton4(const QString &text, QWidget *parent = nullptr);

    void setNormalStyle();
    void setSelectedStyle();
};
