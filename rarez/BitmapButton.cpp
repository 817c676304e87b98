/*
 * Draws a flat push button from two resource pictures named by its caption: AutoLoad loads them
 * and fixes the button to the normal face's size, for example ":/BITMAP/OKU" and ":/BITMAP/OKD"
 * for caption "OK". A button without a normal face paints its caption on the palette's button
 * colour, and a focused one gets the style's focus frame inset three pixels.
 */
#include "BitmapButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

BitmapButton::BitmapButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setFlat(true);
    // Enter is the dialog's own command, never a click of these buttons.
    setAutoDefault(false);
    setDefault(false);
}

bool BitmapButton::AutoLoad()
{
    const QString base = QStringLiteral(":/BITMAP/") + text();
    m_up = QPixmap(base + QLatin1Char('U'));
    m_down = QPixmap(base + QLatin1Char('D'));
    if (m_up.isNull())
        return false;
    setFixedSize(m_up.size());
    return true;
}

QSize BitmapButton::sizeHint() const
{
    return m_up.isNull() ? QPushButton::sizeHint() : m_up.size();
}

void BitmapButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The pressed face is shown only while held down and only if it loaded; otherwise the normal
    // face stays.
    const QPixmap &face = isDown() && !m_down.isNull() ? m_down : m_up;
    if (face.isNull()) {
        painter.fillRect(rect(), palette().button());
        painter.setPen(palette().buttonText().color());
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        painter.drawPixmap(0, 0, face);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
