/*
 * Reads a widget's colours from a picture of it, skipping a border of frame pixels on each side.
 * The most common colour is taken as the background, and the ink is the colour on at least three
 * pixels with the highest contrast against it.
 */
#include "Ink.h"

#include "ContrastRatio.h"

#include <QHash>
#include <QImage>
#include <QWidget>

double Ink::contrast() const
{
    return ContrastRatio::between(ink, background);
}

Ink Ink::of(QWidget *widget, int frame)
{
    return in(widget->grab().toImage(), frame);
}

Ink Ink::in(const QImage &picture, int frame)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // With frame 4, a 100x30 picture gives the 92x22 area from (4,4) to (95,25); a frame wider
    // than half the picture leaves no pixels, and then both colours stay invalid.
    const QRect inside = image.rect().adjusted(frame, frame, -frame, -frame);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    Ink found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Strict greater-than, so when two colours tie, the one the hash reaches first wins, and
        // that order is not fixed.
        if (it.value() > most) {
            most = it.value();
            found.background = QColor(it.key());
        }
    }
    // If no colour beats the background, the ink stays equal to it and contrast() gives 1.
    found.ink = found.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // contrast() reads the current ink, so each match raises the bar; with white on 500
        // pixels, black on 40 and grey on 2, grey never qualifies and black wins.
        if (it.value() >= 3 && ContrastRatio::between(QColor(it.key()), found.background) > found.contrast())
            found.ink = QColor(it.key());
    }
    return found;
}
