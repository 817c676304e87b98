#include "TrainerStopper.h"

#include "ProgramNames.h"
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How long a process that got SIGKILL may take to go (one stuck in the
// kernel may take a while; the updater must not hang for ever).
const int killWait = 10000;

// A handle on one process. With a pidfd the PID cannot be reused behind our
// back between the check and the signal; kernels without pidfd fall back to
// plain PIDs.
class ProcessHandle
{
public:
    explicit ProcessHandle(pid_t pid)
        : m_pid(pid)
    {
#ifdef SYS_pidfd_open
        m_fd = int(syscall(SYS_pidfd_open, pid, 0));
        m_gone = m_fd < 0 && errno == ESRCH;
#endif
    }

    ~ProcessHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool goneAtOpen() const { return m_gone; }

    bool signal(int sig) const
    {
#ifdef SYS_pidfd_send_signal
        if (m_fd >= 0)
            return syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0;
#endif
        return ::kill(m_pid, sig) == 0;
    }

    // Waits until the process has ended (zombie or reaped) or the time is up.
    bool waitGone(int milliseconds) const
    {
        if (m_fd >= 0) {
            pollfd p{m_fd, POLLIN, 0};
            QElapsedTimer timer;
            timer.start();
            for (;;) {
                const int left = int(qMax<qint64>(0, milliseconds - timer.elapsed()));
                const int rc = ::poll(&p, 1, left);
                if (rc > 0)
                    return true;
                if (rc == 0 || errno != EINTR)
                    return false;
            }
        }
        QElapsedTimer timer;
        timer.start();
        while (!endedByPid()) {
            if (timer.elapsed() >= milliseconds)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

private:
    bool endedByPid() const
    {
        if (::kill(m_pid, 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // "pid (comm) S ...": the state follows the last ")".
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        return close >= 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
    }

    pid_t m_pid;
    int m_fd = -1;
    bool m_gone = false;
};

} // namespace

TrainerStopper::TrainerStopper(const QString &programDir)
    : m_programDir(programDir)
{
}

void TrainerStopper::setGracePeriod(int milliseconds)
{
    m_gracePeriod = qMax(0, milliseconds);
}

bool TrainerStopper::isPlainProgramName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

TrainerStopper::Result TrainerStopper::stop(const QString &processName) const
{
    if (!isPlainProgramName(processName))
        return Refused;
    const qint64 pid = SingleInstance::ownerPid(m_programDir, ProgramNames::trainerMutex);
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return NotRunning;
    if (pid == 1 || pid == qint64(::getpid()))
        return Refused;

    const ProcessHandle process{pid_t(pid)};
    if (process.goneAtOpen())
        return NotRunning;
    // The file only says who held the lock once: a trainer that ended
    // without removing it leaves its PID to be used again by anything,
    // another folder's trainer too. Asked after the handle is open, so
    // that a holder that has this PID now is the process the handle is on.
    const qint64 holder = SingleInstance::holderPid(m_programDir, ProgramNames::trainerMutex);
    if (holder == 0)
        return NotRunning;
    if (holder != pid)
        return Refused;
    // Checked after the handle is open: the handle stays on the process
    // whose program was checked.
    const QString expected = QFileInfo(QDir(m_programDir).filePath(processName)).canonicalFilePath();
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    if (expected.isEmpty() || running != expected)
        return Refused;

    if (!process.signal(SIGTERM))
        return NotRunning;
    if (process.waitGone(m_gracePeriod))
        return Stopped;
    process.signal(SIGKILL);
    return process.waitGone(killWait) ? Stopped : StillRunning;
}
