#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// This test program run again as a child with its arguments, for a loop that
// might hang: the child is given a bound and killed when it outlives it, so
// that a hang fails the test instead of stalling the suite.
struct ChildRun
{
    bool ended = false;
    int exitCode = -1;
    QByteArray output;

    static ChildRun ofThisProgram(const QString &argument, int boundMs);
    static ChildRun ofThisProgram(const QStringList &arguments, int boundMs);
};
