#pragma once

#include "ListCheck.h"
#include "TextScrambler.h"
#include "UpdateDownload.h"
#include "UpdateIni.h"
#include "UpdaterPresence.h"
#include "WindowPlacement.h"

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QRect>
#include <QStringList>

#include <memory>

namespace Ui {
class MainWindow;
}

// The updater: reads "update.ini", checks the server's update list against
// "update.xml", and after the user confirmed stops the trainer, fetches the
// changed files into the download folder and hands over to the downloaded
// "update.sh". In automatic mode it stays hidden unless an update is found.
// The window shows and asks; the check, the download and the placement do
// the work.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // owner: the frame of the trainer's window the updater belongs to, as
    // the trainer passes it ("--over=x,y,width,height"); none when started
    // alone.
    explicit MainWindow(const QString &mode, const QRect &owner = QRect(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // 0 idle, 1 checking, 2 downloading: what the check and the download
    // say of themselves.
    int currentState() const;

    // Whether a request is still out (it may outlive a closed window).
    bool isRequestOut() const;
    // Whether the window of another updater of this program folder shows.
    bool otherWindowShown() const;

public slots:
    void checkUpdate();
    void confirmUpdate();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window as its close button does, with the same
    // questions: without a window manager there is no close button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkFailed();
    void checkFound(const UpdateCheck &check);
    void fileStarted(const QString &path, int number, int count);
    void showFileProgress(qint64 bytesRead, qint64 totalBytes);
    void handOver();
    // Ends the check or the update with a box and a red tip; a retryable
    // failure leaves "确认更新" to the user, any other a new check.
    void fail(const QString &text, bool retryable);
    // Tells that the update is installed already; nothing is left to fetch.
    void tellUpToDate();
    void showRedTip(const QString &text);
    // The file's bar back at 0, and no file named as fetched: the file in
    // progress was given up, or the next one starts.
    void clearFileProgress();
    void exitProgram();

    UpdaterPresence presence;
    WindowPlacement placement;
    TextScrambler scrambler;
    const UpdateSettings settings;
    bool autoMode = false;
    std::unique_ptr<Ui::MainWindow> ui;
    QString batFile;
    QNetworkAccessManager networkManager;
    ListCheck check;
    UpdateDownload download;
    // The SHA-256 the server's list gives for the hand-over script.
    QString scriptHash;
    // Set once the program is to end (hand-over, automatic mode) or the
    // window has closed: nothing may happen after that. Closing gives up
    // the check and the download, so neither reports anything more.
    bool finished = false;
};
