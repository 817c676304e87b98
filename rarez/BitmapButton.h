#pragma once

#include <QPixmap>
#include <QPushButton>

// A flat button drawn entirely from two pictures: its face and, while held
// down, its pressed face. It takes the size of its face.
class BitmapButton : public QPushButton
{
public:
    BitmapButton(const QString &caption, QWidget *parent);

    // Loads the faces named by the caption with "U" (normal) and "D"
    // (pressed) from ":/BITMAP/". False when the normal face is missing.
    bool AutoLoad();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_up;
    QPixmap m_down;
};
