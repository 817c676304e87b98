// The updater's check: its settings, the server's list against the local
// record, and what each outcome shows in either mode.
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include "ProgramConfig.h"
#include "RegularFile.h"
#include "ReplyGuard.h"
#include "UpdateIni.h"
#include "UpdateLimits.h"
#include "UpdateList.h"
#include "UpdaterBoxes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTextCodec>
#include <QUrl>

using namespace UpdaterBoxes;

namespace {

const QString checkFailedText = QStringLiteral(
    "检测更新失败！可能是网络有问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

// Our own wording: the list came, but the updater will not follow it.
const QString refusedListText = QStringLiteral(
    "检测更新失败！服务器的更新列表含有不安全的文件路径，已拒绝该列表，未下载任何文件。\n"
    "请稍后再次重试，若问题仍然存在，请与我们联系。");

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

} // namespace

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

    sendRequest(QUrl(checkFileUrl, QUrl::TolerantMode), UpdateLimits::listSize(), UpdateLimits::listCallTimeout());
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
    filesInUpdate = downloadQueue.size();
    // The total counts every file the update fetches, the hand-over script
    // too: it never stands a file behind the one being fetched.
    ui->progressBarTotal->setMaximum(filesInUpdate);
    scriptHash = check.scriptHash;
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
