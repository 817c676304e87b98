#pragma once

#include <QRadioButton>

// An option of a question with one right answer. Once `locked` is set,
// clicks and keys leave its check state as it is.
class QuestionRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    QuestionRadioButton(const QString &text, QWidget *parent = nullptr);

    bool locked = false;

protected:
    void nextCheckState() override;
};
