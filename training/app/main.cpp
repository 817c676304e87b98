#include "DbConn.h"
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    // The program folder is the working directory of all three programs,
    // whatever folder the trainer was started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    ProgramConfig::load(QCoreApplication::applicationDirPath());
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());

    SecretSqlDriver::registerDriver();
    DbConn::open();
    return 0;
}
