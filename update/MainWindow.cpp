#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "ProgramNames.h"
#include "ReplyGuard.h"
#include "UpdateLimits.h"
#include "UpdaterBoxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QNetworkReply>
#include <QPointer>
#include <QTextCodec>

using namespace UpdaterBoxes;

namespace {

const QString silentServerText = QStringLiteral("服务器长时间没有响应");
const QString tooLongText = QStringLiteral("服务器响应时间过长");
const QString tooLargeText = QStringLiteral("文件超过了允许的大小");
const QString unrequestedText = QStringLiteral("服务器发送了未经请求的压缩数据");

} // namespace

MainWindow::MainWindow(const QString &mode, const QRect &ownerFrame, QWidget *parent)
    : QMainWindow(parent)
    , presence(QDir::currentPath())
    , placement(this, ownerFrame, &presence)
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
    UpdateLimits::setSilenceTimeout(milliseconds);
}

void MainWindow::setCallTimeouts(int listMilliseconds, int fileMilliseconds)
{
    UpdateLimits::setCallTimeouts(listMilliseconds, fileMilliseconds);
}

void MainWindow::setSizeLimits(qint64 listBytes, qint64 fileBytes, qint64 updateBytes)
{
    UpdateLimits::setSizeLimits(listBytes, fileBytes, updateBytes);
}

void MainWindow::setDiskReserve(qint64 bytes)
{
    UpdateLimits::setDiskReserve(bytes);
}

void MainWindow::setDiskFree(qint64 bytes)
{
    UpdateLimits::setDiskFree(bytes);
}

void MainWindow::setRaisesItself(bool always)
{
    WindowPlacement::setRaisesItself(always);
}

void MainWindow::setWriteRoom(qint64 bytes)
{
    UpdateLimits::setWriteRoom(bytes);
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
    new ReplyGuard(reply, {sizeLimit, UpdateLimits::silenceTimeout(), callTimeout});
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

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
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

QRect MainWindow::ownerFromArguments(const QStringList &arguments)
{
    return WindowPlacement::ownerFromArguments(arguments);
}

void MainWindow::showOverOwner()
{
    placement.show();
}

void MainWindow::exitProgram()
{
    finished = true;
    // Posted, so that an exit decided before the event loop runs still ends it.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
