// The smallest Qt Widgets program: one empty window shown. bench_startup
// starts it beside the trainer, so that a reader sees what the trainer's
// linked libraries cost a window that does nothing. It prints what
// bench_startup reads of its own children: "SHOWN <resident KiB> <processor
// ms>" once the window is shown.
#include <QApplication>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QCoreApplication::processEvents();

    long residentKiB = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                residentKiB = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::printf("SHOWN %ld %.1f\n", residentKiB, used.tv_sec * 1e3 + used.tv_nsec / 1e6);
    return 0;
}
