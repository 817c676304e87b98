/*
 * Builds the update list of a folder on a worker thread: one record per regular file, the first 16
 * hex digits of its SHA-256, its relative path and the full hex digest joined by '|', records
 * joined by 0x1E and encoded as GBK when that codec exists, else UTF-8. request() hands back a
 * LaterReply at once. Requests that arrive while a list is being made wait in m_next and share the
 * next one, which made() starts on the object's thread after giving out the current list. Digests
 * are cached by file identity (device, inode, size, modification and change times), so an
 * unchanged file is not read again.
 */
#include "ServiceUpdateList.h"

#include "ServedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include <chrono>
#include <ctime>

#include <unistd.h>

namespace {

// Read at a time to hash: few calls, little memory.
constexpr int hashPiece = 1024 * 1024;

// Closes the descriptor when it goes out of scope, on every return and retry of digestOf.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// One count for comparing stamps: 2 s and 5 ns give 2000000005.
qint64 nanoseconds(const struct timespec &at)
{
    return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
}

} // namespace

ServiceUpdateList::ServiceUpdateList(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

ServiceUpdateList::~ServiceUpdateList()
{
    // No worker was ever started, so there is nothing to stop.
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

std::shared_ptr<LaterReply> ServiceUpdateList::request(LaterReply::Shape shape)
{
    auto reply = std::make_shared<LaterReply>(std::move(shape));
    // Only while no list is being made does this start one; otherwise the reply waits for the next
    // list.
    m_next.push_back(reply);
    if (!m_making)
        begin();
    return reply;
}

void ServiceUpdateList::setBeforeHashing(std::function<void(const QString &)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_beforeHashing = std::move(hook);
}

void ServiceUpdateList::begin()
{
    // m_asking is empty here, so the swap moves the waiting replies into it and leaves m_next
    // empty.
    m_asking.swap(m_next);
    m_making = true;
    // The worker is started once and then reused for every list.
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Repeated requests while the worker is busy leave one flag set, so they bring one more
        // pass, not one each.
        m_wanted = true;
    }
    m_wake.notify_one();
}

void ServiceUpdateList::made(const QByteArray &list)
{
    m_making = false;
    // Moved to a local first: a give() that calls request() again starts a new list, which swaps
    // into m_asking, and must not find these replies there.
    const std::vector<std::shared_ptr<LaterReply>> asking = std::move(m_asking);
    m_asking.clear();
    for (const std::shared_ptr<LaterReply> &reply : asking)
        reply->give(list);
    // m_making is checked again, since a request() from inside give() may have begun the next list
    // already.
    if (!m_making && !m_next.empty())
        begin();
}

void ServiceUpdateList::work()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_wanted || m_stop; });
            if (m_stop)
                return;
            // Cleared under the lock before making the list, so a begin() during the pass wakes
            // the worker for one more.
            m_wanted = false;
        }
        const QByteArray list = makeList();
        if (m_stop)
            return;
        // Given on the loop's thread; dropped with this object if it goes
        // first.
        QMetaObject::invokeMethod(this, [this, list] { made(list); }, Qt::QueuedConnection);
    }
}

QByteArray ServiceUpdateList::makeList()
{
    QStringList paths;
    // Never a link, whose target may lie anywhere.
    QDirIterator it(m_folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(m_folder).relativeFilePath(it.next());
        // Checked again on the entry itself, on top of the iterator's filter.
        if (!it.fileInfo().isSymLink())
            paths << path;
    }
    // Sorted so the list's order does not depend on the directory's.
    paths.sort();
    QStringList records;
    m_listed.clear();
    for (const QString &path : qAsConst(paths)) {
        QByteArray digest;
        if (m_stop)
            break;
        // A file that cannot be opened or hashed into a stable digest is left out of the list.
        if (!digestOf(path, ServedFile::under(m_folder, path), &digest))
            continue;
        const QString hex = QString::fromLatin1(digest.toHex());
        records << hex.left(16) + QLatin1Char('|') + path + QLatin1Char('|') + hex;
    }
    // Only what the folder still holds is kept.
    m_hashes.swap(m_listed);
    m_listed.clear();
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QString text = records.join(QChar(0x1E));
    return gbk ? gbk->fromUnicode(text) : text.toUtf8();
}

bool ServiceUpdateList::digestOf(const QString &relative, const QString &path, QByteArray *digest)
{
    // Copied under the lock, since setBeforeHashing may replace it from another thread while this
    // runs.
    std::function<void(const QString &)> beforeHashing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        beforeHashing = m_beforeHashing;
    }
    for (int attempt = 0; attempt < maxAttempts && !m_stop; ++attempt) {
        struct stat before = {};
        ServedFile::Kind kind;
        const Descriptor file(ServedFile::open(path, &before, &kind));
        if (file.get() < 0)
            return false;
        const Identity identity{quint64(before.st_dev), quint64(before.st_ino), qint64(before.st_size),
                                qint64(before.st_mtim.tv_sec), qint64(before.st_mtim.tv_nsec),
                                qint64(before.st_ctim.tv_sec), qint64(before.st_ctim.tv_nsec)};
        // An identical identity means the file is unchanged since its last hash, so the cached
        // digest is used and carried into the new cache.
        const auto known = m_hashes.find(identity);
        if (known != m_hashes.end()) {
            *digest = known->second;
            m_listed.insert(*known);
            return true;
        }
        // The change time is stamped from a clock that moves in ticks: a
        // change read now and another within the same tick would share it.
        struct timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // (One stamped later than that, the clock has been set back since:
        // waiting would not help.)
        const qint64 changedAgo = nanoseconds(now) - nanoseconds(before.st_ctim);
        // A change stamped within settleMs of now, on either side, may yet be followed by one with
        // the same stamp; the attempt waits and starts over. It counts as one of maxAttempts.
        if (changedAgo < qint64(settleMs) * 1000000 && changedAgo > -qint64(settleMs) * 1000000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
            continue;
        }
        if (beforeHashing)
            beforeHashing(relative);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray piece(hashPiece, Qt::Uninitialized);
        qint64 left = before.st_size;
        while (left > 0 && !m_stop) {
            const ssize_t got = ::read(file.get(), piece.data(), size_t(qMin<qint64>(left, hashPiece)));
            // A read error or end of file before st_size bytes leaves left above zero, so the
            // checks below fail and the file is opened again.
            if (got <= 0)
                break;
            hash.addData(piece.constData(), int(got));
            left -= got;
        }
        if (m_stop)
            return false;
        // The same file, unchanged, and still the one its name stands for.
        struct stat after = {};
        struct stat named = {};
        // Accepted only when all st_size bytes were read, the open file kept its size and times,
        // and the path still names that same device and inode, not a file renamed over it
        // meanwhile.
        if (left == 0 && ::fstat(file.get(), &after) == 0
            && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && after.st_size == before.st_size
            && nanoseconds(after.st_mtim) == nanoseconds(before.st_mtim)
            && nanoseconds(after.st_ctim) == nanoseconds(before.st_ctim) && named.st_dev == before.st_dev
            && named.st_ino == before.st_ino) {
            *digest = hash.result();
            m_listed[identity] = *digest;
            return true;
        }
    }
    // Every attempt found the file changing, or the worker was told to stop.
    return false;
}
