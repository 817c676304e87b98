// resgen FONT OUTDIR QRC LIST...
// Draws every picture named in the lists and writes a resource file that
// gives each its alias. A list line is
//     alias  WIDTHxHEIGHT  kind  label words...
// with "#" starting a comment (within a line: " # "). Kinds:
//     label    a rounded tile in a colour of its own with the label centred
//     sprite4  four equal frames side by side (normal, hover, pressed, disabled)
//     plain    a flat fill; the label is the colour (#rrggbb)
//     checkbox a check-box indicator; the label is "on" or "off", with
//              "disabled" for the greyed form
//     arrow    a down arrow for drop-down lists; the label is its colour
// Pictures are PNG; the alias carries no extension.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

QString g_family;

QColor colourFor(const QString &alias)
{
    const uint h = qHash(alias);
    return QColor::fromHsv(int(h % 360), 110 + int((h >> 9) % 80), 200 + int((h >> 17) % 50));
}

void drawLabel(QPainter &p, const QRect &r, const QString &label, const QColor &fill)
{
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    const int radius = qMin(r.width(), r.height()) / 8;
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), radius, radius);
    if (label.isEmpty())
        return;
    QFont font(g_family);
    int size = qMax(6, qMin(r.height() / 3, 2 * r.width() / qMax(2, label.size() + 1)));
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(fill.lightness() > 140 ? QColor(40, 40, 40) : Qt::white);
    p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, label);
}

QImage draw(const QString &alias, const QSize &size, const QString &kind, const QString &label)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor base = colourFor(alias);
    if (kind == QLatin1String("plain")) {
        image.fill(QColor(label));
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
    } else if (kind == QLatin1String("sprite4")) {
        const int w = size.width() / 4;
        const QColor states[4] = {base, base.lighter(115), base.darker(125), QColor(190, 190, 190)};
        for (int i = 0; i < 4; ++i)
            drawLabel(p, QRect(i * w, 0, w, size.height()), label, states[i]);
    } else {
        drawLabel(p, QRect(QPoint(0, 0), size), label, base);
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: resgen FONT OUTDIR QRC LIST...\n");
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
            file += QStringLiteral(".png");
            if (!draw(alias, size, parts.at(2), label).save(out.filePath(file), "PNG")) {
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
