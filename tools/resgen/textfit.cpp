#include "textfit.h"

#include <QFontMetricsF>
#include <QRectF>

bool textFits(const QFont &font, const QString &text, const QSizeF &box)
{
    const QFontMetricsF metrics(font);
    // A word wider than the box runs past its sides instead of wrapping, so
    // the width counts as well as the height.
    const QRectF needed = metrics.boundingRect(QRectF(QPointF(0, 0), box), Qt::AlignCenter | Qt::TextWordWrap, text);
    return needed.width() <= box.width() + 0.01 && needed.height() <= box.height() + 0.01;
}

bool fitFont(QFont &font, const QString &text, const QSizeF &box, int maxPixels, int minPixels)
{
    for (int pixels = maxPixels; pixels >= qMax(1, minPixels); --pixels) {
        font.setPixelSize(pixels);
        if (textFits(font, text, box))
            return true;
    }
    return false;
}
