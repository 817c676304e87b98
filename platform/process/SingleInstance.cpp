#include "SingleInstance.h"

#include "HeldLockFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Nothing that can wait (a FIFO, a terminal) and never through a link.
const int lookFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// How often a start tries again when what stood at the path changed under
// it (a holder removing its file as it ends, a link put there meanwhile).
const int attempts = 8;

QList<SingleInstance *> &heldGuards()
{
    static QList<SingleInstance *> guards;
    return guards;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The PID of a process whose lock on the file at that path keeps a
// whole-file write lock out: 0 when there is none (or the file cannot be
// opened), -1 when the kernel names none. Asking takes nothing; the file
// is opened only for it.
qint64 lockHolder(const QByteArray &native)
{
    const int fd = ::open(native.constData(), lookFlags);
    if (fd < 0)
        return 0;
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    const bool asked = ::fcntl(fd, F_GETLK, &query) == 0;
    ::close(fd);
    if (!asked || query.l_type == F_UNLCK)
        return 0;
    return query.l_pid > 0 ? qint64(query.l_pid) : -1;
}

// The PID and host an open lock file names, in QLockFile's format (PID,
// application name, host name, one a line). False when the PID is no PID.
bool parseLockInfo(QFile &file, qint64 *pid, QByteArray *host)
{
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool isNumber = false;
    *pid = lines.value(0).trimmed().toLongLong(&isNumber);
    *host = lines.value(2).trimmed();
    return isNumber && *pid > 0 && *pid <= std::numeric_limits<pid_t>::max();
}

QByteArray lockInfo()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Whether a guard of this process holds the regular file at path. Such a
// file is never opened again here: closing any handle on it would give up
// this process's record lock, which names the holder to others.
bool heldByThisProcess(const QByteArray &native, struct stat *there, const QList<int> &heldFds)
{
    if (::lstat(native.constData(), there) != 0 || !S_ISREG(there->st_mode))
        return false;
    for (const int fd : heldFds) {
        struct stat held;
        if (::fstat(fd, &held) == 0 && sameFile(held, *there))
            return true;
    }
    return false;
}

} // namespace

SingleInstance::SingleInstance(const QString &programDir, const QString &mutexName)
    : m_path(QDir(programDir).absoluteFilePath(lockFileName(mutexName)))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockFileName(const QString &mutexName)
{
    return mutexName + QStringLiteral(".lock");
}

QString SingleInstance::lockFilePath() const
{
    return m_path;
}

bool SingleInstance::tryAcquire()
{
    if (isHeld())
        return true;
    for (int i = 0; i < attempts; ++i) {
        switch (attempt()) {
        case Attempt::Held:
            heldGuards().append(this);
            return true;
        case Attempt::Busy:
            return false;
        case Attempt::Unavailable:
            // No lock file can be made here (a read-only program folder):
            // that says nothing about another instance, so it is no reason
            // to refuse this one; it runs without the guard.
            return true;
        case Attempt::Again:
            break;
        }
    }
    qWarning().noquote() << "single-instance lock not available, it keeps changing:" << m_path;
    return true;
}

SingleInstance::Attempt SingleInstance::attempt()
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat there;
    if (::lstat(native.constData(), &there) == 0) {
        if (S_ISREG(there.st_mode)) {
            if (heldByThisProcess(native, &there, heldHandles()))
                return Attempt::Busy;
        } else if (S_ISDIR(there.st_mode)) {
            // An empty folder (as an updater once made from its download
            // folder setting) names no holder and goes like any other
            // stand-in; left there, every later start would run unguarded
            // and two trainers could share one database. A folder with
            // something in it is somebody's and is never emptied: nothing
            // can be locked there, and refusing would keep the program from
            // starting until someone moves it by hand.
            if (::rmdir(native.constData()) != 0) {
                qWarning().noquote() << "single-instance lock is a folder, running without the guard:" << m_path;
                return Attempt::Unavailable;
            }
            qWarning().noquote() << "replacing an empty folder in place of the single-instance lock:" << m_path;
        } else {
            // A link, a FIFO, a socket or a device names no holder: a lock
            // is only ever taken on a regular file opened without following
            // links. The link goes, never what it points to.
            qWarning().noquote() << "replacing what is no lock file in place of the single-instance lock:"
                                 << m_path;
            if (::unlink(native.constData()) != 0 && errno != ENOENT) {
                qWarning().noquote() << "single-instance lock not available:" << m_path;
                return Attempt::Unavailable;
            }
        }
    } else if (errno != ENOENT) {
        qWarning().noquote() << "single-instance lock not available:" << m_path;
        return Attempt::Unavailable;
    }

    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Something other than a file was put there since it was looked at.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EEXIST)
            return Attempt::Again;
        // A lock file this process may not write: whether a live process
        // holds it is still told by its record lock, asked for through a
        // handle that reads.
        if (lockHolder(native) != 0)
            return Attempt::Busy;
        qWarning().noquote() << "single-instance lock not available:" << m_path;
        return Attempt::Unavailable;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Attempt::Again;
    }
    // Held for the life of the handle, which only this process has (it is
    // closed in every program this one starts): the kernel lets it go the
    // moment the holder ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Attempt::Busy;
        if (error == EINTR)
            return Attempt::Again;
        qWarning().noquote() << "single-instance lock not available, no locks on this drive:" << m_path;
        return Attempt::Unavailable;
    }
    // Its holder may have removed the file between the open and the lock,
    // as it does when it ends: a lock on a file no longer at the path
    // guards nothing.
    if (!HeldLockFile::standsAt(fd, m_path)) {
        ::close(fd);
        return Attempt::Again;
    }
    // A record lock besides: unlike the lock above, the kernel tells who
    // holds it without anyone taking it, which the updater asks before it
    // stops the process the file names.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &whole) != 0)
        qWarning().noquote() << "single-instance lock taken, but it cannot name its holder:" << m_path;
    const QByteArray info = lockInfo();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, info.constData(), size_t(info.size()), 0) != info.size())
        qWarning().noquote() << "single-instance lock taken, but its PID could not be written:" << m_path;
    m_fd = fd;
    return Attempt::Held;
}

bool SingleInstance::isHeld() const
{
    return m_fd >= 0;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    HeldLockFile::release(m_fd, m_path);
    m_fd = -1;
    heldGuards().removeAll(this);
}

QList<int> SingleInstance::heldHandles()
{
    QList<int> handles;
    for (const SingleInstance *guard : qAsConst(heldGuards()))
        handles.append(guard->m_fd);
    return handles;
}

void SingleInstance::releaseAll()
{
    const QList<SingleInstance *> guards = heldGuards();
    for (SingleInstance *guard : guards)
        guard->release();
}

qint64 SingleInstance::holderPid(const QString &programDir, const QString &mutexName)
{
    const QByteArray native = QFile::encodeName(QDir(programDir).absoluteFilePath(lockFileName(mutexName)));
    struct stat there = {};
    if (heldByThisProcess(native, &there, heldHandles()))
        return QCoreApplication::applicationPid();
    if (!S_ISREG(there.st_mode))
        return 0;
    return lockHolder(native);
}

qint64 SingleInstance::ownerPid(const QString &programDir, const QString &mutexName)
{
    const QString path = QDir(programDir).absoluteFilePath(lockFileName(mutexName));
    const QByteArray native = QFile::encodeName(path);
    struct stat there;
    if (heldByThisProcess(native, &there, heldHandles()))
        return QCoreApplication::applicationPid();
    const int fd = ::open(native.constData(), lookFlags);
    if (fd < 0)
        return 0;
    struct stat opened;
    QFile file;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 0;
    }
    qint64 pid = 0;
    QByteArray host;
    if (!parseLockInfo(file, &pid, &host))
        return 0;
    // A program folder on a shared drive may hold the lock of another
    // machine; its PID means nothing here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return 0;
    return pid;
}
