/*
 * Paints one illustrated picture per lecture topic with QPainter: drawLecturePicture looks the
 * topic name up in a static table of hue and drawing function, has drawPictureFrame paint the
 * frame in that hue, and splits the returned stage into a drawing area and, when there is a
 * caption, a caption strip. The chosen drawer runs clipped to the drawing area and receives an
 * Area, which turns fractions of that rectangle into points, boxes and squares so each picture
 * scales with the output size. Drawers combine shared primitives defined here (eye, brain, page,
 * branches, star, arrow and others) with drawIcon, drawDrillFigure, drawMindMapIn and
 * drawBrandMark from the included headers. Most primitives change the painter's pen, brush or font
 * and leave them changed, and later shapes paint over earlier ones, so the order of calls inside a
 * drawer decides what covers what. The caption is sized with fitFont, and the call returns false
 * for an unknown topic or a caption that fitFont rejects.
 */
#include "lecturepicture.h"

#include "brandmark.h"
#include "drawings.h"
#include "drillpicture.h"
#include "pictogram.h"
#include "scenerandom.h"
#include "textfit.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// A small shared palette; Ink is also the caption colour in drawLecturePicture, and Faint is
// mostly darkened with darker() before it is used for lines.
const QColor Ink(0x26, 0x2c, 0x36);
const QColor Faint(0xc4, 0xcc, 0xd6);
const QColor Warm(0xe0, 0x5a, 0x2a);
const QColor Cool(0x2a, 0x7a, 0xd0);
const QColor Gold(0xf2, 0xb8, 0x2c);

// An illustration draws inside its area; x and y are fractions of it.
struct Area
{
    // r is the rectangle, in painter coordinates, that all fractions refer to; family is the font
    // family handed on to write, drill figures and mind maps.
    QRectF r;
    QString family;
    // Maps fractions to a point: with r = (10, 20, 200×100), at(0.5, 0.25) gives (10 + 100, 20 +
    // 25) = (110, 45). Fractions outside 0..1 land outside r.
    QPointF at(qreal x, qreal y) const { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); }
    // Width and height are fractions of r's width and height separately, so box(…, 0.5, 0.5) is
    // square only when r is; use square() when the shape must keep its proportions.
    QRectF box(qreal x, qreal y, qreal w, qreal h) const { return QRectF(at(x, y), QSizeF(w * r.width(), h * r.height())); }
    // A square of side s (a fraction of the height) centred at (x, y).
    QRectF square(qreal x, qreal y, qreal s) const
    {
        // Both sides come from the height, so the square keeps its shape in a wide area: with
        // height 100, square(0.62, 0.45, 0.8) is 80 px on a side, centred 40 px left and up of
        // at(0.62, 0.45).
        const qreal side = s * r.height();
        return QRectF(at(x, y) - QPointF(side / 2, side / 2), QSizeF(side, side));
    }
    // The shorter side, used to scale stroke widths and dot radii so they neither swell in a wide
    // area nor in a tall one.
    qreal u() const { return qMin(r.width(), r.height()); }
};

// Round caps and joins keep thick strokes and polyline corners smooth; callers that want
// square-ended arcs (the speed dial) build their own QPen.
QPen pen(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The pixel size is rounded and held at 1 or more, since a tiny area can make it round to 0. Text
// is centred in box without wrapping, and the painter keeps the new font and pen afterwards.
void write(QPainter &p, const Area &a, const QRectF &box, const QString &t, qreal pixels, const QColor &colour, bool bold = false)
{
    QFont font(a.family);
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, t);
}

// The head is a triangle whose size is three stroke widths: its tip sits 0.4 of that beyond `to`
// along the line and its back corners lie a full head length back at ±0.5 radian. With width 2 the
// head is 6 px and the tip ends 2.4 px past `to`. The painter is left with no pen and the arrow's
// colour as brush.
void arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &c, qreal width)
{
    p.setPen(pen(c, width));
    p.drawLine(from, to);
    const qreal angle = qAtan2(to.y() - from.y(), to.x() - from.x());
    const qreal head = width * 3;
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({to + QPointF(qCos(angle) * head * 0.4, qSin(angle) * head * 0.4),
                             to - QPointF(qCos(angle - 0.5) * head, qSin(angle - 0.5) * head),
                             to - QPointF(qCos(angle + 0.5) * head, qSin(angle + 0.5) * head)}));
}

// An open eye looking at the viewer, its corners at the box's sides.
void eye(QPainter &p, const QRectF &box)
{
    // Each lid curve has its control point 0.45 box heights outside the box; a quadratic curve
    // reaches halfway from the chord to its control point, so the lid's top lies 0.025 heights
    // below the box top and its bottom as far above the box bottom.
    const QPointF c = box.center();
    QPainterPath lid;
    lid.moveTo(box.left(), c.y());
    lid.quadTo(c.x(), box.top() - box.height() * 0.45, box.right(), c.y());
    lid.quadTo(c.x(), box.bottom() + box.height() * 0.45, box.left(), c.y());
    p.setPen(pen(Ink, qMax(1.5, box.height() * 0.06)));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    // Iris radius 0.42 of the box height, pupil 0.45 of that, and a small white highlight up and
    // to the left. Clipping to the lid path keeps all three inside the eye outline, and
    // save/restore drops that clip again.
    const qreal r = box.height() * 0.42;
    p.save();
    p.setClipPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x8c, 0xc8));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(0x18, 0x1c, 0x24));
    p.drawEllipse(c, r * 0.45, r * 0.45);
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-r * 0.3, -r * 0.3), r * 0.16, r * 0.16);
    p.restore();
}

// A brain seen from above: two hemispheres with folds; the left one cool,
// the right one warm when `split`.
void brain(QPainter &p, const QRectF &box, bool split)
{
    // Each hemisphere is half the box wide; corner radii of nearly half its width and height round
    // it into an oval, and the 1 px inset on both sides leaves a 2 px gap between the halves.
    // Without split both halves share one fill; with it the left and right fills differ.
    const qreal w = box.width() / 2;
    for (int side = 0; side < 2; ++side) {
        const QRectF half(box.left() + side * w, box.top(), w, box.height());
        const QColor fill = !split ? QColor(0xf4, 0xb6, 0xc2) : side == 0 ? QColor(0xa8, 0xcc, 0xf0) : QColor(0xf8, 0xc8, 0x8c);
        p.setPen(pen(fill.darker(160), qMax(1.2, box.height() * 0.03)));
        p.setBrush(fill);
        p.drawRoundedRect(half.adjusted(1, 0, -1, 0), w * 0.48, box.height() * 0.45);
        p.setBrush(Qt::NoBrush);
        // Three S-shaped folds per half at 1/4, 2/4 and 3/4 of the height, each running from 0.2
        // to 0.8 of the half's width, drawn with the outline pen and no fill.
        for (int k = 1; k <= 3; ++k) {
            const qreal y = half.top() + half.height() * k / 4.0;
            QPainterPath fold;
            fold.moveTo(half.left() + w * 0.2, y);
            fold.cubicTo(half.left() + w * 0.4, y - half.height() * 0.1, half.left() + w * 0.6, y + half.height() * 0.1,
                         half.left() + w * 0.8, y);
            p.drawPath(fold);
        }
    }
}

// A page of text as grey lines in a white sheet.
void page(QPainter &p, const QRectF &box, int lines)
{
    // The sheet is outlined first, then the text lines; their stroke width is box height / (lines
    // × 3), at least 1 px.
    p.setPen(pen(Faint.darker(130), 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(pen(Faint.darker(115), qMax(1.0, box.height() / (lines * 3.0))));
    for (int i = 0; i < lines; ++i) {
        // Lines are spread over lines + 0.6 slots with a 0.8 slot offset: for 4 lines the first
        // sits at 0.8/4.6 ≈ 0.17 and the last at 3.8/4.6 ≈ 0.83 of the height. The last line stops
        // at 0.55 of the width, shorter than the others at 0.88.
        const qreal y = box.top() + box.height() * (i + 0.8) / (lines + 0.6);
        const qreal end = i == lines - 1 ? 0.55 : 0.88;
        p.drawLine(QPointF(box.left() + box.width() * 0.12, y), QPointF(box.left() + box.width() * end, y));
    }
}

// A mind map without words: a centre and coloured branches with twigs.
// `grown` 0..1 leaves later branches and twigs out (how a map grows).
void branches(QPainter &p, const QRectF &box, int count, qreal grown = 1.0)
{
    // Branch ends lie on an ellipse with radii 0.34 of the box's width and height around its
    // centre.
    const QPointF c = box.center();
    const qreal rx = box.width() * 0.34, ry = box.height() * 0.34;
    // Only the first round(count × grown) branches are drawn: count 4 with grown 0.5 gives 2,
    // grown 0 gives none, leaving only the centre.
    const int shown = grown >= 1.0 ? count : qMax(0, qRound(count * grown));
    for (int i = 0; i < shown; ++i) {
        // Slots start at the top (−π/2) shifted by half a slot, so four branches point at −45°,
        // 45°, 135° and 225°. The angle uses count, not shown, so a partly grown map keeps each
        // branch where the full map has it.
        const qreal angle = -M_PI / 2 + (i + 0.5) * 2 * M_PI / count;
        // Hues step evenly around the colour wheel from 200, one per branch.
        const QColor colour = QColor::fromHsv((i * 360 / count + 200) % 360, 170, 200);
        const QPointF node(c.x() + qCos(angle) * rx, c.y() + qSin(angle) * ry);
        QPainterPath stem;
        stem.moveTo(c);
        // The control point sits at the node's height halfway across, so each stem arrives at its
        // node running level.
        stem.quadTo(QPointF((c.x() + node.x()) / 2, node.y()), node);
        p.setPen(pen(colour, qMax(2.0, box.height() * 0.05)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);
        // Twigs appear only on a fully grown map; grown 0.5 gives bare stems.
        if (grown < 0.99)
            continue;
        p.setPen(pen(colour.lighter(120), qMax(1.0, box.height() * 0.02)));
        // Twigs point away from the centre: right for branches on the right half (cos ≥ 0), left
        // otherwise, one up and one down.
        const qreal dir = qCos(angle) >= 0 ? 1 : -1;
        for (int t = -1; t <= 1; t += 2)
            p.drawLine(node, node + QPointF(dir * box.width() * 0.12, t * box.height() * 0.07));
    }
    // The centre oval is drawn after all stems so it covers their starting ends.
    const qreal r = box.height() * 0.14;
    p.setPen(pen(QColor(0xc0, 0x60, 0x20), qMax(1.5, r * 0.15)));
    p.setBrush(QColor(0xff, 0xe8, 0xa8));
    p.drawEllipse(c, r * 1.4, r);
}

// A person as a head and shoulders.
void person(QPainter &p, const QPointF &foot, qreal height, const QColor &colour)
{
    // The head has radius 0.2 × height and its centre 0.78 × height above the foot, so its top
    // reaches 0.98 × height; the shoulders are a rounded box 0.64 × height wide from 0.52 × height
    // above the foot down to it.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(foot.x(), foot.y() - height * 0.78), height * 0.2, height * 0.2);
    p.drawRoundedRect(QRectF(foot.x() - height * 0.32, foot.y() - height * 0.52, height * 0.64, height * 0.52), height * 0.2,
                      height * 0.2);
}

void star(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    QPolygonF points;
    // Ten vertices 36° apart starting at the top, alternating between radius r and 0.45 r, make a
    // five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = i % 2 ? r * 0.45 : r;
        points << c + QPointF(qCos(angle) * radius, qSin(angle) * radius);
    }
    p.setPen(pen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPolygon(points);
}

// Lines of text with the reader's stops on one line and the hops between
// them; with `back`, one hop returns to an earlier stop, in red.
void stops(QPainter &p, const Area &a, bool back)
{
    // The stop line at 0.52 of the height falls among the five text lines of the page behind it.
    page(p, a.box(0.05, 0.08, 0.9, 0.84), 5);
    const qreal y = a.at(0, 0.52).y();
    const qreal xs[] = {0.18, 0.38, 0.58, 0.78};
    p.setBrush(Qt::NoBrush);
    // Three hops join the four stops in order; with back, the third hop is replaced: instead of
    // 0.58 → 0.78 it runs from the last stop (0.78) back to the second (0.38), bows below the line
    // rather than above, rises higher (0.3 instead of 0.18 of the height) and is drawn in Warm
    // instead of Cool.
    for (int i = 0; i + 1 < 4; ++i) {
        const bool returning = back && i == 2;
        // at(x, 0) shifted down by y − top is simply the point (x, y) on the stop line.
        const QPointF from = a.at(xs[i], 0) + QPointF(0, y - a.r.top());
        const QPointF to = a.at(returning ? xs[1] : xs[i + 1], 0) + QPointF(0, y - a.r.top());
        QPainterPath hop;
        const qreal lift = a.r.height() * (returning ? 0.3 : 0.18);
        hop.moveTo(returning ? QPointF(a.at(xs[3], 0).x(), y) : from);
        hop.quadTo(QPointF((hop.currentPosition().x() + to.x()) / 2, returning ? y + lift : y - lift), to);
        p.setPen(pen(returning ? Warm : Cool, qMax(1.5, a.u() * 0.025)));
        p.drawPath(hop);
    }
    // The stop dots are drawn after the hops so they cover the hop ends.
    for (qreal x : xs) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x2a, 0x2a, 200));
        p.drawEllipse(QPointF(a.at(x, 0).x(), y), a.u() * 0.05, a.u() * 0.05);
    }
}

void bars(QPainter &p, const Area &a, const QList<qreal> &heights, bool withArrow)
{
    // Heights are fractions of the chart height. Each bar gets a slot of chart width / count and
    // fills its middle 0.6: four bars on a 160 px chart give 40 px slots with 24 px bars starting
    // 8 px into each slot. Hues drop by 25 per bar from 150.
    const QRectF chart = a.box(0.12, 0.08, 0.8, 0.84);
    p.setPen(pen(Ink, 1.5));
    p.drawLine(chart.bottomLeft(), chart.topLeft());
    p.drawLine(chart.bottomLeft(), chart.bottomRight());
    const qreal step = chart.width() / heights.size();
    for (int i = 0; i < heights.size(); ++i) {
        const qreal h = chart.height() * heights.at(i);
        const QColor c = QColor::fromHsv(150 - i * 25, 150, 210);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(chart.left() + step * (i + 0.2), chart.bottom() - h, step * 0.6, h));
    }
    // The rising arrow runs from a quarter of the way up the first slot to just below the chart's
    // top right corner, over the bars.
    if (withArrow)
        arrow(p, chart.bottomLeft() + QPointF(step * 0.3, -chart.height() * 0.25),
              QPointF(chart.right() - step * 0.2, chart.top() + chart.height() * 0.02), Warm, qMax(2.0, a.u() * 0.03));
}

// ---- the topics ---------------------------------------------------------

void ageOfReading(QPainter &p, const Area &a)
{
    // Icons are placed with square() so they keep their shape in any area; the book is drawn after
    // the globe and overlaps it.
    drawIcon(p, a.square(0.62, 0.45, 0.8), QStringLiteral("globe"));
    drawIcon(p, a.square(0.3, 0.62, 0.55), QStringLiteral("book"));
}

void potential(QPainter &p, const Area &a)
{
    // A brain on the left and a bulb icon on the right.
    brain(p, a.box(0.08, 0.3, 0.44, 0.6), false);
    drawIcon(p, a.square(0.74, 0.45, 0.75), QStringLiteral("bulb"));
}

void success(QPainter &p, const Area &a)
{
    // Four rising bars with the arrow, and a gold star in the top right corner above the tallest
    // one.
    bars(p, a, {0.2, 0.35, 0.55, 0.8}, true);
    star(p, a.at(0.88, 0.16), a.u() * 0.1, Gold);
}

void eyeTopic(QPainter &p, const Area &a)
{
    // A single eye filling the middle of the area.
    eye(p, a.box(0.12, 0.28, 0.76, 0.44));
}

void eyeToBrain(QPainter &p, const Area &a)
{
    // Page, eye and brain stand left to right. Each arrow ends 0.02 of the width short of the next
    // picture, which leaves room for the arrowhead tip that reaches past its end point.
    page(p, a.box(0.02, 0.25, 0.22, 0.5), 4);
    eye(p, a.box(0.33, 0.38, 0.24, 0.24));
    brain(p, a.box(0.72, 0.26, 0.26, 0.48), false);
    const qreal w = qMax(1.5, a.u() * 0.025);
    arrow(p, a.at(0.25, 0.5), a.at(0.31, 0.5), Warm, w);
    arrow(p, a.at(0.59, 0.5), a.at(0.7, 0.5), Warm, w);
}

void pathway(QPainter &p, const Area &a)
{
    // The brain is drawn first so the nerve path from the eye crosses over it; the path ends in a
    // gold dot at (0.9, 0.62) inside the brain.
    brain(p, a.box(0.4, 0.12, 0.56, 0.76), false);
    eye(p, a.box(0.04, 0.4, 0.22, 0.2));
    QPainterPath nerve;
    nerve.moveTo(a.at(0.27, 0.5));
    nerve.cubicTo(a.at(0.45, 0.5), a.at(0.6, 0.85), a.at(0.9, 0.62));
    p.setPen(pen(Warm, qMax(2.0, a.u() * 0.04)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nerve);
    p.setPen(Qt::NoPen);
    p.setBrush(Gold);
    p.drawEllipse(a.at(0.9, 0.62), a.u() * 0.07, a.u() * 0.07);
}

void eyeSection(QPainter &p, const Area &a)
{
    // The eyeball has radius 0.36 of the height, centred slightly left of the middle.
    const QPointF c = a.at(0.45, 0.5);
    const qreal r = a.r.height() * 0.36;
    // The nerve leaves at the back, light comes in at the front.
    p.setPen(pen(QColor(0xe8, 0xa0, 0x40), r * 0.22));
    // Drawn before the eyeball so the white ball covers the nerve's inner end.
    p.drawLine(c + QPointF(r * 0.8, 0), a.at(0.97, 0.56));
    p.setPen(pen(Ink, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(pen(QColor(0xd0, 0x40, 0x40), r * 0.12));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree counted anticlockwise from three o'clock, so −60
    // × 16 with a span of 120 × 16 draws the right third of a circle at 0.88 r.
    p.drawArc(QRectF(c - QPointF(r * 0.88, r * 0.88), QSizeF(r * 1.76, r * 1.76)), -60 * 16, 120 * 16);
    p.setPen(pen(Cool.darker(120), 1.2));
    p.setBrush(QColor(0xa8, 0xd4, 0xf4));
    // An upright ellipse 0.62 r left of the centre, followed by the left half-circle arc (90° to
    // 270°) bulging out at the front.
    p.drawEllipse(QPointF(c.x() - r * 0.62, c.y()), r * 0.16, r * 0.4);
    p.setPen(pen(Ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r * 1.15, c.y() - r * 0.5, r * 0.5, r), 90 * 16, 180 * 16);
    p.setPen(pen(Gold.darker(110), 1.2));
    // Two rays from the area's left edge, at 0.5 ∓ 0.21 of the height, meet at a point 0.88 r
    // right of the centre, which lies on the red arc.
    const QPointF focus = c + QPointF(r * 0.88, 0);
    for (qreal dy : {-0.35, 0.35})
        p.drawLine(a.at(0.02, 0.5 + dy * 0.6), focus);
}

void span(QPainter &p, const Area &a)
{
    // Hands the whole area to drawDrillFigure with the "char-span" figure name and the "lecture"
    // setting.
    drawDrillFigure(p, a.r, QStringLiteral("char-span"), a.family, QStringLiteral("lecture"));
}

void oneLine(QPainter &p, const Area &a)
{
    // The page sits in the lower part of the area; a translucent yellow band with fully rounded
    // ends lies over its second text line.
    page(p, a.box(0.05, 0.38, 0.9, 0.58), 4);
    const QRectF line = a.box(0.09, 0.5, 0.82, 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe0, 0x66, 170));
    p.drawRoundedRect(line, line.height() / 2, line.height() / 2);
    // An eye above the page, with two thin red lines from just under it to the ends of the band.
    eye(p, a.box(0.4, 0.02, 0.2, 0.2));
    p.setPen(pen(QColor(0xe0, 0x2a, 0x2a, 170), 1.2));
    p.drawLine(a.at(0.5, 0.22), line.topLeft());
    p.drawLine(a.at(0.5, 0.22), line.topRight());
}

void alphaWave(QPainter &p, const Area &a)
{
    // Two traces of 81 points across the area from 0.22 to 0.96 of its width, leaving a column on
    // the left for the labels.
    for (int k = 0; k < 2; ++k) {
        QPainterPath wave;
        const qreal base = a.at(0, k == 0 ? 0.28 : 0.66).y();
        const qreal amp = a.r.height() * (k == 0 ? 0.06 : 0.16);
        const qreal waves = k == 0 ? 9 : 3;
        for (int i = 0; i <= 80; ++i) {
            const qreal x = a.r.left() + a.r.width() * (0.22 + 0.74 * i / 80.0);
            // The upper trace is low, has 9 cycles and is scaled by 1 + 0.5 sin(1.7 i), which
            // varies its height from point to point; the lower one is a plain sine of 3 cycles at
            // 0.16 of the height.
            const qreal y = base - amp * qSin(i / 80.0 * waves * 2 * M_PI) * (k == 0 ? (1 + 0.5 * qSin(i * 1.7)) : 1);
            i ? wave.lineTo(x, y) : wave.moveTo(x, y);
        }
        p.setPen(pen(k == 0 ? Faint.darker(130) : Cool, k == 0 ? 1.2 : qMax(2.0, a.u() * 0.035)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    // The larger, bold label stands beside the lower trace and the smaller, faint one beside the
    // upper trace.
    write(p, a, a.box(0.0, 0.45, 0.22, 0.42), QStringLiteral("α"), a.r.height() * 0.34, Cool, true);
    write(p, a, a.box(0.0, 0.1, 0.22, 0.36), QStringLiteral("β"), a.r.height() * 0.2, Faint.darker(140));
}

void leftRight(QPainter &p, const Area &a)
{
    // The split brain fills 0.18..0.82 of the width, so its halves are 0.18..0.5 and 0.5..0.82;
    // the text box covers exactly the left half and the star sits at 0.66, the middle of the right
    // half.
    const QRectF box = a.box(0.18, 0.06, 0.64, 0.88);
    brain(p, box, true);
    write(p, a, a.box(0.18, 0.25, 0.32, 0.5), QStringLiteral("1+2"), a.r.height() * 0.16, Cool.darker(150), true);
    star(p, a.at(0.66, 0.5), a.u() * 0.13, Warm);
}

void hanzi(QPainter &p, const Area &a)
{
    // A square cell with dashed lines through its centre both ways and along both diagonals, and
    // one character at 0.78 of the cell's height in the middle.
    const QRectF cell = a.square(0.5, 0.5, 0.92);
    p.setPen(pen(QColor(0xd0, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(cell);
    p.setPen(QPen(QColor(0xd0, 0x40, 0x40, 150), 1, Qt::DashLine));
    p.drawLine(QPointF(cell.center().x(), cell.top()), QPointF(cell.center().x(), cell.bottom()));
    p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.right(), cell.center().y()));
    p.drawLine(cell.topLeft(), cell.bottomRight());
    p.drawLine(cell.topRight(), cell.bottomLeft());
    write(p, a, cell, QStringLiteral("读"), cell.height() * 0.78, Ink);
}

void speed(QPainter &p, const Area &a)
{
    // The dial's centre sits near the bottom; its radius is capped by 0.42 of the width and 0.8 of
    // the height, so the half circle above the centre fits in the area.
    const QPointF c = a.at(0.5, 0.88);
    const qreal r = qMin(a.r.width() * 0.42, a.r.height() * 0.8);
    const QRectF dial(c - QPointF(r, r), QSizeF(2 * r, 2 * r));
    const QColor zones[] = {QColor(0x4c, 0xb8, 0x5a), Gold, QColor(0xe0, 0x3a, 0x2a)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(zones[i], r * 0.16, Qt::SolidLine, Qt::FlatCap));
        // Three 60° zones going clockwise from 180°: green 180→120, gold 120→60, red 60→0. The
        // ring is inset by 0.08 r and 0.16 r thick, so its outer edge meets radius r; flat caps
        // stop neighbouring zones from overlapping.
        p.drawArc(dial.adjusted(r * 0.08, r * 0.08, -r * 0.08, -r * 0.08), (180 - i * 60) * 16, -60 * 16);
    }
    // The needle points 25° above the right-hand horizontal, inside the last zone, with y negated
    // because screen y grows downward.
    const qreal needle = qDegreesToRadians(25.0);
    p.setPen(pen(Ink, qMax(2.0, r * 0.06)));
    p.drawLine(c, c + QPointF(qCos(needle) * r * 0.8, -qSin(needle) * r * 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawEllipse(c, r * 0.08, r * 0.08);
}

void abroad(QPainter &p, const Area &a)
{
    // A large globe with the smaller eyebook icon overlapping its lower right.
    drawIcon(p, a.square(0.38, 0.5, 0.9), QStringLiteral("globe"));
    drawIcon(p, a.square(0.76, 0.62, 0.5), QStringLiteral("eyebook"));
}

// A hand scroll with columns of writing and a red seal.
void scroll(QPainter &p, const Area &a)
{
    const QRectF paper = a.box(0.12, 0.12, 0.76, 0.76);
    p.setPen(pen(QColor(0xc8, 0xb0, 0x80), 1));
    p.setBrush(QColor(0xfb, 0xf2, 0xda));
    p.drawRect(paper);
    p.setPen(pen(QColor(0x60, 0x50, 0x40), qMax(1.5, a.u() * 0.03)));
    for (int i = 0; i < 7; ++i) {
        // Seven columns from right to left, spaced by the paper width / 8.5.
        const qreal x = paper.right() - paper.width() * (i + 1) / 8.5;
        // Column length varies with (i × 37) % 5: for i = 1 that is 2, so end = 0.55 + 0.15 = 0.70
        // and dashes start at 0.14, 0.27, 0.40, 0.53 and 0.66, five in all, each 0.07 long.
        const qreal end = 0.55 + 0.3 * ((i * 37) % 5) / 4.0;
        for (qreal y = 0.14; y < end; y += 0.13)
            p.drawLine(QPointF(x, paper.top() + paper.height() * y), QPointF(x, paper.top() + paper.height() * (y + 0.07)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0x28, 0x28));
    // The seal is a square 0.16 of the paper height on a side near the bottom left corner.
    p.drawRect(QRectF(paper.left() + paper.width() * 0.06, paper.bottom() - paper.height() * 0.24, paper.height() * 0.16,
                      paper.height() * 0.16));
    // Two wooden rollers, 0.08..0.12 and 0.88..0.92 of the width, just outside the paper's edges
    // at 0.12 and 0.88, each shaded by a gradient across its own width.
    for (qreal x : {0.08, 0.88}) {
        QLinearGradient wood(a.at(x, 0), a.at(x + 0.04, 0));
        wood.setColorAt(0, QColor(0x8a, 0x52, 0x2a));
        wood.setColorAt(1, QColor(0xb8, 0x7a, 0x44));
        p.setBrush(wood);
        p.drawRoundedRect(a.box(x, 0.06, 0.04, 0.88), 2, 2);
    }
}

void achievers(QPainter &p, const Area &a)
{
    // The two side figures come first and the taller middle one last, so it overlaps them.
    person(p, a.at(0.25, 0.95), a.r.height() * 0.55, QColor(0x7a, 0x9a, 0xc8));
    person(p, a.at(0.75, 0.95), a.r.height() * 0.55, QColor(0x7a, 0xb8, 0x9a));
    person(p, a.at(0.5, 0.95), a.r.height() * 0.72, QColor(0x3a, 0x6a, 0xb0));
    star(p, a.at(0.5, 0.12), a.u() * 0.11, Gold);
}

void ranks(QPainter &p, const Area &a)
{
    const int steps = 5;
    for (int i = 0; i < steps; ++i) {
        // Step i spans 0.16 × (i + 1) + 0.02 of the height and every step ends at 0.92, so the
        // five steps rise left to right; each is 0.18 wide, filling 0.04..0.94.
        const QRectF stepBox = a.box(0.04 + i * 0.18, 0.9 - 0.16 * (i + 1), 0.18, 0.16 * (i + 1) + 0.02);
        const QColor c = QColor::fromHsv(205 - i * 15, 60 + i * 25, 230 - i * 10);
        p.setPen(pen(c.darker(130), 1));
        p.setBrush(c);
        p.drawRect(stepBox);
        // The box is cut to a strip 0.16 of the area's height at the top of the step, so each
        // number sits near the step's top whatever its height.
        write(p, a, stepBox.adjusted(0, 0, 0, -stepBox.height() + a.r.height() * 0.16), QString::number(i + 1),
              a.r.height() * 0.11, Qt::white, true);
    }
    p.setPen(pen(Ink, 1.5));
    const QPointF pole = a.at(0.86, 0.08);
    p.drawLine(pole, a.at(0.86, 0.12 + 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(Warm);
    // A small Warm triangular flag at (0.86, 0.08).
    p.drawPolygon(QPolygonF({pole, pole + QPointF(a.r.width() * 0.1, a.r.height() * 0.05), pole + QPointF(0, a.r.height() * 0.1)}));
    p.setPen(pen(Ink, 1.5));
    p.drawLine(pole, pole + QPointF(0, a.r.height() * 0.02 + a.r.height() * 0.08));
}

// Memory as traces linked to what is already known: a net of nodes.
void memoryNet(QPainter &p, const Area &a)
{
    // Nine nodes at points from SceneRandom, kept inside 0.08..0.92 of the width and 0.1..0.9 of
    // the height.
    SceneRandom rnd(QStringLiteral("memory-net"));
    QList<QPointF> nodes;
    for (int i = 0; i < 9; ++i)
        nodes << a.at(rnd.real(0.08, 0.92), rnd.real(0.1, 0.9));
    const QPointF centre = a.at(0.5, 0.5);
    p.setPen(pen(Faint.darker(110), 1.2));
    // Every node links to the centre and to the node two places on; with nine nodes, stepping by 2
    // modulo 9 visits all of them in one closed loop. Lines go first so the dots cover their ends.
    for (int i = 0; i < nodes.size(); ++i) {
        p.drawLine(centre, nodes.at(i));
        p.drawLine(nodes.at(i), nodes.at((i + 2) % nodes.size()));
    }
    for (int i = 0; i < nodes.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv((i * 40 + 180) % 360, 140, 220));
        p.drawEllipse(nodes.at(i), a.u() * 0.05, a.u() * 0.05);
    }
    // The bulb at the centre covers the hub where the spokes meet.
    drawIcon(p, a.square(0.5, 0.5, 0.34), QStringLiteral("bulb"));
}

void memory(QPainter &p, const Area &a)
{
    brain(p, a.box(0.2, 0.12, 0.6, 0.76), false);
    // Three stars across the brain, the middle one higher and the outer two lower.
    for (int i = 0; i < 3; ++i)
        star(p, a.at(0.32 + i * 0.18, 0.5 + (i % 2 ? -0.12 : 0.1)), a.u() * 0.08, Gold);
}

// A chain of odd pictures: a bag, an elephant, the moon, an umbrella.
void storyChain(QPainter &p, const Area &a)
{
    // Four tiles, each 0.42 of the height on a side, zigzag between 0.3 and 0.7 of the height.
    const qreal s = 0.42;
    const QRectF tiles[] = {a.square(0.14, 0.3, s), a.square(0.38, 0.7, s), a.square(0.62, 0.3, s), a.square(0.86, 0.7, s)};
    const qreal w = qMax(1.5, a.u() * 0.025);
    // Arrows run from each tile's centre to 65% of the way to the next centre; they are drawn
    // before the tiles, whose fill then hides the parts inside them.
    for (int i = 0; i + 1 < 4; ++i)
        arrow(p, tiles[i].center(), tiles[i + 1].center() - (tiles[i + 1].center() - tiles[i].center()) * 0.35, Warm, w);
    for (const QRectF &t : tiles) {
        p.setPen(pen(Faint.darker(120), 1));
        p.setBrush(QColor(0xf6, 0xf8, 0xfb));
        p.drawRoundedRect(t, 4, 4);
    }
    // The tile side is the unit for the pictures inside the tiles.
    const qreal u = tiles[0].width();
    // The bag.
    p.setPen(pen(QColor(0x30, 0x60, 0xa0), w));
    p.setBrush(QColor(0x60, 0x98, 0xe0));
    p.drawRoundedRect(tiles[0].adjusted(u * 0.2, u * 0.35, -u * 0.2, -u * 0.15), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawArc(tiles[0].adjusted(u * 0.35, u * 0.15, -u * 0.35, -u * 0.45), 0, 180 * 16);
    // The elephant: body, head, ear and trunk.
    const QRectF e = tiles[1];
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8c, 0x96, 0xa4));
    // Body, head, and two legs as rectangles, then the trunk as a thick curve.
    p.drawEllipse(QRectF(e.left() + u * 0.3, e.top() + u * 0.35, u * 0.55, u * 0.38));
    p.drawEllipse(QPointF(e.left() + u * 0.3, e.top() + u * 0.45), u * 0.17, u * 0.17);
    p.drawRect(QRectF(e.left() + u * 0.38, e.top() + u * 0.6, u * 0.1, u * 0.25));
    p.drawRect(QRectF(e.left() + u * 0.68, e.top() + u * 0.6, u * 0.1, u * 0.25));
    p.setPen(pen(QColor(0x8c, 0x96, 0xa4), u * 0.08));
    QPainterPath trunk;
    trunk.moveTo(e.left() + u * 0.2, e.top() + u * 0.5);
    trunk.quadTo(e.left() + u * 0.1, e.top() + u * 0.8, e.left() + u * 0.2, e.top() + u * 0.85);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trunk);
    // The moon.
    const QRectF m = tiles[2];
    QPainterPath moon;
    // The crescent is a disc minus a slightly smaller disc shifted up and right.
    moon.addEllipse(m.center(), u * 0.3, u * 0.3);
    QPainterPath bite;
    bite.addEllipse(m.center() + QPointF(u * 0.15, -u * 0.08), u * 0.27, u * 0.27);
    p.setPen(Qt::NoPen);
    p.setBrush(Gold);
    p.drawPath(moon.subtracted(bite));
    // The umbrella.
    const QRectF b = tiles[3];
    p.setBrush(QColor(0xe0, 0x4a, 0x6a));
    // The canopy is the upper half of an ellipse, then a shaft down the middle and a half-circle
    // hook at its foot.
    p.drawChord(QRectF(b.left() + u * 0.15, b.top() + u * 0.2, u * 0.7, u * 0.5), 0, 180 * 16);
    p.setPen(pen(Ink, w));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(b.center().x(), b.top() + u * 0.45), QPointF(b.center().x(), b.top() + u * 0.8));
    p.drawArc(QRectF(b.center().x() - u * 0.12, b.top() + u * 0.72, u * 0.12, u * 0.12), 180 * 16, 180 * 16);
}

void treasure(QPainter &p, const Area &a)
{
    const QRectF chest = a.box(0.2, 0.42, 0.6, 0.48);
    // Five coins alternate in height and are drawn first, so the chest and lid cover their lower
    // parts.
    for (int i = 0; i < 5; ++i) {
        p.setPen(pen(Gold.darker(140), 1));
        p.setBrush(Gold);
        p.drawEllipse(a.at(0.32 + i * 0.09, 0.4 - (i % 2) * 0.05), a.u() * 0.07, a.u() * 0.05);
    }
    p.setPen(pen(QColor(0x6a, 0x3a, 0x18), 1.5));
    p.setBrush(QColor(0xa8, 0x62, 0x2c));
    p.drawRect(chest);
    // The lid is a trapezoid from 0.38 up to 0.1 of the height, flaring 0.04 of the width beyond
    // both chest sides at its top.
    QPainterPath lid;
    lid.moveTo(chest.left(), a.at(0, 0.38).y());
    lid.lineTo(chest.left() - a.r.width() * 0.04, a.at(0, 0.1).y());
    lid.lineTo(chest.right() + a.r.width() * 0.04, a.at(0, 0.1).y());
    lid.lineTo(chest.right(), a.at(0, 0.38).y());
    p.setBrush(QColor(0xc0, 0x78, 0x3c));
    p.drawPath(lid);
    p.setBrush(Gold);
    // A gold lock in the chest's upper middle, and a bulb over the lid.
    p.drawRect(QRectF(chest.center().x() - a.u() * 0.05, chest.top() + chest.height() * 0.2, a.u() * 0.1, a.u() * 0.12));
    drawIcon(p, a.square(0.5, 0.24, 0.22), QStringLiteral("bulb"));
}

// Forgetting fades fast; each review lifts it and it fades more slowly.
void forgetting(QPainter &p, const Area &a)
{
    const QRectF chart = a.box(0.1, 0.08, 0.84, 0.84);
    p.setPen(pen(Ink, 1.5));
    p.drawLine(chart.bottomLeft(), chart.topLeft());
    p.drawLine(chart.bottomLeft(), chart.bottomRight());
    QPainterPath fade, review;
    qreal level = 1.0, rate = 6.0;
    for (int i = 0; i <= 100; ++i) {
        const qreal t = i / 100.0;
        // The fading curve is 0.2 + 0.78 e^(−6t): 0.98 at t = 0 and about 0.20 at t = 1, so it
        // never drops to the axis.
        const QPointF point(chart.left() + chart.width() * t, chart.bottom() - chart.height() * (0.2 + 0.78 * qExp(-6.0 * t)));
        i ? fade.lineTo(point) : fade.moveTo(point);
        // At steps 25 and 55 the kept level jumps back to full and the decay rate falls by 2.5
        // times, from 6 to 2.4 to 0.96.
        if (i == 25 || i == 55)
            level = 1.0, rate /= 2.5;
        // Each step multiplies the level by e^(−rate × 0.008); with rate 6 that is about 0.953 per
        // step, so by step 24 the level is e^(−1.2) ≈ 0.30. Because the reset comes before this
        // multiplication, the point at each jump is drawn just below full.
        level *= qExp(-rate / 100.0 * 0.8);
        const QPointF kept(chart.left() + chart.width() * t, chart.bottom() - chart.height() * (0.2 + 0.78 * level));
        i ? review.lineTo(kept) : review.moveTo(kept);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(0xe0, 0x3a, 0x2a), qMax(1.5, a.u() * 0.03)));
    p.drawPath(fade);
    p.setPen(pen(QColor(0x2a, 0x9a, 0x4a), qMax(1.5, a.u() * 0.03)));
    p.drawPath(review);
}

void kinds(QPainter &p, const Area &a)
{
    // Label size is 0.14 of the height, 1.1 times that for the root.
    const qreal px = a.r.height() * 0.14;
    const QRectF root = a.box(0.32, 0.04, 0.36, 0.26);
    const QString names[] = {QStringLiteral("瞬时"), QStringLiteral("短时"), QStringLiteral("长时")};
    for (int i = 0; i < 3; ++i) {
        const QRectF child = a.box(0.02 + i * 0.34, 0.62, 0.28, 0.26);
        p.setPen(pen(Faint.darker(140), 1.5));
        // Each link is drawn before its child box; the root box is drawn last and covers the
        // links' upper ends.
        p.drawLine(QPointF(root.center().x(), root.bottom()), QPointF(child.center().x(), child.top()));
        // Child hues are 120, 170 and 220.
        const QColor c = QColor::fromHsv(120 + i * 50, 90, 240);
        p.setPen(pen(c.darker(150), 1));
        p.setBrush(c);
        p.drawRoundedRect(child, 4, 4);
        write(p, a, child, names[i], px, Ink);
    }
    p.setPen(pen(QColor(0xc0, 0x60, 0x20), 1.5));
    p.setBrush(QColor(0xff, 0xe8, 0xa8));
    p.drawRoundedRect(root, 6, 6);
    write(p, a, root, QStringLiteral("记忆"), px * 1.1, Ink, true);
}

void overview(QPainter &p, const Area &a)
{
    // Hands the whole area to drawDrillFigure with the "overview" figure name and the "lecture"
    // setting.
    drawDrillFigure(p, a.r, QStringLiteral("overview"), a.family, QStringLiteral("lecture"));
}

void fusion(QPainter &p, const Area &a)
{
    // Two circles of radius 0.42 of the height with centres 0.28 of the width apart overlap in the
    // middle; their fills have alpha 60, so the overlap shows both colours mixed.
    const qreal r = a.r.height() * 0.42;
    const QPointF left = a.at(0.36, 0.5), right = a.at(0.64, 0.5);
    p.setPen(pen(Cool, 1.5));
    p.setBrush(QColor(0x2a, 0x7a, 0xd0, 60));
    p.drawEllipse(left, r, r);
    p.setPen(pen(Warm, 1.5));
    p.setBrush(QColor(0xe0, 0x5a, 0x2a, 60));
    p.drawEllipse(right, r, r);
    // Each icon sits in the outer part of its own circle, and the star marks the middle of the
    // overlap.
    drawIcon(p, QRectF(left - QPointF(r * 0.95, r * 0.35), QSizeF(r * 0.7, r * 0.7)), QStringLiteral("eyebook"));
    drawIcon(p, QRectF(right + QPointF(r * 0.25, -r * 0.35), QSizeF(r * 0.7, r * 0.7)), QStringLiteral("bulb"));
    star(p, a.at(0.5, 0.5), r * 0.3, Gold);
}

void target(QPainter &p, const Area &a)
{
    const QPointF c = a.at(0.45, 0.52);
    const qreal r = a.r.height() * 0.44;
    // Four discs with radii 1, 0.76, 0.52 and 0.28 of r, red and white in turn, drawn largest
    // first so each smaller one lands on top.
    for (int i = 0; i < 4; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i % 2 ? Qt::white : QColor(0xe0, 0x3a, 0x2a));
        p.drawEllipse(c, r * (1 - i * 0.24), r * (1 - i * 0.24));
    }
    // The arrow runs from the top right corner down to the bullseye.
    arrow(p, a.at(0.95, 0.08), c, Ink, qMax(2.0, a.u() * 0.03));
}

// A screen showing a mind map.
void screenMap(QPainter &p, const Area &a)
{
    // Screen, neck and base, each outlined in Ink on the dark fill.
    const QRectF screen = a.box(0.12, 0.04, 0.76, 0.74);
    p.setPen(pen(Ink, 1.5));
    p.setBrush(QColor(0x40, 0x48, 0x58));
    p.drawRoundedRect(screen, 4, 4);
    p.drawRect(a.box(0.46, 0.78, 0.08, 0.1));
    p.drawRoundedRect(a.box(0.3, 0.88, 0.4, 0.08), 2, 2);
    // A 4 px bezel around a white display holding a fully grown five-branch map.
    const QRectF glass = screen.adjusted(4, 4, -4, -4);
    p.fillRect(glass, Qt::white);
    branches(p, glass, 5);
}

void schedule(QPainter &p, const Area &a)
{
    const QRectF sheet = a.box(0.06, 0.06, 0.88, 0.88);
    p.setPen(pen(Faint.darker(140), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    // The top 0.2 of the sheet is a coloured header band; the 5 × 3 grid fills the rest.
    p.fillRect(QRectF(sheet.topLeft(), QSizeF(sheet.width(), sheet.height() * 0.2)), Cool);
    const int cols = 5, rows = 3;
    const qreal cw = sheet.width() / cols, ch = sheet.height() * 0.8 / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(sheet.left() + c * cw, sheet.top() + sheet.height() * 0.2 + r * ch, cw, ch);
            p.setPen(pen(Faint, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell);
            // Cells where (2r + 3c) % 4 == 0 are filled: (0,0), (0,4), (1,2), (2,0) and (2,4),
            // five cells.
            if ((r * 2 + c * 3) % 4 == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromHsv((c * 70 + r * 30) % 360, 110, 235));
                p.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 2, 2);
            }
        }
    }
    p.setPen(pen(QColor(0x18, 0xa0, 0x38), qMax(1.5, a.u() * 0.04)));
    // The tick sits inside the first cell (row 0, column 0), which is also one of the filled ones,
    // and is drawn over its fill.
    const QRectF tick(sheet.left() + cw * 0.25, sheet.top() + sheet.height() * 0.2 + ch * 0.2, cw * 0.5, ch * 0.6);
    p.drawPolyline(QPolygonF({QPointF(tick.left(), tick.center().y()), QPointF(tick.center().x(), tick.bottom()), tick.topRight()}));
}

void guide(QPainter &p, const Area &a)
{
    drawIcon(p, a.square(0.38, 0.45, 0.85), QStringLiteral("bubbles"));
    const QPointF tip = a.at(0.7, 0.5);
    const qreal s = a.r.height() * 0.4;
    p.setPen(pen(Ink, 1.2));
    p.setBrush(Qt::white);
    // A seven-point mouse-pointer shape with its tip at (0.7, 0.5), 0.4 of the height tall, over
    // the right part of the bubbles icon.
    p.drawPolygon(QPolygonF({tip, tip + QPointF(0, s), tip + QPointF(s * 0.25, s * 0.75), tip + QPointF(s * 0.45, s * 1.05),
                             tip + QPointF(s * 0.55, s * 0.98), tip + QPointF(s * 0.36, s * 0.7), tip + QPointF(s * 0.68, s * 0.7)}));
}

void shelves(QPainter &p, const Area &a)
{
    SceneRandom rnd(QStringLiteral("shelves"));
    for (int row = 0; row < 3; ++row) {
        // Shelf floors at 0.32, 0.64 and 0.96 of the height.
        const qreal floor = a.at(0, 0.32 + row * 0.32).y();
        qreal x = a.r.left() + a.r.width() * 0.04;
        // Books of random width (3.5–7% of the area width) and height (17–26% of its height) are
        // placed left to right with 1 px gaps, starting at 4% of the width, while the next one
        // would start before 92% of the width; the last book may end past that mark.
        while (x < a.r.right() - a.r.width() * 0.08) {
            const qreal bw = a.r.width() * rnd.real(0.035, 0.07);
            const qreal bh = a.r.height() * rnd.real(0.17, 0.26);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv(rnd.integer(0, 359), rnd.integer(90, 170), rnd.integer(150, 220)));
            p.drawRect(QRectF(x, floor - bh, bw, bh));
            x += bw + 1;
        }
        p.setPen(pen(QColor(0x8a, 0x5a, 0x2c), qMax(2.0, a.u() * 0.035)));
        // The shelf board is drawn after its books, 1 px below their bottoms.
        p.drawLine(QPointF(a.r.left(), floor + 1), QPointF(a.r.right(), floor + 1));
    }
}

void music(QPainter &p, const Area &a)
{
    drawIcon(p, a.square(0.38, 0.5, 0.85), QStringLiteral("note"));
    p.setBrush(Qt::NoBrush);
    // Three 90° arcs centred on the right, facing right, with radii 0.12, 0.24 and 0.36 of the
    // height and alpha 180, 130 and 80, so the outer ones are fainter.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(pen(QColor(0x2a, 0x7a, 0xd0, 230 - i * 50), qMax(1.5, a.u() * 0.025)));
        const qreal r = a.r.height() * 0.12 * i;
        p.drawArc(QRectF(a.at(0.62, 0.5) - QPointF(r, r), QSizeF(2 * r, 2 * r)), -45 * 16, 90 * 16);
    }
}

void brand(QPainter &p, const Area &a)
{
    // The brand mark fills a centred square 0.92 of the height on a side.
    drawBrandMark(p, a.square(0.5, 0.5, 0.92));
}

void culture(QPainter &p, const Area &a)
{
    // A lotus icon in the middle with a figure on each side, each figure's foot near the bottom
    // edge.
    drawIcon(p, a.square(0.5, 0.42, 0.7), QStringLiteral("lotus"));
    person(p, a.at(0.16, 0.98), a.r.height() * 0.5, QColor(0x7a, 0x9a, 0xc8));
    person(p, a.at(0.84, 0.98), a.r.height() * 0.5, QColor(0x7a, 0xb8, 0x9a));
}

void building(QPainter &p, const Area &a)
{
    const QRectF tower = a.box(0.3, 0.06, 0.3, 0.9);
    const QRectF wing = a.box(0.6, 0.4, 0.22, 0.56);
    // The same body and window pass runs for the tower and the wing; comparing b with tower gives
    // the tower three window columns and the wing two.
    for (const QRectF &b : {tower, wing}) {
        p.setPen(pen(QColor(0x50, 0x60, 0x78), 1));
        p.setBrush(QColor(0xa8, 0xb8, 0xcc));
        p.drawRect(b);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0xf2, 0xfc));
        const int cols = b == tower ? 3 : 2;
        const qreal cw = b.width() / cols;
        // Window rows start 4 px below the top and repeat every 0.11 of the height while a row
        // would still start more than 14 px above the bottom.
        for (qreal y = b.top() + 4; y + 6 < b.bottom() - 8; y += a.r.height() * 0.11)
            for (int c = 0; c < cols; ++c)
                p.drawRect(QRectF(b.left() + c * cw + cw * 0.25, y, cw * 0.5, a.r.height() * 0.06));
    }
    p.setBrush(QColor(0x50, 0x60, 0x78));
    // A door at the tower's foot, centred, in the outline colour.
    p.drawRect(QRectF(tower.center().x() - tower.width() * 0.12, tower.bottom() - a.r.height() * 0.12, tower.width() * 0.24,
                      a.r.height() * 0.12));
    drawBrandMark(p, a.square(0.16, 0.3, 0.3));
}

void questions(QPainter &p, const Area &a)
{
    // Each bubble is a rounded box united with a triangular tail under one side. The tail's base
    // starts 1 px above the bottom edge so the two shapes overlap and unite without a seam.
    const auto bubble = [&](const QRectF &box, bool tailLeft, const QColor &fill, const QString &mark) {
        QPainterPath path;
        path.addRoundedRect(box, box.height() * 0.3, box.height() * 0.3);
        const qreal x = tailLeft ? box.left() + box.width() * 0.25 : box.right() - box.width() * 0.25;
        QPainterPath tail;
        tail.moveTo(x - box.width() * 0.08, box.bottom() - 1);
        tail.lineTo(x + (tailLeft ? -1 : 1) * box.width() * 0.12, box.bottom() + box.height() * 0.3);
        tail.lineTo(x + box.width() * 0.08, box.bottom() - 1);
        path = path.united(tail);
        p.setPen(pen(fill.darker(140), 1.5));
        p.setBrush(fill);
        p.drawPath(path);
        // The mark is bold white text at 0.7 of the bubble's height.
        write(p, a, box, mark, box.height() * 0.7, Qt::white, true);
    };
    // The second bubble is drawn after the first and overlaps its lower right.
    bubble(a.box(0.04, 0.04, 0.56, 0.5), true, Cool, QStringLiteral("?"));
    bubble(a.box(0.5, 0.42, 0.44, 0.38), false, QColor(0x3c, 0xb3, 0x4a), QStringLiteral("!"));
}

void sketch(QPainter &p, const Area &a)
{
    // The cream background fill is also used later for the node fills, so nodes hide the lines
    // under them.
    p.fillRect(a.r, QColor(0xfb, 0xf4, 0xe0));
    SceneRandom rnd(QStringLiteral("sketch"));
    QList<QPointF> nodes;
    for (int i = 0; i < 8; ++i) {
        // Eight nodes roughly evenly around the centre, each angle jittered by up to 0.3 radian
        // and each radius chosen separately for x and y.
        const qreal angle = i * 2 * M_PI / 8 + rnd.real(-0.3, 0.3);
        nodes << a.at(0.5 + qCos(angle) * rnd.real(0.22, 0.4), 0.5 + qSin(angle) * rnd.real(0.25, 0.4));
    }
    const QColor pencil(0x5a, 0x50, 0x48);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < nodes.size(); ++i) {
        // Every node links to the centre and to the node three places on; with eight nodes,
        // stepping by 3 modulo 8 visits all of them in one loop. Each link bows by up to 6 px in
        // each axis at its middle.
        for (const QPointF &to : {a.at(0.5, 0.5), nodes.at((i + 3) % nodes.size())}) {
            QPainterPath line;
            line.moveTo(nodes.at(i));
            line.quadTo((nodes.at(i) + to) / 2 + QPointF(rnd.real(-6, 6), rnd.real(-6, 6)), to);
            p.setPen(pen(pencil, 1));
            p.drawPath(line);
        }
    }
    // Node ovals are drawn after all links, with random radii, so they cover the link ends.
    for (const QPointF &n : nodes) {
        p.setPen(pen(pencil, 1.2));
        p.setBrush(QColor(0xfb, 0xf4, 0xe0));
        p.drawEllipse(n, a.u() * rnd.real(0.06, 0.09), a.u() * rnd.real(0.04, 0.07));
    }
    // The centre oval, drawn last, keeps the 1.2 px pencil pen set in the node loop and covers the
    // hub.
    p.setBrush(QColor(0xfb, 0xf4, 0xe0));
    p.drawEllipse(a.at(0.5, 0.5), a.u() * 0.13, a.u() * 0.1);
}

void linearVersusMap(QPainter &p, const Area &a)
{
    // A plain page on the left, an arrow glyph in the middle, and a five-branch map on the right.
    page(p, a.box(0.04, 0.06, 0.38, 0.88), 7);
    write(p, a, a.box(0.42, 0.3, 0.14, 0.4), QStringLiteral("→"), a.r.height() * 0.25, Warm, true);
    branches(p, a.box(0.56, 0.1, 0.42, 0.8), 5);
}

void mapSteps(QPainter &p, const Area &a)
{
    for (int i = 0; i < 3; ++i) {
        // Three panels side by side below a 0.16-height strip that holds their numbers.
        const QRectF panel = a.box(0.01 + i * 0.33, 0.16, 0.31, 0.78);
        p.setPen(pen(Faint, 1));
        p.setBrush(QColor(0xfd, 0xfc, 0xf7));
        p.drawRoundedRect(panel, 3, 3);
        // Growth 0, 0.5 and 1 with four branches: the first panel shows only the centre, the
        // second two bare stems, the third all four branches with twigs.
        branches(p, panel.adjusted(2, 2, -2, -2), 4, i == 0 ? 0.0 : i == 1 ? 0.5 : 1.0);
        write(p, a, QRectF(panel.left(), a.r.top(), panel.width(), a.r.height() * 0.16), QString::number(i + 1),
              a.r.height() * 0.14, Warm, true);
    }
}

// A mind map drawn from an outline (see drawMindMap).
std::function<void(QPainter &, const Area &)> map(const char *outline)
{
    // The outline is converted from UTF-8 once, here, and the returned drawer keeps its own copy;
    // each call passes the area rectangle, that text and the font family to drawMindMapIn.
    const QString text = QString::fromUtf8(outline);
    return [text](QPainter &p, const Area &a) { drawMindMapIn(p, a.r, text, a.family); };
}

void contents(QPainter &p, const Area &a)
{
    // Three rows, each a dot and a thick bar centred at (i + 0.5) / 3 of the height.
    const qreal rows = 3;
    for (int i = 0; i < rows; ++i) {
        const qreal y = a.r.top() + a.r.height() * (i + 0.5) / rows;
        p.setPen(Qt::NoPen);
        p.setBrush(Cool);
        p.drawEllipse(QPointF(a.r.left() + a.r.width() * 0.15, y), a.u() * 0.09, a.u() * 0.09);
        p.setPen(pen(Ink, qMax(1.5, a.u() * 0.1)));
        p.drawLine(QPointF(a.r.left() + a.r.width() * 0.35, y), QPointF(a.r.right() - a.r.width() * 0.05, y));
    }
}

// hue is passed to drawPictureFrame for the frame; draw paints inside the Area it is given.
struct Topic
{
    int hue;
    std::function<void(QPainter &, const Area &)> draw;
};

// Hues follow the lecture's subjects: reading blue, the eye and brain
// teal, memory green, mind maps amber, the system itself violet.
const std::map<QString, Topic> &topics()
{
    // Built once, on the first call, and shared afterwards. Lookup is by exact topic name; several
    // entries reuse one drawer with a different flag or name through small lambdas, and the map-…
    // entries each carry a mind map outline.
    static const std::map<QString, Topic> all{
        {QStringLiteral("age-of-reading"), {205, ageOfReading}},
        {QStringLiteral("potential"), {130, potential}},
        {QStringLiteral("success"), {42, success}},
        {QStringLiteral("eye"), {175, eyeTopic}},
        {QStringLiteral("eye-to-brain"), {175, eyeToBrain}},
        {QStringLiteral("eye-section"), {175, eyeSection}},
        {QStringLiteral("pathway"), {175, pathway}},
        {QStringLiteral("span"), {205, span}},
        {QStringLiteral("saccades"), {175, [](QPainter &p, const Area &a) { stops(p, a, false); }}},
        {QStringLiteral("regression"), {175, [](QPainter &p, const Area &a) { stops(p, a, true); }}},
        {QStringLiteral("one-line"), {205, oneLine}},
        {QStringLiteral("alpha-wave"), {235, alphaWave}},
        {QStringLiteral("left-right"), {235, leftRight}},
        {QStringLiteral("silent"), {28, [](QPainter &p, const Area &a) {
             drawDrillFigure(p, a.r, QStringLiteral("silent-words"), a.family, QStringLiteral("lecture"));
         }}},
        {QStringLiteral("hanzi"), {205, hanzi}},
        {QStringLiteral("speed"), {205, speed}},
        {QStringLiteral("abroad"), {205, abroad}},
        {QStringLiteral("scroll"), {205, scroll}},
        {QStringLiteral("achievers"), {42, achievers}},
        {QStringLiteral("ranks"), {205, ranks}},
        {QStringLiteral("memory-net"), {130, memoryNet}},
        {QStringLiteral("memory"), {130, memory}},
        {QStringLiteral("story-chain"), {130, storyChain}},
        {QStringLiteral("treasure"), {130, treasure}},
        {QStringLiteral("forgetting"), {130, forgetting}},
        {QStringLiteral("kinds"), {130, kinds}},
        {QStringLiteral("overview"), {275, overview}},
        {QStringLiteral("fusion"), {275, fusion}},
        {QStringLiteral("target"), {275, target}},
        {QStringLiteral("screen-map"), {42, screenMap}},
        {QStringLiteral("schedule"), {275, schedule}},
        {QStringLiteral("guide"), {275, guide}},
        {QStringLiteral("shelves"), {275, shelves}},
        {QStringLiteral("music"), {275, music}},
        {QStringLiteral("brand"), {275, brand}},
        {QStringLiteral("culture"), {275, culture}},
        {QStringLiteral("building"), {275, building}},
        {QStringLiteral("questions"), {275, questions}},
        {QStringLiteral("contents"), {205, contents}},
        {QStringLiteral("sketch"), {42, sketch}},
        {QStringLiteral("linear-vs-map"), {42, linearVersusMap}},
        {QStringLiteral("map-steps"), {42, mapSteps}},
        {QStringLiteral("map-strengths"), {42, map("导图 | 全局: 一页 | 重点: 关键词 | 联想: 发散 | 记忆: 图像")}},
        {QStringLiteral("map-structure"), {42, map("主题 | 主干: 分支, 细节 | 关键词: 一词 | 图像: 符号 | 颜色: 分区")}},
        {QStringLiteral("map-uses"), {42, map("导图 | 学习: 笔记, 复习 | 工作: 计划 | 记忆: 联想 | 思考: 创意")}},
        {QStringLiteral("map-work"), {42, map("项目 | 目标: 任务 | 会议: 纪要 | 计划: 进度 | 人员: 分工")}},
        {QStringLiteral("map-rules"), {42, map("要点 | 关键词: 一词 | 颜色: 分支 | 图像: 中心 | 线条: 由粗到细")}},
    };
    return all;
}

} // namespace

bool drawLecturePicture(QPainter &p, const QSize &size, const QString &topic, const QString &caption,
                        const QString &family)
{
    // An unknown topic returns false before anything is painted.
    const auto found = topics().find(topic);
    if (found == topics().end())
        return false;
    // drawPictureFrame paints the frame in the topic's hue and returns the stage rectangle the
    // picture and caption share.
    const QRectF stage = drawPictureFrame(p, size, found->second.hue);
    // The caption takes a strip under the drawing; in a tall narrow box its
    // characters stand one under another below the drawing.
    const bool tall = size.height() > 2 * size.width();
    // With an empty caption the drawing keeps all of inner and title stays empty.
    const QRectF inner = stage.adjusted(2, 2, -2, -2);
    QRectF drawing = inner, title;
    QString text = caption;
    if (!caption.isEmpty()) {
        if (tall) {
            // The drawing becomes a square as wide as inner at its top, and the caption takes what
            // remains below it after a 2 px gap.
            drawing = QRectF(inner.topLeft(), QSizeF(inner.width(), inner.width()));
            title = QRectF(inner.left(), drawing.bottom() + 2, inner.width(), inner.bottom() - drawing.bottom() - 2);
            // Splitting on an empty separator yields one piece per character, so "ABC" becomes
            // "A\nB\nC", one character per line.
            text = caption.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n'));
        } else {
            // The strip is 20% of the inner height but at least 12 px: inner height 100 gives a 20
            // px strip and an 80 px drawing, inner height 40 gives 12 px.
            const qreal strip = qMax(12.0, inner.height() * 0.2);
            drawing = QRectF(inner.topLeft(), QSizeF(inner.width(), inner.height() - strip));
            title = QRectF(inner.left(), drawing.bottom(), inner.width(), strip);
        }
    }
    // The clip keeps the topic's art out of the caption strip and frame, and save/restore then
    // removes it along with any pen, brush or font the drawer left behind. The drawer's Area is
    // inset 2 px more.
    p.save();
    p.setClipRect(drawing);
    found->second.draw(p, Area{drawing.adjusted(2, 2, -2, -2), family});
    p.restore();
    // With no caption the picture is complete.
    if (caption.isEmpty())
        return true;
    QFont font(family);
    // fitFont gets the text, the strip size, 80% of the strip height (never below 8) and 8. If it
    // reports failure the function returns false, although the frame and drawing are already
    // painted.
    if (!fitFont(font, text, title.size(), qMax(8, int(title.height() * 0.8)), 8))
        return false;
    p.setFont(font);
    p.setPen(Ink);
    // Word wrap lets a long caption take several lines inside the strip; in the tall case the
    // newlines stack the characters.
    p.drawText(title, Qt::AlignCenter | Qt::TextWordWrap, text);
    return true;
}
