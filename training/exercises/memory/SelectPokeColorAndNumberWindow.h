#pragma once

#include "BaseSimpleWindow.h"

// A small dialog around the card picker, made for one request: a complete
// choice confirmed is delivered and closes it; the title bar's close button
// closes it without a card.
class SelectPokeColorAndNumberWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit SelectPokeColorAndNumberWindow(const QString &imagePath, QWidget *parent = nullptr);

signals:
    void deliverValue(const QString &string);

public slots:
    void clickBtnOk(const QString &string);
};
