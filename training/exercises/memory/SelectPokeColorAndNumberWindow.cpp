/*
 * Shows the card picker in a fixed 300 by 200 window that offers only a close button. A card name
 * confirmed in the picker is passed on as deliverValue, and then the window closes.
 */
#include "SelectPokeColorAndNumberWindow.h"

#include "SelectPokeColorAndNumber.h"

#include <QVBoxLayout>

SelectPokeColorAndNumberWindow::SelectPokeColorAndNumberWindow(const QString &imagePath, QWidget *parent)
    : BaseSimpleWindow(parent, true)
{
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("选择扑克牌花色和点数"));
    showCloseButtonOnly();

    auto *picker = new SelectPokeColorAndNumber(imagePath);
    picker->setObjectName(QStringLiteral("picker"));
    connect(picker, &SelectPokeColorAndNumber::signalClickBtnOk, this, &SelectPokeColorAndNumberWindow::clickBtnOk);
    contentLayout->addWidget(picker);

    setFixedSize(300, 200);
}

void SelectPokeColorAndNumberWindow::clickBtnOk(const QString &string)
{
    emit deliverValue(string);
    close();
}
