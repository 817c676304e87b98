#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The stand-in for a named system mutex: a lock file "<name>.lock" in the
// program folder, held for the life of the process. It holds the owner's
// PID (the updater reads it to stop the trainer). Only a living process of
// the same program on this machine holds it: a lock file that names no such
// process (empty, garbled, another host, a dead or unrelated PID, a
// symbolic link to nothing, a FIFO or a socket, or a link to one) is stale
// and is replaced by a regular file.
class SingleInstance
{
public:
    SingleInstance(const QString &programDir, const QString &mutexName);
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another live process (or another guard in this one) holds
    // it. True without holding anything when no lock file can be made or a
    // folder stands in its place.
    bool tryAcquire();
    bool isHeld() const;
    void release();
    QString lockFilePath() const;

    // Releases every guard this process holds, for a restart that ends the
    // process without running destructors.
    static void releaseAll();

    // The PID written in the lock file of that mutex, 0 when there is none
    // or it was written on another machine.
    static qint64 ownerPid(const QString &programDir, const QString &mutexName);

    static QString lockFileName(const QString &mutexName);

private:
    bool holderIsAlive() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
