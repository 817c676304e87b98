#pragma once

#include <QCheckBox>

// An option of a question with several right answers. Once `locked` is
// set, clicks and keys leave its check state as it is.
class QuestionCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    QuestionCheckBox(const QString &text, QWidget *parent = nullptr);

    bool locked = false;

protected:
    void nextCheckState() override;
};
