#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "Startup.h"
#include "TextScrambler.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    const QString programDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(programDir);
    ProgramConfig::load(programDir);
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    SecretSqlDriver::registerDriver();

    Startup startup;
    if (!startup.run())
        return 0;
    return app.exec();
}
