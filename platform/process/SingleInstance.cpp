#include "SingleInstance.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <limits>

#include <signal.h>
#include <sys/types.h>

namespace {

// The kernel's command name of a running process, empty when it is gone.
QByteArray processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return comm.readAll().trimmed();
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

QList<SingleInstance *> &heldGuards()
{
    static QList<SingleInstance *> guards;
    return guards;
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
    const QFileInfo existing(m_path);
    if (existing.isSymLink() && !holderIsAlive()) {
        // QLockFile only ever makes a regular file. A link in its place
        // (dangling, or to anything that names no living holder) is no lock:
        // it would make every start refuse, since nothing can be created
        // through it. The link goes, never what it points to.
        qWarning().noquote() << "replacing a symbolic link in place of the single-instance lock:" << m_path;
        if (!QFile::remove(m_path)) {
            qWarning().noquote() << "single-instance lock not available:" << m_path;
            return true;
        }
    } else if (!existing.isSymLink() && !existing.isDir() && RegularFile::kind(m_path) == RegularFile::Other) {
        // A FIFO, a socket or a device names no holder. QLockFile would
        // read it: a FIFO keeps that read waiting for ever, a socket
        // cannot be read and would be kept as a live lock.
        qWarning().noquote() << "replacing what is no file in place of the single-instance lock:" << m_path;
        if (!QFile::remove(m_path)) {
            qWarning().noquote() << "single-instance lock not available:" << m_path;
            return true;
        }
    }
    if (QFileInfo(m_path).isDir() && !QFileInfo(m_path).isSymLink()) {
        // An empty folder (as an updater once made from its download folder
        // setting) names no holder and goes like any other stand-in; left
        // there, every later start would run unguarded and two trainers
        // could share one database. A folder with something in it is
        // somebody's and is never emptied: nothing can be locked there, and
        // refusing would keep the program from starting until someone moves
        // it by hand.
        if (!QDir().rmdir(m_path)) {
            qWarning().noquote() << "single-instance lock is a folder, running without the guard:" << m_path;
            return true;
        }
        qWarning().noquote() << "replacing an empty folder in place of the single-instance lock:" << m_path;
    }
    auto lock = std::make_unique<QLockFile>(m_path);
    // The lock is held for hours; only a dead owner makes it stale, never
    // its age (QLockFile's default would hand a live lock over after 30 s).
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    if (!locked && lock->error() == QLockFile::LockFailedError && !holderIsAlive()) {
        // QLockFile alone keeps a lock it cannot read (a power cut right
        // after the file was made leaves it empty) for ever. Its removal
        // still refuses a file that a live owner holds locked.
        qWarning().noquote() << "taking over a stale single-instance lock:" << m_path;
        lock->removeStaleLockFile();
        locked = lock->tryLock(0);
    }
    if (!locked) {
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        // No lock file can be made here (a read-only program folder): that
        // says nothing about another instance, so it is no reason to refuse
        // this one; it runs without the guard.
        qWarning().noquote() << "single-instance lock not available:" << m_path;
        return true;
    }
    m_lock = std::move(lock);
    heldGuards().append(this);
    return true;
}

bool SingleInstance::holderIsAlive() const
{
    // Only a regular file is read: a FIFO in its place would keep the
    // program waiting for a writer for ever.
    QFile file(m_path);
    if (!RegularFile::openForReading(file)) {
        // A FIFO, a socket, or a link to nothing or to either, names
        // nobody. A regular file that is there but cannot be read tells
        // nothing either way and is left to its owner.
        return RegularFile::kind(m_path) == RegularFile::Regular && !QFileInfo(m_path).isSymLink();
    }
    qint64 pid = 0;
    QByteArray host;
    if (!parseLockInfo(file, &pid, &host))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return false;
    if (pid == QCoreApplication::applicationPid()) {
        // Our own PID, left by an earlier process that had it: a live
        // claim only when a guard of this process holds that file.
        for (const SingleInstance *guard : qAsConst(heldGuards())) {
            if (guard->m_path == m_path)
                return true;
        }
        return false;
    }
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A PID is soon used again by something else; it must run the same
    // program. The command name is readable for every process.
    return processName(pid) == processName(QCoreApplication::applicationPid());
}

bool SingleInstance::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

void SingleInstance::release()
{
    if (!m_lock)
        return;
    m_lock->unlock();
    m_lock.reset();
    heldGuards().removeAll(this);
}

void SingleInstance::releaseAll()
{
    const QList<SingleInstance *> guards = heldGuards();
    for (SingleInstance *guard : guards)
        guard->release();
}

qint64 SingleInstance::ownerPid(const QString &programDir, const QString &mutexName)
{
    // Read without QLockFile, which would wait on a FIFO for ever.
    QFile file(QDir(programDir).absoluteFilePath(lockFileName(mutexName)));
    qint64 pid = 0;
    QByteArray host;
    if (!RegularFile::openForReading(file) || !parseLockInfo(file, &pid, &host))
        return 0;
    // A program folder on a shared drive may hold the lock of another
    // machine; its PID means nothing here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return 0;
    return pid;
}
