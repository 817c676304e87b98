#include "PictureButton.h"

#include "ImageLabel.h"
#include "SharedPictures.h"

#include <QPainter>
#include <QPixmap>

PictureButton::PictureButton(QWidget *parent)
    : ToolButton2(QIcon(), QString(), "pictureButton", QSize(), 12, QColor(0, 0, 0, 255), 50, parent)
{
    setObjectName(QStringLiteral("imageButton"));
}

void PictureButton::setPicture(const QImage &picture, const QSize &size)
{
    // Made from the picture decoded in memory: no unscrambled copy ever
    // reaches the picture folder.
    setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    setIconSize(size);
    const int frame = 2 * PictureRecallRound::frameWidth;
    setFixedSize(size + QSize(frame, frame));
}

void PictureButton::setFrame(PictureRecallRound::Frame frame)
{
    m_frame = frame;
    const QString mark = PictureRecallRound::markPicture(frame);
    if (mark.isEmpty()) {
        if (m_mark)
            m_mark->hide();
    } else {
        if (!m_mark) {
            m_mark = new ImageLabel(this);
            m_mark->setObjectName(QStringLiteral("pictureMark"));
        }
        const QPixmap picture = SharedPictures::pixmap(mark);
        m_mark->setPixmap(picture);
        m_mark->setFixedSize(picture.size());
        placeMark();
        m_mark->show();
    }
    update();
}

QColor PictureButton::frameColour() const
{
    if (m_frame == PictureRecallRound::Frame::Open && !underMouse())
        return QColor(Qt::transparent);
    return PictureRecallRound::frameColour(m_frame);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    // The picture and its frame only: no panel of the style's, under the
    // pointer or pressed, comes between them.
    QPainter painter(this);
    const int w = PictureRecallRound::frameWidth;
    icon().paint(&painter, rect().adjusted(w, w, -w, -w), Qt::AlignCenter);
    const QColor colour = frameColour();
    if (colour.alpha() == 0)
        return;
    const QRect outside = rect();
    // Four bands, each inside the room the button keeps around its icon.
    painter.fillRect(QRect(0, 0, outside.width(), w), colour);
    painter.fillRect(QRect(0, outside.height() - w, outside.width(), w), colour);
    painter.fillRect(QRect(0, w, w, outside.height() - 2 * w), colour);
    painter.fillRect(QRect(outside.width() - w, w, w, outside.height() - 2 * w), colour);
}

void PictureButton::resizeEvent(QResizeEvent *event)
{
    ToolButton2::resizeEvent(event);
    placeMark();
}

void PictureButton::placeMark()
{
    if (!m_mark)
        return;
    // In the picture's corner, inside the frame: the picture stays in view.
    const int inset = PictureRecallRound::frameWidth + 2;
    m_mark->move(width() - m_mark->width() - inset, inset);
}
