#include "RegularFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::Kind RegularFile::kind(const QString &path)
{
    if (path.isEmpty())
        return Absent;
    const QByteArray native = QFile::encodeName(path);
    struct stat link;
    if (::lstat(native.constData(), &link) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Absent : Other;
    struct stat target;
    if (S_ISLNK(link.st_mode) && ::stat(native.constData(), &target) != 0)
        return Other;
    const mode_t mode = S_ISLNK(link.st_mode) ? target.st_mode : link.st_mode;
    return S_ISREG(mode) ? Regular : Other;
}

bool RegularFile::openForReading(QFile &file)
{
    // Looked at first so that a device is never opened at all; the open
    // itself cannot wait either, and what it got is looked at again, in
    // case something else was put there in between.
    if (kind(file.fileName()) != Regular)
        return false;
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
