// The updater. No argument: manual mode, the window shows at once. Any
// other first argument ("check" from the trainer's start-up): automatic
// mode, hidden unless an update is found.
#include "MainWindow.h"
#include "MessageBoxStyle.h"
#include "ProgramConfig.h"
#include "ProgramLocale.h"
#include "ProgramLog.h"
#include "TextScrambler.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramLog::install(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Update.log")));
    MessageBoxStyle::useApplicationFont();
    // Every file the updater names is relative to the program folder,
    // whatever folder it was started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    // "config.ini" is the trainer's: read when it is there (the scrambler's
    // key and byte, the proxy), never created here.
    if (QFileInfo::exists(QString::fromLatin1(ProgramConfig::fileName)))
        ProgramConfig::load(QDir::currentPath());
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());

    QTranslator qtTranslator;
    qtTranslator.load(QStringLiteral(":/qm/qt_zh_CN"));
    QCoreApplication::installTranslator(&qtTranslator);
    ProgramLocale::useChinese();

    QString mode = QStringLiteral("manual");
    if (app.arguments().size() > 1)
        mode = app.arguments().at(1);
    MainWindow window(mode);
    return app.exec();
}
