#pragma once

#include <QString>
#include <QStringList>

// The updater's download folder: one plain folder of the program folder,
// named by "update.ini". The updater marks a folder it makes with a hidden
// file, so that a later run still knows it as its own. Only a folder so
// marked is ever removed whole; in any other the updater removes only what
// it downloaded itself and the folders it made for that.
class DownloadFolder
{
public:
    static const QString markerName;

    explicit DownloadFolder(const QString &name = QString());

    QString name() const;

    // Whether the entry of that name (relative to the working directory) is
    // a real folder, not a link, that holds the updater's marker.
    static bool isOurs(const QString &name);

    // Makes the download folder (marked as ours) when missing. False, with
    // nothing made on the far side, when it is a link or no folder at all,
    // or does not resolve inside the working directory.
    bool prepareFolder();
    // The folder as prepareFolder() makes it, and the folders of a listed
    // path inside it. False as well when a folder on the way is a link or
    // no folder at all.
    bool prepare(const QString &path);
    // Where a listed path ("/" between folders) is written.
    QString localPath(const QString &path) const;

    // The whole folder when it is ours (isOurs()), else only what
    // removeOwnDownloads() removes. Links are removed, never followed.
    void remove();

    // A file this run writes.
    void noteDownloaded(const QString &path);
    // In a folder that is not ours: deletes this run's files and the
    // now empty folders this run made. Links are never followed.
    void removeOwnDownloads();

private:
    bool makeFolder(const QString &path);
    static void removeTree(const QString &path);

    QString m_name;
    QStringList m_downloaded;
    QStringList m_madeFolders;
};
