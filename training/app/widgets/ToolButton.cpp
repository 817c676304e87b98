/*
 * Draws the main window's navigation buttons: white text and an icon over a vertical gradient
 * shown while hovered or selected. The selected flag is set from outside through setSelected();
 * the hover flag follows the mouse and is cleared by a press, which emits clicked() at once.
 */
#include "ToolButton.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

ToolButton::ToolButton(const QString &iconPath, int width, int height, Qt::ToolButtonStyle style,
                       QWidget *parent)
    : QToolButton(parent)
{
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    setPalette(textPalette);

    QFont textFont = font();
    textFont.setPointSize(AppConst::scaledPointSize(11));
    setFont(textFont);

    setToolButtonStyle(style);
    setIcon(SharedPictures::icon(iconPath));
    setIconSize(QSize(width, height));
    setAutoRaise(true);
    // The transparent background leaves only the gradient of paintEvent() behind the icon and
    // text.
    setStyleSheet(QStringLiteral("background:transparent;"));
}

void ToolButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

bool ToolButton::isSelected() const
{
    return m_selected;
}

bool ToolButton::isHovered() const
{
    return m_hovered;
}

void ToolButton::enterEvent(QEvent *)
{
    // A selected button never turns hovered, so it keeps the selected shades while the mouse is on
    // it.
    if (!m_selected)
        m_hovered = true;
}

void ToolButton::leaveEvent(QEvent *)
{
    m_hovered = false;
}

// Pages switch on the press, so the navigation feels immediate.
void ToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing the hover means the next paint shows the selected shades once the window selects
    // this page.
    m_hovered = false;
    emit clicked(false);
}

void ToolButton::paintEvent(QPaintEvent *event)
{
    if (m_hovered || m_selected) {
        // Row 0 holds the hover shades, densest in the middle; row 1 the selected shades, fading
        // from top to bottom. When both flags are set, the hover shades win.
        const int alphas[2][3] = {{100, 150, 100}, {200, 180, 150}};
        const int *alpha = m_hovered ? alphas[0] : alphas[1];
        QLinearGradient gradient(0, 0, 0, height() - 1);
        gradient.setColorAt(0, QColor(230, 230, 230, alpha[0]));
        gradient.setColorAt(0.5, QColor(230, 230, 230, alpha[1]));
        gradient.setColorAt(1, QColor(230, 230, 230, alpha[2]));
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRect(rect());
    }
    // The base paints last, so icon and text lie over the gradient.
    QToolButton::paintEvent(event);
}
