/*
 * Replaces the exercise pictures from a server list, one download at a time. start() asks the
 * server for the list through SoapHttp. getSoapResponse() checks every name, then clears the
 * staging folder and runs the window modally. downloadNextImage(), httpReadyRead() and
 * httpFinished() pass control in a loop: one reply and one open file at a time, each piece
 * scrambled and written as it arrives. When the queue is empty replacePictures() swaps the set in.
 * Each way out (done, failDownload(), closeWindow()) sets `ended`, drops the reply and closes the
 * window.
 */
#include "UpdateWsktImageWindow.h"

#include "AppConst.h"
#include "NetConfig.h"
#include "NetErrorBox.h"
#include "Prompter.h"
#include "ReplyGuard.h"
#include "ReplyNotice.h"
#include "ServiceEndpoint.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextLabel.h"
#include "User.h"
#include "WaitingWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// An exercise picture runs to a few hundred kilobytes, the largest the
// service is tried with to 20 MB; the limit leaves three times that, and
// the time of it at 1 Mbit/s.
ReplyGuard::Limits defaultPictureLimits()
{
    // 64 MiB is 67,108,864 bytes; the two times are one minute and ten minutes in milliseconds.
    return {qint64(64) * 1024 * 1024, 60 * 1000, 10 * 60 * 1000};
}

// Shared by every window; setDownloadLimits() changes it for all later downloads.
ReplyGuard::Limits pictureLimits = defaultPictureLimits();

QProgressBar *progressBar(const QString &name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(20);
    return bar;
}

void showBox(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text, bool plain)
{
    Prompter::Message message;
    message.parent = parent;
    message.icon = icon;
    message.title = title;
    message.text = text;
    message.buttons = QStringList{Prompter::okText};
    message.defaultButton = 0;
    message.plainText = plain;
    Prompter::current()->showMessage(message);
}

// The longest file name common file systems hold, in bytes.
constexpr int longestFileName = 255;

bool safeName(const QString &name)
{
    // Any "..", even inside a name such as "a..png", refuses it, as does a slash of either kind or
    // a leading dot.
    if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return false;
    // Measured in the bytes the file system gets, so a name of many multi-byte characters can pass
    // the character count and still be refused here.
    if (QFile::encodeName(name).size() > longestFileName)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

UpdateWsktImageWindow::UpdateWsktImageWindow(QWidget *parent)
    : BaseSimpleWindow(parent, true)
    , soapHttp(std::make_unique<SoapHttp>())
    , pictureBase(ServiceEndpoint::fromConfig().pictureBase())
    , fileBar(progressBar(QStringLiteral("fileBar")))
    , overallBar(progressBar(QStringLiteral("overallBar")))
{
    closeMode = 0;
    maximizeAllowed = false;
    setTitleText(QStringLiteral("更新图片资源"));
    showCloseButtonOnly();

    const QString white = QStringLiteral("#FFFFFF");
    auto *rowFile = new QHBoxLayout;
    rowFile->addWidget(new TextLabel(QStringLiteral("更新文件："), 11, white, 50));
    rowFile->addWidget(fileBar);
    rowFile->setContentsMargins(10, 0, 10, 10);
    auto *rowOverall = new QHBoxLayout;
    rowOverall->addWidget(new TextLabel(QStringLiteral("总体进度："), 11, white, 50));
    rowOverall->addWidget(overallBar);
    rowOverall->setContentsMargins(10, 0, 10, 10);
    auto *notice = new TextLabel(QStringLiteral("正在联网更新图片资源，请不要断开网络或关闭电脑！"), 10, white, 50);

    contentLayout->addStretch();
    contentLayout->addLayout(rowFile);
    contentLayout->addLayout(rowOverall);
    contentLayout->addStretch();
    contentLayout->addWidget(notice, 0, Qt::AlignHCenter);
    contentLayout->setContentsMargins(0, 0, 0, 10);
    setFixedSize(400, 150);

    // The SoapHttp object belongs to this window; its two signals are the only ways the list
    // exchange ends.
    connect(soapHttp.get(), &SoapHttp::signalSoapResponse, this, &UpdateWsktImageWindow::getSoapResponse);
    connect(soapHttp.get(), &SoapHttp::signalFault, this, &UpdateWsktImageWindow::getSoapFault);
}

UpdateWsktImageWindow::~UpdateWsktImageWindow()
{
    // Gone in the middle of a download: its partial file goes too.
    if (currentReply) {
        // The reply is dropped before its file is removed, so no more bytes can be written to the
        // removed file.
        dropReply();
        removeCurrentFile();
    }
    // The window may go while its client is still emitting the reply.
    soapHttp.release()->deleteLater();
}

QString UpdateWsktImageWindow::pictureFolder()
{
    return QDir(AppConst::programDir()).filePath(QStringLiteral("resource/wskt"));
}

QString UpdateWsktImageWindow::stagingFolder()
{
    return QDir(AppConst::programDir()).filePath(QStringLiteral("resource/wskt-download"));
}

void UpdateWsktImageWindow::setDownloadLimits(qint64 bytes, int callMilliseconds, int silenceMilliseconds)
{
    const ReplyGuard::Limits defaults = defaultPictureLimits();
    // A zero or negative argument restores that one default; the others are set independently.
    pictureLimits.bytes = bytes > 0 ? bytes : defaults.bytes;
    pictureLimits.call = callMilliseconds > 0 ? callMilliseconds : defaults.call;
    pictureLimits.silence = silenceMilliseconds > 0 ? silenceMilliseconds : defaults.silence;
}

bool UpdateWsktImageWindow::checkImageList(const QString &text, QStringList *names)
{
    QStringList accepted;
    // Example: "a.png||b.png" gives ["a.png", "b.png"]; "a.png|../x" gives none and false, because
    // one bad name empties the whole list.
    for (const QString &name : text.split(QLatin1Char('|'))) {
        if (name.isEmpty())
            continue;
        if (!safeName(name)) {
            accepted.clear();
            break;
        }
        accepted << name;
    }
    // The output is written even on refusal, so the caller's queue is left empty, never partly
    // filled.
    if (names)
        *names = accepted;
    return !accepted.isEmpty();
}

void UpdateWsktImageWindow::start()
{
    // A cancelled confirmation releases the window before anything is shown or sent.
    if (!NetConfig::confirm(this)) {
        deleteLater();
        return;
    }
    waitingWindow = new WaitingWindow(QStringLiteral("联网提示"), QStringLiteral("正在连接服务器，请稍候……"), this, true);
    waitingWindow->show();
    // The request goes out from the event loop after start() has returned, with the waiting window
    // already up.
    QTimer::singleShot(100, this, &UpdateWsktImageWindow::requestImageList);
}

void UpdateWsktImageWindow::requestImageList()
{
    User *user = AppConst::currentUser;
    QMap<QString, QString> arguments;
    // Without a current user, empty account and password are sent.
    arguments.insert(QStringLiteral("userid"), user ? user->account() : QString());
    arguments.insert(QStringLiteral("userpwd"), user ? user->password() : QString());
    // Must be set before sendRequest so the reply is read as "imageList" records; the response
    // takes field 0 of the last one.
    soapHttp->setDataSetForm(SoapXmlDocument::DataSetForm::records(QStringLiteral("imageList")));
    soapHttp->sendRequest(QStringLiteral("GetWsktImagesListToXml"), arguments);
}

void UpdateWsktImageWindow::getSoapFault(const QString &fault)
{
    if (waitingWindow)
        waitingWindow->close();
    NetErrorBox::showFault(this, fault);
    deleteLater();
}

void UpdateWsktImageWindow::getSoapResponse(SoapXmlDocument *xmlDoc)
{
    if (waitingWindow)
        waitingWindow->close();
    if (!xmlDoc) {
        NetErrorBox::showNoReply(this);
        deleteLater();
        return;
    }
    if (!xmlDoc->success) {
        showBox(this, Prompter::Critical, QStringLiteral("温馨提示"), ReplyNotice::forBox(xmlDoc->tip), true);
        deleteLater();
        return;
    }
    // The last list counts, its whole text.
    const QString text = xmlDoc->rows.isEmpty() ? QString() : scrambler.decodeWithKey(xmlDoc->rows.last().value(0).second);
    // Checked before anything is deleted: a bad list must not cost the
    // pictures held so far.
    if (!checkImageList(text, &queue)) {
        showBox(this, Prompter::Information, QStringLiteral("温馨提示"),
                QStringLiteral("服务器返回的图片资源列表无效，图片资源未更新！"), false);
        deleteLater();
        return;
    }

    // The new set is gathered beside the old one, which stays in use until
    // the last picture is written: a failure or an abandon leaves it whole.
    QDir staging(stagingFolder());
    // Leftovers of an earlier, interrupted run are cleared so that only this list's pictures are
    // moved in.
    staging.removeRecursively();
    QDir().mkpath(staging.path());

    // The overall bar counts pictures, so its maximum is the number of names accepted.
    overallBar->setMaximum(queue.size());
    downloadNextImage();
    // The first picture may fail at once; the window has closed then and
    // must not be shown empty.
    if (ended)
        return;
    // Runs until the last download, a failure or the user's abandon closes
    // the window, which then deletes itself: nothing of it is used after.
    exec();
}

bool UpdateWsktImageWindow::replacePictures(QString *error)
{
    QDir folder(pictureFolder());
    // mkpath(".") makes the picture folder itself, with any missing parents.
    if (!folder.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("%1: cannot be made").arg(folder.path());
        return false;
    }
    QDir staging(stagingFolder());
    const QStringList names = staging.entryList(QDir::Files | QDir::Hidden);
    // A folder in the way would stop the move half done: refuse before the
    // old pictures go.
    for (const QString &name : names) {
        const QFileInfo target(folder.filePath(name));
        // A real folder with a picture's name would make the rename fail; a symbolic link of that
        // name is removed later instead.
        if (target.isDir() && !target.isSymLink()) {
            *error = QStringLiteral("%1: is a folder").arg(target.filePath());
            return false;
        }
    }
    // Only plain files go; links and subfolders in the picture folder are left as they are.
    for (const QFileInfo &old : folder.entryInfoList(QDir::Files | QDir::NoSymLinks))
        QFile::remove(old.absoluteFilePath());
    for (const QString &name : names) {
        // A link at the target name is removed so the rename, which does not overwrite, can take
        // its place.
        if (QFileInfo(folder.filePath(name)).isSymLink())
            QFile::remove(folder.filePath(name));
        if (!QFile::rename(staging.filePath(name), folder.filePath(name))) {
            *error = QStringLiteral("%1: cannot be moved").arg(folder.filePath(name));
            return false;
        }
    }
    // Reached only when every file has moved; on an earlier return the staging folder is left for
    // failDownload() to clear.
    staging.removeRecursively();
    return true;
}

void UpdateWsktImageWindow::downloadNextImage()
{
    if (queue.isEmpty()) {
        // The last reply has already finished; dropping it here just releases it before the
        // pictures are swapped.
        dropReply();
        QString error;
        if (!replacePictures(&error)) {
            failDownload(error);
            return;
        }
        // `ended` is set before close() so that getSoapResponse() does not go on to exec() if this
        // runs from its first call.
        ended = true;
        showBox(this, Prompter::Information, QStringLiteral("温馨提示"),
                QStringLiteral("图片资源已经成功更新！您可以继续进行训练了。"), false);
        close();
        return;
    }
    const QString name = queue.first();
    const QString path = QDir(stagingFolder()).filePath(name);
    if (QFile::exists(path))
        QFile::remove(path);
    currentFile = std::make_unique<QFile>(path);
    // Unbuffered, so each write goes straight to the file and a short count in httpReadyRead()
    // reflects the disk.
    if (!currentFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failDownload(currentFile->errorString());
        return;
    }

    QUrl url(pictureBase);
    // The name is appended to the base path with no separator, so the base path must end in "/".
    // Decoded mode makes characters such as "#" or "%" in the name part of the path, encoded as
    // needed.
    url.setPath(url.path() + name, QUrl::DecodedMode);
    QNetworkRequest request(url);
    ReplyGuard::prepare(request);
    QNetworkReply *reply = networkManager.get(request);
    // Bytes go to disk as they arrive: a bounded buffer keeps a large
    // picture from piling up in memory while the disk catches up.
    reply->setReadBufferSize(ReplyGuard::streamBufferBytes);
    // The guard enforces pictureLimits on this reply; httpFinished() asks it whether a limit ended
    // the reply.
    new ReplyGuard(reply, pictureLimits);
    currentReply = reply;
    connect(reply, &QNetworkReply::errorOccurred, this, &UpdateWsktImageWindow::httpError);
    connect(reply, &QNetworkReply::finished, this, &UpdateWsktImageWindow::httpFinished);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateWsktImageWindow::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateWsktImageWindow::updateDownloadFileProgress);
}

void UpdateWsktImageWindow::httpReadyRead()
{
    if (!currentReply || !currentFile)
        return;
    // Each piece is unscrambled before it is written, so the staged file holds the decoded bytes.
    const QByteArray data = scrambler.xorBytes(currentReply->readAll());
    if (data.isEmpty())
        return;
    // Opens the file again if it has been closed since downloadNextImage().
    if (!currentFile->isOpen() && !currentFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failDownload(currentFile->errorString());
        return;
    }
    // A short write fails the whole update; failDownload() clears currentReply, which
    // httpFinished() checks.
    if (currentFile->write(data) != data.size())
        failDownload(currentFile->errorString());
}

void UpdateWsktImageWindow::updateDownloadFileProgress(qint64 bytesRead, qint64 totalBytes)
{
    // The file bar is rescaled to each reply's reported total.
    fileBar->setMaximum(static_cast<int>(totalBytes));
    fileBar->setValue(static_cast<int>(bytesRead));
}

void UpdateWsktImageWindow::httpFinished()
{
    // Only the reply now in progress may advance the queue; a finished signal from any other is
    // ignored.
    if (!currentReply || sender() != currentReply)
        return;
    // Any bytes still buffered are written before the result is judged.
    if (currentReply->error() == QNetworkReply::NoError)
        httpReadyRead();
    if (!currentReply) // the last bytes could not be written
        return;
    QNetworkReply *reply = currentReply;
    if (reply->error() != QNetworkReply::NoError) {
        const ReplyGuard *guard = ReplyGuard::of(reply);
        // When the guard ended the reply, its breach text is shown instead of the network's error
        // string.
        failDownload(guard && guard->breach() != ReplyGuard::NoBreach ? guard->breachText() : reply->errorString());
        return;
    }
    // Flushing and checking the file error before close() catches a write that failed only at the
    // end.
    currentFile->flush();
    const bool written = currentFile->error() == QFileDevice::NoError;
    currentFile->close();
    if (!written) {
        failDownload(currentFile->errorString());
        return;
    }
    currentFile.reset();
    if (!queue.isEmpty())
        queue.removeFirst();
    // Example: with three pictures, after the first the bar shows 3 - 2 = 1.
    overallBar->setValue(overallBar->maximum() - queue.size());
    // The finished reply is released before the next request, so currentReply always names a
    // single reply.
    dropReply();
    downloadNextImage();
}

void UpdateWsktImageWindow::httpError(QNetworkReply::NetworkError error)
{
    // Handled once the reply has finished.
    Q_UNUSED(error)
}

void UpdateWsktImageWindow::failDownload(const QString &error)
{
    // `ended` is set first so that getSoapResponse() sees it even when this runs inside its first
    // downloadNextImage().
    ended = true;
    dropReply();
    showBox(this, Prompter::Critical, QStringLiteral("提示"),
            QStringLiteral("更新图片资源失败，可能是网络问题，请重试！\n错误：") + ReplyNotice::forBox(error), true);
    removeCurrentFile();
    // Clearing staging leaves the picture folder exactly as it was before the update.
    QDir(stagingFolder()).removeRecursively();
    close();
}

void UpdateWsktImageWindow::closeWindow()
{
    const int choice = Prompter::ask(this, Prompter::Critical, QStringLiteral("温馨提示"),
                                     QStringLiteral("正在更新图片资源……\n\n您确定要放弃更新吗？"),
                                     {Prompter::yesText, Prompter::noText}, 1);
    // Only the first button, yes, abandons the update; any other answer keeps the download going.
    if (choice != 0)
        return;
    ended = true;
    dropReply();
    removeCurrentFile();
    QDir(stagingFolder()).removeRecursively();
    close();
}

void UpdateWsktImageWindow::dropReply()
{
    if (!currentReply)
        return;
    QNetworkReply *reply = currentReply;
    // Cleared before abort(), so a slot reached during the abort finds no current reply.
    currentReply = nullptr;
    // Disconnected first, so that aborting runs no error path of ours.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateWsktImageWindow::removeCurrentFile()
{
    if (!currentFile)
        return;
    currentFile->close();
    // The partly written picture is deleted; a later download starts the file again.
    currentFile->remove();
    currentFile.reset();
}
