#include "PushButton3.h"

#include "AppConst.h"
#include "SharedPictures.h"

#include <QColor>
#include <QEvent>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVariant>

namespace {

const QString disabledSheet = QStringLiteral("color:white;background-color:#D3D3D3;");
// The ground the disabled sheet gives.
const QColor disabledGround(0xD3, 0xD3, 0xD3);

} // namespace

PushButton3::PushButton3(QSize size, const QString &text, int pointSize, const QString &colour,
                         QWidget *parent)
    : QPushButton(parent)
{
    initButton(size, text, pointSize, colour);
}

PushButton3::PushButton3(QSize size, const QString &pixmapPath, const QString &text, int pointSize,
                         QSize iconSize, const QString &colour, QWidget *parent)
    : QPushButton(parent)
{
    initButton(size, text, pointSize, colour);
    setIcon(SharedPictures::icon(pixmapPath));
    setIconSize(iconSize);
}

void PushButton3::initButton(QSize size, const QString &text, int pointSize, const QString &colour)
{
    setFixedSize(size);
    setText(text);
    setStyleSheet(QStringLiteral("color:") + colour);
    QFont textFont = font();
    textFont.setPointSize(AppConst::scaledPointSize(pointSize));
    setFont(textFont);
    setProperty("pushButton3", true);
}

void PushButton3::changeEvent(QEvent *event)
{
    // Re-enabling gives black text whatever colour the button was made with;
    // the Schulte grid relies on styles set after disabling staying put.
    if (event->type() == QEvent::EnabledChange) {
        setStyleSheet(isEnabled() ? QStringLiteral("color:black") : disabledSheet);
    }
    // The base still sees every change, so a button disabled while held
    // down is released and font or style changes relayout it.
    QPushButton::changeEvent(event);
}

void PushButton3::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (!isEnabled() && styleSheet() == disabledSheet)
        option.palette = shadedForGround(option.palette);
    painter.drawControl(QStyle::CE_PushButton, option);
}

const QPalette &PushButton3::shadedForGround(const QPalette &palette)
{
    // A solid ground in a style sheet gives the base style the ground's
    // light and dark shades in a palette copied for each paint, and the base
    // style keeps the button's picture in Qt's pixmap cache under the
    // palette's key: each paint of a disabled button would store a new
    // picture under a new name, the names piling up until Qt's flush. Handed
    // a palette that has those shades already, the style sheet copies
    // nothing and one picture serves every paint.
    if (m_shadedFrom != palette.cacheKey()) {
        m_shadedFrom = palette.cacheKey();
        m_shaded = palette;
        m_shaded.setColor(QPalette::Light, disabledGround.lighter(115));
        m_shaded.setColor(QPalette::Midlight, disabledGround.lighter(107));
        m_shaded.setColor(QPalette::Dark, disabledGround.darker(150));
        m_shaded.setColor(QPalette::Shadow, disabledGround.darker(300));
    }
    return m_shaded;
}
