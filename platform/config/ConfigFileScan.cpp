/*
 * Reads a settings file in slices and sorts its lines into the whole lines kept, long lines
 * recorded only by key and size, and late lines of table keys. feed cuts each slice at '\n' and
 * asks IniLineEnd whether the line carries on; endLine then sorts each finished line. finish ends
 * a trailing line that has no '\n' and, for an unsound file, builds soundLines. read resets the
 * object first, so each call describes one file.
 */
#include "ConfigFileScan.h"

#include "ConfigTable.h"

#include <QFile>

#include <atomic>
#include <cstring>

#include <sys/stat.h>

namespace {

// Enough of a long line to name its key.
constexpr int keyBytes = 4096;

// Atomic because read() loads it on whichever thread reads, while setReadWatch may store it from
// another.
std::atomic<ConfigFileScan::ReadWatch> readWatch{nullptr};

// "SECTION/key" as QSettings names the key of a line in that section.
QString keyOf(const QByteArray &section, const QByteArray &lineKey)
{
    const QString key = QString::fromUtf8(lineKey);
    if (key.isEmpty())
        return QString();
    // Section "WEBSERVICE" with key "Host" gives "WEBSERVICE/Host"; a [General] key stays "Host".
    return IniLineHead::isGeneral(section) ? key : QString::fromUtf8(section) + QLatin1Char('/') + key;
}

} // namespace

ConfigFileStamp ConfigFileStamp::of(const QString &path)
{
    ConfigFileStamp stamp;
    struct stat status;
    // A path that cannot be stat'ed leaves size at -1.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.size = status.st_size;
    // tv_sec 2 and tv_nsec 5 give 2,000,000,005.
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.inode = status.st_ino;
    return stamp;
}

void ConfigFileScan::setReadWatch(ReadWatch watch)
{
    readWatch.store(watch);
}

bool ConfigFileScan::read(const QString &path)
{
    *this = ConfigFileScan();
    if (const ReadWatch watch = readWatch.load())
        watch(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray slice(64 * 1024, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(slice.data(), slice.size())) > 0)
        feed(slice.constData(), read);
    // Returns before finish(), so the fields cover only the bytes read so far.
    if (read < 0)
        return false;
    finish();
    return true;
}

void ConfigFileScan::feed(const char *data, qint64 size)
{
    const char *const end = data + size;
    while (data < end) {
        const auto *newline = static_cast<const char *>(std::memchr(data, '\n', size_t(end - data)));
        const char *const stop = newline ? newline + 1 : end;
        const int bytes = int(stop - data);
        m_lineEnd.feed(data, newline ? bytes - 1 : bytes);
        // Counts every byte, the '\n' included, even past the bytes kept.
        m_lineBytes += bytes;
        // Past the bound only its start is kept, to name its key.
        if (m_lineBytes <= longestLine)
            m_line.append(data, bytes);
        else if (m_line.size() < keyBytes)
            m_line.append(data, qMin(bytes, keyBytes - int(m_line.size())));
        data = stop;
        // A line carried on past its end counts as one for the bounds.
        if (newline && !m_lineEnd.carriesOn())
            endLine();
    }
}

void ConfigFileScan::finish()
{
    if (m_lineBytes > 0)
        endLine();
    if (!isSound()) {
        // Each late line carries its section header, so it reads back in its section.
        soundLines = m_kept;
        for (const QByteArray &line : qAsConst(lateLines))
            soundLines += '\n' + line;
    }
    m_kept.clear();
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
    // This flag stays set once raised: with 1,048,000 bytes kept, a 1,000-byte line makes
    // 1,049,000, which is over 1,048,576, so that line and the rest go the late route.
    pastFile = pastFile || (!tooLong && m_kept.size() + m_lineBytes > longestFile);
    const IniLineHead head = IniLineHead::of(m_line.left(keyBytes));
    // A long line never sets the section, as only its head is kept.
    if (head.isSection && !tooLong) {
        m_section = head.section;
        m_sectionLine = m_line.trimmed();
    }
    const QString key = keyOf(m_section, head.key);
    if (tooLong) {
        ++longLineCount;
        longestLineBytes = qMax(longestLineBytes, m_lineBytes);
        // Past 64 named lines, only a table key not yet named is added.
        if (longLines.size() < namedLongLines || (ConfigTable::find(key) && !namesLongLine(key)))
            longLines.append({key, m_lineBytes});
    } else if (!pastFile) {
        m_kept += m_line;
    } else if (ConfigTable::find(key)) {
        QByteArray line = m_sectionLine.isEmpty() ? QByteArray("[General]") : m_sectionLine;
        line += '\n' + m_line;
        // insert replaces an earlier line of the key, so the last one stays, as QSettings reads
        // it.
        lateLines.insert(key, line);
    } else if (!head.isSection && !m_line.trimmed().isEmpty()) {
        ++droppedLines;
    }
    m_line.clear();
    m_lineBytes = 0;
}
