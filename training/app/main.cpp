#include "ProgramLog.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramLog::install(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Redudade.log")));

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    Startup::prepareProgramFolder(QCoreApplication::applicationDirPath());

    Startup startup;
    return startup.exec();
}
