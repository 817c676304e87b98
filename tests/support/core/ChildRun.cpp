/*
 * Reruns this executable with the given arguments and waits within a bound, reporting exit status,
 * exit code and standard output. A child that outlives the bound is killed and reported as not
 * ended.
 */
#include "ChildRun.h"

#include <QCoreApplication>
#include <QProcess>

ChildRun ChildRun::ofThisProgram(const QString &argument, int boundMs)
{
    return ofThisProgram(QStringList{argument}, boundMs);
}

ChildRun ChildRun::ofThisProgram(const QStringList &arguments, int boundMs)
{
    ChildRun run;
    QProcess child;
    // Standard error is passed through, so only standard output is captured.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return run;
    if (!child.waitForFinished(boundMs)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.ended = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    return run;
}
