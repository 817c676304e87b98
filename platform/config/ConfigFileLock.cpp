#include "ConfigFileLock.h"

#include "HeldLockFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct WaitSetting
{
    QMutex mutex;
    ConfigFileLock::Wait wait = ConfigFileLock::defaultWait();
};

// Never destroyed: a worker may still be storing settings while exit()
// runs the destructors of statics.
WaitSetting &waitSetting()
{
    static auto *setting = new WaitSetting;
    return *setting;
}

ConfigFileLock::Wait waitNow()
{
    QMutexLocker lock(&waitSetting().mutex);
    return waitSetting().wait;
}

// Each write puts a new file in place of the settings: a new stamp tells
// that another writer had its turn meanwhile.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed = {};

    static Stamp of(const QByteArray &path)
    {
        Stamp stamp;
        struct stat file;
        if (::stat(path.constData(), &file) == 0)
            stamp = {file.st_dev, file.st_ino, file.st_ctim};
        return stamp;
    }
    bool operator==(const Stamp &other) const
    {
        return device == other.device && inode == other.inode && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!=(const Stamp &other) const { return !(*this == other); }
};

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void ConfigFileLock::setWait(const Wait &wait)
{
    QMutexLocker lock(&waitSetting().mutex);
    waitSetting().wait = wait;
}

ConfigFileLock::ConfigFileLock(const QString &filePath)
    : m_filePath(filePath)
    // However the folder is reached (through a link to it, by a relative
    // path), the name leads to the one file beside the settings.
    , m_path(lockFileName(filePath))
{
}

ConfigFileLock::~ConfigFileLock()
{
    unlock();
}

bool ConfigFileLock::lock(QString *error)
{
    const Wait wait = waitNow();
    const QByteArray native = QFile::encodeName(m_path);
    const QByteArray file = QFile::encodeName(m_filePath);
    // A queue of writers, each of whom takes a while beside a long line,
    // is no holder that never lets go: the bound counts the attempts since
    // the file was last written.
    Stamp written = Stamp::of(file);
    int idle = 0;
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        // Never through a link, and never waiting on what stands there.
        const int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0600);
        // A link, a folder, a FIFO or a socket there is left as it is.
        if (fd < 0) {
            const int failure = errno;
            *error = failure == ELOOP || failure == EISDIR || failure == ENXIO
                         ? QStringLiteral("its lock %1 is not a regular file").arg(m_path)
                         : QStringLiteral("its lock %1 cannot be made: %2").arg(m_path, reason(failure));
            return false;
        }
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            *error = QStringLiteral("its lock %1 is not a regular file").arg(m_path);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A holder removes the file before it lets go: a lock on a file
            // no longer at the path guards nothing, and is tried again.
            if (HeldLockFile::standsAt(fd, m_path)) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
        } else {
            const int failure = errno;
            ::close(fd);
            if (failure != EWOULDBLOCK && failure != EINTR) {
                *error = QStringLiteral("its lock %1 cannot be taken: %2").arg(m_path, reason(failure));
                return false;
            }
        }
        const Stamp now = Stamp::of(file);
        if (now != written) {
            written = now;
            idle = 0;
            waited.restart();
        }
        if (wait.busy)
            wait.busy(attempt);
        if (++idle >= wait.attempts) {
            *error = QStringLiteral("another writer has held its lock %1 for %2 s without writing the file, and "
                                    "still holds it")
                         .arg(m_path)
                         .arg(double(waited.elapsed()) / 1000, 0, 'f', 1);
            return false;
        }
        QThread::msleep(qMax(0, wait.pauseMs));
    }
}

void ConfigFileLock::unlock()
{
    if (m_fd < 0)
        return;
    HeldLockFile::release(m_fd, m_path);
    m_fd = -1;
}
