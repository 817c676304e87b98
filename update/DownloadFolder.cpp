#include "DownloadFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString DownloadFolder::markerName = QStringLiteral(".update-downloads");

DownloadFolder::DownloadFolder(const QString &name)
    : m_name(name)
{
}

QString DownloadFolder::name() const
{
    return m_name;
}

bool DownloadFolder::isOurs(const QString &name)
{
    const QFileInfo folder(name);
    if (name.isEmpty() || folder.isSymLink() || !folder.isDir())
        return false;
    const QFileInfo marker(name + QLatin1Char('/') + markerName);
    return marker.isFile() && !marker.isSymLink();
}

bool DownloadFolder::prepareFolder()
{
    const QFileInfo top(m_name);
    if (m_name.isEmpty() || top.isSymLink())
        return false;
    if (!top.exists()) {
        if (!makeFolder(m_name))
            return false;
        QFile marker(m_name + QLatin1Char('/') + markerName);
        if (!marker.open(QIODevice::WriteOnly))
            return false;
    } else if (!top.isDir()) {
        return false;
    }
    // A plain name that is no link cannot leave the working directory;
    // checked all the same, since everything below is written through it.
    const QString inside = QFileInfo(QFileInfo(m_name).canonicalFilePath()).path();
    return inside == QDir::current().canonicalPath();
}

bool DownloadFolder::prepare(const QString &path)
{
    if (!prepareFolder())
        return false;
    QString folder = m_name;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(folder);
        if (info.isSymLink())
            return false;
        if (!info.exists()) {
            if (!makeFolder(folder))
                return false;
        } else if (!info.isDir()) {
            return false;
        }
    }
    return true;
}

QString DownloadFolder::localPath(const QString &path) const
{
    return m_name + QLatin1Char('/') + path;
}

void DownloadFolder::noteDownloaded(const QString &path)
{
    const QString local = localPath(path);
    if (!m_downloaded.contains(local))
        m_downloaded << local;
}

void DownloadFolder::removeOwnDownloads()
{
    for (const QString &file : qAsConst(m_downloaded)) {
        const QFileInfo info(file);
        if (info.isFile() && !info.isSymLink())
            QFile::remove(file);
    }
    m_downloaded.clear();
    // Deepest first; a folder that holds anything else stays.
    for (int i = m_madeFolders.size() - 1; i >= 0; --i) {
        const QFileInfo info(m_madeFolders.at(i));
        if (info.isDir() && !info.isSymLink())
            QDir().rmdir(m_madeFolders.at(i));
    }
    m_madeFolders.clear();
}

void DownloadFolder::remove()
{
    // Never a whole folder the updater did not make.
    if (isOurs(m_name))
        removeTree(m_name);
    else
        removeOwnDownloads();
}

void DownloadFolder::removeTree(const QString &path)
{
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
            removeTree(entry.filePath());
        } else {
            qDebug().noquote() << QStringLiteral("删除文件：") + entry.filePath();
            QFile::remove(entry.filePath());
        }
    }
    qDebug().noquote() << (entries.isEmpty() ? QStringLiteral("删除子目录：") : QStringLiteral("删除父目录：")) + path;
    // The updater's own marker goes last, and only when nothing else is
    // left: a folder that stays is still known as the updater's.
    const QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left == QStringList{markerName})
        QFile::remove(dir.filePath(markerName));
    dir.rmdir(dir.absolutePath());
}

bool DownloadFolder::makeFolder(const QString &path)
{
    if (!QDir().mkdir(path))
        return false;
    m_madeFolders << path;
    return true;
}
