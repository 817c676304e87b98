#include "MessageBoxStyle.h"
#include "ProgramLog.h"
#include "RarezApp.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBoxStyle::useApplicationFont();
    Q_INIT_RESOURCE(doder_pictures);
    Q_INIT_RESOURCE(doder_sounds);
    Q_INIT_RESOURCE(doder_qm);

    // The program lives in "resource/" of the program folder, which is the
    // working folder of every program of the trainer, wherever it started.
    QDir programDir(QCoreApplication::applicationDirPath());
    programDir.cdUp();
    ProgramLog::install(programDir.filePath(QStringLiteral("Doder.log")));
    QDir::setCurrent(programDir.absolutePath());

    RarezApp rarez(programDir.absolutePath());
    rarez.Startup();
    rarez.Shutdown();
    return 0;
}
