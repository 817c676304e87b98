#include "DbConn.h"
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "TextScrambler.h"
#include "TrainItemService.h"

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
    // The catalogue is rewritten at every start; a failed rewrite keeps the
    // previous one, so start-up goes on either way.
    TrainItemService().initTrainItems();
    return 0;
}
