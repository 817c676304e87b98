/*
 * Keeps one summary list per upload file on the loop's thread, seeded by open() from the index
 * file and the folder listing, and filled in by a worker thread that catchUp() starts for the
 * files the index did not cover. The worker hands each result back with a queued call to settle(),
 * or stops at the first damaged file with fail(). Once the last unknown entry settles, finish()
 * rewrites the index if it differs from the entries and runs the waiting callbacks. Later uploads
 * come through add(), which appends a single line while the index is in step, and otherwise
 * rewrites the whole file.
 */
#include "UploadIndex.h"

#include "ServiceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Its lines may name this file many times, one per upload in its array; every other file has
// exactly one line.
const QString olderName = QStringLiteral("uploads.json");
// The index's largest line is a few hundred bytes; one far longer is not ours.
constexpr qint64 largestLine = 64 * 1024;

// A summary becomes one compact JSON object ended by a newline, so the index is read back by
// splitting on '\n'.
QByteArray lineOf(const QString &file, const UploadSummary &summary)
{
    const QJsonObject object{{QStringLiteral("file"), file},
                             {QStringLiteral("userid"), summary.userid},
                             {QStringLiteral("time"), summary.time},
                             {QStringLiteral("speedlevel"), summary.speedlevel},
                             {QStringLiteral("levelTests"), summary.levelTests},
                             {QStringLiteral("levelSum"), summary.levelSum}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The number of an upload's file ("00000012.json"), or 0.
int numberOf(const QString &name)
{
    // At most nine digits, so toInt cannot overflow an int: "00000012.json" gives 12, while
    // "12.txt" or a ten-digit name gives 0 and leaves nextNumber() unmoved.
    static const QRegularExpression numbered(QStringLiteral("^(\\d{1,9})\\.json$"));
    const QRegularExpressionMatch match = numbered.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// One line of the index: false when it is not one the index writes.
bool summaryOf(const QByteArray &line, QString *file, UploadSummary *summary)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QJsonValue levelTests = object.value(QStringLiteral("levelTests"));
    const QJsonValue levelSum = object.value(QStringLiteral("levelSum"));
    for (const char *key : {"file", "userid", "time", "speedlevel"}) {
        if (!object.value(QLatin1String(key)).isString())
            return false;
    }
    // Both counts must be JSON numbers, and a negative test count is refused, so a line with
    // "levelTests": -1 makes its upload be read again.
    if (!levelTests.isDouble() || !levelSum.isDouble() || levelTests.toInt(-1) < 0)
        return false;
    *file = object.value(QStringLiteral("file")).toString();
    summary->userid = object.value(QStringLiteral("userid")).toString();
    summary->time = object.value(QStringLiteral("time")).toString();
    // A speedlevel longer than maxSpeedlevel is cut rather than refused.
    summary->speedlevel = object.value(QStringLiteral("speedlevel")).toString().left(UploadSummary::maxSpeedlevel);
    summary->levelTests = levelTests.toInt();
    summary->levelSum = levelSum.toInt();
    // A line with an empty file name counts as damaged even when every other field checks out.
    return !file->isEmpty();
}

// The whole of a regular file (or of the one a link names), never waiting
// on what is not one: a FIFO would hold the reader until a writer came.
bool readWhole(const QString &path, QByteArray *content)
{
    // O_NONBLOCK lets the open of a FIFO return at once, and the fstat that follows then refuses
    // anything that is not a regular file.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info = {};
    QFile file;
    // Once QFile has opened the descriptor with AutoCloseHandle it owns it, so only the failure
    // path closes it by hand.
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    *content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

// known is false while the file still has to be read by the worker; summaries then stays empty.
struct UploadIndex::Entry
{
    QString name; // uploads.json, or a file in uploads/
    bool known = false;
    QList<UploadSummary> summaries;
};

UploadIndex::UploadIndex(const QString &dataDir, QObject *parent)
    : QObject(parent)
    , m_dir(dataDir)
{
}

UploadIndex::~UploadIndex()
{
    // The worker checks m_stop between files, so the join waits for at most the file being read.
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

QString UploadIndex::fileName()
{
    return QStringLiteral("uploads.index");
}

QString UploadIndex::path(const QString &relative) const
{
    return QDir(m_dir).filePath(relative);
}

void UploadIndex::setBeforeReading(std::function<void(const QString &)> hook)
{
    m_beforeReading = std::move(hook);
}

// Every call starts from nothing: entries, the unknown count and m_behind are all reset before the
// index is read again.
bool UploadIndex::open(QString *error)
{
    m_entries.clear();
    m_unknown = 0;
    m_behind = false;

    // What the index says, by file; the older uploads.json's lines only
    // count when the file is still the one the head names.
    QHash<QString, QList<UploadSummary>> said;
    qint64 olderSize = -1;
    qint64 olderModified = -1;
    QByteArray content;
    if (readWhole(path(fileName()), &content)) {
        const QList<QByteArray> lines = content.split('\n');
        // An index that is missing or unreadable gives an empty first line here, whose head lacks
        // uploadIndex 1.
        const QJsonObject head = QJsonDocument::fromJson(lines.first()).object();
        if (head.value(QStringLiteral("uploadIndex")).toInt() == 1) {
            const QJsonObject older = head.value(QStringLiteral("older")).toObject();
            if (!older.isEmpty()) {
                // A missing size or time becomes -1, which no existing file matches, so
                // uploads.json is then read again.
                olderSize = qint64(older.value(QStringLiteral("size")).toDouble(-1));
                olderModified = qint64(older.value(QStringLiteral("modified")).toDouble(-1));
            }
            for (int i = 1; i < lines.size(); ++i) {
                // The index ends with its last line's newline.
                if (i + 1 == lines.size() && lines.at(i).isEmpty())
                    break;
                QString file;
                UploadSummary summary;
                // A line torn by a crash, or damaged: its upload is read again.
                if (lines.at(i).size() > largestLine || !summaryOf(lines.at(i), &file, &summary)) {
                    m_behind = true;
                    continue;
                }
                // Duplicate lines for uploads.json all append to its list; for any other file the
                // first line is kept and later ones are dropped. For example, two lines for
                // "00000003.json" keep the first and set m_behind.
                QList<UploadSummary> &summaries = said[file];
                // A file's own line twice: a rewrite was lost halfway.
                if (file != olderName && !summaries.isEmpty()) {
                    m_behind = true;
                    continue;
                }
                summaries.append(summary);
            }
        } else {
            m_behind = true;
        }
    } else {
        m_behind = true;
    }

    const QFileInfo older(path(olderName));
    if (older.exists()) {
        Entry entry;
        entry.name = olderName;
        // The lines count only when the file's size and millisecond modification time equal those
        // the head recorded; any other change marks the entry unknown.
        entry.known = olderSize == older.size() && olderModified == older.lastModified().toMSecsSinceEpoch();
        if (entry.known) {
            entry.summaries = said.value(olderName);
            m_olderSize = olderSize;
            m_olderModified = olderModified;
        } else {
            m_behind = true;
            ++m_unknown;
        }
        m_entries.push_back(entry);
    } else if (olderSize >= 0 || said.contains(olderName)) {
        m_behind = true;
    }
    // What remains in said after this and the folder loop are lines for files that are no longer
    // there.
    said.remove(olderName);

    const QDir folder(path(QStringLiteral("uploads")));
    // A folder that does not exist is not an error: it yields no entries.
    if (folder.exists() && !folder.isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(folder.path());
        return false;
    }
    // Sorting by name puts numbered uploads in order, so summaries() returns them oldest first
    // after uploads.json.
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    m_nextNumber = 1;
    for (const QString &name : names) {
        m_nextNumber = qMax(m_nextNumber, numberOf(name) + 1);
        Entry entry;
        entry.name = name;
        const auto it = said.find(name);
        if (it != said.end()) {
            entry.known = true;
            entry.summaries = *it;
            said.erase(it);
        } else {
            m_behind = true;
            ++m_unknown;
        }
        m_entries.push_back(entry);
    }
    // Lines of files no longer there.
    if (!said.isEmpty())
        m_behind = true;
    return true;
}

void UploadIndex::catchUp()
{
    // Deferring to the next loop turn lets the caller connect damaged() and register
    // whenComplete() first.
    QTimer::singleShot(0, this, &UploadIndex::begin);
}

void UploadIndex::begin()
{
    // Guards against a second catchUp(), which would assign over a thread that is still joinable.
    if (m_begun)
        return;
    m_begun = true;
    std::vector<std::pair<int, QString>> jobs;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (!m_entries[size_t(i)].known)
            jobs.emplace_back(i, m_entries[size_t(i)].name);
    }
    // The worker starts even when there are no jobs, because it also narrows the permissions of
    // every upload.
    m_worker = std::thread([this, jobs = std::move(jobs)]() mutable { work(std::move(jobs)); });
    // With nothing to read, the index is written and the waiters are run here instead of from
    // settle().
    if (m_unknown == 0)
        finish();
}

struct UploadIndex::Read
{
    QList<UploadSummary> summaries;
    QString error;
};

void UploadIndex::work(std::vector<std::pair<int, QString>> jobs)
{
    for (const auto &job : jobs) {
        if (m_stop)
            return;
        const bool isOlder = job.second == olderName;
        const QString relative = isOlder ? olderName : QStringLiteral("uploads/") + job.second;
        const QString file = path(relative);
        if (m_beforeReading)
            m_beforeReading(relative);
        Read read;
        QByteArray content;
        // A file removed after the listing gives no error and is settled with no summaries.
        if (!readWhole(file, &content)) {
            // One taken away since the folder was listed is no longer
            // there to be read: left out, as it would be after a restart.
            if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
                read.error = QStringLiteral("cannot read %1").arg(file);
        } else {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
            // The raw bytes are dropped as soon as they are parsed, so only the parsed document
            // stays in memory.
            content = QByteArray();
            if (document.isNull()) {
                read.error = QStringLiteral("%1 is damaged: %2").arg(file, parseError.errorString());
            } else if (isOlder ? !document.isArray() : !document.isObject()) {
                read.error = QStringLiteral("%1 is damaged").arg(file);
            } else if (isOlder) {
                for (const QJsonValue &value : document.array())
                    read.summaries.append(UploadSummary::of(value.toObject()));
            } else {
                read.summaries.append(UploadSummary::of(document.object()));
            }
        }
        if (m_stop)
            return;
        // Settled on the loop's thread; dropped with this object if it goes
        // first.
        const int entry = job.first;
        // The first damaged file ends the worker: later files stay unknown and the permissions
        // loop below is never reached.
        if (!read.error.isEmpty()) {
            QMetaObject::invokeMethod(this, [this, error = read.error] { fail(error); }, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, entry, summaries = read.summaries] { settle(entry, summaries); }, Qt::QueuedConnection);
    }

    // A folder made by hand or by an older service may hold uploads open
    // to everyone. The folder itself was narrowed at the start, which
    // already keeps others out; each file is narrowed here, off the loop,
    // as it costs a call per upload.
    const QDir folder(path(QStringLiteral("uploads")));
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (m_stop)
            return;
        // Only the owner may read and write each upload afterwards.
        QFile::setPermissions(folder.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
}

void UploadIndex::settle(int entry, const QList<UploadSummary> &summaries)
{
    // A result is ignored once the index is damaged, and a second result for an entry that is
    // already known is ignored as well.
    Entry &settled = m_entries[size_t(entry)];
    if (settled.known || m_damaged)
        return;
    settled.known = true;
    settled.summaries = summaries;
    // The size and time are taken now, when the result settles, and go into the next head so that
    // a later open() can trust these lines.
    if (settled.name == olderName) {
        const QFileInfo older(path(olderName));
        m_olderSize = older.size();
        m_olderModified = older.lastModified().toMSecsSinceEpoch();
    }
    // The count drops once per settled job; reaching zero is what completes the index.
    if (--m_unknown == 0)
        finish();
}

void UploadIndex::fail(const QString &error)
{
    m_damaged = true;
    emit damaged(error);
    // The list is swapped out before it runs, so a callback that calls whenComplete() again is
    // kept for later and does not change the list being walked.
    for (const std::function<void()> &done : std::exchange(m_waiting, {}))
        done();
}

void UploadIndex::finish()
{
    // m_behind stays true when the write fails, so the next add() tries a full rewrite again.
    if (m_behind)
        m_behind = !writeIndex();
    for (const std::function<void()> &done : std::exchange(m_waiting, {}))
        done();
}

bool UploadIndex::isComplete() const
{
    return m_unknown == 0;
}

bool UploadIndex::isDamaged() const
{
    return m_damaged;
}

QList<UploadSummary> UploadIndex::summaries() const
{
    QList<UploadSummary> all;
    for (const Entry &entry : m_entries)
        all.append(entry.summaries);
    return all;
}

void UploadIndex::whenComplete(std::function<void()> done)
{
    // A damaged index never completes, so its callbacks run at once instead of waiting forever.
    if (isComplete() || m_damaged)
        done();
    else
        m_waiting.push_back(std::move(done));
}

int UploadIndex::nextNumber() const
{
    return m_nextNumber;
}

void UploadIndex::add(const QString &name, const UploadSummary &summary)
{
    Entry entry;
    entry.name = name;
    entry.known = true;
    entry.summaries.append(summary);
    m_entries.push_back(entry);
    m_nextNumber = qMax(m_nextNumber, numberOf(name) + 1);
    // While uploads are still being read the index is written whole once
    // they are; an index that lost a line is mended at the next start.
    if (!isComplete() || m_damaged)
        return;
    // A failed append, such as a missing index or a short write, falls back to rewriting every
    // line, which also replaces any torn tail.
    if (!m_behind && appendLine(lineOf(name, summary)))
        return;
    m_behind = !writeIndex();
}

QByteArray UploadIndex::head() const
{
    QJsonObject head{{QStringLiteral("uploadIndex"), 1}};
    // open() puts uploads.json first, so checking the front entry tells whether the older file is
    // listed at all.
    if (m_olderSize >= 0 && !m_entries.empty() && m_entries.front().name == olderName)
        head.insert(QStringLiteral("older"), QJsonObject{{QStringLiteral("size"), double(m_olderSize)},
                                                         {QStringLiteral("modified"), double(m_olderModified)}});
    return QJsonDocument(head).toJson(QJsonDocument::Compact) + '\n';
}

bool UploadIndex::writeIndex()
{
    QByteArray content = head();
    for (const Entry &entry : m_entries) {
        for (const UploadSummary &summary : entry.summaries)
            content += lineOf(entry.name, summary);
    }
    return writePrivateFile(path(fileName()), content);
}

bool UploadIndex::appendLine(const QByteArray &line)
{
    // Without O_CREAT a missing index cannot be appended to; O_NOFOLLOW refuses a symlink in its
    // place, and O_NONBLOCK keeps a FIFO from holding the loop.
    const int descriptor = ::open(QFile::encodeName(path(fileName())).constData(),
                                  O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info = {};
    // The write happens only on a regular file, and it counts as done only when every byte of the
    // line was written in one call.
    bool written = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (written)
        written = ::write(descriptor, line.constData(), size_t(line.size())) == ssize_t(line.size());
    ::close(descriptor);
    return written;
}
