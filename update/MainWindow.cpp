#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "ProgramNames.h"
#include "ScriptHandOver.h"
#include "TrainerStopper.h"
#include "UpdaterBoxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>

using namespace UpdaterBoxes;

namespace {

const QString checkFailedText = QStringLiteral(
    "检测更新失败！可能是网络有问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

// Our own wording: the list came, but the updater will not follow it.
const QString refusedListText = QStringLiteral(
    "检测更新失败！服务器的更新列表含有不安全的文件路径，已拒绝该列表，未下载任何文件。\n"
    "请稍后再次重试，若问题仍然存在，请与我们联系。");

const QString upToDateText = QStringLiteral("目前已经是最新版本，无需更新！");

} // namespace

MainWindow::MainWindow(const QString &mode, const QRect &ownerFrame, QWidget *parent)
    : QMainWindow(parent)
    , presence(QDir::currentPath())
    , placement(this, ownerFrame, &presence)
    , settings(UpdateIni::read(ProgramNames::updateSettings, scrambler))
    , ui(std::make_unique<Ui::MainWindow>())
    , batFile(ProgramNames::updateScript)
    , check(&networkManager, ProgramNames::updateList, batFile)
    , download(&networkManager, settings.tempDir, settings.checkFileUrl)
{
    ui->setupUi(this);

    setWindowIcon(QIcon(QStringLiteral(":/appImg/logo")));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);

    autoMode = mode != QLatin1String("manual");

    setWindowTitle(QStringLiteral("检查新版本"));
    ui->label_version->setText(QStringLiteral("<b>Ver：1.1.1</b>"));
    ui->statusBar->hide();
    // A failure's tip runs to several lines: it wraps within the window.
    ui->labelTip->setWordWrap(true);
    setFixedSize(500, 160);

    connect(ui->btnCheck, &QPushButton::clicked, this, &MainWindow::checkUpdate);
    connect(ui->btnUpdate, &QPushButton::clicked, this, &MainWindow::confirmUpdate);
    connect(&check, &ListCheck::failed, this, &MainWindow::checkFailed);
    connect(&check, &ListCheck::found, this, &MainWindow::checkFound);
    connect(&download, &UpdateDownload::fileStarted, this, &MainWindow::fileStarted);
    connect(&download, &UpdateDownload::progress, this, &MainWindow::showFileProgress);
    connect(&download, &UpdateDownload::fileFetched, this,
            [this](int fetched) { ui->progressBarTotal->setValue(fetched); });
    connect(&download, &UpdateDownload::fetched, this, &MainWindow::handOver);
    connect(&download, &UpdateDownload::failed, this, &MainWindow::fail);

    if (autoMode) {
        hide();
        checkUpdate();
    } else {
        // Left hidden when another updater's window is the one that shows:
        // main() tells so.
        placement.show();
    }

    if (QFileInfo(batFile).isFile())
        QFile::remove(batFile);
}

MainWindow::~MainWindow() = default;

int MainWindow::currentState() const
{
    if (download.isRunning())
        return 2;
    return check.isRunning() ? 1 : 0;
}

bool MainWindow::isRequestOut() const
{
    return check.isRunning() || download.isRunning();
}

bool MainWindow::otherWindowShown() const
{
    return presence.otherWindowShown();
}

void MainWindow::checkUpdate()
{
    ui->btnCheck->setEnabled(false);
    ui->labelTip->setText(QStringLiteral("正在检查更新，请稍等……"));
    ui->widget->show();
    ui->progressBarDownloadFile->setValue(0);
    ui->progressBarTotal->setValue(0);

    download.setFiles({});
    scriptHash.clear();
    check.start(QUrl(settings.checkFileUrl, QUrl::TolerantMode));
}

void MainWindow::checkFailed()
{
    if (autoMode) {
        exitProgram();
        return;
    }
    fail(checkFailedText, false);
}

void MainWindow::checkFound(const UpdateCheck &found)
{
    if (found.outcome == UpdateCheck::BadList) {
        // A list naming a file outside the download folder is not followed.
        qWarning() << "update list refused: it names an unsafe path" << found.badPath;
        if (autoMode)
            exitProgram();
        else
            fail(refusedListText, false);
        return;
    }
    if (found.outcome == UpdateCheck::NoUpdate) {
        if (autoMode)
            exitProgram();
        else
            tellUpToDate();
        return;
    }
    download.setFiles(found.queue);
    // The total counts every file the update fetches, the hand-over script
    // too: it never stands a file behind the one being fetched.
    ui->progressBarTotal->setMaximum(download.fileCount());
    scriptHash = found.scriptHash;
    showRedTip(QStringLiteral("检测到有新的版本，要升级到新版本请点击[确认更新]按钮！"));
    ui->btnUpdate->setEnabled(true);
    // Another updater's window shows the same offer (one asked for by
    // hand): this hidden check gives way to it.
    if (autoMode && !placement.show()) {
        qInfo() << "another updater's window is open; this hidden check ends";
        exitProgram();
    }
}

void MainWindow::tellUpToDate()
{
    download.setFiles({});
    tell(this, Prompter::Information, tipTitle, upToDateText);
    ui->labelTip->setText(upToDateText);
    ui->btnUpdate->setEnabled(false);
    ui->btnCheck->setEnabled(true);
}

void MainWindow::confirmUpdate()
{
    if (!check.offerStands()) {
        tellUpToDate();
        return;
    }
    const QString question = settings.appName + QStringLiteral(
        "将被强行退出，建议您完成相关操作和数据保存后，手动退出软件，再开始更新。\n"
        "更新过程中，请保持网络联通，不要中断更新或关闭电脑，以避免更新失败，导致软件无法运行。\n开始进行更新吗？");
    if (!confirm(this, question, true))
        return;
    // Whatever makes the update fail before its first file is found before
    // the trainer is stopped.
    if (!download.prepare())
        return;
    // Blocks the window until the trainer is gone; whatever the outcome, the
    // download goes on.
    TrainerStopper(QDir::currentPath()).stop(settings.processName);
    ui->btnUpdate->setEnabled(false);
    download.start();
}

void MainWindow::fileStarted(const QString &path, int number, int count)
{
    ui->labelTip->setText(QStringLiteral("正在下载文件 ") + path.toHtmlEscaped() + QStringLiteral("，请稍候……"));
    ui->widget->show();
    // The bars show the file now fetched from its start, never the one
    // before it full.
    clearFileProgress();
    ui->progressBarTotal->setFormat(QStringLiteral("正在下载第 %1 个，共 %2 个").arg(number).arg(count));
}

void MainWindow::showFileProgress(qint64 bytesRead, qint64 totalBytes)
{
    // An unknown total (-1) shows the busy bar rather than a broken range.
    ui->progressBarDownloadFile->setRange(0, int(qMax<qint64>(0, totalBytes)));
    ui->progressBarDownloadFile->setValue(int(bytesRead));
}

void MainWindow::handOver()
{
    ui->progressBarTotal->setFormat(QStringLiteral("%p%"));
    if (ScriptHandOver::start(download.localPath(batFile), batFile, scriptHash)) {
        exitProgram();
        return;
    }
    tell(this, Prompter::Critical, QStringLiteral("温馨提示"), QStringLiteral("升级更新出现异常，无法完成新版本升级。请重试！"));
    ui->btnCheck->setEnabled(true);
}

void MainWindow::fail(const QString &text, bool retryable)
{
    clearFileProgress();
    tell(this, Prompter::Critical, tipTitle, text);
    showRedTip(text);
    ui->btnUpdate->setEnabled(retryable);
    ui->btnCheck->setEnabled(!retryable);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The program is ending (hand-over, automatic mode): the script still
    // needs the download folder.
    if (finished) {
        event->accept();
        return;
    }
    const int state = currentState();
    if (state == 2) {
        if (!confirm(this, QStringLiteral("检测到有新版本，正在下载文件，要放弃下载吗？"), false)) {
            event->ignore();
            return;
        }
    } else if (state == 1) {
        if (!confirm(this, QStringLiteral("正在检测是否有新版本软件，要放弃检测吗？"), false)) {
            event->ignore();
            return;
        }
    }
    check.abort();
    download.abort();
    download.removeDownloads();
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

void MainWindow::clearFileProgress()
{
    ui->progressBarDownloadFile->setRange(0, 100);
    ui->progressBarDownloadFile->setValue(0);
    ui->progressBarTotal->setFormat(QStringLiteral("%p%"));
}

void MainWindow::exitProgram()
{
    finished = true;
    // Posted, so that an exit decided before the event loop runs still ends it.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
