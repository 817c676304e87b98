// screenshots-update OUTDIR
// Runs the updater's window in manual mode in a throw-away program folder
// against the local web service (in process, on a free loopback port, its
// update folder seeded and given one large file) and saves
// OUTDIR/update-idle.png (as it opens), OUTDIR/update-found.png (after the
// check found the update), OUTDIR/update-downloading.png (halfway
// through the large file, held there by a relay between the updater and
// the service), OUTDIR/update-failed.png (a failed check) and
// OUTDIR/update-folder-refused.png (a file in the download folder's
// place). The hand-over is never reached. Two pictures of the whole screen
// show where the window lies: OUTDIR/update-screen-alone.png (started
// alone: the screen's centre) and OUTDIR/update-screen-over-trainer.png
// (beside a stand-in of the trainer's login window, which was shown again
// after it, covering none of it).
#include "LayoutCheck.h"
#include "MessageBoxStyle.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"
#include "HoldingRelay.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Says "是" to every question, so the download starts without a box.
class YesPrompter : public Prompter
{
public:
    int showMessage(const Message &) override { return 0; }
    QStringList chooseFiles(const FileRequest &) override { return {}; }
    int execDialog(QDialog *) override { return 0; }
};

bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool shoot(QWidget &window, const QString &path)
{
    QCoreApplication::processEvents();
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    LayoutCheck::report(&window, QFileInfo(path).fileName());
    return saved;
}

bool shootScreen(const QString &path)
{
    QCoreApplication::processEvents();
    QScreen *screen = QGuiApplication::primaryScreen();
    const bool saved = screen && screen->grabWindow(0).save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

// Lets the event loop run for a while.
void pause(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

bool writeUpdateIni(const QString &checkFileUrl)
{
    const TextScrambler scrambler;
    QSettings ini(QStringLiteral("update.ini"), QSettings::IniFormat);
    ini.setIniCodec("GBK");
    ini.setValue(QStringLiteral("UPDATEINFO/CheckFileUrl"), scrambler.encodeWithKey(checkFileUrl));
    ini.setValue(QStringLiteral("UPDATEINFO/TempDir"), scrambler.encodeWithKey(QStringLiteral("temp")));
    ini.setValue(QStringLiteral("APPLICATION/Name"), scrambler.encodeWithKey(QStringLiteral("慧眸达速读记忆训练系统")));
    ini.setValue(QStringLiteral("APPLICATION/ProcessName"), scrambler.encodeWithKey(QStringLiteral("Redudade")));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MessageBoxStyle::useApplicationFont();
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots-update OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    QDir::setCurrent(programDir.path());
    WebServiceServer service(dataDir.path());
    if (!service.start() || !service.isReady()) {
        std::fprintf(stderr, "screenshots-update: the local service did not start: %s\n", qPrintable(service.error()));
        return 1;
    }
    // A large file, so that a download can be caught halfway.
    const QString updateDir = QDir(dataDir.path()).filePath(QStringLiteral("update"));
    QFile large(QDir(updateDir).filePath(QStringLiteral("资料/训练素材.dat")));
    if (!QDir().mkpath(QFileInfo(large).path()) || !large.open(QIODevice::WriteOnly)
        || large.write(QByteArray(64 * 1024 * 1024, 'x')) < 0)
        return 1;
    large.close();
    // The updater talks to the service through a relay that holds the large
    // file's answer halfway: the download stands there for its picture,
    // however fast the machine.
    HoldingRelay relay(service.port(), QStringLiteral("/update/资料/训练素材.dat"));
    if (!relay.listen()) {
        std::fprintf(stderr, "screenshots-update: the relay did not start\n");
        return 1;
    }
    const QString relayed = QStringLiteral("http://127.0.0.1:%1/update/list").arg(relay.port());
    // A download folder that cannot be used: a file stands in its place.
    // First, while nothing has been installed from the list yet.
    const QString folderName = QStringLiteral("temp");
    if (!writeUpdateIni(relayed))
        return 1;
    QFile inTheWay(folderName);
    if (!inTheWay.open(QIODevice::WriteOnly))
        return 1;
    inTheWay.close();
    YesPrompter yes;
    Prompter::install(&yes);
    bool ok = true;
    MainWindow refused(QStringLiteral("manual"));
    refused.findChild<QPushButton *>(QStringLiteral("btnCheck"))->click();
    auto *refusedUpdate = refused.findChild<QPushButton *>(QStringLiteral("btnUpdate"));
    auto *refusedTip = refused.findChild<QLabel *>(QStringLiteral("labelTip"));
    if (waitFor([&] { return refusedUpdate->isEnabled(); }))
        refusedUpdate->click();
    if (!waitFor([&] { return refusedTip->text().contains(QStringLiteral("下载文件夹")); })) {
        std::fprintf(stderr, "screenshots-update: the download folder was not refused\n");
        ok = false;
    } else {
        ok = shoot(refused, out + QStringLiteral("/update-folder-refused.png")) && ok;
    }
    refused.close();
    QFile::remove(folderName);

    {
        // A stand-in of the trainer's login window where it opens (386 x 310
        // on the screen's centre), the updater told of it, and the login
        // window shown again after it, as start-up brings it up.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget trainer;
        trainer.setWindowTitle(QStringLiteral("慧眸达速读记忆训练系统"));
        trainer.setStyleSheet(QStringLiteral("background: #3A6EA5;"));
        trainer.setGeometry((area.width() - 386) / 2, (area.height() - 310) / 2, 386, 310);
        trainer.show();
        waitFor([&] { return trainer.isVisible(); });
        MainWindow over(QStringLiteral("manual"), trainer.frameGeometry());
        waitFor([&] { return over.isVisible(); });
        QWidget again;
        again.setStyleSheet(QStringLiteral("background: #A53A3A;"));
        again.setGeometry(trainer.geometry());
        again.show();
        pause(1500);
        ok = shootScreen(out + QStringLiteral("/update-screen-over-trainer.png")) && ok;
        over.close();
    }
    MainWindow window(QStringLiteral("manual"));
    if (!waitFor([&] { return window.isVisible(); }))
        return 1;
    ok = shoot(window, out + QStringLiteral("/update-idle.png")) && ok;
    pause(300);
    ok = shootScreen(out + QStringLiteral("/update-screen-alone.png")) && ok;


    auto *check = window.findChild<QPushButton *>(QStringLiteral("btnCheck"));
    auto *update = window.findChild<QPushButton *>(QStringLiteral("btnUpdate"));
    check->click();
    if (!waitFor([&] { return update->isEnabled(); })) {
        std::fprintf(stderr, "screenshots-update: no update found\n");
        return 1;
    }
    ok = shoot(window, out + QStringLiteral("/update-found.png")) && ok;

    update->click();
    auto *fileBar = window.findChild<QProgressBar *>(QStringLiteral("progressBarDownloadFile"));
    auto *tip = window.findChild<QLabel *>(QStringLiteral("labelTip"));
    // Held at half its bytes, for as long as the program runs: the update
    // never reaches its hand-over.
    const bool halfway = waitFor([&] {
        return relay.isHolding() && tip->text().contains(QStringLiteral("训练素材")) && fileBar->maximum() > 0
            && qint64(fileBar->value()) * 2 >= fileBar->maximum() - 1;
    }, 120000);
    if (!halfway)
        std::fprintf(stderr, "screenshots-update: the large file was not caught halfway\n");
    ok = halfway && shoot(window, out + QStringLiteral("/update-downloading.png")) && ok;

    // A check that fails: its long red tip.
    if (!writeUpdateIni(service.origin() + QStringLiteral("/update/no-such-list")))
        return 1;
    MainWindow failing(QStringLiteral("manual"));
    failing.findChild<QPushButton *>(QStringLiteral("btnCheck"))->click();
    auto *failedTip = failing.findChild<QLabel *>(QStringLiteral("labelTip"));
    if (!waitFor([&] { return failedTip->text().contains(QStringLiteral("失败")); })) {
        std::fprintf(stderr, "screenshots-update: the check did not fail\n");
        ok = false;
    } else {
        ok = shoot(failing, out + QStringLiteral("/update-failed.png")) && ok;
    }
    Prompter::install(nullptr);
    return ok ? 0 : 1;
}
