// The updater's download: the checks before the trainer is stopped, each
// file fetched and written within its bounds, and the hand-over to the
// downloaded script.
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "ProcessLauncher.h"
#include "ReplyGuard.h"
#include "TrainerStopper.h"
#include "UpdateLimits.h"
#include "UpdaterBoxes.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QNetworkReply>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>

using namespace UpdaterBoxes;

namespace {

const QString networkErrorText = QStringLiteral(
    "网络错误，升级失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。\n错误：");

const QString shortFileText = QStringLiteral(
    "下载失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

// Our own wording: the folder named in "update.ini" is a link, a file or
// leads out of the program folder.
const QString folderRefusedText = QStringLiteral("下载文件夹“%1”无法使用，请检查更新设置！");

// Our own wording: a listed name this system cannot store.
const QString unusableNameText = QStringLiteral("文件“%1”的名称过长，无法在本机保存，升级失败！\n请稍后再次重试，若问题仍然存在，请与我们联系。");
// The widest a listed name is shown in a box, in pixels of the box's font:
// a name of hundreds of characters has no place to wrap and would run past
// the box's edge. Its start and end stay, the middle gives way; the whole
// name goes to the log.
const int widestShownName = 360;

// Our own wording: the whole update met its bound, or the disk its end.
const QString updateTooLargeText = QStringLiteral(
    "更新文件的总大小超过了允许的上限（%1 MB），升级已停止！\n请稍后再次重试，若问题仍然存在，请与我们联系。");
const QString diskFullText = QStringLiteral(
    "下载文件夹“%1”所在磁盘的剩余空间不足，升级已停止！\n请清理磁盘空间后再次重试。");
// Our own wording: a write failed because the disk filled meanwhile.
const QString diskFilledText = QStringLiteral(
    "下载文件夹“%1”所在的磁盘已满，文件无法写入，升级已停止！\n请清理磁盘空间后再次重试。");

// The longest name of one folder or file, and of a whole path, in bytes.
const int longestName = 255;
const int longestPath = 4095;

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'g', 4);
}

// Whether this system can store a listed path under the download folder.
bool nameIsUsable(const QString &path, const QString &local)
{
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (QFile::encodeName(part).size() > longestName)
            return false;
    }
    return QFile::encodeName(QFileInfo(local).absoluteFilePath()).size() <= longestPath;
}

QString shownName(const QString &path)
{
    return QFontMetrics(QApplication::font()).elidedText(path, Qt::ElideMiddle, widestShownName);
}

} // namespace

void MainWindow::confirmUpdate()
{
    if (!offerStands())
        return;
    const QString question = appName + QStringLiteral(
        "将被强行退出，建议您完成相关操作和数据保存后，手动退出软件，再开始更新。\n"
        "更新过程中，请保持网络联通，不要中断更新或关闭电脑，以避免更新失败，导致软件无法运行。\n开始进行更新吗？");
    if (!confirm(this, question, true))
        return;
    // Whatever makes the update fail before its first file is found before
    // the trainer is stopped.
    if (!prepareUpdate())
        return;
    // Blocks the window until the trainer is gone; whatever the outcome, the
    // download goes on.
    TrainerStopper(QDir::currentPath()).stop(processName);
    downloadNext();
}

bool MainWindow::prepareUpdate()
{
    if (!downloads.prepareFolder()) {
        // Nothing to retry until the folder is mended; a new check may then
        // go on.
        refuseUpdate(folderRefusedText.arg(tempDir), false);
        return false;
    }
    for (const QString &path : qAsConst(downloadQueue)) {
        if (!nameIsUsable(path, localPath(path))) {
            qWarning().noquote() << "a listed name is too long to store here:" << path;
            refuseUpdate(unusableNameText.arg(shownName(path)), false);
            return false;
        }
    }
    // The list gives no sizes: what is free bounds the update as it goes.
    updateBudget = UpdateLimits::updateSize();
    budgetIsDisk = false;
    qint64 available = UpdateLimits::diskFree() > 0 ? UpdateLimits::diskFree() : -1;
    if (available < 0) {
        const QStorageInfo storage(tempDir);
        if (storage.isValid() && storage.isReady())
            available = storage.bytesAvailable();
    }
    if (available >= 0) {
        const qint64 usable = available - UpdateLimits::diskReserve();
        if (usable <= 0) {
            refuseUpdate(diskFullText.arg(tempDir), true);
            return false;
        }
        if (updateBytes + usable < updateBudget) {
            updateBudget = updateBytes + usable;
            budgetIsDisk = true;
        }
    }
    return true;
}

QString MainWindow::budgetText() const
{
    return budgetIsDisk ? diskFullText.arg(tempDir) : updateTooLargeText.arg(megabytes(UpdateLimits::updateSize()));
}

void MainWindow::refuseUpdate(const QString &text, bool retryable)
{
    clearFileProgress();
    tell(this, Prompter::Critical, tipTitle, text);
    showRedTip(text);
    ui->btnUpdate->setEnabled(retryable);
    ui->btnCheck->setEnabled(!retryable);
    state = 0;
}

void MainWindow::downloadNext()
{
    state = 2;
    ui->btnUpdate->setEnabled(false);

    if (downloadQueue.isEmpty()) {
        ui->progressBarTotal->setFormat(QStringLiteral("%p%"));
        handOver();
        return;
    }

    const QString path = downloadQueue.first();
    ui->labelTip->setText(QStringLiteral("正在下载文件 ") + path.toHtmlEscaped() + QStringLiteral("，请稍候……"));
    ui->widget->show();
    // The bars show the file now fetched from its start, never the one
    // before it full.
    clearFileProgress();
    ui->progressBarTotal->setFormat(QStringLiteral("正在下载第 %1 个，共 %2 个")
                                        .arg(filesInUpdate - downloadQueue.size() + 1)
                                        .arg(filesInUpdate));

    if (!downloads.prepareFolder()) {
        refuseUpdate(folderRefusedText.arg(tempDir), false);
        return;
    }
    // Nothing past the bound of the whole update reaches the disk: the
    // file's own limit shrinks to what is left of it.
    const qint64 budgetLeft = updateBudget - updateBytes;
    if (budgetLeft <= 0) {
        refuseUpdate(budgetText(), budgetIsDisk);
        return;
    }
    fileLimitIsBudget = budgetLeft < UpdateLimits::fileSize();
    const QString local = localPath(path);
    // Nothing is written through a link or outside the download folder,
    // and a folder in the file's place is no file.
    if (!downloads.prepare(path) || QFileInfo(local).isDir()) {
        // Nothing of ours is there to delete, and the path may lead elsewhere.
        failFile(path, QStringLiteral("文件") + path + shortFileText, false);
        return;
    }
    const QFileInfo existing(local);
    if (existing.exists() || existing.isSymLink())
        QFile::remove(local);
    downloadFile = std::make_unique<QFile>(local);
    fileWrittenWhole = downloadFile->open(QIODevice::WriteOnly);
    // Ours from now on, even if the window closes half-way.
    downloads.noteDownloaded(path);
    bytesReceived = 0;

    sendRequest(downloadUrl(path), qMin(UpdateLimits::fileSize(), budgetLeft), UpdateLimits::fileCallTimeout());
}

void MainWindow::updateDownloadFileProgress(qint64 bytesRead, qint64 totalBytes)
{
    // The body of an error answer ("503 Service Unavailable") is no part of
    // the file: its bytes would fill the bar of a download that failed.
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        return;
    // An unknown total (-1) shows the busy bar rather than a broken range.
    ui->progressBarDownloadFile->setRange(0, int(qMax<qint64>(0, totalBytes)));
    ui->progressBarDownloadFile->setValue(int(bytesRead));
}

void MainWindow::writeDownloaded(const QByteArray &data)
{
    bytesReceived += data.size();
    // The bar follows the bytes taken, as they are taken: Qt's own progress
    // signal keeps quiet for a tenth of a second after each, and a file
    // whose bytes stop coming would stand short of what arrived.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    updateDownloadFileProgress(bytesReceived, announced.isValid() ? announced.toLongLong() : -1);
    if (!downloadFile->isOpen() && !downloadFile->open(QIODevice::WriteOnly))
        fileWrittenWhole = false;
    // Flushed as it comes, so the file on disk grows with the download.
    if (downloadFile->isOpen() && !writeToDisk(data)) {
        fileWrittenWhole = false;
        if (diskIsFull()) {
            giveUpOnFullDisk();
            return;
        }
    }
}

bool MainWindow::writeToDisk(const QByteArray &data)
{
    errno = 0;
    if (UpdateLimits::writeRoom() < 0)
        return downloadFile->write(data) == data.size() && downloadFile->flush();
    // A disk that takes only so much more, as a test sets it: what does not
    // fit fails as the system fails it.
    const qint64 fits = qMin<qint64>(UpdateLimits::writeRoom(), data.size());
    const qint64 written = downloadFile->write(data.constData(), fits);
    const bool flushed = downloadFile->flush();
    UpdateLimits::spendWriteRoom(written);
    if (fits < data.size()) {
        errno = ENOSPC;
        return false;
    }
    return written == data.size() && flushed;
}

bool MainWindow::diskIsFull() const
{
    if (errno == ENOSPC || errno == EDQUOT)
        return true;
    // The error of the system may be gone by now; the disk tells the rest.
    if (UpdateLimits::writeRoom() >= 0)
        return false;
    const QStorageInfo storage(tempDir);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0;
}

void MainWindow::giveUpOnFullDisk()
{
    qWarning().noquote() << "the disk of the download folder is full:" << downloadFile->errorString();
    const QString path = downloadQueue.first();
    closeDownloadFile();
    releaseReply();
    // What was written of the file goes at once: the disk needs the room.
    removePartial(path);
    networkManager.clearConnectionCache();
    refuseUpdate(diskFilledText.arg(tempDir), true);
}

void MainWindow::downloadFinished()
{
    httpReadyRead();
    // The last bytes met a full disk: given up already.
    if (!reply || state != 2)
        return;
    closeDownloadFile();

    const QString path = downloadQueue.first();
    const ReplyGuard::Breach breach = ReplyGuard::breachOf(reply);
    if (breach == ReplyGuard::TooLarge && fileLimitIsBudget) {
        releaseReply();
        removePartial(path);
        refuseUpdate(budgetText(), budgetIsDisk);
        return;
    }
    QString error;
    if (reply->error() != QNetworkReply::NoError || breach != ReplyGuard::NoBreach)
        error = networkErrorText + failureText();
    // Without a Content-Length the bytes that arrived are the size. A file
    // that could not be opened or written whole fails like a short one.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 expected = announced.isValid() ? announced.toLongLong() : bytesReceived;
    const QFileInfo written(localPath(path));
    // A request ended at one of its limits says so, whatever it left.
    const bool limitPassed = breach != ReplyGuard::NoBreach;
    if (!limitPassed && (!fileWrittenWhole || !written.isFile() || written.isSymLink() || written.size() < expected))
        error = QStringLiteral("文件") + path + shortFileText;

    if (!error.isEmpty()) {
        failFile(path, error, true);
        return;
    }

    qDebug().noquote() << QStringLiteral("flush文件：") + path;
    updateBytes += bytesReceived;
    downloadQueue.removeFirst();
    ui->progressBarTotal->setValue(ui->progressBarTotal->maximum() - downloadQueue.size());
    releaseReply();
    downloadNext();
}

void MainWindow::failFile(const QString &path, const QString &error, bool partial)
{
    // Nothing of the file is kept: its bar never stands full beside the box.
    clearFileProgress();
    // Given up before the box: nothing more of the file comes meanwhile.
    releaseReply();
    networkManager.clearConnectionCache();
    tell(this, Prompter::Critical, tipTitle, error);
    showRedTip(error);
    ui->btnUpdate->setEnabled(true);
    if (partial)
        removePartial(path);
    state = 0;
}

void MainWindow::removePartial(const QString &path)
{
    const QFileInfo partial(localPath(path));
    if (partial.isFile() || partial.isSymLink())
        QFile::remove(localPath(path));
}

void MainWindow::handOver()
{
    const QString downloaded = localPath(batFile);
    if (!QFileInfo(downloaded).isFile()) {
        failHandOver();
        return;
    }
    if (QFileInfo::exists(batFile) || QFileInfo(batFile).isSymLink())
        QFile::remove(batFile);
    QFile::copy(downloaded, batFile);
    QFile::remove(downloaded);
    // The script is run as it stands: only the one the server's list vouches
    // for.
    if (!handOverScriptMatches()) {
        qWarning().noquote() << "the downloaded update script does not match the update list; not run";
        QFile::remove(batFile);
        failHandOver();
        return;
    }
    ProcessLauncher::startDetached(QDir::currentPath(), QStringLiteral("/bin/sh"), {batFile});
    exitProgram();
}

bool MainWindow::handOverScriptMatches() const
{
    // A list in the plain format carries no hash: the script runs as the
    // list's own file, as every other file is installed.
    if (scriptHash.isEmpty())
        return true;
    QFile script(batFile);
    if (!script.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&script))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == scriptHash;
}

void MainWindow::failHandOver()
{
    tell(this, Prompter::Critical, QStringLiteral("温馨提示"), QStringLiteral("升级更新出现异常，无法完成新版本升级。请重试！"));
    ui->btnCheck->setEnabled(true);
    state = 0;
}

void MainWindow::clearFileProgress()
{
    ui->progressBarDownloadFile->setRange(0, 100);
    ui->progressBarDownloadFile->setValue(0);
    ui->progressBarTotal->setFormat(QStringLiteral("%p%"));
}

void MainWindow::closeDownloadFile()
{
    if (downloadFile && downloadFile->isOpen()) {
        downloadFile->flush();
        downloadFile->close();
    }
}

QString MainWindow::localPath(const QString &path) const
{
    return downloads.localPath(path);
}

QUrl MainWindow::downloadUrl(const QString &path) const
{
    const int cut = checkFileUrl.lastIndexOf(QLatin1Char('/'));
    return QUrl(checkFileUrl.left(cut + 1) + path, QUrl::TolerantMode);
}
