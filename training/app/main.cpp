#include "ProgramLog.h"
#include "ProgramMemory.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    // A reply of tens of megabytes must leave nothing behind once read.
    ProgramMemory::returnLargeBlocks();
    QApplication app(argc, argv);
    ProgramLog::install(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Redudade.log")));

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    Startup::prepareProgramFolder(QCoreApplication::applicationDirPath());

    Startup startup;
    return startup.exec();
}
