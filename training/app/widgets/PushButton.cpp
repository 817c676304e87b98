#include "PushButton.h"

#include "SharedPictures.h"

#include <QMouseEvent>
#include <QPainter>

PushButton::PushButton(const QString &picture, QWidget *parent)
    : QPushButton(parent)
{
    // A sprite shows no focus, and a press of Return or Space on a button
    // one cannot see is focused would close a window behind the user's
    // back: the mouse alone works it, as the title bar's buttons need.
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setPicture(picture);
}

void PushButton::setPicture(const QString &picture)
{
    m_sprite = SharedPictures::pixmap(picture);
    m_frameWidth = m_sprite.width() / 4;
    m_frameHeight = m_sprite.height();
    setFixedSize(m_frameWidth, m_frameHeight);
    update();
}

int PushButton::state() const
{
    return m_state;
}

QRect PushButton::frameRect() const
{
    return frameRect(m_state, m_frameWidth, m_frameHeight);
}

QRect PushButton::frameRect(int state, int frameWidth, int frameHeight)
{
    return QRect(state * frameWidth, 0, frameWidth, frameHeight);
}

void PushButton::enterEvent(QEvent *)
{
    setState(Hover);
}

void PushButton::leaveEvent(QEvent *)
{
    setState(Normal);
}

// The base class's press and release handling is left out on purpose: a
// press that is dragged off the button and released elsewhere still counts
// as a click, and clicked() comes from this release alone.
void PushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    setState(Pressed);
}

void PushButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    setState(Hover);
    emit clicked(false);
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_sprite, frameRect());
}

void PushButton::setState(int state)
{
    m_state = state;
    update();
}
