#include "ServedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ServedFile {

QString under(const QString &folder, const QString &relative)
{
    if (relative.isEmpty() || relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)))
        return QString();
    for (const QString &segment : relative.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(QDir(folder).filePath(relative)).canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !canonical.startsWith(root + QLatin1Char('/')))
        return QString();
    return canonical;
}

int open(const QString &path, struct stat *info, Kind *kind)
{
    *kind = Kind::Missing;
    if (path.isEmpty())
        return -1;
    // Non-blocking: a FIFO opens at once instead of waiting for a writer,
    // and is then told by its descriptor. Reads of a regular file are the
    // same either way.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // A socket cannot be opened at all.
        if (errno == ENXIO)
            *kind = Kind::Other;
        return -1;
    }
    if (::fstat(descriptor, info) != 0) {
        ::close(descriptor);
        return -1;
    }
    if (!S_ISREG(info->st_mode)) {
        if (!S_ISDIR(info->st_mode))
            *kind = Kind::Other;
        ::close(descriptor);
        return -1;
    }
    *kind = Kind::Regular;
    return descriptor;
}

} // namespace ServedFile
