// resgen FONT OUTDIR QRC LIST...
// Draws every picture named in the lists and writes a resource file that
// gives each its alias. A list line is
//     alias  WIDTHxHEIGHT  kind  label words...
// with "#" starting a comment (within a line: " # "). Kinds:
//     label    a rounded tile in a colour of its own with the label centred,
//              as large as fits; a label that cannot fit stops the build
//     sprite4  a title-bar button: four equal frames side by side (normal,
//              hover, pressed, disabled) of the glyph named by the label:
//              menu, skin, min, max or close (see pictogram.h)
//     icon     a coloured pictogram named by the label (pictogram.h), as
//              large as the box's smaller side allows
//     drill    the picture of an exercise or course: its drill, named by
//              the label (drillpicture.cpp lists them)
//     lecture  the picture of a lecture page or lesson: an illustration of
//              the topic named by the label's first word, with the rest of
//              the label as a small title (lecturepicture.cpp lists them)
//     logo     the system's mark beside the name in the label (the mark
//              alone without a label; above the name when taller than wide)
//     programicon  a companion program's icon: the mark with the pictogram
//              named by the label on a white disc over its lower right
//     splash   the start-up picture: the mark and the name in the label
//     plain    a flat fill; the label is the colour (#rrggbb)
//     checkbox a check-box indicator; the label is "on" or "off", with
//              "disabled" for the greyed form
//     arrow    a down arrow for drop-down lists; the label is its colour
//     sidearrow a narrow tab with a chevron, for collapsing a side column;
//              the label is "left" or "right" (where the chevron points)
//     scene    a calm landscape without text (sky, hills, water, soft shapes);
//              the label, when given, is its seed word, else the alias is
//     bodyfigure  a standing figure; the label "marks" adds the twenty
//              body-code positions (number, name and a line to the spot,
//              odd numbers on the left half, even on the right), "blank"
//              leaves them out
//     mindmap  a mind map drawn from the outline in the label:
//              "title | branch: word, word | branch: word …"; written as JPEG
//     button   a push-button face; the label is "up" or "down" (pressed)
//              followed by its text
//     mark     an answer mark: "tick" (green), "cross" (red) or "start"
//              (a white play sign on a green disc)
//     card     a playing card; the label is its card name (suit digit 1-4
//              and rank 1-9, 0, J, Q, K), "blank" or "select"; written as JPEG
// With --sheet, resgen instead lays the pictures of a resource file it wrote
// on contact sheets (tools/contact-sheet.sh).
// Pictures are PNG and the alias carries no extension, except for an alias
// ending in ".jpg": that picture is written as JPEG under the alias's name.
// Mind maps and cards are JPEG too, under an alias without extension.
#include "cardface.h"
#include "contactsheet.h"
#include "drawings.h"
#include "drillpicture.h"
#include "lecturepicture.h"
#include "pictogram.h"
#include "brandmark.h"
#include "scenerandom.h"
#include "textfit.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTextStream>
#include <QtMath>

#include <cmath>
#include <cstdio>

namespace {

QString g_family;
// Smaller text than this is no longer read at a glance.
constexpr int minLabelPixels = 8;

QColor colourFor(const QString &alias)
{
    const uint h = qHash(alias);
    return QColor::fromHsv(int(h % 360), 110 + int((h >> 9) % 80), 200 + int((h >> 17) % 50));
}

// The label is set as large as the box allows and made smaller until every
// line fits whole; false when not even the smallest readable size fits.
bool drawLabel(QPainter &p, const QRect &r, const QString &label, const QColor &fill)
{
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    const int radius = qMin(r.width(), r.height()) / 8;
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), radius, radius);
    if (label.isEmpty())
        return true;
    // Clear of the border and its rounded corners.
    const int pad = qMax(2, qMin(r.width(), r.height()) / 12);
    const QRect inner = r.adjusted(pad, pad, -pad, -pad);
    const int largest = qMax(minLabelPixels, qMin(r.height() / 3, 2 * r.width() / qMax(2, int(label.size()) + 1)));
    // Unbroken words wrap wherever the line is full ("视觉通" over "路");
    // two even halves read better where they fit at least as large.
    QString text = label;
    QFont font(g_family);
    if (!fitFont(font, text, inner.size(), largest, minLabelPixels))
        return false;
    if (!label.contains(QLatin1Char(' ')) && label.size() >= 4) {
        const QString halves = label.left((label.size() + 1) / 2) + QLatin1Char('\n') + label.mid((label.size() + 1) / 2);
        QFont even(g_family);
        if (fitFont(even, halves, inner.size(), largest, minLabelPixels) && even.pixelSize() >= font.pixelSize()) {
            text = halves;
            font = even;
        }
    }
    p.setFont(font);
    p.setPen(fill.lightness() > 140 ? QColor(40, 40, 40) : Qt::white);
    p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
    return true;
}

QColor hsv(qreal hue, qreal sat, qreal val, int alpha = 255)
{
    int h = int(std::fmod(hue, 360.0));
    if (h < 0)
        h += 360;
    return QColor::fromHsv(h, qBound(0, int(sat), 255), qBound(0, int(val), 255), alpha);
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A soft ridge line across the picture, closed down to the bottom edge.
QPainterPath ridge(SceneRandom &rnd, qreal w, qreal h, qreal base, qreal amplitude)
{
    const qreal f1 = rnd.real(1.0, 2.6) * 2 * M_PI / w, p1 = rnd.real(0, 2 * M_PI);
    const qreal f2 = rnd.real(2.5, 5.5) * 2 * M_PI / w, p2 = rnd.real(0, 2 * M_PI);
    const qreal mixing = rnd.real(0.15, 0.4);
    QPainterPath path(QPointF(0, h + 1));
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        const qreal x = w * i / steps;
        const qreal y = base - amplitude * ((1 - mixing) * std::sin(f1 * x + p1) + mixing * std::sin(f2 * x + p2));
        path.lineTo(x, y);
    }
    path.lineTo(w, h + 1);
    path.closeSubpath();
    return path;
}

void softBlob(QPainter &p, const QPointF &centre, qreal rx, qreal ry, const QColor &colour)
{
    QRadialGradient g(centre, 1.0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setCenter(0.5, 0.5);
    g.setFocalPoint(0.5, 0.5);
    g.setRadius(0.5);
    QColor edge = colour;
    edge.setAlpha(0);
    g.setColorAt(0, colour);
    g.setColorAt(0.55, colour);
    g.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, rx, ry);
}

// Landscapes of four layouts (open water, a lake among fields, rolling
// hills, dunes) under a sky of any hue, with a sun or moon, clouds and a
// large rounded tree or rock now and then. Everything is relative to the
// size, so one seed draws the same scene at any size.
} // namespace

void drawScene(QPainter &p, const QSize &size, const QString &seed)
{
    SceneRandom rnd(seed);
    const qreal w = size.width(), h = size.height(), m = qMin(w, h);
    const int layout = rnd.integer(0, 3);
    const qreal skyHue = rnd.real(0, 360);
    const qreal skySat = rnd.real(70, 170);
    const QColor skyTop = hsv(skyHue, skySat, rnd.real(175, 235));
    const QColor skyLow = hsv(skyHue + rnd.real(-50, 50), skySat * rnd.real(0.25, 0.6), rnd.real(228, 255));
    const qreal horizon = h * rnd.real(0.42, 0.66);

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, skyTop);
    sky.setColorAt(1, skyLow);
    p.fillRect(QRectF(0, 0, w, h), sky);

    if (rnd.chance(0.8)) {
        const QPointF sun(w * rnd.real(0.12, 0.88), horizon * rnd.real(0.18, 0.6));
        const qreal r = m * rnd.real(0.06, 0.13);
        const QColor glow = rnd.chance(0.5) ? hsv(rnd.real(30, 60), rnd.real(60, 140), 255) : hsv(skyHue, 25, 255);
        softBlob(p, sun, r * 3.2, r * 3.2, QColor(glow.red(), glow.green(), glow.blue(), 70));
        p.setPen(Qt::NoPen);
        p.setBrush(mix(glow, Qt::white, 0.35));
        p.drawEllipse(sun, r, r);
    }
    const int clouds = rnd.integer(0, 4);
    for (int i = 0; i < clouds; ++i) {
        const QPointF c(w * rnd.real(-0.05, 1.05), horizon * rnd.real(0.1, 0.7));
        const qreal cw = w * rnd.real(0.15, 0.35), ch = h * rnd.real(0.04, 0.08);
        const QColor white(255, 255, 255, rnd.integer(90, 160));
        for (int k = 0; k < 4; ++k)
            softBlob(p, c + QPointF(cw * rnd.real(-0.4, 0.4), ch * rnd.real(-0.4, 0.3)), cw * rnd.real(0.5, 0.9),
                     ch * rnd.real(0.8, 1.4), white);
    }

    // Land hues: greens, autumn golds, blue-grey mountains, lavender; sand for dunes.
    static const qreal landHues[][2] = {{80, 140}, {25, 55}, {195, 230}, {255, 300}, {140, 175}};
    const auto &band = landHues[rnd.integer(0, 4)];
    const qreal landHue = layout == 3 ? rnd.real(22, 42) : rnd.real(band[0], band[1]);
    const qreal landSat = layout == 3 ? rnd.real(90, 150) : rnd.real(70, 160);

    // Far ranges fade into the sky's low colour.
    const int ranges = rnd.integer(1, 3);
    for (int i = 0; i < ranges; ++i) {
        const qreal depth = ranges == 1 ? 0.5 : qreal(i) / (ranges - 1);
        const QColor near = hsv(landHue + rnd.real(-15, 15), landSat * 0.7, rnd.real(110, 170));
        const QColor colour = mix(skyLow, near, 0.3 + 0.45 * depth);
        const qreal top = horizon - h * rnd.real(0.06, 0.2) * (1.2 - 0.5 * depth);
        QLinearGradient g(0, top - h * 0.1, 0, horizon);
        g.setColorAt(0, colour.lighter(108));
        g.setColorAt(1, colour);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(ridge(rnd, w, h, top + (horizon - top) * 0.35, (horizon - top) * 0.5));
    }

    const QColor landNear = hsv(landHue, landSat, rnd.real(120, 190));
    // Water mirrors the sky but leans to blue, so a warm sky keeps it from reading as sand.
    const QColor water = mix(mix(hsv(skyHue + rnd.real(-20, 20), skySat * 0.8 + 30, 200), skyLow, 0.35),
                             hsv(rnd.real(190, 225), rnd.real(90, 150), 190), 0.45);
    if (layout == 0) {
        // Open water from the horizon down, with a bright path under the light.
        QLinearGradient g(0, horizon, 0, h);
        g.setColorAt(0, mix(skyLow, water, 0.5));
        g.setColorAt(1, water.darker(135));
        p.fillRect(QRectF(0, horizon, w, h - horizon), g);
        const int streaks = rnd.integer(4, 9);
        for (int i = 0; i < streaks; ++i) {
            const qreal y = horizon + (h - horizon) * rnd.real(0.08, 0.95);
            softBlob(p, QPointF(w * rnd.real(0, 1), y), w * rnd.real(0.1, 0.3), h * 0.008 + 1,
                     QColor(255, 255, 255, rnd.integer(40, 90)));
        }
        if (rnd.chance(0.6)) {
            const qreal ix = w * rnd.real(0.1, 0.9), iw = w * rnd.real(0.15, 0.35);
            p.setBrush(landNear.darker(110));
            p.drawChord(QRectF(ix - iw / 2, horizon - h * rnd.real(0.04, 0.12), iw, h * 0.2), 0, 180 * 16);
        }
    } else {
        QLinearGradient g(0, horizon, 0, h);
        g.setColorAt(0, mix(skyLow, landNear, 0.7));
        g.setColorAt(1, landNear.darker(125));
        p.fillRect(QRectF(0, horizon - 1, w, h - horizon + 1), g);
        const int layers = layout == 1 ? 2 : rnd.integer(2, 4);
        for (int i = 0; i < layers; ++i) {
            const qreal t = qreal(i + 1) / (layers + 1);
            const QColor c = hsv(landHue + rnd.real(-20, 20), landSat * (0.8 + 0.3 * t), rnd.real(130, 200) - 40 * t);
            const qreal base = horizon + (h - horizon) * t;
            QLinearGradient lg(0, base - h * 0.08, 0, h);
            lg.setColorAt(0, layout == 3 ? c.lighter(118) : c);
            lg.setColorAt(1, c.darker(120));
            p.setBrush(lg);
            p.drawPath(ridge(rnd, w, h, base, h * rnd.real(0.02, layout == 3 ? 0.07 : 0.05)));
        }
        if (layout == 1) {
            const QRectF lake(w * rnd.real(-0.1, 0.4), horizon + (h - horizon) * rnd.real(0.3, 0.5), w * rnd.real(0.55, 0.9),
                              (h - horizon) * rnd.real(0.3, 0.45));
            QLinearGradient lg(0, lake.top(), 0, lake.bottom());
            lg.setColorAt(0, mix(skyLow, water, 0.4));
            lg.setColorAt(1, water.darker(120));
            p.setPen(QPen(landNear.darker(130), m * 0.006));
            p.setBrush(lg);
            p.drawEllipse(lake);
            p.setPen(Qt::NoPen);
        }
    }

    // One large rounded shape in front: a tree, a bush or a rock.
    const int front = rnd.integer(0, 3);
    if (front < 3) {
        const qreal x = w * (rnd.chance(0.5) ? rnd.real(0.08, 0.3) : rnd.real(0.7, 0.92));
        const qreal ground = h * rnd.real(0.85, 0.97);
        const qreal r = m * rnd.real(0.12, 0.22);
        const QColor shade = hsv(landHue + rnd.real(-30, 30), landSat + 20, rnd.real(70, 130));
        if (front == 0) {
            p.setBrush(hsv(25, 120, 80));
            p.drawRect(QRectF(x - r * 0.09, ground - r * 1.6, r * 0.18, r * 1.6));
            for (int k = 0; k < 5; ++k)
                softBlob(p, QPointF(x + r * rnd.real(-0.5, 0.5), ground - r * 1.9 + r * rnd.real(-0.4, 0.3)),
                         r * rnd.real(0.7, 1.0), r * rnd.real(0.6, 0.9), shade.lighter(100 + 8 * k));
        } else if (front == 1) {
            for (int k = 0; k < 4; ++k)
                softBlob(p, QPointF(x + r * rnd.real(-0.7, 0.7), ground - r * 0.3), r * rnd.real(0.5, 0.8),
                         r * rnd.real(0.4, 0.6), shade.lighter(100 + 10 * k));
        } else {
            QLinearGradient rg(0, ground - r, 0, ground);
            rg.setColorAt(0, hsv(skyHue, 20, 170));
            rg.setColorAt(1, hsv(skyHue, 25, 100));
            p.setBrush(rg);
            p.drawEllipse(QRectF(x - r, ground - r * 0.8, 2 * r, r * 1.1));
        }
    }
}

// The body-code figure. Spots are given on a 550 x 944 canvas and scaled to
// the picture's size; the order is the body-code order (1 头顶 … 20 右脚).
void drawBodyFigure(QPainter &p, const QSize &size, bool marks, const QString &family)
{
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0xfb, 0xfa, 0xf5));
    p.save();
    p.scale(size.width() / 550.0, size.height() / 944.0);

    const QColor skin(0xf6, 0xd9, 0xbd), outline(0x8a, 0x5a, 0x3c), cloth(0x6f, 0xa8, 0xdc);
    auto limb = [&](const QPointF &a, const QPointF &b, qreal width, const QColor &colour) {
        p.setPen(QPen(outline, width + 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
    };
    // Legs, arms, then the body over them, then the head.
    limb(QPointF(245, 470), QPointF(235, 680), 42, QColor(0x4a, 0x5f, 0x86));
    limb(QPointF(235, 680), QPointF(228, 875), 36, QColor(0x4a, 0x5f, 0x86));
    limb(QPointF(305, 470), QPointF(315, 680), 42, QColor(0x4a, 0x5f, 0x86));
    limb(QPointF(315, 680), QPointF(322, 875), 36, QColor(0x4a, 0x5f, 0x86));
    p.setPen(QPen(outline, 2));
    p.setBrush(QColor(0x55, 0x44, 0x3a));
    p.drawRoundedRect(QRectF(190, 868, 55, 26), 10, 10);
    p.drawRoundedRect(QRectF(305, 868, 55, 26), 10, 10);
    limb(QPointF(205, 240), QPointF(165, 360), 30, cloth);
    limb(QPointF(165, 360), QPointF(140, 465), 24, skin);
    limb(QPointF(345, 240), QPointF(385, 360), 30, cloth);
    limb(QPointF(385, 360), QPointF(410, 465), 24, skin);
    p.setPen(QPen(outline, 2));
    p.setBrush(skin);
    p.drawEllipse(QPointF(135, 482), 18, 22);
    p.drawEllipse(QPointF(415, 482), 18, 22);
    p.setBrush(cloth);
    QPainterPath body;
    body.moveTo(200, 222);
    body.quadTo(275, 205, 350, 222);
    body.lineTo(335, 480);
    body.lineTo(215, 480);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(skin);
    p.drawRect(QRectF(260, 190, 30, 30));
    p.drawEllipse(QPointF(213, 136), 10, 18);
    p.drawEllipse(QPointF(337, 136), 10, 18);
    p.drawEllipse(QPointF(275, 130), 60, 68);
    p.setBrush(QColor(0x3b, 0x2a, 0x20));
    QPainterPath hair;
    hair.moveTo(216, 118);
    hair.cubicTo(215, 50, 335, 50, 334, 118);
    hair.cubicTo(320, 88, 230, 88, 216, 118);
    p.drawPath(hair);
    p.setPen(QPen(QColor(0x3b, 0x2a, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(240, 112), QPointF(262, 110));
    p.drawLine(QPointF(288, 110), QPointF(310, 112));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QPointF(252, 128), 5, 5);
    p.drawEllipse(QPointF(298, 128), 5, 5);
    p.setPen(QPen(outline, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(275, 135), QPointF(270, 155));
    p.drawLine(QPointF(270, 155), QPointF(279, 156));
    p.setPen(QPen(QColor(0xc0, 0x40, 0x40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(260, 160, 30, 16), 200 * 16, 140 * 16);

    if (marks) {
        struct Mark { const char *name; QPointF spot; qreal labelY; };
        const Mark list[20] = {
            {"头顶", {275, 66}, 40},   {"额头", {275, 98}, 40},   {"左眉", {251, 111}, 100},
            {"右眉", {299, 111}, 100}, {"左眼", {252, 128}, 160}, {"右眼", {298, 128}, 160},
            {"左耳", {207, 140}, 220}, {"右耳", {343, 140}, 220}, {"鼻子", {272, 150}, 280},
            {"嘴巴", {275, 170}, 280}, {"左肩", {200, 232}, 345}, {"右肩", {350, 232}, 345},
            {"胸口", {275, 285}, 410}, {"肚子", {275, 390}, 410}, {"左手", {135, 482}, 560},
            {"右手", {415, 482}, 560}, {"左膝", {235, 680}, 700}, {"右膝", {315, 680}, 700},
            {"左脚", {215, 882}, 840}, {"右脚", {335, 882}, 840},
        };
        QFont font(family);
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        for (int i = 0; i < 20; ++i) {
            const bool left = i % 2 == 0;
            const QString text = QStringLiteral("%1 %2").arg(i + 1).arg(QString::fromUtf8(list[i].name));
            const qreal width = metrics.horizontalAdvance(text);
            const QRectF box(left ? 12 : 538 - width - 12, list[i].labelY - 16, width + 12, 32);
            const QPointF anchor(left ? box.right() : box.left(), list[i].labelY);
            p.setPen(QPen(QColor(0xd0, 0x30, 0x30), 2));
            p.drawLine(anchor, list[i].spot);
            p.setBrush(QColor(0xd0, 0x30, 0x30));
            p.drawEllipse(list[i].spot, 4.5, 4.5);
            p.setBrush(QColor(0xff, 0xf4, 0xd6));
            p.drawRoundedRect(box, 6, 6);
            p.setPen(QColor(0x20, 0x20, 0x20));
            p.drawText(box, Qt::AlignCenter, text);
        }
    }
    p.restore();
}

// A mind map: the title in an oval in the middle, the branches spread
// round it (first at the upper right, going clockwise), each branch's words
// fanned out away from the middle. Colours follow the branch.
void drawMindMap(QPainter &p, const QSize &size, const QString &outline, const QString &family)
{
    const QStringList parts = outline.split(QLatin1Char('|'));
    const QString title = parts.value(0).trimmed();
    struct Branch { QString name; QStringList words; };
    QList<Branch> branches;
    for (int i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        const int colon = part.indexOf(QLatin1Char(':'));
        Branch b;
        b.name = (colon < 0 ? part : part.left(colon)).trimmed();
        if (colon >= 0) {
            for (const QString &w : part.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                b.words.append(w.trimmed());
        }
        branches.append(b);
    }
    const qreal w = size.width(), h = size.height();
    p.fillRect(QRectF(0, 0, w, h), QColor(0xfd, 0xfc, 0xf7));
    const QPointF centre(w / 2, h / 2);
    const qreal unit = qMin(w / 1.6, h);
    QFont font(family);
    const int n = qMax(1, branches.size());
    const qreal wordPixels = qBound(11.0, unit / 34, 24.0);
    for (int i = 0; i < branches.size(); ++i) {
        const Branch &b = branches.at(i);
        const QColor colour = QColor::fromHsv((i * 360 / n + 200) % 360, 170, 200);
        // Right half first, top to bottom, then the left half bottom to top.
        const qreal angle = -M_PI / 2 + (i + 0.5) * 2 * M_PI / n;
        const bool right = qCos(angle) >= 0;
        const QPointF node(centre.x() + qCos(angle) * w * 0.27, centre.y() + qSin(angle) * h * 0.30);
        QPainterPath stem;
        stem.moveTo(centre);
        stem.cubicTo(QPointF((centre.x() + node.x()) / 2, centre.y()), QPointF((centre.x() + node.x()) / 2, node.y()), node);
        p.setPen(QPen(colour, qMax(3.0, unit / 70), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);

        // The words fan out from the branch's node, away from the middle.
        font.setPixelSize(int(wordPixels));
        font.setBold(false);
        p.setFont(font);
        const QFontMetricsF wordMetrics(font);
        const qreal step = wordPixels * 1.7;
        const qreal top = node.y() - step * (b.words.size() - 1) / 2;
        const qreal reach = w * 0.07;
        for (int j = 0; j < b.words.size(); ++j) {
            const QPointF end(node.x() + (right ? reach : -reach), top + j * step);
            QPainterPath twig;
            twig.moveTo(node);
            twig.quadTo(QPointF((node.x() + end.x()) / 2, end.y()), end);
            p.setPen(QPen(colour.lighter(120), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(twig);
            const qreal textWidth = wordMetrics.horizontalAdvance(b.words.at(j));
            const QRectF box(right ? end.x() + 4 : end.x() - 4 - textWidth, end.y() - wordPixels, textWidth, wordPixels * 1.3);
            p.setPen(QColor(0x30, 0x30, 0x30));
            p.drawText(box, Qt::AlignCenter, b.words.at(j));
            p.setPen(QPen(colour, 1.5));
            p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
        }

        font.setPixelSize(int(wordPixels * 1.2));
        font.setBold(true);
        p.setFont(font);
        const QFontMetricsF nodeMetrics(font);
        const QRectF nodeBox(QPointF(0, 0), QSizeF(nodeMetrics.horizontalAdvance(b.name) + wordPixels, wordPixels * 2));
        const QRectF placed = nodeBox.translated(node - nodeBox.center());
        p.setPen(QPen(colour.darker(120), 2));
        p.setBrush(colour.lighter(170));
        p.drawRoundedRect(placed, wordPixels * 0.6, wordPixels * 0.6);
        p.setPen(QColor(0x20, 0x20, 0x20));
        p.drawText(placed, Qt::AlignCenter, b.name);
    }
    font.setPixelSize(int(wordPixels * 1.5));
    font.setBold(true);
    p.setFont(font);
    const QFontMetricsF titleMetrics(font);
    const QRectF titleText(QPointF(0, 0), QSizeF(qMin(titleMetrics.horizontalAdvance(title), w * 0.26), wordPixels * 1.6));
    const QRectF oval = titleText.adjusted(-wordPixels * 1.2, -wordPixels * 1.1, wordPixels * 1.2, wordPixels * 1.1)
                            .translated(centre - titleText.center());
    p.setPen(QPen(QColor(0xc0, 0x60, 0x20), 3));
    p.setBrush(QColor(0xff, 0xe8, 0xa8));
    p.drawEllipse(oval);
    p.setPen(QColor(0x60, 0x20, 0x00));
    p.drawText(oval, Qt::AlignCenter | Qt::TextWordWrap, title);
}

void drawMindMapIn(QPainter &p, const QRectF &area, const QString &outline, const QString &family)
{
    const QSizeF drawn(420, 420 * area.height() / area.width());
    p.save();
    p.translate(area.topLeft());
    p.scale(area.width() / drawn.width(), area.height() / drawn.height());
    drawMindMap(p, drawn.toSize(), outline, family);
    p.restore();
}

namespace {

// Small answer marks: a green tick, a red cross, or a round green "go" sign.
void drawMark(QPainter &p, const QSize &size, const QString &label)
{
    const qreal w = size.width(), h = size.height();
    if (label == QLatin1String("start")) {
        p.setPen(QPen(QColor(0x1e, 0x7a, 0x2e), 1));
        p.setBrush(QColor(0x3c, 0xb3, 0x4a));
        p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(w * 0.38, h * 0.27), QPointF(w * 0.76, h * 0.5), QPointF(w * 0.38, h * 0.73)}));
        return;
    }
    const qreal stroke = qMax(2.0, h / 6.0);
    if (label == QLatin1String("cross")) {
        p.setPen(QPen(QColor(0xd8, 0x1e, 0x1e), stroke, Qt::SolidLine, Qt::RoundCap));
        const qreal side = qMin(w, h) * 0.8;
        const QRectF box(QPointF((w - side) / 2, (h - side) / 2), QSizeF(side, side));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        return;
    }
    p.setPen(QPen(QColor(0x18, 0xa0, 0x38), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(w * 0.18, h * 0.52), QPointF(w * 0.4, h * 0.82), QPointF(w * 0.84, h * 0.16)}));
}

// Kinds whose pictures are written as JPEG whatever their alias.
bool isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

bool writesJpeg(const QString &kind)
{
    return kind == QLatin1String("mindmap") || kind == QLatin1String("card");
}

// The picture, or a null image with the reason in *error.
QImage draw(const QString &alias, const QSize &size, const QString &kind, const QString &label, QString *error)
{
    const auto fail = [error](const QString &reason) {
        *error = reason;
        return QImage();
    };
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (kind == QLatin1String("plain")) {
        image.fill(QColor(label));
    } else if (kind == QLatin1String("scene")) {
        drawScene(p, size, label.isEmpty() ? alias : label);
    } else if (kind == QLatin1String("checkbox")) {
        const bool disabled = label.contains(QLatin1String("disabled"));
        const QColor ink = disabled ? QColor(170, 170, 170) : QColor(60, 60, 60);
        p.setPen(QPen(ink, 1));
        p.setBrush(disabled ? QColor(235, 235, 235) : Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 2, 2);
        if (label.startsWith(QLatin1String("on"))) {
            p.setPen(QPen(disabled ? ink : QColor(16, 144, 237), qMax(1.5, size.width() / 7.0),
                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const qreal w = size.width(), h = size.height();
            p.drawPolyline(QPolygonF({QPointF(w * 0.22, h * 0.52), QPointF(w * 0.42, h * 0.74),
                                      QPointF(w * 0.78, h * 0.28)}));
        }
    } else if (kind == QLatin1String("arrow")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(label.isEmpty() ? QStringLiteral("#505050") : label));
        const qreal w = size.width(), h = size.height();
        p.drawPolygon(QPolygonF({QPointF(w * 0.15, h * 0.3), QPointF(w * 0.85, h * 0.3), QPointF(w * 0.5, h * 0.75)}));
    } else if (kind == QLatin1String("bodyfigure")) {
        drawBodyFigure(p, size, label == QLatin1String("marks"), g_family);
    } else if (kind == QLatin1String("mindmap")) {
        drawMindMap(p, size, label, g_family);
    } else if (kind == QLatin1String("button")) {
        const bool down = label.startsWith(QLatin1String("down"));
        const QString text = label.section(QLatin1Char(' '), 1);
        // Both faces of one button share the colour of its text.
        const QColor tone = colourFor(text);
        const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
        QLinearGradient fill(0, 0, 0, size.height());
        fill.setColorAt(0, down ? tone.darker(150) : tone.lighter(120));
        fill.setColorAt(1, down ? tone.darker(115) : tone.darker(130));
        p.setPen(QPen(tone.darker(down ? 190 : 160), 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, size.height() / 4.0, size.height() / 4.0);
        QFont font(g_family);
        font.setPixelSize(qMax(6, size.height() * 9 / 20));
        p.setFont(font);
        p.setPen(Qt::white);
        // The pressed face moves its text a pixel down and right, like a key.
        p.drawText(QRectF(r).translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, text);
    } else if (kind == QLatin1String("sidearrow")) {
        const qreal w = size.width(), h = size.height();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(QRectF(0, 0, w, h), w / 4, w / 4);
        p.setPen(QPen(Qt::white, qMax(2.0, w / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const bool right = label.startsWith(QLatin1String("right"));
        const qreal tip = right ? w * 0.68 : w * 0.32;
        const qreal back = right ? w * 0.32 : w * 0.68;
        p.drawPolyline(QPolygonF({QPointF(back, h * 0.32), QPointF(tip, h * 0.5), QPointF(back, h * 0.68)}));
    } else if (kind == QLatin1String("mark")) {
        drawMark(p, size, label);
    } else if (kind == QLatin1String("card")) {
        if (!drawCardFace(p, size, label, g_family))
            return fail(QStringLiteral("no card \"%1\"").arg(label));
    } else if (kind == QLatin1String("sprite4")) {
        if (!drawSprite4(p, size, label))
            return fail(QStringLiteral("no title-bar glyph \"%1\"").arg(label));
    } else if (kind == QLatin1String("icon")) {
        // Square pictograms keep their shape in a box of any proportions.
        const qreal side = qMin(size.width(), size.height());
        if (!drawIcon(p, QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side), label))
            return fail(QStringLiteral("no icon \"%1\"").arg(label));
    } else if (kind == QLatin1String("drill")) {
        if (!drawDrillPicture(p, size, label, g_family, alias))
            return fail(QStringLiteral("no drill picture \"%1\"").arg(label));
    } else if (kind == QLatin1String("lecture")) {
        const QString topic = label.section(QLatin1Char(' '), 0, 0);
        const QString caption = label.section(QLatin1Char(' '), 1);
        if (!drawLecturePicture(p, size, topic, caption, g_family))
            return fail(QStringLiteral("no lecture topic \"%1\", or its caption \"%2\" does not fit %3x%4")
                            .arg(topic, caption)
                            .arg(size.width())
                            .arg(size.height()));
    } else if (kind == QLatin1String("logo")) {
        if (!drawLogo(p, size, label, g_family))
            return fail(QStringLiteral("the name \"%1\" does not fit %2x%3").arg(label).arg(size.width()).arg(size.height()));
    } else if (kind == QLatin1String("programicon")) {
        if (!drawProgramIcon(p, size, label))
            return fail(QStringLiteral("no icon \"%1\"").arg(label));
    } else if (kind == QLatin1String("splash")) {
        if (!drawSplash(p, size, label, g_family))
            return fail(QStringLiteral("the name \"%1\" does not fit %2x%3").arg(label).arg(size.width()).arg(size.height()));
    } else if (kind == QLatin1String("label")) {
        if (!drawLabel(p, QRect(QPoint(0, 0), size), label, colourFor(alias)))
            return fail(QStringLiteral("the label \"%1\" does not fit %2x%3 even at %4 px")
                            .arg(label)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(minLabelPixels));
    } else {
        return fail(QStringLiteral("unknown kind \"%1\"").arg(kind));
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--sheet")) {
        if (args.size() != 5) {
            std::fprintf(stderr, "usage: resgen --sheet FONT QRC PREFIX\n");
            return 2;
        }
        const int fontId = QFontDatabase::addApplicationFont(args.at(2));
        const QString family = fontId >= 0 ? QFontDatabase::applicationFontFamilies(fontId).value(0) : QString();
        const int sheets = writeContactSheets(args.at(3), args.at(4), family);
        if (sheets < 0) {
            std::fprintf(stderr, "resgen: cannot make sheets of %s\n", qPrintable(args.at(3)));
            return 1;
        }
        std::printf("%s: %d sheet(s)\n", qPrintable(args.at(4)), sheets);
        return 0;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: resgen FONT OUTDIR QRC LIST...\n       resgen --sheet FONT QRC PREFIX\n");
        return 2;
    }
    const int fontId = QFontDatabase::addApplicationFont(args.at(1));
    g_family = fontId >= 0 ? QFontDatabase::applicationFontFamilies(fontId).value(0) : QString();
    const QDir out(args.at(2));
    QDir().mkpath(out.path());

    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">\n");
    const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    // A "#" opens a comment at the start of a line, or after a blank when a
    // blank or the line's end follows; "#rrggbb" is a plain picture's colour.
    const QRegularExpression commentPattern(QStringLiteral("^\\s*#.*$|\\s#(\\s.*)?$"));
    for (int i = 4; i < args.size(); ++i) {
        QFile list(args.at(i));
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "resgen: cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        QTextStream in(&list);
        in.setCodec("UTF-8");
        int lineNo = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine().remove(commentPattern).trimmed();
            ++lineNo;
            if (line.isEmpty())
                continue;
            const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
            const auto match = sizePattern.match(parts.value(1));
            if (parts.size() < 3 || !match.hasMatch()) {
                std::fprintf(stderr, "%s:%d: expected: alias WIDTHxHEIGHT kind label\n", qPrintable(args.at(i)), lineNo);
                return 1;
            }
            const QString alias = parts.at(0);
            const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
            const QString label = parts.mid(3).join(QLatin1Char(' '));
            QString file = alias;
            file.replace(QLatin1Char('/'), QLatin1Char('_'));
            const bool jpegAlias = alias.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
            const bool jpeg = jpegAlias || writesJpeg(parts.at(2));
            if (!jpegAlias)
                file += jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
            QString error;
            const QImage image = draw(alias, size, parts.at(2), label, &error);
            if (image.isNull()) {
                std::fprintf(stderr, "%s:%d: cannot draw a %s: %s\n", qPrintable(args.at(i)), lineNo,
                             qPrintable(parts.at(2)), qPrintable(error));
                return 1;
            }
            // A picture without transparent pixels goes without an alpha
            // channel: a quarter less to inflate at every load, and no pass
            // that finds it opaque when it becomes a pixmap.
            const bool saved = jpeg ? image.convertToFormat(QImage::Format_RGB32).save(out.filePath(file), "JPEG", 90)
                               : isOpaque(image) ? image.convertToFormat(QImage::Format_RGB32).save(out.filePath(file), "PNG")
                                                 : image.save(out.filePath(file), "PNG");
            if (!saved) {
                std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
            qrc += QStringLiteral("<file alias=\"%1\">%2</file>\n").arg(alias, QFileInfo(out.filePath(file)).absoluteFilePath());
        }
    }
    qrc += QStringLiteral("</qresource></RCC>\n");
    QFile qrcFile(args.at(3));
    if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
