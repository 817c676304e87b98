#pragma once

#include <QList>
#include <QString>

// The stand-in for a named system mutex: a lock file "<name>.lock" in the
// program folder, kept open and locked by the kernel for the life of the
// process. The kernel's lock says who holds it, not what the file says: a
// lock file left by a dead process, or naming a process that merely has the
// same name (a reused PID, the same program of another folder), is free at
// once. The file still holds the owner's PID, as QLockFile writes it (PID,
// program name, host name, one a line): the updater reads it to stop the
// trainer. Nothing there is ever followed: a symbolic link, a FIFO, a socket
// or a device in its place names no holder and is replaced by a regular
// file.
class SingleInstance
{
public:
    SingleInstance(const QString &programDir, const QString &mutexName);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another process (or another guard in this one) holds it.
    // True without holding anything when no lock file can be made or a
    // folder stands in its place.
    bool tryAcquire();
    bool isHeld() const;
    void release();
    QString lockFilePath() const;

    // Releases every guard this process holds, for a restart that ends the
    // process without running destructors.
    static void releaseAll();

    // The PID written in the lock file of that mutex, 0 when there is none
    // or it was written on another machine. Only what the file says: see
    // holderPid() for whether that process holds it.
    static qint64 ownerPid(const QString &programDir, const QString &mutexName);

    // The process that holds that lock now, as the kernel tells it, without
    // taking the lock even for a moment: this process's PID when one of its
    // guards holds it, 0 when nobody does (or no regular file stands
    // there), -1 when it is held by a process the kernel does not name.
    static qint64 holderPid(const QString &programDir, const QString &mutexName);

    static QString lockFileName(const QString &mutexName);

private:
    enum class Attempt { Held, Busy, Unavailable, Again };
    Attempt attempt();
    static QList<int> heldHandles();

    QString m_path;
    int m_fd = -1;
};
