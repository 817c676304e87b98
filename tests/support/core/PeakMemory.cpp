#include "PeakMemory.h"

#include <QFile>

#include <malloc.h>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes; -1 without it.
qint64 statusBytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

PeakMemory::PeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    m_start = statusBytes("VmRSS:");
}

bool PeakMemory::isValid() const
{
    return m_reset && m_start >= 0;
}

qint64 PeakMemory::grownBytes() const
{
    return statusBytes("VmHWM:") - m_start;
}

qint64 anonymousResidentBytes()
{
    return statusBytes("RssAnon:");
}

qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
