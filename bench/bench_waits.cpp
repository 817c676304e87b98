// bench_waits [SECONDS [PROGRAM_DIR]]
// The processor time the waits cost. First a 3 s Clock wait in this process,
// on the offscreen platform with a window shown, against the wall time it
// took. Then the real trainer, started from a copy of the program folder on
// the offscreen platform and left alone at its login window: the processor
// time it used over its first SECONDS (10 unless given) seconds. The
// program folder is the build's unless another is named (an older build,
// to compare). The copy
// keeps the folder the build made untouched; the updater the trainer starts
// runs in the copy too and is not counted.
#include "Clock.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <ctime>

#include <signal.h>
#include <unistd.h>

namespace {

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User and system time of another process, from /proc; -1 when it is gone.
double childSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces; the fields follow it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields of the line, the 12th
    // and 13th after the name.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// Ends what the trainer started from the copy (the updater), so that
// nothing runs on in a deleted folder.
void endProgramsIn(const QString &folder)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool isNumber = false;
        const qint64 id = pid.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (program.startsWith(folder + QLatin1Char('/')))
            ::kill(pid_t(id), SIGKILL);
    }
}

void benchWait()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();
    const double cpuBefore = processSeconds();
    QElapsedTimer wall;
    wall.start();
    Clock::current()->waitProcessingEvents(3000);
    const double cpu = processSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    std::printf("3 s wait: %.3f s wall, %.3f s processor time, %.1f %% of a core (goal: under 5 %%)\n", seconds,
                cpu, 100.0 * cpu / seconds);
}

bool benchIdleTrainer(int seconds, const QString &programDir)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !copyFolder(programDir, dir.path())) {
        std::printf("could not copy the program folder %s\n", qPrintable(programDir));
        return false;
    }
    QProcess trainer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    trainer.setProcessEnvironment(env);
    trainer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    trainer.start(dir.filePath(QStringLiteral("Redudade")), QStringList());
    if (!trainer.waitForStarted()) {
        std::printf("could not start the trainer\n");
        return false;
    }
    QThread::sleep(unsigned(seconds));
    const double cpu = childSeconds(trainer.processId());
    trainer.kill();
    trainer.waitForFinished();
    endProgramsIn(dir.path());
    if (cpu < 0) {
        std::printf("the trainer ended before %d s\n", seconds);
        return false;
    }
    std::printf("idle trainer, first %d s: %.2f s processor time (goal: under 0.5 s)\n", seconds, cpu);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    benchWait();
    const QString programDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(PROGRAM_DIR);
    return benchIdleTrainer(seconds > 0 ? seconds : 10, QDir(programDir).absolutePath()) ? 0 : 1;
}
