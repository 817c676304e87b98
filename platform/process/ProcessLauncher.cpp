#include "ProcessLauncher.h"

#include <QDir>
#include <QProcess>

#include <cstdlib>
#include <cstdio>

namespace {

QString programPath(const QString &programDir, const QString &program)
{
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(program));
}

} // namespace

bool ProcessLauncher::startDetached(const QString &programDir, const QString &program,
                                    const QStringList &arguments, qint64 *pid)
{
    QProcess process;
    process.setProgram(programPath(programDir, program));
    process.setArguments(arguments);
    process.setWorkingDirectory(programDir);
    return process.startDetached(pid);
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
