#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>

// A size line of /proc/self/status ("VmRSS", "RssAnon", ...) in KiB; -1
// where it cannot be read.
inline long statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Forgets the process's peak resident set so far, so that "VmHWM" tells the
// peak from here on.
inline void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The process's resident set in KiB, from /proc; -1 where it cannot be read.
inline long residentKiB()
{
    return statusKiB("VmRSS");
}

// The part of the resident set the process allocated itself (heap, pictures,
// stacks), without the pages of program and library files it has read in.
inline long anonymousResidentKiB()
{
    return statusKiB("RssAnon");
}

// The pages of program, library and other files the process has read in.
inline long fileResidentKiB()
{
    return statusKiB("RssFile");
}

// The processor time the process has used since it was started (the
// dynamic loader's included), which a loaded machine stretches less than
// the time on the clock.
inline double processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}
