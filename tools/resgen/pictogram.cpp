/*
 * Paints small coloured pictograms and title-bar button sprites, all designed on a 16 x 16 grid.
 * Each picture is a free function that draws in grid units onto a QPainter whose transform the
 * caller has already set. icons() maps each name to one of these functions, and drawIcon looks the
 * name up, maps the grid onto the box and runs the drawer between save and restore. drawSprite4
 * paints four frames of a title-bar glyph side by side, each with its own backing and ink, using
 * drawGlyph for the shapes. The helpers pen, lit and arrowHead give the pictures a shared look:
 * round line ends, fills lighter at the top, and filled triangular arrow heads.
 */
#include "pictogram.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Dark outline colour shared by the door, exit sign, house and eye.
const QColor Outline(0x33, 0x3d, 0x4a);

QPen pen(const QColor &colour, qreal width)
{
    // Round caps and joins keep line ends and corners rounded at any scale the grid is drawn at.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A fill that is lighter at the top, as small desktop icons are lit.
QLinearGradient lit(const QColor &colour, qreal top, qreal bottom)
{
    // The gradient runs vertically in the drawer's own coordinates, so callers pass the shape's
    // top and bottom y to light the whole shape from its own top.
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    return g;
}

void arrowHead(QPainter &p, const QPointF &tip, const QPointF &from, qreal size, const QColor &colour)
{
    // u is the unit direction from `from` to `tip` and n is its normal. For tip (8, 8), from (5,
    // 8) and size 3: u = (1, 0), n = (0, 1), and the base corners are (5, 10.1) and (5, 5.9).
    const QPointF d = tip - from;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF u = d / length, n(-u.y(), u.x());
    // The head is filled without an outline. The pen and brush stay set this way for whatever the
    // caller draws next.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, tip - u * size + n * size * 0.7, tip - u * size - n * size * 0.7}));
}

void door(QPainter &p)
{
    p.setPen(pen(Outline, 0.8));
    p.setBrush(QColor(0xe8, 0xe2, 0xd4));
    // The frame is drawn first, then the door leaf as a trapezoid over its left part, then the
    // knob and the arrow on top.
    p.drawRect(QRectF(6.5, 1.5, 8, 13));
    p.setBrush(lit(QColor(0xa8, 0x6a, 0x32), 1, 15));
    // The leaf's free edge reaches below the frame (15.2 against 14.5), so the door reads as swung
    // open.
    p.drawPolygon(QPolygonF({QPointF(6.5, 1.5), QPointF(11.5, 2.8), QPointF(11.5, 15.2), QPointF(6.5, 14.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf3, 0xc6, 0x3c));
    p.drawEllipse(QPointF(10.2, 8.6), 0.8, 0.8);
    // Coming in: the arrow points into the door.
    p.setPen(pen(QColor(0x1f, 0x9d, 0x55), 1.8));
    // The shaft stops at 5.2 while the head spans 5 to 8, so the head covers the shaft's round
    // cap.
    p.drawLine(QPointF(0.8, 8), QPointF(5.2, 8));
    arrowHead(p, QPointF(8, 8), QPointF(5, 8), 3, QColor(0x1f, 0x9d, 0x55));
}

void key(QPainter &p)
{
    const QColor gold(0xe0, 0xa8, 0x1e);
    p.setPen(pen(gold.darker(170), 0.8));
    p.setBrush(lit(gold, 3, 13));
    // The bow, shaft and two bits are separate subpaths. simplified() merges their overlaps into
    // one outline, so the pen strokes only the outer edge and no inner rectangle edges.
    QPainterPath shape;
    shape.addEllipse(QPointF(4.8, 8), 3.8, 3.8);
    shape.addRect(QRectF(7.5, 6.9, 7.8, 2.2));
    shape.addRect(QRectF(11.3, 9, 1.6, 2.6));
    shape.addRect(QRectF(13.7, 9, 1.6, 3.4));
    shape = shape.simplified();
    QPainterPath hole;
    // The hole sits left of the bow's centre (3.8 against 4.8), leaving a wider ring beside the
    // shaft.
    hole.addEllipse(QPointF(3.8, 8), 1.3, 1.3);
    p.drawPath(shape.subtracted(hole));
}

void shield(QPainter &p)
{
    // Four cubics run clockwise from the top point and mirror each other about x = 8.
    QPainterPath s;
    s.moveTo(8, 0.8);
    s.cubicTo(10.5, 2.2, 12.5, 2.6, 14.6, 2.6);
    s.cubicTo(14.6, 9.5, 12, 13.2, 8, 15.3);
    s.cubicTo(4, 13.2, 1.4, 9.5, 1.4, 2.6);
    s.cubicTo(3.5, 2.6, 5.5, 2.2, 8, 0.8);
    p.setPen(pen(QColor(0x1d, 0x4f, 0x91), 0.8));
    p.setBrush(lit(QColor(0x2f, 0x7b, 0xd8), 1, 15));
    p.drawPath(s);
    // A question mark: the guarding questions of the account.
    p.setPen(pen(Qt::white, 1.5));
    // The question mark is an open stroke. Without NoBrush, the brush would fill the area its
    // curves enclose.
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    q.moveTo(6, 5.6);
    q.cubicTo(6, 3.6, 10, 3.6, 10, 5.8);
    q.cubicTo(10, 7.3, 8, 7.3, 8, 9.2);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 11.6), 0.95, 0.95);
}

// person and book take a default colour argument. The default is not part of the function type, so
// icons() wraps both in lambdas to match Drawer.
void person(QPainter &p, const QColor &colour = QColor(0x2f, 0x7b, 0xd8))
{
    p.setPen(pen(colour.darker(160), 0.8));
    p.setBrush(lit(colour, 8, 15));
    QPainterPath body;
    body.moveTo(1.8, 15.2);
    body.cubicTo(1.8, 10.2, 4.5, 9.2, 8, 9.2);
    body.cubicTo(11.5, 9.2, 14.2, 10.2, 14.2, 15.2);
    // The body is closed along its flat bottom at y 15.2. The head is drawn after it, so the head
    // overlaps the shoulders.
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(lit(QColor(0xf2, 0xc2, 0x96), 1, 9));
    p.setPen(pen(QColor(0x9a, 0x62, 0x3a), 0.8));
    p.drawEllipse(QPointF(8, 5), 3.5, 3.7);
}

void note(QPainter &p)
{
    const QColor violet(0x8a, 0x3f, 0xc8);
    p.setPen(Qt::NoPen);
    p.setBrush(violet);
    // Two beamed notes.
    p.drawEllipse(QPointF(4, 12.6), 2.5, 1.9);
    p.drawEllipse(QPointF(12, 11.2), 2.5, 1.9);
    p.drawRect(QRectF(5.6, 3.2, 1.3, 9.4));
    p.drawRect(QRectF(13.6, 1.8, 1.3, 9.4));
    // The beam is a slanted parallelogram joining the tops of both stems.
    p.drawPolygon(QPolygonF({QPointF(5.6, 3.2), QPointF(14.9, 1.0), QPointF(14.9, 3.6), QPointF(5.6, 5.8)}));
}

void document(QPainter &p)
{
    QPainterPath page;
    page.moveTo(2.5, 0.8);
    page.lineTo(10, 0.8);
    page.lineTo(13.5, 4.3);
    page.lineTo(13.5, 15.2);
    page.lineTo(2.5, 15.2);
    page.closeSubpath();
    p.setPen(pen(QColor(0x5a, 0x6a, 0x80), 0.8));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xd8, 0xe2, 0xee));
    // The folded corner is painted over the cut the page outline leaves at the top right.
    p.drawPolygon(QPolygonF({QPointF(10, 0.8), QPointF(10, 4.3), QPointF(13.5, 4.3)}));
    p.setPen(pen(QColor(0x2f, 0x7b, 0xd8), 1.0));
    // Three full-width text lines, then a shorter closing line.
    for (const qreal y : {6.2, 8.6, 11.0})
        p.drawLine(QPointF(4.6, y), QPointF(11.4, y));
    p.drawLine(QPointF(4.6, 13.2), QPointF(8.6, 13.2));
}

void idcheck(QPainter &p)
{
    // An account card whose entries are ticked off.
    p.setPen(pen(QColor(0x5a, 0x6a, 0x80), 0.8));
    p.setBrush(lit(QColor(0xe4, 0xee, 0xf8), 1, 14));
    p.drawRoundedRect(QRectF(0.8, 2.2, 14.4, 10.6), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x7b, 0xd8));
    p.drawEllipse(QPointF(4.6, 6), 1.6, 1.6);
    // drawChord takes angles in sixteenths of a degree. 0 to 180 * 16 is the upper half of the
    // ellipse, which forms the shoulders under the head.
    p.drawChord(QRectF(2, 7.6, 5.2, 4.6), 0, 180 * 16);
    p.setPen(pen(QColor(0x7a, 0x88, 0x9a), 1));
    p.drawLine(QPointF(8.6, 5.2), QPointF(13.2, 5.2));
    p.drawLine(QPointF(8.6, 7.8), QPointF(11.6, 7.8));
    p.setPen(pen(Qt::white, 3.2));
    // The tick is stroked twice, first 3.2 wide in white, then 1.8 wide in green over it. This
    // leaves a white border that sets the tick off from the card beneath.
    p.drawPolyline(QPolygonF({QPointF(8.4, 12.2), QPointF(10.6, 14.4), QPointF(15, 9.4)}));
    p.setPen(pen(QColor(0x1f, 0x9d, 0x55), 1.8));
    p.drawPolyline(QPolygonF({QPointF(8.4, 12.2), QPointF(10.6, 14.4), QPointF(15, 9.4)}));
}

void globe(QPainter &p)
{
    const QRectF ball(1, 1, 14, 14);
    // Placing the gradient centre up and to the left of the ball's centre (8, 8) puts the light
    // spot there.
    QRadialGradient g(QPointF(6, 5), 10);
    g.setColorAt(0, QColor(0x8c, 0xd0, 0xff));
    g.setColorAt(1, QColor(0x1f, 0x6f, 0xc8));
    p.setPen(pen(QColor(0x17, 0x4f, 0x91), 0.8));
    p.setBrush(g);
    p.drawEllipse(ball);
    p.setPen(pen(QColor(255, 255, 255, 220), 0.8));
    p.setBrush(Qt::NoBrush);
    // This ellipse is the meridian, 6.8 wide and centred on x = 8 like the ball.
    p.drawEllipse(QRectF(4.6, 1, 6.8, 14));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.drawLine(QPointF(2.2, 4.6), QPointF(13.8, 4.6));
    p.drawLine(QPointF(2.2, 11.4), QPointF(13.8, 11.4));
}

void bubble(QPainter &p, const QRectF &r, bool tailLeft, const QColor &colour)
{
    QPainterPath path;
    // The corner radius follows the height. A 7-high bubble gets radius 7 / 2.4 ≈ 2.92.
    path.addRoundedRect(r, r.height() / 2.4, r.height() / 2.4);
    // The tail starts a quarter of the width in from the side it leans toward, and dx moves its
    // tip outward. For r = (0.8, 1.2, 10, 7) with tailLeft, x = 3.3 and the tip is at (1.1, 10.8).
    const qreal x = tailLeft ? r.left() + r.width() * 0.25 : r.right() - r.width() * 0.25;
    const qreal dx = tailLeft ? -2.2 : 2.2;
    QPainterPath tail;
    tail.moveTo(x - 1.6, r.bottom() - 1);
    tail.lineTo(x + dx, r.bottom() + 2.6);
    tail.lineTo(x + 1.6, r.bottom() - 1);
    tail.closeSubpath();
    p.setPen(pen(colour.darker(150), 0.8));
    p.setBrush(lit(colour, r.top(), r.bottom()));
    // Uniting the tail with the body removes any stroke across the join.
    p.drawPath(path.united(tail));
}

void bubbles(QPainter &p)
{
    // The orange bubble goes first so the blue one overlaps it. The white dots then land inside
    // the blue bubble, whose y range is 1.2 to 8.2.
    bubble(p, QRectF(5.2, 5.4, 10, 7), false, QColor(0xf0, 0x8c, 0x1e));
    bubble(p, QRectF(0.8, 1.2, 10, 7), true, QColor(0x2f, 0x9b, 0xe8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const qreal x : {3.6, 5.8, 8.0})
        p.drawEllipse(QPointF(x, 4.7), 0.8, 0.8);
}

void update(QPainter &p)
{
    const QColor green(0x1f, 0x9d, 0x55);
    p.setPen(pen(green.darker(150), 0.8));
    p.setBrush(lit(green, 1, 15));
    p.drawEllipse(QRectF(0.8, 0.8, 14.4, 14.4));
    p.setPen(pen(Qt::white, 1.9));
    p.drawLine(QPointF(8, 12.2), QPointF(8, 6.2));
    // The head spans y 6 to 2.8 and covers the shaft's upper end at 6.2.
    arrowHead(p, QPointF(8, 2.8), QPointF(8, 6), 3.8, Qt::white);
}

void info(QPainter &p)
{
    const QColor blue(0x2f, 0x7b, 0xd8);
    p.setPen(pen(blue.darker(150), 0.8));
    p.setBrush(lit(blue, 1, 15));
    p.drawEllipse(QRectF(0.8, 0.8, 14.4, 14.4));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
    p.drawRoundedRect(QRectF(6.9, 6.6, 2.2, 6.6), 0.6, 0.6);
}

void exitSign(QPainter &p)
{
    // An open door frame with the arrow leaving it.
    p.setPen(pen(Outline, 1.2));
    p.setBrush(Qt::NoBrush);
    // The frame starts and ends at x = 7, leaving an opening between y 4 and 12 for the arrow to
    // pass out.
    p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(7, 1.2), QPointF(1.2, 1.2), QPointF(1.2, 14.8), QPointF(7, 14.8),
                              QPointF(7, 12)}));
    p.setPen(pen(Outline, 0.6));
    p.setBrush(lit(QColor(0xa8, 0x6a, 0x32), 1, 15));
    // The leaf hangs below the frame (15.6 against 14.8), drawn as opened outward.
    p.drawPolygon(QPolygonF({QPointF(1.2, 1.2), QPointF(5, 2.6), QPointF(5, 15.6), QPointF(1.2, 14.8)}));
    const QColor red(0xd8, 0x2a, 0x2a);
    p.setPen(pen(red, 1.9));
    p.drawLine(QPointF(6.2, 8), QPointF(11.6, 8));
    arrowHead(p, QPointF(15.4, 8), QPointF(11, 8), 4, red);
}

void home(QPainter &p)
{
    p.setPen(pen(QColor(0x8a, 0x2a, 0x1a), 0.8));
    p.setBrush(lit(QColor(0xe0, 0x50, 0x30), 1, 8));
    p.drawPolygon(QPolygonF({QPointF(8, 0.8), QPointF(15.4, 7.6), QPointF(0.6, 7.6)}));
    p.setPen(pen(Outline, 0.8));
    p.setBrush(lit(QColor(0xf4, 0xe8, 0xd0), 7, 15));
    p.drawRect(QRectF(2.6, 7.6, 10.8, 7.6));
    p.setBrush(QColor(0x2f, 0x7b, 0xd8));
    p.drawRect(QRectF(6.6, 10, 2.8, 5.2));
}

void book(QPainter &p, const QColor &cover = QColor(0x2f, 0x7b, 0xd8))
{
    // An open book seen from the front.
    p.setPen(pen(cover.darker(150), 0.8));
    p.setBrush(cover);
    QPainterPath back;
    back.moveTo(0.6, 3.4);
    back.lineTo(0.6, 14.2);
    back.quadTo(4.6, 13.2, 8, 15);
    back.quadTo(11.4, 13.2, 15.4, 14.2);
    back.lineTo(15.4, 3.4);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Qt::white);
    QPainterPath left, right;
    left.moveTo(8, 3.2);
    left.quadTo(5, 1.2, 1.6, 2.2);
    left.lineTo(1.6, 12.8);
    left.quadTo(5, 12, 8, 13.8);
    left.closeSubpath();
    // This transform maps x to 16 − x, mirroring the left page about x = 8 to give the right page.
    right = QTransform(-1, 0, 0, 1, 16, 0).map(left);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(pen(QColor(0x9a, 0xa8, 0xba), 0.6));
    // Three pairs of short slanted lines at y 5, 7.4 and 9.8 stand for text on each page.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 5 + i * 2.4;
        p.drawLine(QPointF(3, y - 0.3), QPointF(6.6, y + 0.3));
        p.drawLine(QPointF(9.4, y + 0.3), QPointF(13, y - 0.3));
    }
}

void lotus(QPainter &p)
{
    // Calm breathing: a lotus over still water.
    const QColor petal(0xf0, 0x7a, 0xa8);
    p.setPen(pen(petal.darker(160), 0.6));
    // The outer petals are drawn first and the upright one last, so the centre petal lies on top.
    // Each petal is rotated about its base at (8, 11.5).
    for (const qreal angle : {-55.0, 55.0, -28.0, 28.0, 0.0}) {
        p.save();
        p.translate(8, 11.5);
        p.rotate(angle);
        QPainterPath leaf;
        leaf.moveTo(0, 0);
        leaf.cubicTo(-3, -3, -2, -7, 0, -9.5);
        leaf.cubicTo(2, -7, 3, -3, 0, 0);
        // Inside the rotated frame, the petal runs from its tip at −9.5 to its base at 0, so lit()
        // lights every petal from its own tip.
        p.setBrush(lit(angle == 0.0 ? petal.lighter(110) : petal, -9.5, 0));
        p.drawPath(leaf);
        p.restore();
    }
    p.setPen(pen(QColor(0x2f, 0x9b, 0xe8), 1.1));
    p.drawLine(QPointF(1, 13.6), QPointF(15, 13.6));
    p.drawLine(QPointF(3.5, 15.2), QPointF(12.5, 15.2));
}

void eyebook(QPainter &p)
{
    // Speed reading: an open book under a seeing eye, with motion strokes.
    p.save();
    p.translate(0, 4.5);
    // The book is squeezed to 72% height and moved down 4.5. Its bottom at y 15 lands at 15.3,
    // freeing the top for the eye. The restore call returns to the unscaled grid before the eye is
    // drawn.
    p.scale(1, 0.72);
    book(p, QColor(0x1f, 0x9d, 0x55));
    p.restore();
    QPainterPath eye;
    eye.moveTo(3, 4);
    eye.quadTo(8, -1.2, 13, 4);
    eye.quadTo(8, 9.2, 3, 4);
    p.setPen(pen(Outline, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x7b, 0xd8));
    p.drawEllipse(QPointF(8, 4), 2.1, 2.1);
    p.setBrush(Outline);
    p.drawEllipse(QPointF(8, 4), 0.9, 0.9);
}

void bulb(QPainter &p)
{
    // Memory: a bright idea.
    const QColor yellow(0xf6, 0xc8, 0x2c);
    // The radial centre at (6.5, 4.5) puts the bright spot on the upper left of the glass.
    QRadialGradient g(QPointF(6.5, 4.5), 7);
    g.setColorAt(0, yellow.lighter(140));
    g.setColorAt(1, yellow);
    p.setPen(pen(yellow.darker(170), 0.8));
    p.setBrush(g);
    QPainterPath glass;
    glass.moveTo(5.6, 11.2);
    glass.cubicTo(5.6, 9, 2.6, 8, 2.6, 5.6);
    glass.cubicTo(2.6, 2.6, 5, 0.8, 8, 0.8);
    glass.cubicTo(11, 0.8, 13.4, 2.6, 13.4, 5.6);
    glass.cubicTo(13.4, 8, 10.4, 9, 10.4, 11.2);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setPen(pen(QColor(0x5a, 0x6a, 0x80), 0.8));
    p.setBrush(QColor(0xb8, 0xc2, 0xce));
    p.drawRoundedRect(QRectF(5.6, 11.2, 4.8, 3.4), 0.8, 0.8);
    p.drawLine(QPointF(5.8, 12.9), QPointF(10.2, 12.9));
    p.setPen(pen(QColor(0xd0, 0x80, 0x10), 0.7));
    // The filament is a zigzag drawn inside the glass.
    p.drawPolyline(QPolygonF({QPointF(6.8, 9.6), QPointF(7.4, 6.4), QPointF(8, 7.6), QPointF(8.6, 6.4), QPointF(9.2, 9.6)}));
}

void upload(QPainter &p)
{
    QPainterPath cloud;
    // Three ellipses and a rounded rectangle overlap. simplified() joins them into one outline
    // before it is stroked.
    cloud.addEllipse(QRectF(0.8, 6, 7, 6.6));
    cloud.addEllipse(QRectF(4, 2.4, 8, 8));
    cloud.addEllipse(QRectF(8.6, 5.6, 6.6, 7));
    cloud.addRoundedRect(QRectF(3.6, 8, 9.2, 4.6), 2, 2);
    p.setPen(pen(QColor(0x17, 0x4f, 0x91), 0.8));
    p.setBrush(lit(QColor(0x5a, 0xb4, 0xf0), 2, 13));
    p.drawPath(cloud.simplified());
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(8, 15.2), QPointF(8, 8.6));
    arrowHead(p, QPointF(8, 5.2), QPointF(8, 8.6), 3.6, Qt::white);
}

// The music bar's round buttons.
void roundButton(QPainter &p)
{
    // roundButton leaves NoPen and a white brush set. play, stop and next rely on that state for
    // their white symbol, so they must call it first.
    p.setPen(pen(QColor(0x17, 0x4f, 0x91), 0.6));
    p.setBrush(lit(QColor(0x2f, 0x7b, 0xd8), 0.5, 15.5));
    p.drawEllipse(QRectF(0.6, 0.6, 14.8, 14.8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
}

void play(QPainter &p)
{
    roundButton(p);
    p.drawPolygon(QPolygonF({QPointF(6, 4.2), QPointF(12, 8), QPointF(6, 11.8)}));
}

void stop(QPainter &p)
{
    roundButton(p);
    p.drawRect(QRectF(5, 5, 6, 6));
}

void next(QPainter &p)
{
    roundButton(p);
    p.drawPolygon(QPolygonF({QPointF(4.4, 4.6), QPointF(9.2, 8), QPointF(4.4, 11.4)}));
    p.drawPolygon(QPolygonF({QPointF(8.4, 4.6), QPointF(13.2, 8), QPointF(8.4, 11.4)}));
}

void previous(QPainter &p)
{
    p.save();
    // Translating by 16 and then mirroring maps x to 16 − x, so next's double triangle points
    // left.
    p.translate(16, 0);
    p.scale(-1, 1);
    next(p);
    p.restore();
}

void top(QPainter &p)
{
    // Back to the top of the page: an arrow up to a bar.
    p.setPen(pen(QColor(0x5a, 0x6a, 0x80), 0.6));
    // A nearly opaque white backing keeps the button readable over page content.
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(0.6, 0.6, 14.8, 14.8), 2.5, 2.5);
    const QColor ink(0x2f, 0x7b, 0xd8);
    p.setPen(pen(ink, 1.5));
    p.drawLine(QPointF(4, 3.6), QPointF(12, 3.6));
    p.drawLine(QPointF(8, 13), QPointF(8, 8.4));
    arrowHead(p, QPointF(8, 5.2), QPointF(8, 8.6), 3.6, ink);
}

using Drawer = std::function<void(QPainter &)>;

// The map is a function-local static, built once on the first call. drawIcon compares lookups
// against the end of this same object.
const std::map<QString, Drawer> &icons()
{
    static const std::map<QString, Drawer> all{
        {QStringLiteral("door"), door},       {QStringLiteral("key"), key},
        {QStringLiteral("shield"), shield},   {QStringLiteral("person"), [](QPainter &p) { person(p); }},
        {QStringLiteral("note"), note},       {QStringLiteral("document"), document},
        {QStringLiteral("idcheck"), idcheck}, {QStringLiteral("globe"), globe},
        {QStringLiteral("bubbles"), bubbles}, {QStringLiteral("update"), update},
        {QStringLiteral("info"), info},       {QStringLiteral("exit"), exitSign},
        {QStringLiteral("home"), home},       {QStringLiteral("book"), [](QPainter &p) { book(p); }},
        {QStringLiteral("lotus"), lotus},     {QStringLiteral("eyebook"), eyebook},
        {QStringLiteral("bulb"), bulb},       {QStringLiteral("upload"), upload},
        {QStringLiteral("play"), play},       {QStringLiteral("stop"), stop},
        {QStringLiteral("next"), next},       {QStringLiteral("previous"), previous},
        {QStringLiteral("top"), top},
    };
    return all;
}

// The title bar's glyphs in one ink, on the 16 x 16 grid.
bool drawGlyph(QPainter &p, const QString &glyph, const QColor &ink)
{
    // Most glyphs are bare strokes, so the brush is cleared first. Only "skin" sets its own fill.
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(ink, 1.6));
    if (glyph == QLatin1String("menu")) {
        for (const qreal y : {4.0, 8.0, 12.0})
            p.drawLine(QPointF(3, y), QPointF(13, y));
    } else if (glyph == QLatin1String("min")) {
        p.setPen(pen(ink, 2));
        p.drawLine(QPointF(3.5, 11.5), QPointF(12.5, 11.5));
    } else if (glyph == QLatin1String("max")) {
        p.setPen(pen(ink, 1.4));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        p.drawLine(QPointF(3.5, 4.6), QPointF(12.5, 4.6));
    } else if (glyph == QLatin1String("close")) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (glyph == QLatin1String("skin")) {
        // A shirt: the skin dresses the windows.
        p.setPen(pen(ink, 1.2));
        QColor fill = ink;
        // The shirt's fill is the ink at 35% of its alpha. The halo ink with alpha 60 gives a fill
        // alpha of 21.
        fill.setAlphaF(ink.alphaF() * 0.35);
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({QPointF(5.8, 2.4), QPointF(1.4, 5), QPointF(3, 8), QPointF(4.6, 7.2), QPointF(4.6, 13.8),
                                 QPointF(11.4, 13.8), QPointF(11.4, 7.2), QPointF(13, 8), QPointF(14.6, 5),
                                 QPointF(10.2, 2.4), QPointF(8, 4.2)}));
    } else {
        // An unknown glyph draws nothing, but the pen and brush set above remain on the painter.
        return false;
    }
    return true;
}

} // namespace

bool drawIcon(QPainter &p, const QRectF &box, const QString &name)
{
    const auto found = icons().find(name);
    if (found == icons().end())
        return false;
    p.save();
    p.translate(box.topLeft());
    // Each axis scales independently. A 32 x 48 box scales x by 2 and y by 3, stretching the
    // picture. The icon kind in resgen passes a square box.
    p.scale(box.width() / 16.0, box.height() / 16.0);
    found->second(p);
    p.restore();
    return true;
}

bool drawSprite4(QPainter &p, const QSize &size, const QString &glyph)
{
    // Each frame is a quarter of the width. A 96 x 24 sprite gives four 24 x 24 frames.
    const qreal w = size.width() / 4.0, h = size.height();
    const bool close = glyph == QLatin1String("close");
    // Normal, hover, pressed, disabled: the glyph alone on the title bar,
    // then on a light, a dark and no backing, the disabled one faded.
    const QColor backing[4] = {Qt::transparent, close ? QColor(0xe8, 0x1d, 0x2a) : QColor(255, 255, 255, 100),
                               close ? QColor(0xa8, 0x10, 0x1c) : QColor(0, 0, 0, 70), Qt::transparent};
    // Ink stays white, slightly faded when pressed and much fainter when disabled.
    const QColor ink[4] = {Qt::white, Qt::white, QColor(255, 255, 255, 235), QColor(255, 255, 255, 95)};
    for (int i = 0; i < 4; ++i) {
        const QRectF frame(i * w, 0, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(backing[i]);
        // The backing is inset a pixel on every side. The first and last frames use a transparent
        // backing and show nothing here.
        p.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
        // The glyph is a little less than the frame's height, and a pressed
        // one sits a pixel lower, as a key goes down.
        const qreal side = qMin(w, h) * 0.75;
        // This centres a square glyph of three quarters of the smaller side. In a 24 x 24 frame,
        // side is 18 and the first origin is (3, 3). The pressed frame's origin is (51, 4), one
        // pixel lower.
        const QPointF origin(frame.center().x() - side / 2, frame.center().y() - side / 2 + (i == 2 ? 1 : 0));
        p.save();
        p.translate(origin);
        p.scale(side / 16.0, side / 16.0);
        // A dark halo keeps the white glyph readable on the light skins.
        if (i != 3 && !(close && (i == 1 || i == 2))) {
            // A faint dark copy offset by (0.35, 0.45) grid units sits under the ink. The disabled
            // frame and close's red hover and pressed frames skip it.
            QColor halo(0, 0, 0, 60);
            p.save();
            p.translate(0.35, 0.45);
            drawGlyph(p, glyph, halo);
            p.restore();
        }
        // The result comes from the ink pass only. For an unknown glyph, the first frame's backing
        // has already been painted when false is returned.
        const bool known = drawGlyph(p, glyph, ink[i]);
        p.restore();
        if (!known)
            return false;
    }
    return true;
}
