/*
 * Supplies the text and the hints for the text Schulte grids, plus the plain digit grid. Sides 2
 * to 7 come from the built-in table smallGrids, indexed by side minus minSide. Larger sides take
 * the first n² characters of one shared resource text, and their hints come from per-side resource
 * files.
 */
#include "SchulteMaterial.h"

#include <QFile>

namespace {

struct Material
{
    const char *text;
    const char *hint;
    const char *source;
};

// Sides 2 to 7; the larger grids read their spring text from the resources.
const Material smallGrids[] = {
    {"读书明志", "读书明志。", "慧眸达"},
    {"为中华之崛起而读书", "为中华之崛起而读书。", "名言"},
    {"成功的秘诀在于永不改变既定的目标", "成功的秘诀，在于永不改变既定的目标。", "名言"},
    {"宁静以致远淡泊以明志读书可使人宁静淡泊进而方能明志",
     "宁静以致远，淡泊以明志。<br>读书可使人宁静淡泊，进而方能明志。", "慧眸达"},
    {"现实是此岸成功是彼岸中间隔着湍急的河流兴趣便是河上的桥只要行动就可以通过",
     "现实是此岸，成功是彼岸，中间隔着湍急的河流，<br>兴趣便是河上的桥，只要行动就可以通过。", "名言"},
    {"青青园中葵朝露待日晞阳春布德泽万物生光辉常恐秋节至焜黄华叶衰百川东到海何时复西归少壮不努力老大徒伤",
     "青青园中葵，朝露待日晞。<br>阳春布德泽，万物生光辉。<br>常恐秋节至，焜黄华叶衰。<br>百川东到海，何时复西归？<br>"
     "少壮不努力，老大徒伤悲。",
     "长歌行"},
};

// Any file that cannot be opened reads as an empty string, and the text is trimmed of surrounding
// whitespace.
QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QStringList characters(const QString &text)
{
    QStringList list;
    // Splits the text into single QChar strings, one per grid cell.
    for (const QChar c : text)
        list << QString(c);
    return list;
}

} // namespace

QStringList SchulteMaterial::gridText(int n)
{
    if (n < minSide || n > maxSide)
        return {};
    // For example, n = 3 picks entry 1 and gives its nine characters.
    if (n <= 7)
        return characters(QString::fromUtf8(smallGrids[n - minSide].text));
    const QString spring = readResource(QStringLiteral(":/texts/schulte"));
    // A side of 8 needs at least 64 characters; any shorter or missing resource gives an empty
    // list.
    if (spring.size() < n * n)
        return {};
    return characters(spring.left(n * n));
}

QString SchulteMaterial::hint(int n)
{
    if (n < minSide || n > maxSide)
        return QString();
    if (n > 7)
        return readResource(QStringLiteral(":/texts/schulte-hint%1").arg(n));
    const Material &m = smallGrids[n - minSide];
    const QString source = QStringLiteral("—— ") + QString::fromUtf8(m.source);
    // Sides 2 and 3 put the attribution inline after the hint; larger sides put it in its own
    // right-aligned block.
    if (n <= 3)
        return QString::fromUtf8(m.hint)
               + QStringLiteral("<font style='font-size:11pt;font-style:italic;margin-right:5px;'>") + source
               + QStringLiteral("</font>");
    return QString::fromUtf8(m.hint)
           + QStringLiteral("<div align='right' style='font-size:11pt;font-style:italic;margin-right:5px;'>")
           + source + QStringLiteral("</div>");
}

QStringList SchulteMaterial::digits(int n)
{
    QStringList list;
    // For example, n = 3 gives "1" to "9".
    for (int i = 1; i <= n * n; ++i)
        list << QString::number(i);
    return list;
}
