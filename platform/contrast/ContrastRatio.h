#pragma once

#include <QColor>

// The contrast of two colours as WCAG 2 measures it: (L1 + 0.05) / (L2 + 0.05)
// of their relative luminances, lighter over darker, 1 to 21. Text a
// trainee must read keeps at least `readable` to its background.
namespace ContrastRatio {

constexpr double readable = 4.5;

// 0.2126 R + 0.7152 G + 0.0722 B of the linearised sRGB channels; the
// alpha channel is ignored.
double relativeLuminance(const QColor &colour);
double between(const QColor &a, const QColor &b);

} // namespace ContrastRatio
