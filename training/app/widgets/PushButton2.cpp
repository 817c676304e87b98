/*
 * Loads the picture once and matches the icon, the icon size and the button's fixed size to it;
 * the dynamic property is what the skins' style sheets select on.
 */
#include "PushButton2.h"

#include <QPixmap>
#include <QVariant>

PushButton2::PushButton2(const QString &pixmapPath, const QString &toolTip, QWidget *parent)
    : QPushButton(parent)
{
    const QPixmap picture(pixmapPath);
    setIcon(QIcon(picture));
    setIconSize(picture.size());
    setFixedSize(picture.size());
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    setProperty("pushButton2", true);
}
