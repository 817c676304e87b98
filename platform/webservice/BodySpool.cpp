#include "BodySpool.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BodySpool::BodySpool(const QString &folder)
    : m_folder(folder)
{
}

QString BodySpool::folder() const
{
    return m_folder;
}

void BodySpool::setFolder(const QString &folder)
{
    m_folder = folder;
    m_prepared = false;
}

bool BodySpool::prepare()
{
    if (m_folder.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(m_folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // A link or a file standing in its name is not ours to use.
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    ::chmod(native.constData(), 0700);
    DIR *entries = ::opendir(native.constData());
    if (!entries)
        return false;
    const int at = ::dirfd(entries);
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            ::unlinkat(at, name.constData(), 0);
    }
    ::closedir(entries);
    m_prepared = true;
    return true;
}

std::shared_ptr<QFile> BodySpool::create() const
{
    // A folder that could not be made ours (a link, another's) is not used.
    if (!m_prepared)
        return nullptr;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = m_folder + QStringLiteral("/body-%1")
                                            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        auto *file = new QFile(path);
        if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            delete file;
            return nullptr;
        }
        // A file opened on a descriptor forgets its name: the deleter keeps it.
        return std::shared_ptr<QFile>(file, [name = QFile::encodeName(path)](QFile *body) {
            delete body;
            ::unlink(name.constData());
        });
    }
    return nullptr;
}

bool BodySpool::write(QFile &file, const char *data, qint64 size) const
{
    if (file.pos() + size > m_writeLimit)
        return false;
    // Flushed at once, so that a full disk is seen here, not later.
    return file.write(data, size) == size && file.flush();
}

qint64 BodySpool::freeSpace() const
{
    return QStorageInfo(m_folder).bytesAvailable();
}

void BodySpool::setWriteLimit(qint64 bytes)
{
    m_writeLimit = bytes;
}
