#pragma once

#include <QString>

#include <functional>

// Makes the read, edit and replacement of one settings file exclusive
// between the programs of its folder and between their threads. The file
// itself cannot carry the lock, as each write puts another file in its
// place: a kernel lock (flock) is held on "NAME.lock" beside it, for the
// write only, and the lock file goes with it. The kernel lets a lock go
// the moment its holder ends, however it ends, so a lock file left behind
// keeps no one out. QSettings takes the same name for its own writes, with
// the same kind of lock under it, so a program writing the file through
// QSettings is kept out as well.
//
// A holder that never lets go (a program stopped mid-write, one that holds
// the lock on purpose) must stall no writer, nor the window waiting for one:
// the lock is tried a bounded number of times, with a pause between, and
// then given up with a reason. Writers that each have their turn meanwhile
// are no such holder: the count starts again whenever the file is written.
class ConfigFileLock
{
public:
    struct Wait
    {
        // Attempts in a row while the file is not written.
        int attempts;
        int pauseMs;
        // Told of each attempt that found the lock held.
        std::function<void(int attempt)> busy;
    };
    // Some three seconds: far longer than any write of a sound file takes,
    // short enough for a window waiting on it.
    static Wait defaultWait() { return {150, 20, {}}; }
    // For every lock taken from now on; tests shorten it and watch it.
    static void setWait(const Wait &wait);

    // The lock beside the settings file of that name or path.
    static QString lockFileName(const QString &fileName) { return fileName + QStringLiteral(".lock"); }

    explicit ConfigFileLock(const QString &filePath);
    ~ConfigFileLock();
    ConfigFileLock(const ConfigFileLock &) = delete;
    ConfigFileLock &operator=(const ConfigFileLock &) = delete;

    // False, with the reason in error, when the lock is not held.
    bool lock(QString *error);

private:
    void unlock();

    QString m_filePath;
    QString m_path;
    int m_fd = -1;
};
