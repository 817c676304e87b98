#include "Ink.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <cmath>

namespace {

double luminance(const QColor &colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

double Ink::contrast() const
{
    return ratio(ink, background);
}

Ink Ink::of(QWidget *widget, int frame)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = image.rect().adjusted(frame, frame, -frame, -frame);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    Ink found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            found.background = QColor(it.key());
        }
    }
    found.ink = found.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= 3 && ratio(QColor(it.key()), found.background) > found.contrast())
            found.ink = QColor(it.key());
    }
    return found;
}
