// The updater. No argument: manual mode, the window shows at once. Any
// other first argument ("check" from the trainer's start-up): automatic
// mode, hidden unless an update is found.
#include "MainWindow.h"
#include "MessageBoxStyle.h"
#include "ProgramConfig.h"
#include "ProgramLocale.h"
#include "ProgramLog.h"
#include "ProgramNames.h"
#include "Prompter.h"
#include "SingleInstance.h"
#include "TextScrambler.h"

#include <QApplication>
#include <QDebug>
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
    // One updater at a time: a second one (the trainer started again while
    // the first window is open) would offer the same update over it, and
    // offer it still once the first installed it.
    SingleInstance instance(QDir::currentPath(), ProgramNames::updaterMutex);
    if (!instance.tryAcquire()) {
        qInfo() << "another updater is running; this one ends";
        if (mode == QLatin1String("manual")) {
            Prompter::ask(nullptr, Prompter::Information, QStringLiteral("提示"),
                          QStringLiteral("检查新版本的窗口已经打开，请在该窗口中完成更新。"), {Prompter::okText}, 0);
        }
        return 0;
    }
    MainWindow window(mode, MainWindow::ownerFromArguments(app.arguments().mid(2)));
    return app.exec();
}
