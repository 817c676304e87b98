#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    Startup::prepareProgramFolder(QCoreApplication::applicationDirPath());

    Startup startup;
    return startup.exec();
}
