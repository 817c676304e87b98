#pragma once

#include "LaterReply.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

// The updater's list of the update folder: "stamp|path|SHA-256" for each
// regular file in it (a link, a FIFO, a socket or a device is left out),
// sorted by path, records joined by U+001E, in GBK.
//
// Made by a worker thread, never on the service's event loop: a 1 GB
// file takes seconds to hash, and the loop serves every client. A hash is
// kept by the file's identity (device, inode, size, and the modification
// and change times to the nanosecond), so a file that has not changed is
// hashed once, whatever the number of lists. Asked for while a list is
// being made, a list waits for the next one, which begins as soon as that
// one ends: each list is made after it was asked for.
//
// A file is never listed with a hash of other bytes than its own. One
// changed a moment ago is hashed once it has held still for settleMs (two
// changes within one tick of the clock that stamps files would look like
// one); one whose identity, or the file its name stands for, changed
// while it was hashed is hashed again, and left out of this list when it
// changes at every one of maxAttempts tries.
class ServiceUpdateList : public QObject
{
    Q_OBJECT

public:
    explicit ServiceUpdateList(const QString &folder, QObject *parent = nullptr);
    ~ServiceUpdateList() override;

    // The next list, as shape makes it into a reply, once every hash in it
    // is known.
    std::shared_ptr<LaterReply> request(LaterReply::Shape shape);

    // For tests: called on the worker with a file's path in the folder once
    // it is open and about to be read for its hash (it may hold the worker,
    // or change the file).
    void setBeforeHashing(std::function<void(const QString &)> hook);

    static constexpr int settleMs = 100;
    static constexpr int maxAttempts = 5;

private:
    // Device, inode, size, modification and change times (s, ns).
    using Identity = std::tuple<quint64, quint64, qint64, qint64, qint64, qint64, qint64>;

    void begin();
    void made(const QByteArray &list);
    // The worker's loop, and what it does for one list.
    void work();
    QByteArray makeList();
    // False when the file cannot be listed: gone, not a regular file, or
    // changing at every try.
    bool digestOf(const QString &relative, const QString &path, QByteArray *digest);

    const QString m_folder;
    // Those the list being made answers, and those asking since it began.
    std::vector<std::shared_ptr<LaterReply>> m_asking;
    std::vector<std::shared_ptr<LaterReply>> m_next;
    bool m_making = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    std::atomic<bool> m_stop{false};
    std::function<void(const QString &)> m_beforeHashing;
    std::thread m_worker;

    // The worker's own: the hashes known, and those of the list in hand.
    std::map<Identity, QByteArray> m_hashes;
    std::map<Identity, QByteArray> m_listed;
};
