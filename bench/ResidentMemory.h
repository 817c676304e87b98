#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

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
