#include "UpdateDownload.h"

#include "DownloadDisk.h"
#include "UpdateLimits.h"
#include "UpdaterBoxes.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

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

// Our own wording: a listed name this system cannot store. The whole name
// goes to the log.
const QString unusableNameText = QStringLiteral("文件“%1”的名称过长，无法在本机保存，升级失败！\n请稍后再次重试，若问题仍然存在，请与我们联系。");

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

QString shortFile(const QString &path)
{
    return QStringLiteral("文件") + path + shortFileText;
}

} // namespace

UpdateDownload::UpdateDownload(QNetworkAccessManager *manager, const QString &folder, const QString &listUrl,
                               QObject *parent)
    : QObject(parent)
    , m_request(manager)
    , m_folder(folder)
    , m_listUrl(listUrl)
{
    connect(&m_request, &UpdateRequest::readyRead, this, &UpdateDownload::readFile);
    connect(&m_request, &UpdateRequest::finished, this, &UpdateDownload::finishFile);
}

UpdateDownload::~UpdateDownload()
{
    abort();
}

void UpdateDownload::setFiles(const QStringList &files)
{
    m_queue = files;
    m_fileCount = files.size();
    m_updateBytes = 0;
}

int UpdateDownload::fileCount() const
{
    return m_fileCount;
}

bool UpdateDownload::prepare()
{
    if (!m_folder.prepareFolder()) {
        // Nothing to retry until the folder is mended; a new check may then
        // go on.
        fail(folderRefusedText.arg(m_folder.name()), false, false);
        return false;
    }
    for (const QString &path : qAsConst(m_queue)) {
        if (!nameIsUsable(path, localPath(path))) {
            qWarning().noquote() << "a listed name is too long to store here:" << path;
            fail(unusableNameText.arg(UpdaterBoxes::shownName(path)), false, false);
            return false;
        }
    }
    // The list gives no sizes: what is free bounds the update as it goes.
    m_budget = UpdateLimits::updateSize();
    m_budgetIsDisk = false;
    qint64 available = UpdateLimits::diskFree() > 0 ? UpdateLimits::diskFree() : -1;
    if (available < 0) {
        const QStorageInfo storage(m_folder.name());
        if (storage.isValid() && storage.isReady())
            available = storage.bytesAvailable();
    }
    if (available >= 0) {
        const qint64 usable = available - UpdateLimits::diskReserve();
        if (usable <= 0) {
            fail(diskFullText.arg(m_folder.name()), true, false);
            return false;
        }
        if (m_updateBytes + usable < m_budget) {
            m_budget = m_updateBytes + usable;
            m_budgetIsDisk = true;
        }
    }
    return true;
}

void UpdateDownload::start()
{
    fetchNext();
}

bool UpdateDownload::isRunning() const
{
    return m_request.isOut();
}

void UpdateDownload::abort()
{
    closeFile();
    m_request.release();
}

void UpdateDownload::removeDownloads()
{
    closeFile();
    m_folder.remove();
}

QString UpdateDownload::localPath(const QString &path) const
{
    return m_folder.localPath(path);
}

void UpdateDownload::fetchNext()
{
    if (m_queue.isEmpty()) {
        m_request.release();
        emit fetched();
        return;
    }
    const QString path = m_queue.first();
    emit fileStarted(path, m_fileCount - m_queue.size() + 1, m_fileCount);

    if (!m_folder.prepareFolder()) {
        fail(folderRefusedText.arg(m_folder.name()), false, false);
        return;
    }
    // Nothing past the bound of the whole update reaches the disk: the
    // file's own limit shrinks to what is left of it.
    const qint64 budgetLeft = m_budget - m_updateBytes;
    if (budgetLeft <= 0) {
        fail(budgetText(), m_budgetIsDisk, false);
        return;
    }
    m_fileLimitIsBudget = budgetLeft < UpdateLimits::fileSize();
    const QString local = localPath(path);
    // Nothing is written through a link or outside the download folder,
    // and a folder in the file's place is no file.
    if (!m_folder.prepare(path) || QFileInfo(local).isDir()) {
        // Nothing of ours is there to delete, and the path may lead elsewhere.
        fail(shortFile(path), true, false);
        return;
    }
    const QFileInfo existing(local);
    if (existing.exists() || existing.isSymLink())
        QFile::remove(local);
    m_file = std::make_unique<QFile>(local);
    m_fileWrittenWhole = m_file->open(QIODevice::WriteOnly);
    // Ours from now on, even if the window closes half-way.
    m_folder.noteDownloaded(path);
    m_bytesReceived = 0;

    m_request.send(fileUrl(path), qMin(UpdateLimits::fileSize(), budgetLeft), UpdateLimits::fileCallTimeout());
}

void UpdateDownload::readFile()
{
    QByteArray data;
    if (m_request.take(&data) && m_file && !data.isEmpty())
        write(data);
}

void UpdateDownload::write(const QByteArray &data)
{
    m_bytesReceived += data.size();
    // The bar follows the bytes taken, as they are taken: Qt's own progress
    // signal keeps quiet for a tenth of a second after each, and a file
    // whose bytes stop coming would stand short of what arrived. The body
    // of an error answer ("503 Service Unavailable") is no part of the
    // file: its bytes would fill the bar of a download that failed.
    const int status = m_request.status();
    if (status >= 200 && status <= 299)
        emit progress(m_bytesReceived, m_request.announcedLength());
    // Flushed as it comes, so the file on disk grows with the download. A
    // file that could not be opened fails as a short one at its end: none
    // of its bytes are written meanwhile.
    if (!m_file->isOpen())
        return;
    const DownloadDisk::Outcome written = DownloadDisk::current().write(*m_file, data);
    if (written != DownloadDisk::Written) {
        m_fileWrittenWhole = false;
        if (written == DownloadDisk::Full) {
            qWarning().noquote() << "the disk of the download folder is full:" << m_file->errorString();
            // What was written of the file goes at once: the disk needs the
            // room.
            fail(diskFilledText.arg(m_folder.name()), true, true);
        }
    }
}

void UpdateDownload::finishFile()
{
    readFile();
    // The last bytes met a full disk: given up already.
    if (!m_request.isOut())
        return;
    closeFile();

    const QString path = m_queue.first();
    const ReplyGuard::Breach breach = m_request.breach();
    if (breach == ReplyGuard::TooLarge && m_fileLimitIsBudget) {
        fail(budgetText(), m_budgetIsDisk, true);
        return;
    }
    QString error;
    if (m_request.failed())
        error = networkErrorText + m_request.failureText();
    // Without a Content-Length the bytes that arrived are the size. A file
    // that could not be opened or written whole fails like a short one.
    const qint64 announced = m_request.announcedLength();
    const qint64 expected = announced >= 0 ? announced : m_bytesReceived;
    const QFileInfo written(localPath(path));
    // A request ended at one of its limits says so, whatever it left.
    const bool limitPassed = breach != ReplyGuard::NoBreach;
    if (!limitPassed && (!m_fileWrittenWhole || !written.isFile() || written.isSymLink() || written.size() < expected))
        error = shortFile(path);
    if (!error.isEmpty()) {
        fail(error, true, true);
        return;
    }

    qDebug().noquote() << QStringLiteral("flush文件：") + path;
    m_updateBytes += m_bytesReceived;
    m_queue.removeFirst();
    // The request is let go of as the next one is sent, or as the whole
    // download ends: the download runs for as long as one is out.
    emit fileFetched(m_fileCount - m_queue.size(), m_fileCount);
    fetchNext();
}

void UpdateDownload::fail(const QString &text, bool retryable, bool removeFile)
{
    closeFile();
    // Given up before the user is told: nothing more of the file comes
    // meanwhile, and no connection stays open.
    m_request.giveUp();
    if (removeFile)
        removePartial(m_queue.first());
    emit failed(text, retryable);
}

void UpdateDownload::closeFile()
{
    if (m_file && m_file->isOpen()) {
        m_file->flush();
        m_file->close();
    }
}

void UpdateDownload::removePartial(const QString &path)
{
    const QFileInfo partial(localPath(path));
    if (partial.isFile() || partial.isSymLink())
        QFile::remove(localPath(path));
}

QString UpdateDownload::budgetText() const
{
    return m_budgetIsDisk ? diskFullText.arg(m_folder.name())
                          : updateTooLargeText.arg(megabytes(UpdateLimits::updateSize()));
}

QUrl UpdateDownload::fileUrl(const QString &path) const
{
    const int cut = m_listUrl.lastIndexOf(QLatin1Char('/'));
    return QUrl(m_listUrl.left(cut + 1) + path, QUrl::TolerantMode);
}
