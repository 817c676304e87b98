/*
 * Draws the program's brand mark, a rounded teal-to-blue tile holding a stylised eye, and builds
 * the icon, logo and splash images around it. drawBrandMark scales every shape from the width of
 * its box and saves and restores the painter state. drawProgramIcon lays a white disc with a badge
 * from drawIcon over the mark's corner, while drawLogo and drawSplash place the mark beside or
 * above the name. The name is broken at blanks into one word per line and fitted by fitLines,
 * which shrinks the pixel size until the lines fit; drawHaloText then strokes a light outline
 * before filling. The boolean results tell whether the badge or the text could be drawn.
 */
#include "brandmark.h"

#include "pictogram.h"
#include "textfit.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace {

const QColor Deep(0x0e, 0x4a, 0x8c);
const QColor Teal(0x18, 0xa8, 0xb8);

// Text set as outlines: a light halo first, so the name reads on the white
// pages and on every skin's colour alike.
void drawHaloText(QPainter &p, const QRectF &box, const QFont &font, const QString &text, const QColor &ink,
                  const QColor &halo, int alignment)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qreal lineHeight = metrics.height();
    // Centres the block vertically: start half the block's height above the box centre, then add
    // the ascent to reach the first baseline; two lines of height 20 in a box centred at 50 put
    // the first baseline at 30 plus the ascent.
    qreal y = box.center().y() - lineHeight * lines.size() / 2 + metrics.ascent();
    QPainterPath path;
    for (const QString &line : lines) {
        const qreal width = metrics.horizontalAdvance(line);
        // Only AlignLeft is tested; any other alignment centres each line on its own.
        const qreal x = alignment & Qt::AlignLeft ? box.left() : box.center().x() - width / 2;
        path.addText(QPointF(x, y), font, line);
        y += lineHeight;
    }
    // The halo is a sixth of the pixel size wide, at least 2 px (4 px for a 24 px font), and is
    // stroked before the fill so the fill covers its inner half.
    p.setPen(QPen(halo, qMax(2.0, font.pixelSize() / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
}

// The name broken at its blanks, one part a line, and the largest font at
// which those lines fit the box; false when none does.
bool fitLines(QFont &font, const QString &name, const QSizeF &box, int maxPixels, int minPixels, QString *lines)
{
    *lines = name.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char('\n'));
    // Steps down one pixel at a time from maxPixels, so the first size that fits is the largest;
    // if maxPixels is below minPixels nothing is tried and the result is false.
    for (int pixels = maxPixels; pixels >= minPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        const QStringList parts = lines->split(QLatin1Char('\n'));
        for (const QString &part : parts)
            widest = qMax(widest, metrics.horizontalAdvance(part));
        // Both limits must hold: the widest word against the width, the stacked line heights
        // against the height.
        if (widest <= box.width() && metrics.height() * parts.size() <= box.height())
            return true;
    }
    return false;
}

} // namespace

void drawBrandMark(QPainter &p, const QRectF &box)
{
    // Only the width sets the scale; the box is treated as square.
    const qreal s = box.width();
    p.save();
    p.translate(box.topLeft());
    QLinearGradient tile(0, 0, s, s);
    tile.setColorAt(0, Teal);
    tile.setColorAt(1, Deep);
    // The outline is s/40 wide but at least 1 px; a 40 px mark gets 1 px.
    p.setPen(QPen(Deep.darker(140), qMax(1.0, s / 40)));
    p.setBrush(tile);
    // A 3% inset on each side keeps the outline inside the box.
    const QRectF body(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    p.drawRoundedRect(body, s * 0.22, s * 0.22);

    // The eye: an almond of white, the iris a bright ring round the pupil.
    QPainterPath eye;
    // Both curves start and end at the same points, 12% and 88% across at 52% down, closing the
    // almond.
    eye.moveTo(s * 0.12, s * 0.52);
    eye.cubicTo(s * 0.3, s * 0.2, s * 0.7, s * 0.2, s * 0.88, s * 0.52);
    eye.cubicTo(s * 0.7, s * 0.84, s * 0.3, s * 0.84, s * 0.12, s * 0.52);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(eye);
    const QPointF c(s * 0.5, s * 0.52);
    QRadialGradient iris(c, s * 0.19);
    iris.setColorAt(0, QColor(0x6a, 0xe0, 0xd0));
    iris.setColorAt(0.7, QColor(0x10, 0x8a, 0xa8));
    iris.setColorAt(1, Deep);
    p.setBrush(iris);
    p.drawEllipse(c, s * 0.18, s * 0.18);
    p.setBrush(QColor(0x0a, 0x1a, 0x30));
    p.drawEllipse(c, s * 0.075, s * 0.075);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.56, s * 0.46), s * 0.035, s * 0.035);
    // A swift arc above the eye: the glance that takes in a whole line.
    if (s >= 24) {
        QPainterPath arc;
        arc.moveTo(s * 0.2, s * 0.25);
        arc.quadTo(s * 0.5, s * 0.06, s * 0.8, s * 0.25);
        p.setPen(QPen(QColor(0xff, 0xd8, 0x6a), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
    }
    p.restore();
}

bool drawProgramIcon(QPainter &p, const QSize &size, const QString &badge)
{
    // The mark takes the largest centred square; for 64x48 the side is 48 and the square starts 8
    // px in.
    const qreal side = qMin(size.width(), size.height());
    const QRectF box((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    drawBrandMark(p, box);
    // The disc is 52% of the side, in the bottom-right corner; its outline is pulled in by side/80
    // on each side to stay inside.
    const qreal disc = side * 0.52;
    const QRectF round(box.right() - disc, box.bottom() - disc, disc, disc);
    p.save();
    p.setPen(QPen(Deep, qMax(1.0, side / 40)));
    p.setBrush(Qt::white);
    p.drawEllipse(round.adjusted(side / 80, side / 80, -side / 80, -side / 80));
    p.restore();
    // The badge keeps 17% of the disc's diameter clear on each side, and its success is passed on.
    const qreal inset = disc * 0.17;
    return drawIcon(p, round.adjusted(inset, inset, -inset, -inset), badge);
}

bool drawLogo(QPainter &p, const QSize &size, const QString &name, const QString &family)
{
    const qreal w = size.width(), h = size.height();
    QFont font(family);
    font.setBold(true);
    QString lines;
    // Without a name only the centred mark is drawn, and this case always succeeds.
    if (name.isEmpty()) {
        const qreal side = qMin(w, h);
        drawBrandMark(p, QRectF((w - side) / 2, (h - side) / 2, side, side));
        return true;
    }
    // Taller than wide: the mark spans 62% of the width at the top and the name goes below it,
    // trying fonts from half the text box's height down.
    if (h > w) {
        const qreal side = w * 0.62;
        drawBrandMark(p, QRectF((w - side) / 2, h * 0.04, side, side));
        const QRectF textBox(w * 0.04, h * 0.06 + side, w * 0.92, h * 0.92 - side);
        if (!fitLines(font, name, textBox.size(), int(textBox.height() / 2), 9, &lines))
            return false;
        drawHaloText(p, textBox, font, lines, Deep, Qt::white, Qt::AlignHCenter);
        return true;
    }
    // Otherwise the mark fills 88% of the height at the left and the name starts 14% of the height
    // to its right, trying fonts from half the height down.
    const qreal side = h * 0.88;
    drawBrandMark(p, QRectF(h * 0.06, (h - side) / 2, side, side));
    const QRectF textBox(h * 0.06 + side + h * 0.14, h * 0.08, w - side - h * 0.3, h * 0.84);
    if (!fitLines(font, name, textBox.size(), int(h * 0.5), 9, &lines))
        return false;
    drawHaloText(p, textBox, font, lines, Deep, Qt::white, Qt::AlignLeft);
    return true;
}

bool drawSplash(QPainter &p, const QSize &size, const QString &name, const QString &family)
{
    const qreal w = size.width(), h = size.height();
    QLinearGradient ground(0, 0, w, h);
    ground.setColorAt(0, QColor(0x0c, 0x3a, 0x70));
    ground.setColorAt(1, QColor(0x10, 0x78, 0x90));
    p.fillRect(QRectF(0, 0, w, h), ground);
    // Soft rings spreading from the mark, as the field of view widens.
    const qreal side = h * 0.42;
    const QPointF centre(w * 0.08 + side / 2, h * 0.44);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 5; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 34 - i * 5), h * 0.012));
        p.drawEllipse(centre, side * (0.5 + 0.32 * i), side * (0.5 + 0.32 * i));
    }
    drawBrandMark(p, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));

    QFont font(family);
    font.setBold(true);
    QString lines;
    // The text starts 0.7*side right of the mark's centre, 0.2*side past its edge, and ends 5% of
    // the width from the right.
    const QRectF textBox(centre.x() + side * 0.7, h * 0.16, w - centre.x() - side * 0.7 - w * 0.05, h * 0.56);
    // Font sizes run from 16% of the height down to 12 px.
    if (!fitLines(font, name, textBox.size(), int(h * 0.16), 12, &lines))
        return false;
    // White text with a translucent dark halo, the reverse of the logo's colours.
    drawHaloText(p, textBox, font, lines, Qt::white, QColor(0, 0, 0, 70), Qt::AlignLeft);
    // The strip where the version goes.
    p.fillRect(QRectF(0, h * 0.86, w, h * 0.14), QColor(0, 0, 0, 50));
    return true;
}
