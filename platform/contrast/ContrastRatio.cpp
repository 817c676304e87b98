/*
 * Computes WCAG contrast: each channel is linearised, the channels are weighted into one
 * luminance, and two luminances give the ratio.
 */
#include "ContrastRatio.h"

#include <QtGlobal>

#include <cmath>

namespace ContrastRatio {

namespace {

double linear(double channel)
{
    // For example, 0.5 gives about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double between(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace ContrastRatio
