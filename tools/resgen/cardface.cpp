#include "cardface.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace {

// Everything is laid out on a 105 x 150 card and scaled to the picture.
constexpr qreal CardW = 105;
constexpr qreal CardH = 150;
constexpr qreal Radius = 5;

const QColor Red(0xc8, 0x14, 0x28);
const QColor Black(0x1c, 0x1c, 0x1c);
const QColor Gold(0xe3, 0xb2, 0x2e);
const QColor Skin(0xf7, 0xd8, 0xb8);

enum Suit { Spades, Hearts, Clubs, Diamonds };

// Suits are shapes, so they print the same whatever fonts the machine has.
// They are drawn in a box of Unit x Unit centred on the origin: the boolean
// operations that join their parts flatten curves at a fixed tolerance, so
// a unit box would turn them into coarse polygons.
constexpr qreal Unit = 200;

QPainterPath scaled(const QPainterPath &unitPath)
{
    return QTransform::fromScale(Unit, Unit).map(unitPath);
}

QPainterPath heartShape()
{
    QPainterPath lobes;
    lobes.addEllipse(QPointF(-0.25, -0.22), 0.25, 0.25);
    lobes.addEllipse(QPointF(0.25, -0.22), 0.25, 0.25);
    QPainterPath point;
    // The sides run along the lobes' tangents from the tip.
    point.addPolygon(QPolygonF({QPointF(0, 0.5), QPointF(-0.445, -0.065), QPointF(-0.25, -0.22), QPointF(0, -0.22),
                                QPointF(0.25, -0.22), QPointF(0.445, -0.065), QPointF(0, 0.5)}));
    return scaled(lobes).united(scaled(point));
}

QPainterPath stemShape()
{
    QPainterPath stem;
    stem.moveTo(-0.04, 0.1);
    stem.quadTo(-0.04, 0.42, -0.2, 0.5);
    stem.lineTo(0.2, 0.5);
    stem.quadTo(0.04, 0.42, 0.04, 0.1);
    stem.closeSubpath();
    return scaled(stem);
}

QPainterPath suitShape(Suit suit)
{
    switch (suit) {
    case Hearts:
        return heartShape();
    case Diamonds: {
        QPainterPath diamond;
        diamond.moveTo(0, -0.5);
        diamond.quadTo(0.16, -0.2, 0.38, 0);
        diamond.quadTo(0.16, 0.2, 0, 0.5);
        diamond.quadTo(-0.16, 0.2, -0.38, 0);
        diamond.quadTo(-0.16, -0.2, 0, -0.5);
        return scaled(diamond);
    }
    case Spades: {
        // An upturned heart, a little lower and narrower, on a stem.
        QTransform t;
        t.translate(0, -0.08 * Unit);
        t.scale(0.92, -0.84);
        return t.map(heartShape()).united(stemShape());
    }
    case Clubs: {
        QPainterPath club;
        club.addEllipse(QPointF(0, -0.25), 0.215, 0.215);
        QPainterPath left;
        left.addEllipse(QPointF(-0.255, 0.07), 0.215, 0.215);
        QPainterPath right;
        right.addEllipse(QPointF(0.255, 0.07), 0.215, 0.215);
        QPainterPath core;
        core.addEllipse(QPointF(0, 0), 0.13, 0.13);
        return scaled(club).united(scaled(left)).united(scaled(right)).united(scaled(core)).united(stemShape());
    }
    }
    return QPainterPath();
}

QColor suitColour(Suit suit)
{
    return suit == Hearts || suit == Diamonds ? Red : Black;
}

void drawSuit(QPainter &p, Suit suit, const QPointF &centre, qreal size, bool upsideDown = false)
{
    p.save();
    p.translate(centre);
    if (upsideDown)
        p.rotate(180);
    p.scale(size / Unit, size / Unit);
    p.setPen(Qt::NoPen);
    p.setBrush(suitColour(suit));
    p.drawPath(suitShape(suit));
    p.restore();
}

void drawCardBody(QPainter &p)
{
    p.fillRect(QRectF(0, 0, CardW, CardH), Qt::white);
    p.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, CardW - 1, CardH - 1), Radius, Radius);
}

// Draws `text` bold and centred on `centre`, squeezed sideways to fit
// `maxWidth` (the "10" of a corner).
void drawFittedText(QPainter &p, const QString &text, const QPointF &centre, qreal pixels, qreal maxWidth,
                    const QColor &colour, const QString &family)
{
    QFont font(family);
    font.setPixelSize(int(pixels));
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    p.save();
    p.translate(centre);
    if (width > maxWidth)
        p.scale(maxWidth / width, 1);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(-width / 2, -pixels * 0.7, width, pixels * 1.4), Qt::AlignCenter, text);
    p.restore();
}

// The rank over a small suit at the top left, and the same turned round at
// the bottom right.
void drawCorners(QPainter &p, Suit suit, const QString &rank, const QString &family)
{
    for (int turn = 0; turn < 2; ++turn) {
        p.save();
        if (turn == 1) {
            p.translate(CardW, CardH);
            p.rotate(180);
        }
        drawFittedText(p, rank, QPointF(11, 13), 17, 16, suitColour(suit), family);
        drawSuit(p, suit, QPointF(11, 29), 11);
        p.restore();
    }
}

// Pip centres as fractions: x in columns 0 (left), 1 (middle), 2 (right),
// y from 0 (top row) to 1 (bottom row), in the usual layouts.
struct Pip { int column; qreal y; };

QList<Pip> pipLayout(int count)
{
    const qreal third = 1.0 / 3, sixth = 1.0 / 6;
    switch (count) {
    case 2: return {{1, 0}, {1, 1}};
    case 3: return {{1, 0}, {1, 0.5}, {1, 1}};
    case 4: return {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    case 5: return {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}};
    case 6: return {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
    case 7: return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
    case 8: return {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}};
    case 9:
        return {{0, 0}, {2, 0}, {0, third}, {2, third}, {1, 0.5}, {0, 2 * third}, {2, 2 * third}, {0, 1}, {2, 1}};
    case 10:
        return {{0, 0}, {2, 0}, {1, sixth}, {0, third}, {2, third}, {0, 2 * third}, {2, 2 * third}, {1, 1 - sixth},
                {0, 1}, {2, 1}};
    default: return {};
    }
}

void drawPips(QPainter &p, Suit suit, int count)
{
    if (count == 1) {
        drawSuit(p, suit, QPointF(CardW / 2, CardH / 2), 44);
        return;
    }
    const qreal columns[3] = {32, CardW / 2, 73};
    const qreal top = 27, bottom = 123;
    for (const Pip &pip : pipLayout(count)) {
        const qreal y = top + (bottom - top) * pip.y;
        // Pips below the middle face the other way, as on a printed card.
        drawSuit(p, suit, QPointF(columns[pip.column], y), 18, pip.y > 0.5);
    }
}

// Half of a court card's double-headed figure, drawn in the top half of the
// frame; the caller turns it round for the bottom half.
void drawCourtHalf(QPainter &p, Suit suit, QChar rank, const QRectF &frame, const QString &family)
{
    // Each suit dresses its court in a colour of its own, so that the kings
    // of spades and clubs differ at a glance, not only in their index signs.
    static const QColor robes[4] = {QColor(0x24, 0x3c, 0x8c), QColor(0xb8, 0x1e, 0x2e), QColor(0x1f, 0x6e, 0x3a),
                                    QColor(0xc8, 0x62, 0x12)};
    static const QColor trims[4] = {QColor(0xb8, 0x1e, 0x2e), QColor(0x24, 0x3c, 0x8c), QColor(0xb8, 0x1e, 0x2e),
                                    QColor(0x24, 0x3c, 0x8c)};
    const QColor robe = robes[suit];
    const QColor trim = trims[suit];
    const qreal cx = frame.center().x() + 3;
    const qreal middle = frame.center().y();
    const QPointF head(cx, frame.top() + 26);
    const qreal r = 8;
    const QPen outline(QColor(0x40, 0x30, 0x20), 0.8);

    // Hair behind the head: long for the queen, short for the others.
    p.setPen(outline);
    p.setBrush(rank == QLatin1Char('Q') ? QColor(0x8a, 0x52, 0x1e) : QColor(0x5a, 0x3a, 0x1e));
    if (rank == QLatin1Char('Q'))
        p.drawRoundedRect(QRectF(head.x() - r - 2.5, head.y() - r + 1, 2 * r + 5, 2 * r + 9), 5, 5);
    else
        p.drawEllipse(head + QPointF(0, -1.5), r + 0.8, r + 0.5);

    // Robe from the shoulders down to the middle line, with a band of trim.
    QPainterPath body;
    body.moveTo(cx - 5, head.y() + r - 1);
    body.cubicTo(cx - 16, head.y() + r + 2, cx - 21, head.y() + r + 8, cx - 23, middle);
    body.lineTo(cx + 23, middle);
    body.cubicTo(cx + 21, head.y() + r + 8, cx + 16, head.y() + r + 2, cx + 5, head.y() + r - 1);
    body.closeSubpath();
    p.setBrush(robe);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(Gold);
    p.drawRect(QRectF(cx - 3, head.y() + r + 1, 6, middle - head.y() - r - 1));
    p.setBrush(trim);
    p.drawRect(QRectF(cx - 1.2, head.y() + r + 1, 2.4, middle - head.y() - r - 1));
    // White collar.
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawChord(QRectF(cx - 10, head.y() + r - 5, 20, 10), 180 * 16, 180 * 16);

    p.setBrush(Skin);
    p.drawEllipse(head, r - 1, r);
    // Eyes and mouth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x20, 0x10));
    p.drawEllipse(head + QPointF(-2.8, -1), 1, 1);
    p.drawEllipse(head + QPointF(2.8, -1), 1, 1);
    p.setPen(QPen(QColor(0xb0, 0x30, 0x30), 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head + QPointF(-1.8, 3.6), head + QPointF(1.8, 3.6));

    p.setPen(outline);
    if (rank == QLatin1Char('K')) {
        // Beard, then a crown of three points with jewels.
        p.setBrush(QColor(0x7a, 0x5a, 0x3a));
        QPainterPath beard;
        beard.moveTo(head.x() - 6.5, head.y() + 1.5);
        beard.quadTo(head.x(), head.y() + 16, head.x() + 6.5, head.y() + 1.5);
        beard.quadTo(head.x(), head.y() + 7, head.x() - 6.5, head.y() + 1.5);
        p.drawPath(beard);
        p.setBrush(Gold);
        p.drawPolygon(QPolygonF({QPointF(head.x() - 8, head.y() - 6), QPointF(head.x() - 9, head.y() - 17),
                                 QPointF(head.x() - 4, head.y() - 11), QPointF(head.x(), head.y() - 19),
                                 QPointF(head.x() + 4, head.y() - 11), QPointF(head.x() + 9, head.y() - 17),
                                 QPointF(head.x() + 8, head.y() - 6)}));
        p.setBrush(trim);
        p.drawEllipse(QPointF(head.x(), head.y() - 9), 1.6, 1.6);
        // A sword held upright beside him.
        p.setPen(QPen(QColor(0x70, 0x70, 0x78), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 17, frame.top() + 9), QPointF(cx - 17, middle - 6));
        p.setPen(QPen(Gold.darker(130), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 21, middle - 12), QPointF(cx - 13, middle - 12));
    } else if (rank == QLatin1Char('Q')) {
        // A low rounded crown, and a flower in her hand.
        p.setBrush(Gold);
        QPainterPath crown;
        crown.moveTo(head.x() - 7, head.y() - 6);
        crown.quadTo(head.x() - 7, head.y() - 14, head.x(), head.y() - 15);
        crown.quadTo(head.x() + 7, head.y() - 14, head.x() + 7, head.y() - 6);
        crown.closeSubpath();
        p.drawPath(crown);
        p.setBrush(trim);
        p.drawEllipse(QPointF(head.x(), head.y() - 10), 1.8, 1.8);
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x3a), 1.4));
        p.drawLine(QPointF(cx - 15, middle - 8), QPointF(cx - 15, middle - 20));
        p.setPen(outline);
        p.setBrush(QColor(0xf0, 0x80, 0xa0));
        for (int k = 0; k < 5; ++k) {
            const qreal a = k * 72 * M_PI / 180;
            p.drawEllipse(QPointF(cx - 15 + 3 * std::cos(a), middle - 22 + 3 * std::sin(a)), 2, 2);
        }
        p.setBrush(Gold);
        p.drawEllipse(QPointF(cx - 15, middle - 22), 1.5, 1.5);
    } else {
        // A flat cap with a feather, and a staff.
        p.setBrush(trim);
        p.drawRoundedRect(QRectF(head.x() - 10, head.y() - 11, 20, 5), 2, 2);
        p.drawChord(QRectF(head.x() - 7.5, head.y() - 16, 15, 12), 0, 180 * 16);
        p.setPen(QPen(Gold.darker(110), 1.8, Qt::SolidLine, Qt::RoundCap));
        QPainterPath feather;
        feather.moveTo(head.x() + 5, head.y() - 12);
        feather.quadTo(head.x() + 12, head.y() - 18, head.x() + 16, head.y() - 14);
        p.setBrush(Qt::NoBrush);
        p.drawPath(feather);
        p.setPen(QPen(QColor(0x8a, 0x5a, 0x2a), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx - 17, frame.top() + 8), QPointF(cx - 17, middle - 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x90, 0x90, 0x98));
        p.drawPolygon(QPolygonF({QPointF(cx - 17, frame.top() + 4), QPointF(cx - 19.5, frame.top() + 9),
                                 QPointF(cx - 14.5, frame.top() + 9)}));
    }

    // The frame's own index: the suit under the letter, top left inside.
    drawFittedText(p, QString(rank), QPointF(frame.left() + 7.5, frame.top() + 9), 13, 12, suitColour(suit), family);
    drawSuit(p, suit, QPointF(frame.left() + 7.5, frame.top() + 21), 9);
}

void drawCourt(QPainter &p, Suit suit, QChar rank, const QString &family)
{
    const QRectF frame(21, 16, CardW - 42, CardH - 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xf1, 0xd6));
    p.drawRect(frame);
    for (int turn = 0; turn < 2; ++turn) {
        p.save();
        if (turn == 1) {
            p.translate(CardW, CardH);
            p.rotate(180);
        }
        p.setClipRect(QRectF(frame.left(), frame.top(), frame.width(), frame.height() / 2));
        drawCourtHalf(p, suit, rank, frame, family);
        p.restore();
    }
    p.setPen(QPen(suitColour(suit), 0.8));
    p.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
}

void drawBlank(QPainter &p)
{
    drawCardBody(p);
    p.setPen(QPen(QColor(0xb4, 0xb4, 0xb4), 1, Qt::DashLine));
    p.drawRoundedRect(QRectF(8.5, 8.5, CardW - 17, CardH - 17), 3, 3);
}

void drawSelect(QPainter &p, const QString &family)
{
    drawCardBody(p);
    const QColor blue(0x1e, 0x6e, 0xc8);
    p.setPen(QPen(blue, 1.2, Qt::DashLine));
    p.setBrush(QColor(0xf2, 0xf7, 0xfd));
    p.drawRoundedRect(QRectF(6.5, 6.5, CardW - 13, CardH - 13), 3, 3);
    const Suit suits[4] = {Spades, Hearts, Clubs, Diamonds};
    for (int i = 0; i < 4; ++i)
        drawSuit(p, suits[i], QPointF(22 + i * 20.3, 24), 14);
    drawFittedText(p, QStringLiteral("?"), QPointF(CardW / 2, 68), 46, 60, blue, family);
    QFont font(family);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRectF(0, 98, CardW, 18), Qt::AlignCenter, QStringLiteral("请选择"));
    p.drawText(QRectF(0, 116, CardW, 18), Qt::AlignCenter, QStringLiteral("花色和点数"));
}

} // namespace

bool drawCardFace(QPainter &p, const QSize &size, const QString &name, const QString &family)
{
    p.save();
    p.scale(size.width() / CardW, size.height() / CardH);
    bool drawn = true;
    if (name == QLatin1String("blank")) {
        drawBlank(p);
    } else if (name == QLatin1String("select")) {
        drawSelect(p, family);
    } else {
        const QString ranks = QStringLiteral("1234567890JQK");
        const int suitDigit = name.size() == 2 ? name.at(0).digitValue() : -1;
        const int rankIndex = name.size() == 2 ? ranks.indexOf(name.at(1)) : -1;
        if (suitDigit < 1 || suitDigit > 4 || rankIndex < 0) {
            drawn = false;
        } else {
            const Suit suit = Suit(suitDigit - 1);
            const QString rankText = rankIndex == 0 ? QStringLiteral("A") : rankIndex == 9 ? QStringLiteral("10")
                                                                                            : QString(name.at(1));
            drawCardBody(p);
            drawCorners(p, suit, rankText, family);
            if (rankIndex < 10)
                drawPips(p, suit, rankIndex + 1);
            else
                drawCourt(p, suit, name.at(1), family);
        }
    }
    p.restore();
    return drawn;
}
