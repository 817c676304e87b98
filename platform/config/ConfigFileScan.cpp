#include "ConfigFileScan.h"

#include <QFile>

namespace {

// Enough of a long line to name its key.
constexpr int keyBytes = 4096;

QString keyOf(const QString &section, const QByteArray &start)
{
    const int equals = start.indexOf('=');
    if (equals < 0)
        return QString();
    const QString key = QString::fromUtf8(start.left(equals)).trimmed();
    if (key.isEmpty())
        return QString();
    return section.isEmpty() || section == QLatin1String("General") ? key : section + QLatin1Char('/') + key;
}

} // namespace

bool ConfigFileScan::read(const QString &path)
{
    longLines.clear();
    soundLines.clear();
    m_line.clear();
    m_lineBytes = 0;
    m_section.clear();
    m_kept.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray slice;
    while (!(slice = file.read(64 * 1024)).isEmpty()) {
        int from = 0;
        while (from < slice.size()) {
            const int end = slice.indexOf('\n', from);
            const int stop = end < 0 ? slice.size() : end + 1;
            m_lineBytes += stop - from;
            // Past the bound only its start is kept, to name its key.
            if (m_lineBytes <= longestLine)
                m_line += slice.mid(from, stop - from);
            else if (m_line.size() < keyBytes)
                m_line += slice.mid(from, qMin(stop - from, keyBytes - m_line.size()));
            from = stop;
            // A backslash at the end of a line carries the value on, as
            // QSettings reads it: one line for the bound.
            if (end >= 0 && !m_line.endsWith("\\\n") && !m_line.endsWith("\\\r\n"))
                endLine();
        }
    }
    if (m_lineBytes > 0)
        endLine();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (!longLines.isEmpty())
        soundLines = m_kept;
    m_kept.clear();
    return true;
}

void ConfigFileScan::endLine()
{
    const QByteArray trimmed = m_line.trimmed();
    const bool tooLong = m_lineBytes > longestLine || m_kept.size() + m_lineBytes > longestFile;
    if (trimmed.startsWith('[') && !tooLong) {
        const int close = trimmed.indexOf(']');
        m_section = QString::fromUtf8(trimmed.mid(1, close < 0 ? -1 : close - 1)).trimmed();
    }
    if (tooLong)
        longLines.append({keyOf(m_section, m_line.left(keyBytes)), m_lineBytes});
    else
        m_kept += m_line;
    m_line.clear();
    m_lineBytes = 0;
}
