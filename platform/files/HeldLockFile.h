#pragma once

#include <QString>

// A lock file whose kernel lock (flock) is held on an open handle for as
// long as its holder needs it.
class HeldLockFile
{
public:
    // Whether path, not followed, still names the file open at fd. A lock
    // taken on a file that its holder removed meanwhile guards nothing.
    static bool standsAt(int fd, const QString &path);
    // Lets the lock go: removes the file while still held, and only while
    // path still names the file open at fd, then closes fd. One that opened
    // the file meanwhile finds it gone once it has the lock, and makes a
    // new one.
    static void release(int fd, const QString &path);
};
