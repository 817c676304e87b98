/*
 * Reads the resource file's alias and path lines with a regular expression, loads each picture,
 * and lays the pictures in rows, left to right, on 1500 x 2000 sheets with each alias printed
 * beneath. One index, `at`, runs over all entries and carries over between sheets. A sheet ends
 * where the next picture would cross its bottom, so the following sheet starts with that picture.
 * Each finished sheet is cropped to its used height and saved as PREFIX-N.png.
 */
#include "contactsheet.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRegularExpression>

#include <cstdio>

namespace {

// One resource line: its alias and the picture loaded from its path. A path QImage cannot read
// leaves the image null, and the picture is then drawn as an 80 x 40 red "unreadable" placeholder.
struct Entry
{
    QString alias;
    QImage image;
};

constexpr int SheetWidth = 1500;
constexpr int SheetHeight = 2000;
constexpr int Gap = 14;
// Height kept free under every picture for its alias. It counts in each row's step down and in the
// test for the bottom of the sheet.
constexpr int Caption = 16;

// Small pictures (icons, title-bar buttons) at four or two times their size
// so their pixels can be judged; large ones brought within 300 x 220.
QSize shownSize(const QSize &size)
{
    // Example: a 16 x 16 icon shows at 64 x 64, and a 100 x 40 button at 200 x 80. A 640 x 480
    // picture must fit 300 x 220 and keep its ratio, so it shows at 293 x 220.
    if (size.width() <= 32 && size.height() <= 32)
        return size * 4;
    if (size.width() <= 120 && size.height() <= 60)
        return size * 2;
    return size.scaled(QSize(qMin(size.width(), 300), qMin(size.height(), 220)), Qt::KeepAspectRatio);
}

// A checker behind the pictures, so transparent parts show as such.
void checker(QPainter &p, const QRect &r)
{
    p.fillRect(r, QColor(0x9a, 0xa8, 0xb8));
    // Each row of 8-pixel squares starts 8 pixels further right than the row before, which makes a
    // checkerboard. Squares at the right or bottom edge are cut to r by intersected.
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left() + ((y - r.top()) / 8 % 2) * 8; x < r.right(); x += 16)
            p.fillRect(QRect(x, y, 8, 8).intersected(r), QColor(0x8a, 0x98, 0xa8));
}

} // namespace

int writeContactSheets(const QString &qrc, const QString &prefix, const QString &family)
{
    QFile file(qrc);
    // -1 comes only when the file cannot be opened. A file with no matching lines gives zero
    // sheets and writes no file.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(file.readAll());
    QList<Entry> entries;
    const QRegularExpression line(QStringLiteral("<file alias=\"([^\"]*)\">([^<]*)</file>"));
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        entries.append({match.captured(1), QImage(match.captured(2))});
    }
    QFont font(family);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    int sheets = 0;
    int at = 0;
    // Each pass fills one sheet. `at` moves on only after an entry is drawn, so the entry that
    // stopped the inner loop opens the next sheet.
    while (at < entries.size()) {
        QImage sheet(SheetWidth, SheetHeight, QImage::Format_RGB32);
        sheet.fill(QColor(0xf2, 0xf2, 0xf0));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setFont(font);
        int x = Gap, y = Gap, rowHeight = 0, used = 0;
        for (; at < entries.size(); ++at) {
            const Entry &e = entries.at(at);
            const QSize shown = e.image.isNull() ? QSize(80, 40) : shownSize(e.image.size());
            // A cell is as wide as its picture, or as its alias plus 4 pixels when that is wider,
            // so a long alias does not run into its neighbour.
            const int width = qMax(shown.width(), int(metrics.horizontalAdvance(e.alias)) + 4);
            // Start a new row when the cell would cross the right margin. The row steps down by
            // its tallest picture plus the caption and the gap.
            if (x + width > SheetWidth - Gap) {
                x = Gap;
                y += rowHeight + Caption + Gap;
                rowHeight = 0;
            }
            // A sheet ends when the picture would cross the bottom margin, but only once the sheet
            // holds at least one picture. A picture taller than a sheet is still placed, and the
            // outer loop always moves on.
            if (y + shown.height() + Caption > SheetHeight - Gap && used > 0)
                break;
            const QRect target(QPoint(x, y), shown);
            checker(p, target);
            if (e.image.isNull()) {
                p.setPen(Qt::red);
                p.drawText(target, Qt::AlignCenter, QStringLiteral("unreadable"));
            } else {
                p.drawImage(target, e.image);
            }
            p.setPen(QColor(0x30, 0x30, 0x30));
            p.drawText(QRectF(x, y + shown.height() + 1, width, Caption), Qt::AlignLeft | Qt::AlignTop, e.alias);
            x += width + Gap;
            rowHeight = qMax(rowHeight, shown.height());
            ++used;
        }
        p.end();
        // The unused bottom of the last sheet is cut off.
        const QImage cut = sheet.copy(0, 0, SheetWidth, qMin(SheetHeight, y + rowHeight + Caption + Gap));
        ++sheets;
        // Sheets are numbered from 1 in the order they are written. A failed save returns -1 at
        // once, and the sheets already saved stay on disk.
        const QString path = QStringLiteral("%1-%2.png").arg(prefix).arg(sheets);
        if (!cut.save(path, "PNG")) {
            std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
            return -1;
        }
    }
    return sheets;
}
