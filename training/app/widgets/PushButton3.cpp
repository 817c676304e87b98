#include "PushButton3.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QEvent>
#include <QPixmap>
#include <QVariant>

PushButton3::PushButton3(QSize size, const QString &text, int pointSize, const QString &colour,
                         QWidget *parent)
    : QPushButton(parent)
{
    initButton(size, text, pointSize, colour);
}

PushButton3::PushButton3(QSize size, const QString &pixmapPath, const QString &text, int pointSize,
                         QSize iconSize, const QString &colour, QWidget *parent)
    : QPushButton(parent)
{
    initButton(size, text, pointSize, colour);
    setIcon(SharedPictures::icon(pixmapPath));
    setIconSize(iconSize);
}

void PushButton3::initButton(QSize size, const QString &text, int pointSize, const QString &colour)
{
    setFixedSize(size);
    setText(text);
    setStyleSheet(QStringLiteral("color:") + colour);
    QFont textFont = font();
    textFont.setPointSize(AppConst::scaledPointSize(pointSize));
    setFont(textFont);
    setProperty("pushButton3", true);
}

void PushButton3::changeEvent(QEvent *event)
{
    // Re-enabling gives black text whatever colour the button was made with;
    // the Schulte grid relies on styles set after disabling staying put.
    if (event->type() == QEvent::EnabledChange) {
        setStyleSheet(isEnabled() ? QStringLiteral("color:black")
                                  : QStringLiteral("color:white;background-color:#D3D3D3;"));
    }
    // The base still sees every change, so a button disabled while held
    // down is released and font or style changes relayout it.
    QPushButton::changeEvent(event);
}
