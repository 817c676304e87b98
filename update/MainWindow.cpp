#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "ProcessLauncher.h"
#include "ProgramConfig.h"
#include "ProgramNames.h"
#include "Prompter.h"
#include "RegularFile.h"
#include "ReplyGuard.h"
#include "TrainerStopper.h"
#include "UpdateIni.h"
#include "UpdateList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QStorageInfo>
#include <QTextCodec>
#include <QUrl>
#include <QWindow>

#include <cerrno>

namespace {

const QString tipTitle = QStringLiteral("提示");

const QString checkFailedText = QStringLiteral(
    "检测更新失败！可能是网络有问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

const QString networkErrorText = QStringLiteral(
    "网络错误，升级失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。\n错误：");

const QString shortFileText = QStringLiteral(
    "下载失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

// Our own wording: the folder named in "update.ini" is a link, a file or
// leads out of the program folder.
const QString folderRefusedText = QStringLiteral("下载文件夹“%1”无法使用，请检查更新设置！");

// Our own wording: the list came, but the updater will not follow it.
const QString refusedListText = QStringLiteral(
    "检测更新失败！服务器的更新列表含有不安全的文件路径，已拒绝该列表，未下载任何文件。\n"
    "请稍后再次重试，若问题仍然存在，请与我们联系。");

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

const QString silentServerText = QStringLiteral("服务器长时间没有响应");
const QString tooLongText = QStringLiteral("服务器响应时间过长");
const QString tooLargeText = QStringLiteral("文件超过了允许的大小");
const QString unrequestedText = QStringLiteral("服务器发送了未经请求的压缩数据");

const int defaultSilenceTimeout = 60000;
// A list of 30,000 files (about 140 bytes a record) fits four times over in
// 4 MB; the whole list at 56 kbit/s in 5 minutes.
const qint64 defaultListSize = qint64(4) * 1024 * 1024;
const int defaultListCallTimeout = 5 * 60 * 1000;
// The list gives no file sizes: a fixed cap, four times the largest file
// the program folder holds (the trainer, about 55 MB with its debugging
// information), and the time of such a file at 0.5 Mbit/s.
const qint64 defaultFileSize = qint64(256) * 1024 * 1024;
const int defaultFileCallTimeout = 20 * 60 * 1000;
// The list may name any number of files: the whole update is bounded too.
// 1 GB holds the whole program folder (under 100 MB) ten times over, or four
// files at their own cap.
const qint64 defaultUpdateSize = qint64(1024) * 1024 * 1024;
// What the update leaves free on the disk of the download folder: the
// trainer writes its database there once it runs again.
const qint64 defaultDiskReserve = qint64(64) * 1024 * 1024;
// The longest name of one folder or file, and of a whole path, in bytes.
const int longestName = 255;
const int longestPath = 4095;

int s_silenceTimeout = defaultSilenceTimeout;
int s_listCallTimeout = defaultListCallTimeout;
int s_fileCallTimeout = defaultFileCallTimeout;
qint64 s_listSize = defaultListSize;
qint64 s_fileSize = defaultFileSize;
qint64 s_updateSize = defaultUpdateSize;
qint64 s_diskReserve = defaultDiskReserve;
qint64 s_diskFree = 0;
qint64 s_writeRoom = -1;
bool s_raisesItself = false;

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

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

// Every box of the updater shows its text as it stands: some carry a path
// or an error text from the server.
int ask(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text, const QStringList &buttons,
        int defaultButton)
{
    Prompter::Message message;
    message.parent = parent;
    message.icon = icon;
    message.title = title;
    message.text = text;
    message.buttons = buttons;
    message.defaultButton = defaultButton;
    message.plainText = true;
    return Prompter::current()->showMessage(message);
}

bool confirm(QWidget *parent, const QString &text, bool yesIsDefault)
{
    return ask(parent, Prompter::Question, tipTitle, text, {Prompter::yesText, Prompter::noText},
               yesIsDefault ? 0 : 1) == 0;
}

void tell(QWidget *parent, Prompter::Icon icon, const QString &title, const QString &text)
{
    ask(parent, icon, title, text, {Prompter::okText}, 0);
}

} // namespace

MainWindow::MainWindow(const QString &mode, const QRect &ownerFrame, QWidget *parent)
    : QMainWindow(parent)
    , owner(ownerFrame)
    , version(QStringLiteral("Ver：1.1.1"))
    , ui(std::make_unique<Ui::MainWindow>())
    , iniFile(ProgramNames::updateSettings)
    , listFile(ProgramNames::updateList)
    , batFile(ProgramNames::updateScript)
{
    ui->setupUi(this);

    setWindowIcon(QIcon(QStringLiteral(":/appImg/logo")));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);

    autoMode = mode != QLatin1String("manual");

    setWindowTitle(QStringLiteral("检查新版本"));
    ui->label_version->setText(QStringLiteral("<b>") + version + QStringLiteral("</b>"));
    ui->statusBar->hide();
    // A failure's tip runs to several lines: it wraps within the window.
    ui->labelTip->setWordWrap(true);
    setFixedSize(500, 160);

    state = 0;
    readUpdateIni();

    connect(ui->btnCheck, &QPushButton::clicked, this, &MainWindow::checkUpdate);
    connect(ui->btnUpdate, &QPushButton::clicked, this, &MainWindow::confirmUpdate);

    // Without a window manager nothing keeps a window that asks to stay on
    // top above the trainer's, and a click raises nothing: the updater
    // raises itself, and its boxes above it.
    keepOnTop.setInterval(1000);
    connect(&keepOnTop, &QTimer::timeout, this, &MainWindow::raiseAboveOthers);

    if (autoMode) {
        hide();
        checkUpdate();
    } else {
        showOverOwner();
    }

    if (QFileInfo(batFile).isFile())
        QFile::remove(batFile);
}

MainWindow::~MainWindow()
{
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

int MainWindow::currentState() const
{
    return state;
}

bool MainWindow::isRequestOut() const
{
    return reply != nullptr;
}

void MainWindow::setSilenceTimeout(int milliseconds)
{
    s_silenceTimeout = milliseconds > 0 ? milliseconds : defaultSilenceTimeout;
}

void MainWindow::setCallTimeouts(int listMilliseconds, int fileMilliseconds)
{
    s_listCallTimeout = listMilliseconds > 0 ? listMilliseconds : defaultListCallTimeout;
    s_fileCallTimeout = fileMilliseconds > 0 ? fileMilliseconds : defaultFileCallTimeout;
}

void MainWindow::setSizeLimits(qint64 listBytes, qint64 fileBytes, qint64 updateBytes)
{
    s_listSize = listBytes > 0 ? listBytes : defaultListSize;
    s_fileSize = fileBytes > 0 ? fileBytes : defaultFileSize;
    s_updateSize = updateBytes > 0 ? updateBytes : defaultUpdateSize;
}

void MainWindow::setDiskReserve(qint64 bytes)
{
    s_diskReserve = bytes > 0 ? bytes : defaultDiskReserve;
}

void MainWindow::setDiskFree(qint64 bytes)
{
    s_diskFree = qMax<qint64>(bytes, 0);
}

void MainWindow::setRaisesItself(bool always)
{
    s_raisesItself = always;
}

void MainWindow::setWriteRoom(qint64 bytes)
{
    s_writeRoom = bytes >= 0 ? bytes : -1;
}

void MainWindow::readUpdateIni()
{
    const UpdateSettings settings = UpdateIni::read(iniFile, scrambler);
    checkFileUrl = settings.checkFileUrl;
    tempDir = settings.tempDir;
    appName = settings.appName;
    processName = settings.processName;
    downloads = DownloadFolder(tempDir);
}

void MainWindow::checkUpdate()
{
    ui->btnCheck->setEnabled(false);
    ui->labelTip->setText(QStringLiteral("正在检查更新，请稍等……"));
    ui->widget->show();

    state = 1;
    listText.clear();
    downloadQueue.clear();
    scriptHash.clear();
    updateBytes = 0;
    listDecoder.reset(gbk()->makeDecoder());
    ui->progressBarDownloadFile->setValue(0);
    ui->progressBarTotal->setValue(0);

    // "config.ini" belongs to the trainer: read when it is there, never made.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (QFileInfo::exists(QString::fromLatin1(ProgramConfig::fileName)) && ProgramConfig::load(QDir::currentPath())
        && ProgramConfig::integer(Config::ProxyEnable) == 1) {
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, ProgramConfig::text(Config::ProxyHost),
                              quint16(ProgramConfig::integer(Config::ProxyPort)), ProgramConfig::text(Config::ProxyUser),
                              ProgramConfig::text(Config::ProxyPassword));
    }
    networkManager.setProxy(proxy);

    sendRequest(QUrl(checkFileUrl, QUrl::TolerantMode), s_listSize, s_listCallTimeout);
}

void MainWindow::sendRequest(const QUrl &url, qint64 sizeLimit, int callTimeout)
{
    QNetworkRequest request(url);
    ReplyGuard::prepare(request);
    reply = networkManager.get(request);
    // Both the list and the files are taken as they arrive.
    reply->setReadBufferSize(ReplyGuard::streamBufferBytes);
    // In automatic mode nobody sees the window: a server that never answers,
    // never ends or never stops must not keep the updater running.
    new ReplyGuard(reply, {sizeLimit, s_silenceTimeout, callTimeout});
    connect(reply, &QNetworkReply::readyRead, this, &MainWindow::httpReadyRead);
    // Queued: a reply that fails at a limit finishes inside its abort(),
    // which tells Qt's network thread to drop the connection only after
    // the finished signal returns. The boxes of giving up wait for the
    // user, and the connection would stay open (and the server's bytes
    // flow) for as long as they are up. A reply let go of meanwhile is no
    // longer ours to finish.
    const QPointer<QNetworkReply> sent(reply);
    connect(
        reply, &QNetworkReply::finished, this,
        [this, sent] {
            if (sent && sent == reply)
                httpFinished();
        },
        Qt::QueuedConnection);
}

QString MainWindow::failureText() const
{
    switch (ReplyGuard::breachOf(reply)) {
    case ReplyGuard::Silent:
        return silentServerText;
    case ReplyGuard::TooLong:
        return tooLongText;
    case ReplyGuard::TooLarge:
        return tooLargeText;
    case ReplyGuard::Unrequested:
        return unrequestedText;
    case ReplyGuard::NoBreach:
        break;
    }
    return reply->errorString();
}

void MainWindow::httpFinished()
{
    if (!reply)
        return;
    if (finished) {
        closeDownloadFile();
        releaseReply();
        return;
    }
    switch (state) {
    case 1:
        checkFinished();
        break;
    case 2:
        downloadFinished();
        break;
    default:
        closeDownloadFile();
        releaseReply();
        break;
    }
}

void MainWindow::httpReadyRead()
{
    if (!reply)
        return;
    // Past its limit the read fails the request, which may have ended
    // (and the reply gone) by the time it returns.
    QNetworkReply *const current = reply;
    const QByteArray data = ReplyGuard::take(current);
    if (finished || reply != current || !current->isOpen())
        return;
    if (state == 1)
        listText += listDecoder->toUnicode(data);
    else if (state == 2 && downloadFile && !data.isEmpty())
        writeDownloaded(data);
}

void MainWindow::writeDownloaded(const QByteArray &data)
{
    bytesReceived += data.size();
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
    if (s_writeRoom < 0)
        return downloadFile->write(data) == data.size() && downloadFile->flush();
    // A disk that takes only so much more, as a test sets it: what does not
    // fit fails as the system fails it.
    const qint64 fits = qMin<qint64>(s_writeRoom, data.size());
    const qint64 written = downloadFile->write(data.constData(), fits);
    const bool flushed = downloadFile->flush();
    s_writeRoom -= qMax<qint64>(written, 0);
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
    if (s_writeRoom >= 0)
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
    updateBudget = s_updateSize;
    budgetIsDisk = false;
    qint64 available = s_diskFree > 0 ? s_diskFree : -1;
    if (available < 0) {
        const QStorageInfo storage(tempDir);
        if (storage.isValid() && storage.isReady())
            available = storage.bytesAvailable();
    }
    if (available >= 0) {
        const qint64 usable = available - s_diskReserve;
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
    return budgetIsDisk ? diskFullText.arg(tempDir) : updateTooLargeText.arg(megabytes(s_updateSize));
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The program is ending (hand-over, automatic mode): the script still
    // needs the download folder.
    if (finished) {
        event->accept();
        return;
    }
    if (state == 2) {
        if (!confirm(this, QStringLiteral("检测到有新版本，正在下载文件，要放弃下载吗？"), false)) {
            event->ignore();
            return;
        }
        state = 4;
        releaseReply();
    } else if (state == 1) {
        if (!confirm(this, QStringLiteral("正在检测是否有新版本软件，要放弃检测吗？"), false)) {
            event->ignore();
            return;
        }
        releaseReply();
    }
    closeDownloadFile();
    // Never a whole folder the updater did not make.
    if (DownloadFolder::isOurs(tempDir))
        removeDir(tempDir);
    else
        downloads.removeOwnDownloads();
    if (QFileInfo(batFile).isFile())
        QFile::remove(batFile);
    // A list request still running must not bring up a box after the close.
    finished = true;
    event->accept();
}

void MainWindow::checkFinished()
{
    // The rest of the list counts against its limit like the start.
    if (reply->error() == QNetworkReply::NoError)
        listText += listDecoder->toUnicode(ReplyGuard::take(reply));
    if (reply->error() != QNetworkReply::NoError || ReplyGuard::breachOf(reply) != ReplyGuard::NoBreach) {
        releaseReply();
        // Nothing more is asked of that server for now: no connection is
        // kept open for a next request.
        networkManager.clearConnectionCache();
        listText.clear();
        if (autoMode) {
            exitProgram();
            return;
        }
        tell(this, Prompter::Critical, tipTitle, checkFailedText);
        showRedTip(checkFailedText);
        ui->btnCheck->setEnabled(true);
        state = 0;
        return;
    }

    const UpdateCheck check = UpdateList::compare(listText, readLocalList(), batFile);
    releaseReply();

    if (check.outcome == UpdateCheck::BadList) {
        // A list naming a file outside the download folder is not followed.
        qWarning() << "update list refused: it names an unsafe path" << check.badPath;
        if (autoMode) {
            exitProgram();
            return;
        }
        tell(this, Prompter::Critical, tipTitle, refusedListText);
        showRedTip(refusedListText);
        ui->btnCheck->setEnabled(true);
        state = 0;
        return;
    }

    if (check.outcome == UpdateCheck::NoUpdate) {
        if (autoMode) {
            exitProgram();
            return;
        }
        const QString text = QStringLiteral("目前已经是最新版本，无需更新！");
        tell(this, Prompter::Information, tipTitle, text);
        ui->labelTip->setText(text);
        ui->btnCheck->setEnabled(true);
        state = 0;
        return;
    }

    downloadQueue = check.queue;
    scriptHash = check.scriptHash;
    ui->progressBarTotal->setMaximum(check.totalMaximum);
    showRedTip(QStringLiteral("检测到有新的版本，要升级到新版本请点击[确认更新]按钮！"));
    ui->btnUpdate->setEnabled(true);
    state = 0;
    if (autoMode)
        showOverOwner();
}

QString MainWindow::readLocalList() const
{
    QFile local(listFile);
    // A FIFO in its place would keep the check waiting for ever: anything
    // but a regular file reads as a missing list.
    if (!RegularFile::openForReading(local))
        return QString();
    const QByteArray bytes = local.readAll();
    return bytes.isEmpty() ? QString() : gbk()->toUnicode(bytes);
}

bool MainWindow::offerStands()
{
    // Another updater (or the script of an earlier one) may have installed
    // the update since it was offered: the record says so.
    if (UpdateList::compare(listText, readLocalList(), batFile).outcome != UpdateCheck::NoUpdate)
        return true;
    downloadQueue.clear();
    const QString text = QStringLiteral("目前已经是最新版本，无需更新！");
    tell(this, Prompter::Information, tipTitle, text);
    ui->labelTip->setText(text);
    ui->btnUpdate->setEnabled(false);
    ui->btnCheck->setEnabled(true);
    state = 0;
    return false;
}

void MainWindow::downloadNext()
{
    state = 2;
    ui->btnUpdate->setEnabled(false);

    if (downloadQueue.isEmpty()) {
        handOver();
        return;
    }

    const QString path = downloadQueue.first();
    ui->labelTip->setText(QStringLiteral("正在下载文件 ") + path.toHtmlEscaped() + QStringLiteral("，请稍候……"));
    ui->widget->show();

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
    fileLimitIsBudget = budgetLeft < s_fileSize;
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

    sendRequest(downloadUrl(path), qMin(s_fileSize, budgetLeft), s_fileCallTimeout);
    connect(reply, &QNetworkReply::downloadProgress, this, &MainWindow::updateDownloadFileProgress);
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

void MainWindow::removeDir(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A link is removed, never followed: what it points at is not ours.
    if (info.isSymLink()) {
        qDebug().noquote() << QStringLiteral("删除文件：") + path;
        QFile::remove(path);
        return;
    }
    QDir dir(path);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            qDebug().noquote() << QStringLiteral("目录：") + entry.filePath();
            removeDir(entry.filePath());
        } else {
            qDebug().noquote() << QStringLiteral("删除文件：") + entry.filePath();
            QFile::remove(entry.filePath());
        }
    }
    qDebug().noquote() << (entries.isEmpty() ? QStringLiteral("删除子目录：") : QStringLiteral("删除父目录：")) + path;
    // The updater's own marker goes last, and only when nothing else is
    // left: a folder that stays is still known as the updater's.
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left == QStringList{DownloadFolder::markerName})
        QFile::remove(dir.filePath(DownloadFolder::markerName));
    dir.rmdir(dir.absolutePath());
}

void MainWindow::clearFileProgress()
{
    ui->progressBarDownloadFile->setRange(0, 100);
    ui->progressBarDownloadFile->setValue(0);
}

void MainWindow::showRedTip(const QString &text)
{
    ui->labelTip->setText(QStringLiteral("<font color='red'>") + text.toHtmlEscaped() + QStringLiteral("</font>"));
    // A failure's tip of several lines takes the room of the progress bars,
    // which have nothing to show then; the next check or download brings
    // them back. The window's width is fixed, so the tip's is known before
    // it shows.
    const QMargins margins = ui->verticalLayout->contentsMargins();
    const int width = this->width() - margins.left() - margins.right();
    const int lines = ui->labelTip->heightForWidth(width) / ui->labelTip->fontMetrics().lineSpacing();
    ui->widget->setVisible(lines < 2);
}

void MainWindow::releaseReply()
{
    if (!reply)
        return;
    QNetworkReply *const released = reply;
    reply = nullptr;
    released->disconnect(this);
    // Given up while it still runs: the connection goes with it.
    if (released->isRunning())
        released->abort();
    released->deleteLater();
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

QRect MainWindow::ownerFromArguments(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("--over=");
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefix))
            continue;
        const QStringList parts = argument.mid(prefix.size()).split(QLatin1Char(','));
        if (parts.size() != 4)
            return QRect();
        int numbers[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            numbers[i] = parts.at(i).toInt(&ok);
            if (!ok)
                return QRect();
        }
        const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
        return rect.width() > 0 && rect.height() > 0 ? rect : QRect();
    }
    return QRect();
}

void MainWindow::showOverOwner()
{
    if (!isVisible()) {
        // Centred on the trainer's window, or on the screen when started
        // alone, and whole on that screen.
        QScreen *screen = owner.isValid() ? QGuiApplication::screenAt(owner.center()) : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            QRect placed(QPoint(0, 0), frameGeometry().size());
            placed.moveCenter(owner.isValid() ? owner.center() : area.center());
            placed.moveLeft(qMax(area.left(), qMin(placed.left(), area.right() + 1 - placed.width())));
            placed.moveTop(qMax(area.top(), qMin(placed.top(), area.bottom() + 1 - placed.height())));
            move(placed.topLeft());
        }
    }
    showNormal();
    activateWindow();
    keepOnTop.start();
}

void MainWindow::raiseAboveOthers()
{
    if (!isVisible()) {
        keepOnTop.stop();
        return;
    }
    // A window manager (it draws a frame) keeps the window on top itself,
    // and may take a raise asked every second as a call for attention;
    // without one, another window shown later covers it, focused or not.
    const bool windowManager = windowHandle() && !windowHandle()->frameMargins().isNull();
    if (windowManager && !s_raisesItself)
        return;
    // Painted again too: on a plain X server the part a raise uncovers is
    // not always repainted on its own.
    raise();
    update();
    for (QWidget *box : findChildren<QWidget *>()) {
        if (box->isWindow() && box->isVisible()) {
            box->raise();
            box->update();
        }
    }
}

void MainWindow::exitProgram()
{
    finished = true;
    // Posted, so that an exit decided before the event loop runs still ends it.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
