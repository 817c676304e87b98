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

// GCC says so by a macro, clang by a feature (Qt defines __has_feature as 0
// where the compiler has none, so the macro is asked first).
#if defined(__SANITIZE_ADDRESS__)
#define PEAK_MEMORY_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEAK_MEMORY_UNDER_ASAN
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define PEAK_MEMORY_UNDER_TSAN
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PEAK_MEMORY_UNDER_TSAN
#endif
#endif

#ifdef PEAK_MEMORY_UNDER_ASAN
// Under AddressSanitizer, memory freed is held back (its quarantine, 256 MB
// by default) to catch a use after free, and stays resident meanwhile: a
// test that bounds its peak would count every buffer it freed. A test that
// measures memory links this file, and its process holds nothing back; the
// other tests keep the quarantine. ASAN_OPTIONS may still say otherwise.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

bool runsUnderAddressSanitizer()
{
#ifdef PEAK_MEMORY_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

bool runsUnderThreadSanitizer()
{
#ifdef PEAK_MEMORY_UNDER_TSAN
    return true;
#else
    return false;
#endif
}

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
