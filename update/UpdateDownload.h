#pragma once

#include "DownloadFolder.h"
#include "UpdateRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QUrl;

// The updater's download: the files a check found, fetched one by one from
// beside the server's list into the download folder, each within its own
// bound and all within the bound of the whole update and the room on the
// disk. A failure stops it where it is; started again, it goes on with the
// file that failed. Ends with fetched() once every file is there, or with
// failed() and the words for the user.
class UpdateDownload : public QObject
{
    Q_OBJECT

public:
    // folder: the download folder "update.ini" names; listUrl: the server's
    // list, beside which the files lie.
    UpdateDownload(QNetworkAccessManager *manager, const QString &folder, const QString &listUrl,
                   QObject *parent = nullptr);
    ~UpdateDownload() override;

    // The files of a new update, in order; none fetched yet.
    void setFiles(const QStringList &files);
    // The files of the update.
    int fileCount() const;

    // Whatever makes the update fail before its first file is found before
    // anything is stopped or fetched: the download folder, the listed
    // names, the free space. False after failed().
    bool prepare();
    // Fetches the files still to fetch, from the first.
    void start();
    // Whether a file's request is out: from the first one sent until
    // fetched() or failed() is told, or abort(); the next file's is sent as
    // the last one's ends.
    bool isRunning() const;
    // Stops at once; what was written stays until removeDownloads().
    void abort();
    // The download folder whole when the updater made it, else only what
    // this run wrote there. Never through a link.
    void removeDownloads();

    // Where a listed path is written.
    QString localPath(const QString &path) const;

signals:
    // The file `number` of `count` is being fetched.
    void fileStarted(const QString &path, int number, int count);
    // The bytes of the file in progress; total -1 when unknown.
    void progress(qint64 bytesRead, qint64 totalBytes);
    void fileFetched(int fetched, int count);
    void fetched();
    // retryable: the same download may be started again; else only a new
    // check helps.
    void failed(const QString &text, bool retryable);

private:
    void fetchNext();
    void readFile();
    void finishFile();
    void write(const QByteArray &data);
    // Stops the download, removes the file in progress when asked, and says
    // why.
    void fail(const QString &text, bool retryable, bool removeFile);
    void closeFile();
    void removePartial(const QString &path);
    // The bound of the whole update in the user's words.
    QString budgetText() const;
    QUrl fileUrl(const QString &path) const;

    UpdateRequest m_request;
    DownloadFolder m_folder;
    QString m_listUrl;
    QStringList m_queue;
    int m_fileCount = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_bytesReceived = 0;
    // The bytes of the files of this update already in the download folder,
    // and the most they may come to: the update's bound, or less when the
    // disk holds less (m_budgetIsDisk).
    qint64 m_updateBytes = 0;
    qint64 m_budget = 0;
    bool m_budgetIsDisk = false;
    // Whether the file in progress is bounded by what is left of the update
    // rather than by the cap of one file.
    bool m_fileLimitIsBudget = false;
    // Whether every byte of the file in progress reached the disk.
    bool m_fileWrittenWhole = false;
};
