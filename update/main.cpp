// The updater. No argument: manual mode, the window shows at once. Any
// other first argument ("check" from the trainer's start-up): automatic
// mode, hidden unless an update is found.
#include "MainWindow.h"
#include "MessageBoxStyle.h"
#include "ProgramConfig.h"
#include "ProgramLocale.h"
#include "ProgramLog.h"
#include "ProgramNames.h"
#include "SingleInstance.h"
#include "TextScrambler.h"
#include "UpdaterBoxes.h"
#include "UpdaterPresence.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QTranslator>

namespace {

// How often an updater looks at the other one's marks while they meet.
const int lookInterval = 200;

void tellTheOtherWindowShows(UpdaterPresence &presence)
{
    qInfo() << "another updater's window is open; this one ends";
    // While this box is up the other window does not raise itself over it.
    presence.setBoxShown(true);
    UpdaterBoxes::tellOtherWindowOpen();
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
    const bool manual = mode == QLatin1String("manual");
    bool waiting = !instance.tryAcquire();
    if (waiting && !manual) {
        qInfo() << "another updater is running; this one ends";
        return 0;
    }
    UpdaterPresence presence(QDir::currentPath());
    // Started by hand, the window shows only where no other updater's
    // window has the folder's window mark: of two started at the same
    // moment, one window shows and the other tells so.
    MainWindow window(mode, WindowPlacement::ownerFromArguments(app.arguments().mid(2)));
    if (manual && !window.isVisible()) {
        // The other one may be waiting for this one to end: it goes on
        // while this box is up.
        instance.release();
        tellTheOtherWindowShows(presence);
        return 0;
    }
    if (waiting) {
        // Asked for by hand while the other runs unseen: the trainer's
        // hidden check, which may wait minutes for a slow server. This
        // window shows at once, and the check gives way to it (below).
        qInfo() << "another updater is running unseen; this one shows its window and waits for it";
        // Nothing is checked or fetched here until the other has ended.
        window.centralWidget()->setEnabled(false);
    }

    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &window, [&] {
        if (waiting) {
            if (instance.tryAcquire()) {
                qInfo() << "the other updater has ended; this one goes on";
                waiting = false;
                window.centralWidget()->setEnabled(true);
            }
            return;
        }
        // A hidden check gives way to an updater asked for by hand, whose
        // window shows. A window shown holds the mark: no other shows.
        if (!manual && !window.isVisible() && window.otherWindowShown()) {
            qInfo() << "another updater's window is open; this hidden check ends";
            look.stop();
            window.hide();
            QCoreApplication::exit(0);
        }
    });
    look.start(lookInterval);
    return app.exec();
}
