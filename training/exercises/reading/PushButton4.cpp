/*
 * Styles a fixed 140×60 course button by replacing its whole stylesheet. The constructor applies
 * the normal look, and the caller swaps in the selected one, which is built around the skin's
 * image.
 */
#include "PushButton4.h"

#include "AppConst.h"

PushButton4::PushButton4(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFixedSize(140, 60);
    // With NoFocus a click never gives the button keyboard focus or moves focus away from the
    // page.
    setFocusPolicy(Qt::NoFocus);
    setNormalStyle();
}

void PushButton4::setNormalStyle()
{
    setFlat(true);
    setStyleSheet(QStringLiteral(
        "QPushButton {padding-left:10px;text-align:left;color:black;border-bottom:1px solid #CCCCCC;"
        "border-radius: 0px;background:transparent;background-color: #DDDDDD;} "
        "QPushButton:hover {background-color: white;}"));
}

void PushButton4::setSelectedStyle()
{
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton{padding-left:10px;text-align:left;color:white;"
                                 "border-bottom:1px solid #CCCCCC;background: url(")
                  + AppConst::briefButtonImage() + QStringLiteral(");}"));
}
