#pragma once

#include <QPushButton>
#include <QSize>

// A text button of fixed size, colour and point size, optionally with an
// icon, drawn with the skin's gradient and greyed out while disabled.
class PushButton3 : public QPushButton
{
    Q_OBJECT

public:
    PushButton3(QSize size, const QString &text, int pointSize, const QString &colour,
                QWidget *parent = nullptr);
    PushButton3(QSize size, const QString &pixmapPath, const QString &text, int pointSize,
                QSize iconSize, const QString &colour, QWidget *parent = nullptr);

    void initButton(QSize size, const QString &text, int pointSize, const QString &colour);

protected:
    void changeEvent(QEvent *event) override;
};
