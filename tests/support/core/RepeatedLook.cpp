/*
 * Runs both halves of a two-process check, talking over the child's standard output. The child
 * prints "LOOKING" before its loop and "SEEN|n" after it. The test reads the first line to know
 * the loop has begun, and parses the last after making the stop file.
 */
#include "RepeatedLook.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace RepeatedLook {

int run(const QString &stop, const std::function<bool()> &look)
{
    std::printf("LOOKING\n");
    // Flushed at once: the test waits for this line while the loop runs, and a pipe would
    // otherwise hold it back.
    std::fflush(stdout);
    int seen = 0;
    while (!QFileInfo::exists(stop)) {
        if (look())
            ++seen;
    }
    std::printf("SEEN|%d\n", seen);
    return 0;
}

bool start(QProcess &child, const QStringList &arguments)
{
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return false;
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(20000))
            return false;
    }
    return child.readLine() == "LOOKING\n";
}

int finish(QProcess &child, const QString &stop)
{
    if (!writeFile(stop, QByteArray()) || !child.waitForFinished(20000))
        return -1;
    const QList<QByteArray> answer = child.readAll().trimmed().split('|');
    bool ok = false;
    const int seen = answer.value(1).toInt(&ok);
    return answer.value(0) == "SEEN" && ok ? seen : -1;
}

} // namespace RepeatedLook
