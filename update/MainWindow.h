#pragma once

#include "DownloadFolder.h"
#include "TextScrambler.h"
#include "UpdaterPresence.h"
#include "WindowPlacement.h"

#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QRect>
#include <QStringList>

#include <memory>

class QFile;
class QNetworkReply;
class QTextDecoder;

namespace Ui {
class MainWindow;
}

// The updater: reads "update.ini", checks the server's update list against
// "update.xml", and after the user confirmed stops the trainer, fetches the
// changed files into the download folder and hands over to the downloaded
// "update.sh". In automatic mode it stays hidden unless an update is found.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // owner: the frame of the trainer's window the updater belongs to, as
    // the trainer passes it ("--over=x,y,width,height"); none when started
    // alone.
    explicit MainWindow(const QString &mode, const QRect &owner = QRect(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // 0 idle, 1 checking, 2 downloading, 4 aborting.
    int currentState() const;

    // The owner's frame given among the program's arguments; an empty
    // rectangle when none is given or it does not read.
    static QRect ownerFromArguments(const QStringList &arguments);
    // Whether a request is still out (it may outlive a closed window).
    bool isRequestOut() const;

    // The bounds of every request (ReplyGuard); past any, the request fails
    // as a network failure. Tests shorten them; 0 restores the default.
    // How long a request may go without a byte (60 s).
    static void setSilenceTimeout(int milliseconds);
    // How long one request may take in all: the list (5 min), a file (20 min).
    static void setCallTimeouts(int listMilliseconds, int fileMilliseconds);
    // The largest update list (4 MB), the largest file (256 MB) and the
    // most all files of one update may take together (1 GB).
    static void setSizeLimits(qint64 listBytes, qint64 fileBytes, qint64 updateBytes = 0);
    // What an update leaves free on the disk of the download folder (64 MB).
    static void setDiskReserve(qint64 bytes);
    // What the disk of the download folder is taken to have free; 0 (the
    // default) asks the disk. Other programs change the real figure at any
    // moment.
    static void setDiskFree(qint64 bytes);
    // Tests: the disk of the download folder takes only this many more
    // bytes of downloads, and a write past them fails as on a full disk;
    // a negative figure (the default) leaves it to the disk.
    static void setWriteRoom(qint64 bytes);
    // Tests: whether the window raises itself above the others whatever the
    // platform; by default only where it gets no frame, that is without a
    // window manager (the test platform draws a frame of its own).
    static void setRaisesItself(bool always);

public slots:
    void checkUpdate();
    void httpFinished();
    void httpReadyRead();
    void updateDownloadFileProgress(qint64 bytesRead, qint64 totalBytes);
    void confirmUpdate();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window as its close button does, with the same
    // questions: without a window manager there is no close button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readUpdateIni();
    // Shows the window over its owner (or the screen's centre) and above
    // every other window.
    void showOverOwner();
    void downloadNext();
    // The local record "update.xml" as text; empty when there is none.
    QString readLocalList() const;
    // Whether the update offered is still missing from the local record;
    // false after telling the user it is installed.
    bool offerStands();
    void removeDir(const QString &path);

    void checkFinished();
    void downloadFinished();
    void handOver();
    bool handOverScriptMatches() const;
    void failHandOver();
    void failFile(const QString &path, const QString &error, bool partial);
    void removePartial(const QString &path);
    // The download folder, the listed names and the free space, checked
    // before anything is stopped or fetched; false after telling the user.
    bool prepareUpdate();
    // Ends the update with a box; a retryable one leaves "确认更新" to the
    // user, any other a new check.
    void refuseUpdate(const QString &text, bool retryable);
    // The bound of the whole update in the user's words.
    QString budgetText() const;
    void sendRequest(const QUrl &url, qint64 sizeLimit, int callTimeout);
    // The reason of a failed request in the user's words.
    QString failureText() const;
    void showRedTip(const QString &text);
    // The file's bar back at 0, and no file named as fetched: the file in
    // progress was given up, or the next one starts.
    void clearFileProgress();
    void releaseReply();
    void closeDownloadFile();
    void writeDownloaded(const QByteArray &data);
    // Writes and flushes one piece; false when the disk did not take it.
    bool writeToDisk(const QByteArray &data);
    // After a failed write: whether the disk is full.
    bool diskIsFull() const;
    // Stops the download at once, removes what it wrote and says so.
    void giveUpOnFullDisk();
    QString localPath(const QString &path) const;
    QUrl downloadUrl(const QString &path) const;
    void exitProgram();

    UpdaterPresence presence;
    WindowPlacement placement;
    TextScrambler scrambler;
    QString version;
    bool autoMode = false;
    std::unique_ptr<Ui::MainWindow> ui;
    QString iniFile;
    QString listFile;
    QString checkFileUrl;
    QString appName;
    QString processName;
    QString tempDir;
    QString batFile;
    int state = 0;
    QNetworkAccessManager networkManager;
    QNetworkReply *reply = nullptr;
    QString listText;
    QStringList downloadQueue;
    std::unique_ptr<QFile> downloadFile;

    // A GBK character may arrive split over two reads.
    std::unique_ptr<QTextDecoder> listDecoder;
    QString scriptHash;
    // The files the update fetches, the hand-over script included.
    int filesInUpdate = 0;
    qint64 bytesReceived = 0;
    // The bytes of the files of this update already in the download folder,
    // and the most they may come to: the update's bound, or less when the
    // disk holds less (budgetIsDisk).
    qint64 updateBytes = 0;
    qint64 updateBudget = 0;
    bool budgetIsDisk = false;
    // Whether the file in progress is bounded by what is left of the
    // update rather than by the cap of one file.
    bool fileLimitIsBudget = false;
    // Whether every byte of the file in progress reached the disk.
    bool fileWrittenWhole = false;
    DownloadFolder downloads;
    // Set once the program is to end (hand-over, automatic mode) or the
    // window has closed: nothing may happen after that.
    bool finished = false;
};
