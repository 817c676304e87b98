#include "ConfigFileScan.h"

#include "ConfigTable.h"

#include <QFile>

namespace {

// Enough of a long line to name its key.
constexpr int keyBytes = 4096;

// "SECTION/key" as QSettings names the key of a line in that section.
QString keyOf(const QByteArray &section, const QByteArray &lineKey)
{
    const QString key = QString::fromUtf8(lineKey);
    if (key.isEmpty())
        return QString();
    return IniLineHead::isGeneral(section) ? key : QString::fromUtf8(section) + QLatin1Char('/') + key;
}

} // namespace

bool ConfigFileScan::read(const QString &path)
{
    *this = ConfigFileScan();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray slice;
    while (!(slice = file.read(64 * 1024)).isEmpty()) {
        int from = 0;
        while (from < slice.size()) {
            const int end = slice.indexOf('\n', from);
            const int stop = end < 0 ? slice.size() : end + 1;
            m_lineEnd.feed(slice.constData() + from, (end < 0 ? stop : end) - from);
            m_lineBytes += stop - from;
            // Past the bound only its start is kept, to name its key.
            if (m_lineBytes <= longestLine)
                m_line += slice.mid(from, stop - from);
            else if (m_line.size() < keyBytes)
                m_line += slice.mid(from, qMin(stop - from, keyBytes - m_line.size()));
            from = stop;
            // A line carried on past its end counts as one for the bounds.
            if (end >= 0 && !m_lineEnd.carriesOn())
                endLine();
        }
    }
    if (m_lineBytes > 0)
        endLine();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (!isSound()) {
        soundLines = m_kept;
        for (const QByteArray &line : qAsConst(lateLines))
            soundLines += '\n' + line;
    }
    m_kept.clear();
    return true;
}

bool ConfigFileScan::namesLongLine(const QString &key) const
{
    for (const LongLine &line : longLines) {
        if (line.key == key)
            return true;
    }
    return false;
}

void ConfigFileScan::endLine()
{
    const bool tooLong = m_lineBytes > longestLine;
    pastFile = pastFile || (!tooLong && m_kept.size() + m_lineBytes > longestFile);
    const IniLineHead head = IniLineHead::of(m_line.left(keyBytes));
    if (head.isSection && !tooLong) {
        m_section = head.section;
        m_sectionLine = m_line.trimmed();
    }
    const QString key = keyOf(m_section, head.key);
    if (tooLong) {
        ++longLineCount;
        longestLineBytes = qMax(longestLineBytes, m_lineBytes);
        if (longLines.size() < namedLongLines || (ConfigTable::find(key) && !namesLongLine(key)))
            longLines.append({key, m_lineBytes});
    } else if (!pastFile) {
        m_kept += m_line;
    } else if (ConfigTable::find(key)) {
        QByteArray line = m_sectionLine.isEmpty() ? QByteArray("[General]") : m_sectionLine;
        line += '\n' + m_line;
        lateLines.insert(key, line);
    } else if (!head.isSection && !m_line.trimmed().isEmpty()) {
        ++droppedLines;
    }
    m_line.clear();
    m_lineBytes = 0;
}
