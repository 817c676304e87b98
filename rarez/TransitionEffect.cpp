/*
 * Describes each transition kind as a series of steps. Each step copies a few one-pixel rows or
 * columns of the new picture into the shown one. lastStep gives how many steps a kind takes at a
 * picture size, pauseMs gives the rest after each step, and strips lists what one step copies.
 * drawStep feeds those strips to copyStrip, which clips each one against both images.
 */
#include "TransitionEffect.h"

#include <QImage>

#include <cstring>

namespace {

TransitionEffect::Strip column(int index)
{
    return {true, index};
}

TransitionEffect::Strip row(int index)
{
    return {false, index};
}

} // namespace

int TransitionEffect::lastStep(int kind, int width, int height)
{
    switch (kind) {
    case 1:
        // Ten vertical bands fill at once, each width / 10 columns wide; for width 800 the last
        // step is 80, and step 5 copies columns 5, 85, ..., 725.
        return width / 10;
    case 2:
        return height / 10;
    case 3:
        return qMax(width / 10, height / 10);
    case 4:
    case 9:
        // Kinds 4 and 9 cover the picture from the middle outwards or from both edges inwards, so
        // half the height reaches every row.
        return height / 2;
    case 5:
    case 6:
        return width;
    case 7:
    case 8:
        return height;
    case 10:
        return width / 2;
    default:
        return -1;
    }
}

int TransitionEffect::pauseMs(int kind)
{
    // Indexed by kind - 1; kinds outside 1..10 get 0 instead of reading past the table.
    static const int pauses[kindCount] = {40, 40, 40, 20, 10, 10, 10, 10, 20, 20};
    return kind >= 1 && kind <= kindCount ? pauses[kind - 1] : 0;
}

QVector<TransitionEffect::Strip> TransitionEffect::strips(int kind, int step, int width, int height)
{
    QVector<Strip> out;
    const int i = step;
    switch (kind) {
    case 1:
        for (int k = 0; k < 10; ++k)
            out << column(i + k * (width / 10));
        break;
    case 2:
        for (int k = 0; k < 10; ++k)
            out << row(i + k * (height / 10));
        break;
    case 3: {
        // One band width for both directions, so on a wide picture some of
        // the rows fall below it.
        const int s = qMax(width / 10, height / 10);
        for (int k = 0; k < 10; ++k)
            out << row(i + k * s) << column(i + k * s);
        break;
    }
    case 4:
        // Step 0 copies the middle row twice; for height 600, step 300 names rows 600 and 0, and
        // copyStrip drops row 600 as out of range.
        out << row(height / 2 + i) << row(height / 2 - i);
        break;
    case 5:
        out << column(i);
        break;
    case 6:
        // Runs from the right edge leftwards: step 0 names column width, which copyStrip skips,
        // and the last step, width, reaches column 0.
        out << column(width - i);
        break;
    case 7:
        out << row(i);
        break;
    case 8:
        out << row(height - i);
        break;
    case 9:
        out << row(i) << row(height - i);
        break;
    case 10:
        out << column(i) << column(width - i);
        break;
    default:
        break;
    }
    return out;
}

void TransitionEffect::drawStep(QImage &target, const QImage &source, int kind, int step)
{
    const QVector<Strip> list = strips(kind, step, source.width(), source.height());
    for (const Strip &strip : list)
        copyStrip(target, source, strip);
}

void TransitionEffect::copyStrip(QImage &target, const QImage &source, const Strip &strip)
{
    Q_ASSERT(target.depth() == 32 && source.depth() == 32);
    // Clipping to the smaller of the two images keeps both the read and the write inside their
    // scan lines.
    const int width = qMin(target.width(), source.width());
    const int height = qMin(target.height(), source.height());
    if (strip.index < 0)
        return;
    if (strip.column) {
        if (strip.index >= width)
            return;
        for (int y = 0; y < height; ++y)
            reinterpret_cast<QRgb *>(target.scanLine(y))[strip.index] =
                reinterpret_cast<const QRgb *>(source.constScanLine(y))[strip.index];
    } else {
        if (strip.index >= height)
            return;
        // A row is contiguous in a 32-bit scan line, so one memcpy of width pixels copies the
        // whole strip.
        std::memcpy(target.scanLine(strip.index), source.constScanLine(strip.index), size_t(width) * sizeof(QRgb));
    }
}
