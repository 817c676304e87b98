// screenshots-doder OUTDIR
// Runs Doder's window the way the program does, in a throw-away program
// folder, and saves OUTDIR/instruction.png (the instruction screen),
// OUTDIR/about.png (the About box over it) and OUTDIR/transition.png (a
// left-to-right wipe half done over the previous picture, with the control
// bar shown and the clock running).
#include "AboutDialog.h"
#include "Clock.h"
#include "LayoutCheck.h"
#include "MessageBoxStyle.h"
#include "PictureWorker.h"
#include "RarezDialog.h"
#include "TransitionEffect.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Time stands still and pauses never end: every step is taken by hand.
class StillClock : public Clock
{
public:
    qint64 msecsSinceEpoch() const override { return m_now; }
    void singleShot(int, QObject *, std::function<void()>) override {}

    qint64 m_now = 0;
};

bool save(QWidget &window, const QString &path)
{
    QCoreApplication::processEvents();
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    LayoutCheck::report(&window, QFileInfo(path).fileName());
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBoxStyle::useApplicationFont();
    Q_INIT_RESOURCE(doder_pictures);
    Q_INIT_RESOURCE(doder_sounds);
    Q_INIT_RESOURCE(doder_qm);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots-doder OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    QTemporaryDir programDir;
    QDir::setCurrent(programDir.path());
    StillClock clock;
    Clock::install(&clock);

    RarezDialog dialog;
    dialog.InitScreen();
    dialog.show();
    bool ok = save(dialog, out + QStringLiteral("/instruction.png"));
    {
        AboutDialog about(&dialog);
        about.show();
        ok = save(about, out + QStringLiteral("/about.png")) && ok;
    }

    dialog.OnStart();
    for (QTimer *timer : {dialog.timer(0), dialog.timer(1), dialog.timer(2)})
        timer->stop();
    PictureWorker &pictures = dialog.pictureWorker();
    clock.m_now = PictureWorker::secondPicking(2, 1700000000) * 1000;
    dialog.OnTimerTick(RarezDialog::PictureTimer);
    while (pictures.isDrawing())
        pictures.step();
    clock.m_now = PictureWorker::secondPicking(5, clock.m_now / 1000 + 10, pictures.state().shownPicture) * 1000;
    dialog.OnTimerTick(RarezDialog::PictureTimer);
    while (pictures.state().effectStep < TransitionEffect::lastStep(5, 800, 600) / 2)
        pictures.step();
    for (int second = 0; second < 75; ++second)
        dialog.OnTimerTick(RarezDialog::SecondTimer);
    dialog.OnEnter();
    ok = save(dialog, out + QStringLiteral("/transition.png")) && ok;
    // A second later the bar shows the same: nothing of it may move as the
    // clock's digits change.
    const LayoutCheck::Positions bar = LayoutCheck::positions(&dialog);
    dialog.OnTimerTick(RarezDialog::SecondTimer);
    QCoreApplication::processEvents();
    for (const QString &move : LayoutCheck::moved(bar, &dialog))
        std::fprintf(stderr, "layout: transition.png: %s a second later\n", qPrintable(move));

    dialog.CleanUp();
    Clock::install(nullptr);
    return ok ? 0 : 1;
}
