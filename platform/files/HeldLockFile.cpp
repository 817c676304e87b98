/*
 * Checks and releases a held lock file by comparing its device and inode numbers.
 */
#include "HeldLockFile.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool HeldLockFile::standsAt(int fd, const QString &path)
{
    struct stat opened;
    struct stat there;
    // lstat, so a link put at the path never matches the opened file.
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &there) == 0
           && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

void HeldLockFile::release(int fd, const QString &path)
{
    if (standsAt(fd, path))
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}
