#pragma once

#include <QFile>
#include <QString>

#include <climits>
#include <memory>

// Where request bodies too large for memory are kept while they arrive and
// while their call is answered: a folder of the data folder ("bodies"),
// one file per body, readable by the service's user alone. A file is made
// new (never one already there, never through a link), and removed when
// the last holder lets it go; what a run before left behind is removed
// when the service starts.
class BodySpool
{
public:
    explicit BodySpool(const QString &folder = QString());

    QString folder() const;
    void setFolder(const QString &folder);
    // Makes the folder, owner-only, and empties it. False when it cannot.
    bool prepare();
    // A new, empty file, open to write and read; null when none can be made
    // (or the folder was not prepared).
    std::shared_ptr<QFile> create() const;
    // Writes all of data, or says it could not (the disk is full).
    bool write(QFile &file, const char *data, qint64 size) const;
    // The bytes the folder's file system has free for us.
    qint64 freeSpace() const;
    // For tests: a file's writes fail past this many bytes, as on a full
    // disk.
    void setWriteLimit(qint64 bytes);

private:
    QString m_folder;
    bool m_prepared = false;
    qint64 m_writeLimit = LLONG_MAX;
};
