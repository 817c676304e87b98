// The smallest Qt Widgets program: one empty window shown. bench_startup
// starts it beside the trainer, so that a reader sees what the trainer's
// linked libraries cost a window that does nothing. It prints what
// bench_startup reads of its own children: "SHOWN <resident KiB> <processor
// ms>" once the window is shown.
#include "ResidentMemory.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QCoreApplication::processEvents();

    std::printf("SHOWN %ld %.1f\n", residentKiB(), processCpuMs());
    return 0;
}
