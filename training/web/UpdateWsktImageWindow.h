#pragma once

#include "BaseSimpleWindow.h"
#include "TextScrambler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>

#include <memory>

class QFile;
class QProgressBar;
class SoapHttp;
class SoapXmlDocument;
class WaitingWindow;

// Replaces the pronunciation exercise's pictures in "resource/wskt/" with
// the set the server names: asks for the list, fetches the listed pictures
// one after the other into a staging folder, each byte scrambled as it is
// written, and only when all are written deletes the old pictures and moves
// the new ones in. Made hidden; start() runs the exchange, and the window
// shows itself modally once the list has arrived. A window that is never
// shown (settings cancelled, failed list) releases itself.
class UpdateWsktImageWindow : public BaseSimpleWindow
{
    Q_OBJECT

public:
    explicit UpdateWsktImageWindow(QWidget *parent = nullptr);
    ~UpdateWsktImageWindow() override;

    void start();

    // The names of a deciphered picture list ("|"-separated) that may be
    // fetched into the picture folder: empty names are skipped; one that
    // could leave the folder or hide in it ("/", "\", "..", a control
    // character, a leading ".", longer than a file name may be) refuses the
    // whole list. False, with no
    // names, when the list is refused or names nothing.
    static bool checkImageList(const QString &text, QStringList *names);
    // The picture folder under the program folder.
    static QString pictureFolder();
    // Where the new set is gathered, beside the picture folder.
    static QString stagingFolder();

    // The bounds of each picture's download (ReplyGuard): bytes, the whole
    // call and the silence in milliseconds. Tests shorten them; 0 restores
    // a default.
    static void setDownloadLimits(qint64 bytes, int callMilliseconds, int silenceMilliseconds);

public slots:
    void getSoapResponse(SoapXmlDocument *xmlDoc);
    void getSoapFault(const QString &fault);
    void requestImageList();
    void closeWindow() override;
    void httpFinished();
    void httpReadyRead();
    void httpError(QNetworkReply::NetworkError error);
    void updateDownloadFileProgress(qint64 bytesRead, qint64 totalBytes);

private:
    void downloadNextImage();
    void failDownload(const QString &error);
    void dropReply();
    void removeCurrentFile();
    bool replacePictures(QString *error);

    TextScrambler scrambler;
    QPointer<WaitingWindow> waitingWindow;
    std::unique_ptr<SoapHttp> soapHttp;
    QStringList queue;
    QString pictureBase;
    QNetworkAccessManager networkManager;
    QPointer<QNetworkReply> currentReply;
    std::unique_ptr<QFile> currentFile;
    QProgressBar *fileBar;
    QProgressBar *overallBar;
    // Set once the exchange has come to its end (done, failed, abandoned).
    bool ended = false;
};
