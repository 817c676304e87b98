#pragma once

#include <QColor>

class QImage;
class QWidget;

// The colours a widget shows inside its frame, read from its picture: the
// commonest is the background, the ink the colour, found on three pixels at
// least, that stands out most from it.
struct Ink
{
    QColor background;
    QColor ink;
    // Their contrast ratio as WCAG counts it, 1 to 21.
    double contrast() const;

    static Ink of(QWidget *widget, int frame = 4);
    // The same, of a picture already taken (a part of a parent's picture
    // where the widget draws no background of its own).
    static Ink in(const QImage &image, int frame = 4);
};
