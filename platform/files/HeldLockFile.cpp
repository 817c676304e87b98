#include "HeldLockFile.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

void HeldLockFile::release(int fd, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat opened;
    struct stat there;
    if (::fstat(fd, &opened) == 0 && ::lstat(native.constData(), &there) == 0 && opened.st_dev == there.st_dev
        && opened.st_ino == there.st_ino)
        ::unlink(native.constData());
    ::close(fd);
}
