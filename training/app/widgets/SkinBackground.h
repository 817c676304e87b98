#pragma once

#include <QPixmap>
#include <QString>

class QPaintEvent;
class QWidget;

// The current skin drawn across a window. The picture is decoded once for
// the application and scaled once for each size of the window, so that a
// paint only copies the part it exposes: decoding and scaling the whole
// skin at every paint cost more than all the window's widgets together.
class SkinBackground
{
public:
    void paint(QWidget *window, const QPaintEvent *event);

private:
    QString m_path;
    QSize m_size;
    qreal m_pixelRatio = 0;
    QPixmap m_scaled;
};
