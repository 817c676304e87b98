/*
 * Shows a picture at its own size, or fixed to a size that fits given limits with the picture
 * scaled to fill it.
 */
#include "ImageLabel.h"

#include <QPixmap>

ImageLabel::ImageLabel(QWidget *parent)
    : QLabel(parent)
{
}

ImageLabel::ImageLabel(const QString &path, QWidget *parent)
    : QLabel(parent)
{
    setPixmap(QPixmap(path));
}

ImageLabel::ImageLabel(const QString &path, int maxWidth, int maxHeight, QWidget *parent)
    : QLabel(parent)
{
    const QPixmap picture(path);
    setScaledContents(true);
    setFixedSize(fittedSize(picture.size(), maxWidth, maxHeight));
    setPixmap(picture);
}

// E.g. 1200x800 in 600x600 becomes 600x400; 400x900 in 600x600 becomes 266x600, as the width is
// truncated.
QSize ImageLabel::fittedSize(const QSize &size, int maxWidth, int maxHeight)
{
    int w = size.width();
    int h = size.height();
    if (w > maxWidth) {
        const float ratio = float(maxWidth) / float(w);
        h = int(h * ratio);
        w = maxWidth;
    }
    if (h > maxHeight) {
        w = int(w * (double(maxHeight) / h));
        h = maxHeight;
    }
    return QSize(w, h);
}
