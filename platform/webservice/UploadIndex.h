#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct UploadSummary;

// What the service keeps of the uploads received: each one's summary, in
// the order the uploads are read back (the older uploads.json first, then
// uploads/*.json by name), and the index file that holds those summaries
// between runs, so that starting reads one small file instead of every
// upload (hundreds of megabytes).
//
// The index, DIR/uploads.index, is JSON lines: a head line, then one line
// per upload naming the file it came from. A new upload's line is
// appended once its file and the accounts are written; a line that did not
// make it (a crash in between), one that is torn or damaged, and a missing
// or unreadable index only mean that the uploads they should have told of
// are read again. The folder is the truth: open() lists it (names only,
// no upload is opened), keeps what the index says of the files there, and
// leaves the rest to catchUp(), which reads them on a worker thread from
// the next turn of the event loop and then writes the index anew.
//
// A damaged upload is found by the worker: it is left as it is, and
// damaged() says which; the summaries then stay incomplete.
class UploadIndex : public QObject
{
    Q_OBJECT

public:
    explicit UploadIndex(const QString &dataDir, QObject *parent = nullptr);
    ~UploadIndex() override;

    // Reads the index and lists the folder. False with error only when the
    // uploads folder cannot be listed.
    bool open(QString *error);
    // From the next turn of the event loop: reads what the index lacked,
    // off the loop, then writes the index when it was not whole.
    void catchUp();

    // Whether every upload's summary is known.
    bool isComplete() const;
    // Every upload's summary, oldest first; whole once isComplete().
    QList<UploadSummary> summaries() const;
    // Called on the loop once every summary is known, or once an upload
    // is found damaged; at once when that is so already.
    void whenComplete(std::function<void()> done);
    bool isDamaged() const;

    // The number after the highest of the numbered upload files.
    int nextNumber() const;
    // An upload stored in uploads/name (its file and the accounts written).
    void add(const QString &name, const UploadSummary &summary);

    // For tests: called on the worker with an upload's path under the data
    // folder ("uploads/00000001.json", "uploads.json") before it is read.
    // Set before open().
    void setBeforeReading(std::function<void(const QString &)> hook);

    static QString fileName();

signals:
    void damaged(const QString &error);

private:
    struct Entry;
    struct Read;

    void begin();
    void work(std::vector<std::pair<int, QString>> jobs);
    void settle(int entry, const QList<UploadSummary> &summaries);
    void fail(const QString &error);
    void finish();
    bool writeIndex();
    bool appendLine(const QByteArray &line);
    QByteArray head() const;
    QString path(const QString &relative) const;

    const QString m_dir;
    std::vector<Entry> m_entries;
    int m_unknown = 0;
    // The index file says less, or other, than m_entries: written anew
    // once every summary is known.
    bool m_behind = true;
    bool m_damaged = false;
    bool m_begun = false;
    int m_nextNumber = 1;
    // The older uploads.json's size and modification time, as the index
    // holds them.
    qint64 m_olderSize = -1;
    qint64 m_olderModified = -1;
    std::vector<std::function<void()>> m_waiting;

    std::function<void(const QString &)> m_beforeReading;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
