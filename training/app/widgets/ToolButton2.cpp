/*
 * Builds icon buttons whose text colour, weight, scaled point size and optional caption under the
 * icon are set in one call, tagged with a caller-named dynamic property, and reports the mouse
 * entering them.
 */
#include "ToolButton2.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QVariant>

ToolButton2::ToolButton2(const QString &iconPath, const QString &text, const char *property,
                         QSize iconSize, int pointSize, const QColor &textColour, int weight,
                         QWidget *parent)
    : ToolButton2(SharedPictures::icon(iconPath), text, property, iconSize, pointSize, textColour, weight, parent)
{
}

ToolButton2::ToolButton2(const QIcon &icon, const QString &text, const char *property, QSize iconSize,
                         int pointSize, const QColor &textColour, int weight, QWidget *parent)
    : QToolButton(parent)
{
    QPalette textPalette = palette();
    textPalette.setBrush(QPalette::ButtonText, QBrush(textColour, Qt::SolidPattern));
    setPalette(textPalette);

    QFont textFont = font();
    textFont.setWeight(weight);
    textFont.setPointSize(AppConst::scaledPointSize(pointSize));
    setFont(textFont);

    // Empty text gives an icon-only button; otherwise the text goes under the icon.
    if (text.isEmpty()) {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setText(text);
    }
    setIcon(icon);
    setIconSize(iconSize);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setProperty(property, true);
}

void ToolButton2::enterEvent(QEvent *event)
{
    // The event belongs to the caller and lives only during this emission, so receivers must not
    // keep the pointer.
    emit signalMouseEnter(event);
}
