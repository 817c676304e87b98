#include "SkinBackground.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

void SkinBackground::paint(QWidget *window, const QPaintEvent *event)
{
    // The skin changes with the user's choice, the size with the window.
    const QString path = AppConst::skinImage();
    const QSize size = window->size();
    const qreal pixelRatio = window->devicePixelRatioF();
    if (path != m_path || size != m_size || pixelRatio != m_pixelRatio) {
        m_path = path;
        m_size = size;
        m_pixelRatio = pixelRatio;
        const QPixmap skin = SharedPictures::pixmap(path);
        // Stretched as the painter stretched it, pixel by pixel, in the
        // screen's own pixels.
        m_scaled = skin.isNull() || size.isEmpty()
                       ? QPixmap()
                       : skin.scaled(size * pixelRatio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        m_scaled.setDevicePixelRatio(pixelRatio);
    }
    if (m_scaled.isNull())
        return;
    QPainter painter(window);
    const QRect exposed = event->rect();
    painter.drawPixmap(exposed, m_scaled,
                       QRectF(QPointF(exposed.topLeft()) * pixelRatio, QSizeF(exposed.size()) * pixelRatio));
}
