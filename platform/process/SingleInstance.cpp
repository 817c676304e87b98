#include "SingleInstance.h"

#include <QDebug>
#include <QDir>
#include <QList>

namespace {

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
    auto lock = std::make_unique<QLockFile>(m_path);
    // The lock is held for hours; only a dead owner makes it stale, never
    // its age (QLockFile's default would hand a live lock over after 30 s).
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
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
    QLockFile lock(QDir(programDir).absoluteFilePath(lockFileName(mutexName)));
    qint64 pid = 0;
    QString hostname;
    QString appname;
    if (!lock.getLockInfo(&pid, &hostname, &appname))
        return 0;
    return pid;
}
