/*
 * Draws small pictures of the training drills. Each drawing function is looked up by name in a
 * static table that also gives it a hue. drawDrillPicture draws a rounded frame in that hue around
 * a white stage and then draws the drill on the stage; drawDrillFigure draws into a given area
 * with no frame. Every drawer gets a Stage with its rectangle, an accent colour made from the hue,
 * the font family and a seed. The seed is passed to SceneRandom wherever positions or digits vary.
 * Layouts and orders come from VisionRangeRules, FocusMovePath, PronunciationRules and
 * SchulteMaterial.
 */
#include "drillpicture.h"

#include "cardface.h"
#include "drawings.h"
#include "scenerandom.h"

#include "FocusMovePath.h"
#include "PronunciationRules.h"
#include "SchulteMaterial.h"
#include "VisionRangeRules.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtMath>

#include <functional>
#include <map>

namespace {

const QColor Ink(0x26, 0x2c, 0x36);
const QColor Faint(0xc4, 0xcc, 0xd6);
// Red used for the focus point, the lit dot, wrong marks, the trail of the moving dot and every 7
// in the count grid.
const QColor Focus(0xe0, 0x2a, 0x2a);
// Yellow fill for the current text block and the lit glance group.
const QColor Highlight(0xff, 0xe0, 0x66);

// What a drill draws on: its stage, the exercise's colour and the font.
struct Stage
{
    // The rectangle the drill draws in, already inset by its caller from any frame.
    QRectF r;
    // Made by the caller from the drill's hue with QColor::fromHsv.
    QColor accent;
    QString family;
    // Seed for SceneRandom. overview adds each part's name to it, so its four parts are seeded
    // differently.
    QString seed;
};

QFont fontOf(const Stage &s, qreal pixels, bool bold = false)
{
    QFont font(s.family);
    // The pixel size is rounded and kept at least 1, because stages drawn small can ask for a size
    // below one pixel.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

void text(QPainter &p, const QRectF &box, const QString &t, const QFont &font, const QColor &colour)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, t);
}

void dot(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

template<typename T>
QList<T> shuffled(QList<T> list, const QString &seed)
{
    // Goes from the last item down and swaps each item with the one at rnd.integer(0, i). The list
    // is taken by value, so the caller's order is not changed.
    SceneRandom rnd(seed);
    for (int i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, rnd.integer(0, i));
    return list;
}

// The text the reading pictures show: the poem of the largest built-in
// Schulte grid, which the trainee meets in the drills.
QString readingText()
{
    // Joins the cells of SchulteMaterial's grid of side 7 into one string. Other drawers take
    // slices of it with mid, or index it modulo its length.
    return SchulteMaterial::gridText(7).join(QString());
}

void squareDots(QPainter &p, const Stage &s)
{
    const qreal side = qMin(s.r.width(), s.r.height());
    // The dot radius is a fortieth of the shorter side and at least 2. For example, a 200-pixel
    // stage gives radius 5. The step between figures comes from VisionRangeRules, given the side
    // less 4 pixels and that radius.
    const int dotRadius = qMax(2, int(side / 40));
    const int step = VisionRangeRules::stepLength(VisionRangeRules::stepUnit(int(side) - 4, dotRadius));
    const QPointF c = s.r.center();
    // Three nested squares at 3, 6 and 9 steps. The inner two use the accent lightened to 150% and
    // 130%; the outer one uses the accent itself.
    const int figures[] = {3, 6, 9};
    for (int i = 0; i < 3; ++i) {
        const QColor colour = i == 2 ? s.accent : s.accent.lighter(150 - 20 * i);
        for (const QPointF &point : VisionRangeRules::squarePoints(figures[i] * step))
            dot(p, c + point, dotRadius, colour);
    }
    dot(p, c, dotRadius * 1.2, Focus);
}

void circleDots(QPainter &p, const Stage &s)
{
    const qreal side = qMin(s.r.width(), s.r.height());
    const int dotRadius = qMax(2, int(side / 40));
    const int step = VisionRangeRules::stepLength(VisionRangeRules::stepUnit(int(side) - 4, dotRadius));
    const QPointF c = s.r.center();
    int radius = dotRadius;
    // The ring radius moves on for every index from 1 to 9, so nextRingRadius sees each step in
    // turn. Only indexes 3, 6 and 9 draw a ring, so the picture shows three rings.
    for (int index = 1, ring = 0; index <= 9; ++index) {
        radius = VisionRangeRules::nextRingRadius(radius, index, step, dotRadius, false);
        if (index % 3)
            continue;
        const QColor colour = ring == 2 ? s.accent : s.accent.lighter(150 - 20 * ring);
        // The three rings hold 8, 12 and 16 dots, spaced evenly by angle.
        const int count = 8 + 4 * ring++;
        for (int k = 0; k < count; ++k) {
            const qreal a = 2 * M_PI * k / count;
            dot(p, c + QPointF(std::cos(a), std::sin(a)) * radius, dotRadius, colour);
        }
    }
    dot(p, c, dotRadius * 1.2, Focus);
}

// A Schulte grid: the cells in drawn order, the first ones already found.
void grid(QPainter &p, const Stage &s, const QStringList &cells, int side, int found, const QStringList &order)
{
    // The grid is square, centred, and fills 92% of the shorter side. The digits are 56% of a cell
    // high.
    const qreal cell = qMin(s.r.width(), s.r.height()) * 0.92 / side;
    const QRectF box(s.r.center() - QPointF(cell * side / 2, cell * side / 2), QSizeF(cell * side, cell * side));
    const QFont font = fontOf(s, cell * 0.56, true);
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF c(box.left() + (i % side) * cell, box.top() + (i / side) * cell, cell, cell);
        // A cell counts as found when its text's position in `order` is below `found`. For
        // example, with found 3 the first three items of order show green.
        const bool done = order.indexOf(cells.at(i)) < found;
        p.setPen(QPen(Faint.darker(120), 1));
        p.setBrush(done ? QColor(0xd6, 0xf2, 0xd8) : Qt::white);
        p.drawRect(c);
        text(p, c, cells.at(i), font, done ? QColor(0x1a, 0x80, 0x3a) : Ink);
    }
    p.setPen(QPen(s.accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

void schulteDigits(QPainter &p, const Stage &s)
{
    const QStringList order = SchulteMaterial::digits(5);
    // The cells shown are a seeded shuffle of the same list that sets the finding order. The green
    // cells are therefore the first three of that order, wherever they land.
    grid(p, s, shuffled(order, s.seed), 5, 3, order);
}

void schulteChars(QPainter &p, const Stage &s)
{
    const QStringList order = SchulteMaterial::gridText(4);
    // A 4 x 4 grid of characters from SchulteMaterial, with the first five of its order marked
    // found.
    grid(p, s, shuffled(order, s.seed), 4, 5, order);
}

// A block of lines round the middle, with the shortest and the longest
// block of the course drawn faintly: the block grows and shrinks.
void spanBlock(QPainter &p, const Stage &s, const QStringList &lines, int longest)
{
    // Six line pitches fit the stage height. The font is the smaller of 80% of a pitch and the
    // size at which `longest` characters fill 90% of the width.
    const qreal pitch = s.r.height() / 6;
    const QFont font = fontOf(s, qMin(pitch * 0.8, s.r.width() * 0.9 / longest));
    const QFontMetricsF metrics(font);
    // The width of one sample character sets the width of both dashed outlines and where the
    // arrows go.
    const qreal charWidth = metrics.horizontalAdvance(QStringLiteral("读"));
    const QPointF c = s.r.center();
    // The faint inner outline is the shortest line VisionRangeRules allows for this longest line.
    const int shortest = VisionRangeRules::minCharsPerLine(longest);
    p.setBrush(Qt::NoBrush);
    for (const int chars : {longest, shortest}) {
        // Each dashed outline is `chars` characters wide and three pitches tall, centred, with 3
        // pixels of padding at the sides and 2 at top and bottom.
        const QRectF outline(c.x() - chars * charWidth / 2 - 3, c.y() - pitch * 1.5 - 2, chars * charWidth + 6, pitch * 3 + 4);
        p.setPen(QPen(s.accent.lighter(140), 1, Qt::DashLine));
        p.drawRect(outline);
    }
    // Line i has its top at (i - 1.5) pitches from the centre, so three lines fill the band from
    // 1.5 pitches above the centre to 1.5 pitches below it.
    for (int i = 0; i < lines.size(); ++i)
        text(p, QRectF(s.r.left(), c.y() + (i - 1.5) * pitch, s.r.width(), pitch), lines.at(i), font, Ink);
    // Arrows at both ends: wider, then narrower again.
    p.setPen(QPen(s.accent, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (const int sign : {-1, 1}) {
        // The arrows start 6 pixels outside the longest outline and point outward on each side.
        const qreal x = c.x() + sign * (longest * charWidth / 2 + 6);
        p.drawLine(QPointF(x, c.y()), QPointF(x + sign * 6, c.y()));
        p.drawLine(QPointF(x + sign * 6, c.y()), QPointF(x + sign * 3, c.y() - 3));
        p.drawLine(QPointF(x + sign * 6, c.y()), QPointF(x + sign * 3, c.y() + 3));
    }
    dot(p, c + QPointF(0, pitch * 2.2), 2.5, Focus);
}

void textSpan(QPainter &p, const Stage &s)
{
    const QString t = readingText();
    const int chars = 7;
    // Three seven-character slices that start at 0, 5 and 10, so each line shares two characters
    // with the next. They are set against a longest block of 12.
    spanBlock(p, s, {t.mid(0, chars), t.mid(5, chars), t.mid(10, chars)}, 12);
}

void charSpan(QPainter &p, const Stage &s)
{
    // Meaningless signs, one repeated over a line, as the symbol course shows.
    const QString signs = QStringLiteral("誩騳巼");
    QStringList lines;
    // Each sign in the string becomes a line of seven copies of that sign.
    for (const QChar c : signs)
        lines << QString(c).repeated(7);
    spanBlock(p, s, lines, 12);
}

void textStops(QPainter &p, const Stage &s, int course)
{
    const QSizeF block(s.r.width() * 0.3, s.r.height() * 0.18);
    // FocusMovePath::textStops works in the room left after the block and an 8-pixel margin. Its
    // points are used as the blocks' top-left corners, measured from a 4-pixel inset.
    const QVector<QPoint> stops = FocusMovePath::textStops(course, int(s.r.width() - block.width() - 8),
                                                           int(s.r.height() - block.height() - 8));
    const QPointF origin = s.r.topLeft() + QPointF(4, 4);
    QPolygonF road;
    for (const QPoint &stop : stops)
        road << origin + stop + QPointF(block.width() / 2, block.height() / 2);
    p.setPen(QPen(s.accent.lighter(130), 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(road);
    // Block 3 is drawn as the current one, with two four-character slices of the reading text.
    // Earlier blocks are tinted as read; later ones are only outlined.
    const int current = 3;
    const QString t = readingText();
    for (int i = 0; i < stops.size(); ++i) {
        const QRectF r(origin + stops.at(i), block);
        if (i == current) {
            p.setPen(QPen(s.accent, 1.5));
            p.setBrush(Highlight);
            p.drawRect(r);
            const QFont font = fontOf(s, r.height() * 0.36);
            text(p, QRectF(r.left(), r.top(), r.width(), r.height() / 2), t.mid(0, 4), font, Ink);
            text(p, QRectF(r.left(), r.center().y(), r.width(), r.height() / 2), t.mid(5, 4), font, Ink);
        } else {
            p.setPen(QPen(Faint, 1));
            p.setBrush(i < current ? QBrush(QColor(0xee, 0xf2, 0xf6)) : QBrush(Qt::NoBrush));
            p.drawRect(r);
        }
    }
}

// One of the four dot roads, with the dot a stretch along it and its trail.
void focusPath(QPainter &p, const Stage &s, int course)
{
    // The dot radius is a 22nd of the shorter side and at least 3. setUp is given that radius plus
    // 2.
    const int dotRadius = qMax(3, int(qMin(s.r.width(), s.r.height()) / 22));
    FocusMovePath path;
    path.setUp(course, int(s.r.width()), int(s.r.height()), dotRadius + 2);
    p.save();
    // Moves the origin to the stage centre. The circle road is drawn about that origin, and the
    // path's points are drawn in the same coordinates.
    p.translate(s.r.center());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s.accent.lighter(140), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Course 0 is the circle, course 3 the four corners joined up, and courses 1 and 2 the wave
    // lines.
    if (course == 0) {
        p.drawEllipse(QPointF(0, 0), path.circleRadius(), path.circleRadius());
    } else if (course == 3) {
        const QVector<QPointF> c = path.corners();
        p.drawPolygon(QPolygonF({c[0], c[1], c[2], c[3]}));
    } else {
        p.drawPolyline(QPolygonF(path.wavePoints()));
    }
    // Walk the dot along, leaving a fading trail behind.
    const int steps = course == 0 ? 260 : course == 3 ? int(s.r.height() * 0.9) : int((course == 1 ? s.r.width() : s.r.height()) * 0.8);
    QVector<QPointF> trail;
    for (int i = 0; i < steps; ++i) {
        path.step(false);
        trail << path.centre();
    }
    for (int k = 1; k <= 4; ++k) {
        // Four trail dots sit k*steps/12 points behind the last one. With 160 steps that is 13,
        // 26, 40 and 53 points back. Each is 15% smaller and 30 alpha fainter than the one before.
        // value() falls back to the first point when the index would run before the start.
        const QPointF at = trail.value(trail.size() - 1 - k * steps / 12, trail.first());
        dot(p, at, dotRadius * (1 - k * 0.15), QColor(Focus.red(), Focus.green(), Focus.blue(), 150 - k * 30));
    }
    dot(p, path.centre(), dotRadius, Focus);
    p.restore();
}

// Lines of text with the glance groups marked; the lit group is the one the
// eye takes in now.
void glance(QPainter &p, const Stage &s, bool vertical)
{
    // The reading text is doubled to give a longer run before the index, taken modulo its length,
    // wraps round.
    const QString t = readingText() + readingText();
    const int lines = vertical ? 8 : 6;
    // Horizontal lines run down the stage; vertical lines run from right to left. perLine fits
    // characters at 82% of a pitch, and charStep spreads them over the whole line. For example, a
    // 300 x 180 stage in horizontal mode gives pitch 30, perLine 12 and charStep 25.
    const qreal pitch = (vertical ? s.r.width() : s.r.height()) / lines;
    const int perLine = int((vertical ? s.r.height() : s.r.width()) / (pitch * 0.82));
    const qreal charStep = (vertical ? s.r.height() : s.r.width()) / perLine;
    const QFont font = fontOf(s, qMin(pitch, charStep) * 0.7);
    const int group = 4, litLine = 2, litGroup = 1;
    int at = 0;
    for (int line = 0; line < lines; ++line) {
        for (int g = 0; g * group < perLine; ++g) {
            const int first = g * group, count = qMin(group, perLine - first);
            const bool lit = line == litLine && g == litGroup;
            // Groups before the lit one are faint, as already read. Groups after it are mid grey.
            const bool read = line < litLine || (line == litLine && g < litGroup);
            QRectF band = vertical ? QRectF(s.r.right() - (line + 1) * pitch, s.r.top() + first * charStep, pitch, count * charStep)
                                   : QRectF(s.r.left() + first * charStep, s.r.top() + line * pitch, count * charStep, pitch);
            band.adjust(1, 1, -1, -1);
            if (lit) {
                p.setPen(QPen(s.accent, 1.2));
                p.setBrush(Highlight);
                p.drawRoundedRect(band, 2, 2);
            }
            for (int k = 0; k < count; ++k) {
                const QRectF c = vertical ? QRectF(band.left(), band.top() + k * charStep, band.width(), charStep)
                                          : QRectF(band.left() + k * charStep, band.top(), charStep, band.height());
                text(p, c, t.mid(at++ % t.size(), 1), font, lit ? Ink : read ? Faint : QColor(0x8a, 0x94, 0xa2));
            }
        }
    }
}

void answerCard(QPainter &p, const Stage &s)
{
    const int rows = 5;
    // The heading takes one pitch, and the five rows below it start 1.6 pitches down. The extra
    // 0.2 in the divisor keeps the last row inside the stage.
    const qreal pitch = s.r.height() / (rows + 1.2);
    const QFont font = fontOf(s, pitch * 0.5, true);
    text(p, QRectF(s.r.left(), s.r.top(), s.r.width(), pitch), QStringLiteral("答题卡"), font, s.accent.darker(130));
    // The option filled in each row. -1 leaves the last row unanswered.
    const int chosen[rows] = {2, 0, 3, 1, -1};
    const qreal radius = qMin(pitch * 0.32, s.r.width() / 14);
    for (int row = 0; row < rows; ++row) {
        const qreal y = s.r.top() + pitch * (row + 1.6);
        text(p, QRectF(s.r.left(), y - pitch / 2, s.r.width() * 0.16, pitch), QString::number(row + 1), fontOf(s, pitch * 0.46), Ink);
        for (int option = 0; option < 4; ++option) {
            // The four options sit at 26%, 43%, 60% and 77% of the width.
            const QPointF c(s.r.left() + s.r.width() * (0.26 + option * 0.17), y);
            const bool filled = chosen[row] == option;
            p.setPen(QPen(filled ? s.accent.darker(130) : Faint.darker(130), 1));
            p.setBrush(filled ? s.accent : Qt::white);
            p.drawEllipse(c, radius, radius);
            text(p, QRectF(c - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), QString(QChar('A' + option)),
                 fontOf(s, radius * 1.2), filled ? Qt::white : QColor(0x8a, 0x94, 0xa2));
        }
        // The first answers are marked: right, right, wrong.
        if (row < 3) {
            const QPointF m(s.r.left() + s.r.width() * 0.93, y);
            const qreal k = radius * 0.8;
            // Row 2 gets a red cross; rows 0 and 1 get green ticks.
            if (row == 2) {
                p.setPen(QPen(Focus, 2, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(m + QPointF(-k, -k), m + QPointF(k, k));
                p.drawLine(m + QPointF(k, -k), m + QPointF(-k, k));
            } else {
                p.setPen(QPen(QColor(0x18, 0xa0, 0x38), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(QPolygonF({m + QPointF(-k, 0), m + QPointF(-k * 0.2, k * 0.8), m + QPointF(k * 1.1, -k)}));
            }
        }
    }
}

// The dots of pronunciation suppression: the lit one is where the beat is,
// and the strip beneath shows the order the rules give, its current step
// framed.
void pronunciationDots(QPainter &p, const Stage &s, int course, const QRectF &area)
{
    const QVector<int> order = PronunciationRules::dotOrder(course);
    // Course 0 shows two lettered dots, and other courses show four. The current beat is index 4
    // of dotOrder on course 0 and index 5 otherwise, so that order must be at least that long.
    const int dots = course == 0 ? 2 : 4;
    const int current = course == 0 ? 4 : 5;
    const qreal radius = qMin(area.width() / (dots * 3.2), area.height() * 0.22);
    const QFont letters = fontOf(s, radius * 0.9, true);
    for (int i = 0; i < dots; ++i) {
        const QPointF c(area.left() + area.width() * (i + 0.5) / dots, area.top() + area.height() * 0.36);
        // A dot is lit when the order at the current step names it. The lit dot also gets a faint
        // red halo 1.35 times its size.
        const bool lit = order.at(current) == i;
        if (lit)
            dot(p, c, radius * 1.35, QColor(Focus.red(), Focus.green(), Focus.blue(), 60));
        dot(p, c, radius, lit ? Focus : Faint);
        if (course == 0)
            text(p, QRectF(c - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), QString(QChar('A' + i)), letters,
                 Qt::white);
    }
    // One strip cell per step of the order, limited to 16% of the area's height, centred across
    // the area.
    const qreal cell = qMin(area.width() / order.size(), area.height() * 0.16);
    const qreal left = area.center().x() - cell * order.size() / 2;
    const qreal y = area.top() + area.height() * 0.84;
    for (int k = 0; k < order.size(); ++k) {
        const QColor colour = QColor(PronunciationRules::wordColour(order.at(k)));
        const QPointF c(left + (k + 0.5) * cell, y);
        // Past steps show in their word colour, future ones lightened to 160%, and the current one
        // in red with a ring around it.
        dot(p, c, cell * 0.3, k == current ? Focus : colour.lighter(k < current ? 100 : 160));
        if (k == current) {
            p.setPen(QPen(Ink, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, cell * 0.48, cell * 0.48);
        }
    }
}

void pronunciationTwo(QPainter &p, const Stage &s)
{
    pronunciationDots(p, s, 0, s.r);
}

void pronunciationFour(QPainter &p, const Stage &s)
{
    pronunciationDots(p, s, 1, s.r);
}

// Finger positions: the four fingers of a hand resting on the four dots.
void fingers(QPainter &p, const Stage &s)
{
    // Inset 10% from each side and split into four columns, one per finger.
    const QRectF area = s.r.adjusted(s.r.width() * 0.1, 0, -s.r.width() * 0.1, 0);
    const qreal spacing = area.width() / 4;
    const qreal radius = qMin(spacing * 0.3, s.r.height() * 0.1);
    const qreal dotsY = area.top() + area.height() * 0.3;
    const QVector<int> order = PronunciationRules::dotOrder(1);
    const QColor skin(0xf2, 0xc8, 0xa0);
    const qreal fingerWidth = spacing * 0.62;
    // How far each fingertip stops below its dot, in dot radii, so the four fingertips are at
    // different heights.
    const qreal lift[] = {0.5, 0, 0.15, 0.8};
    for (int i = 0; i < 4; ++i) {
        const QPointF c(area.left() + spacing * (i + 0.5), dotsY);
        // The lit dot is the one at step 2 of course 1's order.
        const bool lit = order.at(2) == i;
        dot(p, c, radius, lit ? Focus : Faint);
        const qreal top = dotsY - radius * 0.4 + lift[i] * radius;
        p.setPen(QPen(skin.darker(150), 1));
        p.setBrush(skin);
        p.drawRoundedRect(QRectF(c.x() - fingerWidth / 2, top, fingerWidth, area.bottom() - top), fingerWidth / 2,
                          fingerWidth / 2);
    }
    // The palm is drawn with the skin pen and brush left from the last finger, across 3.8 columns
    // below the fingers.
    p.drawRoundedRect(QRectF(area.left() + spacing * 0.1, area.top() + area.height() * 0.72, spacing * 3.8,
                             area.height() * 0.4),
                      spacing * 0.4, spacing * 0.4);
}

// Words in the colours of their lists, to be seen and not said.
void words(QPainter &p, const Stage &s, const QRectF &area)
{
    // Four lists of three words. List i is drawn in PronunciationRules::wordColour(i), in column
    // i.
    const QStringList lists[] = {
        {QStringLiteral("山川"), QStringLiteral("河流"), QStringLiteral("大海")},
        {QStringLiteral("苹果"), QStringLiteral("香蕉"), QStringLiteral("葡萄")},
        {QStringLiteral("老虎"), QStringLiteral("熊猫"), QStringLiteral("白鹤")},
        {QStringLiteral("春天"), QStringLiteral("夏天"), QStringLiteral("秋天")},
    };
    const qreal columnWidth = area.width() / 4;
    const qreal pitch = area.height() / 3;
    // Bold, at the smaller of 60% of a row and 40% of a column, so two-character words fit their
    // column.
    const QFont font = fontOf(s, qMin(pitch * 0.6, columnWidth * 0.4), true);
    for (int list = 0; list < 4; ++list)
        for (int row = 0; row < 3; ++row)
            text(p, QRectF(area.left() + list * columnWidth, area.top() + row * pitch, columnWidth, pitch),
                 lists[list].at(row), font, QColor(PronunciationRules::wordColour(list)));
}

// A closed mouth: the words are not spoken.
void hush(QPainter &p, const QPointF &c, qreal r)
{
    // Pen widths grow with r but have fixed minimums, so the sign stays readable when drawn small.
    p.setPen(QPen(Focus, qMax(1.5, r / 5)));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Ink, qMax(1.2, r / 6), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-r * 0.5, 0), c + QPointF(r * 0.5, 0));
    p.setPen(QPen(Focus, qMax(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-r * 0.7, -r * 0.7), c + QPointF(r * 0.7, r * 0.7));
}

void silentThinking(QPainter &p, const Stage &s)
{
    // The words fill the band from 5% to 70% of the height, and the four dots fill the bottom 32%.
    words(p, s, s.r.adjusted(0, s.r.height() * 0.05, 0, -s.r.height() * 0.3));
    pronunciationDots(p, s, 1, QRectF(s.r.left(), s.r.bottom() - s.r.height() * 0.32, s.r.width(), s.r.height() * 0.32));
}

void pronunciation(QPainter &p, const Stage &s)
{
    words(p, s, QRectF(s.r.left(), s.r.top() + s.r.height() * 0.42, s.r.width(), s.r.height() * 0.58));
    // The dots take the top-left 75% of the width, the words the lower 58%, and the closed mouth
    // sits at the top right.
    pronunciationDots(p, s, 1, QRectF(s.r.left(), s.r.top(), s.r.width() * 0.75, s.r.height() * 0.45));
    hush(p, QPointF(s.r.right() - s.r.width() * 0.12, s.r.top() + s.r.height() * 0.18), s.r.height() * 0.1);
}

void silentPicture(QPainter &p, const Stage &s)
{
    // drawScene gets only a size, so the painter is moved to the frame's corner first. The frame
    // is 70% of the width and 62% of the height.
    const QRectF frame(s.r.left() + s.r.width() * 0.15, s.r.top() + 2, s.r.width() * 0.7, s.r.height() * 0.62);
    p.save();
    p.translate(frame.topLeft());
    drawScene(p, frame.size().toSize(), s.seed);
    p.restore();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    hush(p, QPointF(frame.right(), frame.top() + s.r.height() * 0.08), s.r.height() * 0.08);
    // Course 2 takes the four-dot branch of pronunciationDots, with index 5 as the current beat.
    pronunciationDots(p, s, 2, QRectF(s.r.left(), frame.bottom() + 2, s.r.width(), s.r.bottom() - frame.bottom() - 2));
}

// The holistic drill's white stage in its grey view, and free places on it.
QRectF whiteStage(QPainter &p, const Stage &s)
{
    // A square of 86% of the height is centred and painted white; the grey around it is the view.
    // The square is returned for placing items.
    p.fillRect(s.r, QColor(0xc9, 0xc9, 0xc9));
    const qreal side = s.r.height() * 0.86;
    const QRectF stage(s.r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.fillRect(stage, Qt::white);
    return stage;
}

QList<QRectF> places(const QRectF &stage, const QSizeF &item, int count, const QString &seed)
{
    SceneRandom rnd(seed);
    QList<QRectF> placed;
    // Tries up to 4000 random positions, 2 pixels inside the stage. It keeps each box that, grown
    // by 2 pixels, overlaps none of the boxes already kept. A crowded stage can return fewer than
    // `count` boxes.
    for (int tries = 0; tries < 4000 && placed.size() < count; ++tries) {
        const QRectF r(QPointF(rnd.real(stage.left() + 2, stage.right() - item.width() - 2),
                               rnd.real(stage.top() + 2, stage.bottom() - item.height() - 2)),
                       item);
        bool free = true;
        for (const QRectF &other : placed)
            free = free && !r.adjusted(-2, -2, 2, 2).intersects(other);
        if (free)
            placed << r;
    }
    return placed;
}

void shapes(QPainter &p, const Stage &s, bool many)
{
    const QRectF stage = whiteStage(p, s);
    // Each item is an eighth of the stage width. The stage holds 11 items in the many-shapes drill
    // and 7 otherwise.
    const qreal size = stage.width() / 8;
    const QList<QRectF> boxes = places(stage, QSizeF(size, size), many ? 11 : 7, s.seed);
    const QColor colours[] = {QColor(0xe0, 0x40, 0x40), QColor(0x2f, 0x7b, 0xd8), QColor(0x1f, 0x9d, 0x55)};
    for (int i = 0; i < boxes.size(); ++i) {
        // Only with `many` do the kinds cycle through red circle, blue square and green triangle.
        // Otherwise every item is a red circle.
        const int kind = many ? i % 3 : 0;
        const QRectF r = boxes.at(i);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[kind]);
        if (kind == 0)
            p.drawEllipse(r);
        else if (kind == 1)
            p.drawRect(r);
        else
            p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
    }
}

void stageGroups(QPainter &p, const Stage &s, bool digits)
{
    const QRectF stage = whiteStage(p, s);
    const QFont font = fontOf(s, stage.height() / 9, true);
    const QFontMetricsF metrics(font);
    const QString sample = digits ? QStringLiteral("4719") : QStringLiteral("读书");
    // Each box is as wide as the sample text plus 4 pixels and one line tall. Every group is sized
    // by the sample, whatever it holds.
    const QSizeF item(metrics.horizontalAdvance(sample) + 4, metrics.height());
    const QList<QRectF> boxes = places(stage, item, 5, s.seed);
    // A second generator, seeded with the seed plus 't', picks the contents. The boxes and the
    // text therefore come from separate sequences.
    SceneRandom rnd(s.seed + QLatin1Char('t'));
    const QString t = readingText();
    for (const QRectF &r : boxes) {
        QString group;
        if (digits) {
            for (int k = 0; k < 4; ++k)
                group += QString::number(rnd.integer(0, 9));
        } else {
            // Two characters from a start picked from 0 to size - 3.
            group = t.mid(rnd.integer(0, t.size() - 3), 2);
        }
        text(p, r, group, font, Ink);
    }
}

// A row of five numbers to click in order; the pointer is on the next one.
void digitRow(QPainter &p, const Stage &s, bool odd)
{
    const QList<int> numbers = odd ? QList<int>{6, 9, 7, 8, 10} : QList<int>{7, 4, 6, 3, 5};
    // The cell holding `next` is drawn as the target, with the accent gradient and the mouse
    // pointer.
    const int next = odd ? 7 : 3;
    const qreal cell = qMin(s.r.width() / 5.4, s.r.height() * 0.4);
    const qreal left = s.r.center().x() - cell * 2.5;
    const qreal top = s.r.center().y() - cell / 2;
    const QFont font = fontOf(s, cell * 0.5, true);
    for (int i = 0; i < numbers.size(); ++i) {
        const QRectF r(left + i * cell + 2, top, cell - 4, cell);
        const bool target = numbers.at(i) == next;
        QLinearGradient face(0, r.top(), 0, r.bottom());
        face.setColorAt(0, target ? s.accent.lighter(130) : Qt::white);
        face.setColorAt(1, target ? s.accent : QColor(0xe4, 0xe8, 0xee));
        p.setPen(QPen(target ? s.accent.darker(140) : Faint.darker(120), 1));
        p.setBrush(face);
        p.drawRoundedRect(r, 3, 3);
        text(p, r, QString::number(numbers.at(i)), font, target ? Qt::white : Ink);
        if (target) {
            // A mouse pointer on the cell.
            const QPointF tip = r.center() + QPointF(cell * 0.1, cell * 0.2);
            // The pointer's outline is measured in 28ths of a cell, with its tip below and to the
            // right of the cell's centre.
            const qreal k = cell / 28;
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({tip, tip + QPointF(0, 16 * k), tip + QPointF(4 * k, 12 * k), tip + QPointF(7 * k, 18 * k),
                                     tip + QPointF(9.5 * k, 17 * k), tip + QPointF(6.5 * k, 11 * k), tip + QPointF(11 * k, 11 * k)}));
        }
    }
    // The counting rule is shown as a caption in the space above the row.
    text(p, QRectF(s.r.left(), s.r.top(), s.r.width(), top - s.r.top()), odd ? QStringLiteral("1 3 5 7 …") : QStringLiteral("1 2 3 …"),
         fontOf(s, cell * 0.3), s.accent.darker(130));
}

// A grid of five-digit groups with every 7 in red: how many are there?
void countGrid(QPainter &p, const Stage &s)
{
    // One generator serves all 25 cells in order, and each cell gets five digits.
    SceneRandom rnd(s.seed);
    const int side = 5;
    const qreal cellWidth = s.r.width() / side, cellHeight = s.r.height() / side;
    const QFont font = fontOf(s, qMin(cellHeight * 0.5, cellWidth / 3.4));
    const QFontMetricsF metrics(font);
    for (int i = 0; i < side * side; ++i) {
        const QRectF r(s.r.left() + (i % side) * cellWidth, s.r.top() + (i / side) * cellHeight, cellWidth, cellHeight);
        p.setPen(QPen(Faint, 1));
        p.setBrush(i % 2 ? QColor(0xf4, 0xf6, 0xf9) : Qt::white);
        p.drawRect(r);
        QString digits;
        for (int k = 0; k < 5; ++k)
            digits += QString::number(rnd.integer(0, 9));
        // Digits are drawn one at a time so that each 7 can take the red pen. x starts where the
        // whole group would be centred and moves by each digit's advance. The baseline is half an
        // ascent below the cell's centre.
        qreal x = r.center().x() - metrics.horizontalAdvance(digits) / 2;
        p.setFont(font);
        for (const QChar c : digits) {
            p.setPen(c == QLatin1Char('7') ? Focus : Ink);
            p.drawText(QPointF(x, r.center().y() + metrics.ascent() / 2 - 1), QString(c));
            x += metrics.horizontalAdvance(c);
        }
    }
}

// The picture to find, and the grid where it hides among others.
void pictureGrid(QPainter &p, const Stage &s)
{
    // The 3 x 3 grid sits at the right, taking at most 58% of the width, and each cell is also at
    // most a third of the height.
    const qreal cell = qMin(s.r.width() * 0.58 / 3, s.r.height() / 3);
    const qreal gridLeft = s.r.right() - cell * 3;
    const qreal gridTop = s.r.center().y() - cell * 1.5;
    const QString wanted = s.seed + QStringLiteral("-wanted");
    // Cell 5, in the middle row and right column, draws the wanted seed and is framed in red. The
    // other cells use the seed plus their index. The large picture on the left also draws the
    // wanted seed.
    const int match = 5;
    for (int i = 0; i < 9; ++i) {
        const QRectF r(gridLeft + (i % 3) * cell + 1, gridTop + (i / 3) * cell + 1, cell - 2, cell - 2);
        p.save();
        p.translate(r.topLeft());
        drawScene(p, r.size().toSize(), i == match ? wanted : s.seed + QString::number(i));
        p.restore();
        if (i == match) {
            p.setPen(QPen(Focus, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }
    // The large picture fills the space left of the grid, less 10 pixels, and is at most 70% of
    // the height.
    const qreal big = qMin(gridLeft - s.r.left() - 10, s.r.height() * 0.7);
    const QRectF shown(s.r.left() + 2, s.r.center().y() - big / 2, big, big);
    p.save();
    p.translate(shown.topLeft());
    drawScene(p, shown.size().toSize(), wanted);
    p.restore();
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(shown);
}

// Number pegs: each digit stands for a thing of its shape.
void numberPegs(QPainter &p, const Stage &s)
{
    const qreal cellWidth = s.r.width() / 4;
    const QFont font = fontOf(s, qMin(cellWidth * 0.55, s.r.height() * 0.3), true);
    const QString labels[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("8")};
    for (int i = 0; i < 4; ++i) {
        const QRectF cell(s.r.left() + i * cellWidth + 2, s.r.top() + 2, cellWidth - 4, s.r.height() - 4);
        p.setPen(QPen(Faint, 1));
        p.setBrush(QColor(0xf6, 0xf8, 0xfb));
        p.drawRoundedRect(cell, 4, 4);
        text(p, QRectF(cell.left(), cell.top(), cell.width(), cell.height() * 0.4), labels[i], font, s.accent.darker(130));
        const QPointF c(cell.center().x(), cell.top() + cell.height() * 0.7);
        const qreal k = qMin(cell.width(), cell.height() * 0.5) * 0.36;
        p.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (i) {
        case 0: // an egg
            p.setBrush(QColor(0xfb, 0xf0, 0xd8));
            p.drawEllipse(c, k * 0.7, k);
            break;
        case 1: // a candle
            p.setBrush(QColor(0xf4, 0xe4, 0xb0));
            p.drawRect(QRectF(c.x() - k * 0.22, c.y() - k * 0.5, k * 0.44, k * 1.5));
            p.setBrush(QColor(0xff, 0x9a, 0x1e));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(c.x(), c.y() - k * 0.8), k * 0.16, k * 0.3);
            break;
        case 2: { // a hook
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(0x5a, 0x6a, 0x80), 2, Qt::SolidLine, Qt::RoundCap));
            QPainterPath hook;
            hook.moveTo(c.x() + k * 0.3, c.y() - k);
            hook.lineTo(c.x() + k * 0.3, c.y() + k * 0.3);
            hook.arcTo(QRectF(c.x() - k * 0.5, c.y() - k * 0.1, k * 0.8, k * 0.8), 0, -200);
            p.drawPath(hook);
            break;
        }
        default: // glasses
            p.setBrush(QColor(0xcc, 0xe8, 0xff));
            p.drawEllipse(QPointF(c.x() - k * 0.55, c.y()), k * 0.45, k * 0.45);
            p.drawEllipse(QPointF(c.x() + k * 0.55, c.y()), k * 0.45, k * 0.45);
            break;
        }
    }
}

void bodyPegs(QPainter &p, const Stage &s)
{
    const qreal height = s.r.height();
    // The width follows from the height in the ratio 550:944, and the figure is clipped to that
    // box, centred on the stage.
    const qreal width = height * 550 / 944;
    p.save();
    p.translate(s.r.center().x() - width / 2, s.r.top());
    p.setClipRect(QRectF(0, 0, width, height));
    drawBodyFigure(p, QSize(int(width), int(height)), true, s.family);
    p.restore();
}

// Home pegs: things of a room along a route, each with its number.
void roomPegs(QPainter &p, const Stage &s)
{
    const QRectF r = s.r;
    p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.72), QColor(0xf4, 0xee, 0xe2));
    p.fillRect(QRectF(r.left(), r.top() + r.height() * 0.72, r.width(), r.height() * 0.28), QColor(0xd8, 0xc0, 0x98));
    p.setPen(QPen(Ink, 1));
    // 1 the door, 2 the shoe cupboard, 3 the sofa, 4 the television, 5 the lamp.
    const qreal u = r.width() / 20;
    const qreal floor = r.top() + r.height() * 0.72;
    p.setBrush(QColor(0xa8, 0x6a, 0x32));
    const QRectF door(r.left() + u, floor - r.height() * 0.6, u * 3, r.height() * 0.6);
    p.drawRect(door);
    p.setBrush(QColor(0xc8, 0xa0, 0x70));
    const QRectF cupboard(r.left() + u * 4.6, floor - r.height() * 0.24, u * 2.6, r.height() * 0.24);
    p.drawRect(cupboard);
    p.setBrush(QColor(0x2f, 0x7b, 0xd8));
    const QRectF sofa(r.left() + u * 8, floor - r.height() * 0.22, u * 5, r.height() * 0.22);
    p.drawRoundedRect(sofa, u * 0.6, u * 0.6);
    p.drawRoundedRect(QRectF(sofa.left(), sofa.top() - r.height() * 0.12, sofa.width(), r.height() * 0.14), u * 0.6, u * 0.6);
    p.setBrush(QColor(0x30, 0x34, 0x3c));
    const QRectF tv(r.left() + u * 14, floor - r.height() * 0.5, u * 3.4, r.height() * 0.24);
    p.drawRect(tv);
    p.drawRect(QRectF(tv.center().x() - u * 0.2, tv.bottom(), u * 0.4, floor - tv.bottom()));
    p.setBrush(QColor(0xf6, 0xc8, 0x2c));
    const QPointF lampTop(r.left() + u * 18.6, floor - r.height() * 0.55);
    p.drawPolygon(QPolygonF({lampTop + QPointF(-u * 0.9, 0), lampTop + QPointF(u * 0.9, 0), lampTop + QPointF(u * 0.5, -u * 1.4),
                             lampTop + QPointF(-u * 0.5, -u * 1.4)}));
    p.drawLine(lampTop, QPointF(lampTop.x(), floor));
    // The pegs are the centres of the door, cupboard, sofa and television, and the middle of the
    // lamp shade.
    const QPointF pegs[] = {door.center(), cupboard.center(), sofa.center(), tv.center(), lampTop + QPointF(0, -u * 0.7)};
    const QFont font = fontOf(s, u * 1.2, true);
    QPolygonF route;
    for (const QPointF &peg : pegs)
        route << peg + QPointF(0, r.height() * 0.2 + (floor - peg.y()) * 0.55);
    p.setPen(QPen(s.accent.darker(120), 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(route);
    for (int i = 0; i < 5; ++i) {
        dot(p, pegs[i], u * 0.95, Focus);
        text(p, QRectF(pegs[i] - QPointF(u, u), QSizeF(2 * u, 2 * u)), QString::number(i + 1), font, Qt::white);
    }
}

void cards(QPainter &p, const Stage &s)
{
    const QString names[] = {QStringLiteral("3K"), QStringLiteral("27"), QStringLiteral("1Q"), QStringLiteral("41"),
                             QStringLiteral("20")};
    // Cards are 78% of the stage height, and the scale maps the 150-unit card height onto that.
    const qreal height = s.r.height() * 0.78;
    const qreal scale = height / 150;
    const QPointF pivot(s.r.center().x(), s.r.bottom() + s.r.height() * 0.05);
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(pivot);
        // Fans the five cards from -32 to +32 degrees in 16-degree steps about a pivot just below
        // the stage. Each card's bottom edge is centred 12% of the height above the pivot.
        p.rotate(-32 + i * 16);
        p.translate(-105 * scale / 2, -height - s.r.height() * 0.12);
        p.scale(scale, scale);
        // drawCardFace is called at its own 105 x 150 size under the scale. The border pen is
        // 1/scale wide, so it draws one pixel wide.
        drawCardFace(p, QSize(105, 150), names[i], s.family);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1 / scale));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0, 0, 105, 150), 5, 5);
        p.restore();
    }
}

void mindMap(QPainter &p, const Stage &s)
{
    // The outline string goes to drawMindMapIn unchanged.
    drawMindMapIn(p, s.r, QStringLiteral("速读记忆 | 视幅: 点, 圈 | 焦点: 移动 | 实战: 提速 | 编码: 数字, 人体 | 扑克: 编码 | 导图: 关键词"),
                  s.family);
}

using Drawer = std::function<void(QPainter &, const Stage &)>;

struct Drill
{
    int hue;
    Drawer draw;
};

// Declared before overview because overview looks itself up in the same table that holds it.
const std::map<QString, Drill> &drills();

// Four drills on one picture: the training as a whole.
void overview(QPainter &p, const Stage &s)
{
    // One drill per quarter of the stage. Each name is a key in the table, which supplies its hue
    // and drawer.
    const QString parts[] = {QStringLiteral("focus-circle"), QStringLiteral("schulte-digits"), QStringLiteral("glance-h"),
                             QStringLiteral("cards")};
    const qreal w = s.r.width() / 2, h = s.r.height() / 2;
    for (int i = 0; i < 4; ++i) {
        const QRectF r(s.r.left() + (i % 2) * w + 2, s.r.top() + (i / 2) * h + 2, w - 4, h - 4);
        const Drill &drill = drills().at(parts[i]);
        // Each quarter gets a pale tile in its drill's hue. Its accent uses saturation 170 and
        // value 200, where a single drill uses 190 and 190.
        p.setPen(QPen(QColor::fromHsv(drill.hue, 90, 230), 1));
        p.setBrush(QColor::fromHsv(drill.hue, 12, 255));
        p.drawRoundedRect(r, 3, 3);
        p.save();
        p.setClipRect(r);
        // The part is clipped to its tile and inset by 3 pixels, with the part's name added to the
        // seed.
        drill.draw(p, Stage{r.adjusted(3, 3, -3, -3), QColor::fromHsv(drill.hue, 170, 200), s.family, s.seed + parts[i]});
        p.restore();
    }
}

// The table is built once, on the first call, as a function-local static. Each name maps to a hue
// in degrees for QColor::fromHsv and to its drawer.
const std::map<QString, Drill> &drills()
{
    // Hues by family: visual span blue, focus teal, reading indigo,
    // pronunciation orange, holistic violet, memory green, cards red,
    // mind maps amber.
    static const std::map<QString, Drill> all{
        {QStringLiteral("square-dots"), {205, squareDots}},
        {QStringLiteral("circle-dots"), {205, circleDots}},
        {QStringLiteral("schulte-digits"), {205, schulteDigits}},
        {QStringLiteral("schulte-chars"), {205, schulteChars}},
        {QStringLiteral("text-span"), {205, textSpan}},
        {QStringLiteral("char-span"), {205, charSpan}},
        {QStringLiteral("focus-circle"), {175, [](QPainter &p, const Stage &s) { focusPath(p, s, 0); }}},
        {QStringLiteral("focus-wave-h"), {175, [](QPainter &p, const Stage &s) { focusPath(p, s, 1); }}},
        {QStringLiteral("focus-wave-v"), {175, [](QPainter &p, const Stage &s) { focusPath(p, s, 2); }}},
        {QStringLiteral("focus-cross"), {175, [](QPainter &p, const Stage &s) { focusPath(p, s, 3); }}},
        {QStringLiteral("text-stops-h"), {175, [](QPainter &p, const Stage &s) { textStops(p, s, 4); }}},
        {QStringLiteral("text-stops-v"), {175, [](QPainter &p, const Stage &s) { textStops(p, s, 5); }}},
        {QStringLiteral("glance-h"), {235, [](QPainter &p, const Stage &s) { glance(p, s, false); }}},
        {QStringLiteral("glance-v"), {235, [](QPainter &p, const Stage &s) { glance(p, s, true); }}},
        {QStringLiteral("answer-card"), {235, answerCard}},
        {QStringLiteral("pronunciation"), {28, pronunciation}},
        {QStringLiteral("dots-two"), {28, pronunciationTwo}},
        {QStringLiteral("dots-four"), {28, pronunciationFour}},
        {QStringLiteral("fingers"), {28, fingers}},
        {QStringLiteral("silent-words"), {28, silentThinking}},
        {QStringLiteral("silent-picture"), {28, silentPicture}},
        {QStringLiteral("shapes-one"), {275, [](QPainter &p, const Stage &s) { shapes(p, s, false); }}},
        {QStringLiteral("shapes-many"), {275, [](QPainter &p, const Stage &s) { shapes(p, s, true); }}},
        {QStringLiteral("stage-digits"), {275, [](QPainter &p, const Stage &s) { stageGroups(p, s, true); }}},
        {QStringLiteral("stage-words"), {275, [](QPainter &p, const Stage &s) { stageGroups(p, s, false); }}},
        {QStringLiteral("digit-row"), {130, [](QPainter &p, const Stage &s) { digitRow(p, s, false); }}},
        {QStringLiteral("digit-row-odd"), {130, [](QPainter &p, const Stage &s) { digitRow(p, s, true); }}},
        {QStringLiteral("count-grid"), {130, countGrid}},
        {QStringLiteral("picture-grid"), {130, pictureGrid}},
        {QStringLiteral("number-pegs"), {130, numberPegs}},
        {QStringLiteral("body-pegs"), {130, bodyPegs}},
        {QStringLiteral("room-pegs"), {130, roomPegs}},
        {QStringLiteral("cards"), {355, cards}},
        {QStringLiteral("mind-map"), {42, mindMap}},
        {QStringLiteral("overview"), {205, overview}},
    };
    return all;
}

} // namespace

// Draws a rounded tile in the hue, lighter at the top and darker at the bottom, and returns the
// white stage inside it. The corner radius is a tenth of the shorter side, and the margin is 6% of
// it, at least 5. For example, 200 x 120 gives radius 12, margin 7.2 and a 185.6 x 105.6 stage.
QRectF drawPictureFrame(QPainter &p, const QSize &size, int hue)
{
    const qreal w = size.width(), h = size.height();
    const QColor frame = QColor::fromHsv(hue, 150, 215);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, frame.lighter(125));
    g.setColorAt(1, frame.darker(110));
    p.setPen(QPen(frame.darker(140), 1));
    p.setBrush(g);
    const qreal radius = qMin(w, h) / 10;
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    const qreal margin = qMax(5.0, qMin(w, h) * 0.06);
    const QRectF stage(margin, margin, w - 2 * margin, h - 2 * margin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(stage, radius * 0.5, radius * 0.5);
    return stage;
}

bool drawDrillFigure(QPainter &p, const QRectF &area, const QString &name, const QString &family, const QString &seed)
{
    // An unknown name returns false before anything is drawn.
    const auto found = drills().find(name);
    if (found == drills().end())
        return false;
    const Drill &drill = found->second;
    p.save();
    // IntersectClip keeps any clip the caller has already set, so the drill stays inside both.
    p.setClipRect(area, Qt::IntersectClip);
    drill.draw(p, Stage{area, QColor::fromHsv(drill.hue, 190, 190), family, seed});
    p.restore();
    return true;
}

bool drawDrillPicture(QPainter &p, const QSize &size, const QString &name, const QString &family, const QString &seed)
{
    const auto found = drills().find(name);
    if (found == drills().end())
        return false;
    // A frame of the exercise's colour round a white stage.
    const Drill &drill = found->second;
    // The frame is drawn first. The stage clip then replaces the painter's clip, and the drill
    // draws 3 pixels inside the stage.
    const QRectF stage = drawPictureFrame(p, size, drill.hue);
    p.save();
    p.setClipRect(stage);
    drill.draw(p, Stage{stage.adjusted(3, 3, -3, -3), QColor::fromHsv(drill.hue, 190, 190), family, seed});
    p.restore();
    return true;
}
