#include "ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

QString programPath(const QString &programDir, const QString &program)
{
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(program));
}

} // namespace

bool ProcessLauncher::startDetached(const QString &programDir, const QString &program,
                                    const QStringList &arguments, qint64 *pid)
{
    // posix_spawn borrows the caller's memory until the program is loaded
    // instead of copying it: QProcess::startDetached forks the whole
    // trainer twice, and every page the trainer writes afterwards is then
    // copied once more, which made the updater's start the slowest step
    // of start-up.
    const QByteArray path = QFile::encodeName(programPath(programDir, program));
    const QByteArray folder = QFile::encodeName(programDir);
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.constData()));
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // A session of its own, so that a hang-up of the caller's terminal does
    // not end it, and no signal blocked: what the caller blocks is its own
    // business.
    sigset_t none;
    sigemptyset(&none);
    const bool prepared = posix_spawn_file_actions_addchdir_np(&actions, folder.constData()) == 0
                          && posix_spawnattr_setsigmask(&attributes, &none) == 0
                          && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) == 0;
    // The program starts with SIGPIPE ignored, as QProcess starts detached
    // programs: it may outlive whoever reads its output, and a write to that
    // closed pipe must not end it. An ignored signal stays ignored across
    // the program's loading, so it is ignored here for the start only.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const bool ignoring = sigaction(SIGPIPE, &ignore, &previous) == 0;
    pid_t child = 0;
    const bool started =
        prepared && posix_spawn(&child, path.constData(), &actions, &attributes, argv.data(), environ) == 0;
    if (ignoring)
        sigaction(SIGPIPE, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    // The program is our child now: collect its exit status whenever it
    // ends, so that it leaves no zombie behind while the caller runs on.
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (pid)
        *pid = child;
    return true;
}

ProcessLauncher::WaitingStart ProcessLauncher::s_startAndWaitOverride;

void ProcessLauncher::setStartAndWaitOverride(WaitingStart start)
{
    s_startAndWaitOverride = std::move(start);
}

int ProcessLauncher::startAndWait(const QString &programDir, const QString &program, const QStringList &arguments)
{
    if (s_startAndWaitOverride)
        return s_startAndWaitOverride(programDir, program, arguments);
    QProcess process;
    process.setProgram(programPath(programDir, program));
    process.setArguments(arguments);
    process.setWorkingDirectory(programDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void ProcessLauncher::endProcessNow(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
