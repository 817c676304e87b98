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
#include "UpdateLimits.h"
#include "UpdaterPresence.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTranslator>

namespace {

enum class OtherUpdater { Ended, ShowsItsWindow, RunsOn };

// Waits until the other updater ends (this one then holds the lock) or
// shows its window, for at most the longest a check may take.
OtherUpdater waitForTheOther(SingleInstance &instance, const UpdaterPresence &presence)
{
    qInfo() << "another updater is running; this one waits for it";
    const QDeadlineTimer deadline(UpdateLimits::listCallTimeout() + 60 * 1000);
    while (!deadline.hasExpired()) {
        if (presence.otherWindowShown())
            return OtherUpdater::ShowsItsWindow;
        if (instance.tryAcquire())
            return OtherUpdater::Ended;
        QThread::msleep(100);
    }
    return OtherUpdater::RunsOn;
}

} // namespace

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
        if (mode != QLatin1String("manual")) {
            qInfo() << "another updater is running; this one ends";
            return 0;
        }
        // Asked for by hand: the one running may be the trainer's hidden
        // check, with no window to point to. This one waits until that
        // shows its window, and then says so, or ends, and then goes on
        // in its place.
        UpdaterPresence presence(QDir::currentPath());
        const OtherUpdater other = waitForTheOther(instance, presence);
        if (other == OtherUpdater::RunsOn) {
            qInfo() << "another updater still runs, with no window; this one ends";
            return 0;
        }
        if (other == OtherUpdater::ShowsItsWindow) {
            qInfo() << "another updater's window is open; this one ends";
            // While this box is up the other window does not raise itself
            // over it.
            presence.setBoxShown(true);
            Prompter::ask(nullptr, Prompter::Information, QStringLiteral("提示"),
                          QStringLiteral("检查新版本的窗口已经打开，请在该窗口中完成更新。"), {Prompter::okText}, 0);
            return 0;
        }
    }
    MainWindow window(mode, MainWindow::ownerFromArguments(app.arguments().mid(2)));
    return app.exec();
}
