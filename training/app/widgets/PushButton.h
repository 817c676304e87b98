#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QRect>

// A button drawn from a sprite: four frames of equal width side by side
// (normal, hover, pressed, and a disabled one the trainer never shows).
// Worked by the mouse only: it never takes the focus.
class PushButton : public QPushButton
{
    Q_OBJECT

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2 };

    explicit PushButton(const QString &picture, QWidget *parent = nullptr);

    void setPicture(const QString &picture);

    int state() const;
    // The part of the sprite shown in the current state.
    QRect frameRect() const;

    // Frame `state` of a sprite whose frames are frameWidth wide; columns
    // beyond four whole frames belong to none.
    static QRect frameRect(int state, int frameWidth, int frameHeight);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(int state);

    QPixmap m_sprite;
    int m_state = Normal;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_pressed = false;
};
