#include "ProgramLog.h"
#include "ProgramMemory.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    // A reply of tens of megabytes must leave nothing behind once read.
    ProgramMemory::returnLargeBlocks();
    // The trainer draws with Qt's raster engine alone. Without the GL
    // integration a display connection that breaks while a window is being
    // made ends the program through Qt's orderly exit(), not in a crash
    // inside the GL driver.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    ProgramLog::install(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Redudade.log")));

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    Startup::prepareProgramFolder(QCoreApplication::applicationDirPath());

    Startup startup;
    return startup.exec();
}
