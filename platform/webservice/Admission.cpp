#include "Admission.h"

#include <QSet>

#include <algorithm>
#include <chrono>

Admission::Admission(Clock clock)
    : m_clock(std::move(clock))
{
}

qint64 Admission::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Admission::setLimits(const Limits &limits)
{
    const Checked checked{*this};
    m_limits = limits;
    m_limits.perPeer = qMax(1, limits.perPeer);
    m_limits.total = qMax(1, limits.total);
    m_limits.waiting = qMax(1, limits.waiting);
    m_limits.outputBudget = qMax<qint64>(1, limits.outputBudget);
    m_limits.largestBody = qMax<qint64>(1, limits.largestBody);
    m_limits.bodyDisk = qMax<qint64>(0, limits.bodyDisk);
    m_limits.descriptors = qMax(4, limits.descriptors);
    m_limits.judgedAfterMs = qMax<qint64>(1, limits.judgedAfterMs);
    m_limits.requestMs = qMax<qint64>(1, limits.requestMs);
    resumeFiles();
    wake();
}

const Admission::Limits &Admission::limits() const
{
    return m_limits;
}

void Admission::setWake(std::function<void()> wake)
{
    m_wake = std::move(wake);
}

void Admission::wake()
{
    // A descriptor was given back since accepting found none.
    if (m_outOfDescriptors && sockets() + m_files < m_heldWhenOut)
        m_outOfDescriptors = false;
    if (m_wake)
        m_wake();
}

// ---- Waiting and places

int Admission::waitingShare() const
{
    return qMax(1, qMin(m_limits.waiting, m_limits.descriptors / 4));
}

int Admission::fileShare() const
{
    return qMax(1, m_limits.descriptors / 8);
}

int Admission::sockets() const
{
    return 2 * m_records.size() + m_waiting.size();
}

// A place being read may yet take a largest body on disk; a whole body
// awaiting its answer takes what it is. One place at least while no body
// waits for its answer.
int Admission::seatCap() const
{
    const qint64 disk = qMin(m_limits.bodyDisk, m_limits.total * m_limits.largestBody);
    const qint64 byDisk = (disk - m_placelessBodies) / m_limits.largestBody;
    return qMax(m_placelessBodies > 0 ? 0 : 1, int(qMin<qint64>(m_limits.total, byDisk)));
}

int Admission::connectionCap() const
{
    return qMax(1, (m_limits.descriptors - fileShare() - waitingShare()) / 2);
}

int Admission::seatsOf(const QString &peer) const
{
    return m_perPeer.value(peer) - m_placelessPerPeer.value(peer);
}

bool Admission::placeless(const Record &record)
{
    return record.holding.awaitingUs || record.holding.closing || record.whole;
}

void Admission::countPlaceless(const Record &record, int sign)
{
    if (!placeless(record))
        return;
    m_placeless += sign;
    if ((m_placelessPerPeer[record.peer] += sign) <= 0)
        m_placelessPerPeer.remove(record.peer);
    m_placelessBodies += sign * record.body;
}

bool Admission::mayAccept() const
{
    return !m_outOfDescriptors && m_waiting.size() < waitingShare() && sockets() < m_limits.descriptors - fileShare();
}

// Accepting found none, or the places and the clients waiting take what
// descriptors there are: an idle place is worth less than a newcomer.
bool Admission::descriptorsShort() const
{
    return m_outOfDescriptors || sockets() + 1 >= m_limits.descriptors - fileShare();
}

void Admission::outOfDescriptors()
{
    m_outOfDescriptors = true;
    m_heldWhenOut = sockets() + m_files;
}

void Admission::acceptAgain()
{
    m_outOfDescriptors = false;
    wake();
}

bool Admission::isOutOfDescriptors() const
{
    return m_outOfDescriptors;
}

void Admission::enqueue(qintptr id, const QString &peer, bool ready)
{
    const Checked checked{*this};
    m_waiting.append({id, peer, false, now()});
    if (ready)
        markReady(id);
}

void Admission::markReady(qintptr id)
{
    for (Waiting &waiting : m_waiting) {
        if (waiting.id != id || waiting.ready)
            continue;
        waiting.ready = true;
        ++m_ready;
        ++m_readyPerPeer[waiting.peer];
        wake();
        return;
    }
}

void Admission::markWhole(qintptr id)
{
    markReady(id);
    for (Waiting &waiting : m_waiting) {
        if (waiting.id == id && !waiting.whole) {
            waiting.whole = true;
            wake();
            return;
        }
    }
}

void Admission::unqueue(int index)
{
    const Waiting waiting = m_waiting.takeAt(index);
    if (waiting.ready) {
        --m_ready;
        if (--m_readyPerPeer[waiting.peer] <= 0)
            m_readyPerPeer.remove(waiting.peer);
    }
}

void Admission::remove(qintptr id)
{
    const Checked checked{*this};
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).id == id) {
            unqueue(i);
            wake();
            return;
        }
    }
}

// A whole request first, in order of arrival: it needs no place. Then each
// address once, the one holding the fewest connections first, in order of
// arrival; of one address its first client that has sent its request,
// else its first.
bool Admission::next(Waiting &seated)
{
    const Checked checked{*this};
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (!m_waiting.at(i).whole)
            continue;
        if (!connectionFor(true))
            break;
        seated = m_waiting.at(i);
        unqueue(i);
        return true;
    }
    struct First
    {
        QString peer;
        int index;
        bool ready;
    };
    QList<First> firsts;
    QHash<QString, int> at;
    for (int i = 0; i < m_waiting.size(); ++i) {
        const Waiting &waiting = m_waiting.at(i);
        const auto known = at.constFind(waiting.peer);
        if (known == at.constEnd()) {
            at.insert(waiting.peer, firsts.size());
            firsts.append({waiting.peer, i, waiting.ready});
        } else if (waiting.ready && !firsts.at(*known).ready) {
            firsts[*known].index = i;
            firsts[*known].ready = true;
        }
    }
    std::stable_sort(firsts.begin(), firsts.end(), [this](const First &a, const First &b) {
        return m_perPeer.value(a.peer) < m_perPeer.value(b.peer);
    });
    for (const First &first : qAsConst(firsts)) {
        if (!placeFor(first.peer, first.ready))
            continue;
        seated = m_waiting.at(first.index);
        unqueue(first.index);
        return true;
    }
    return false;
}

bool Admission::makeRoom(Waiting &away, const std::function<bool(qintptr)> &stillSilent)
{
    const Checked checked{*this};
    if (mayAccept())
        return false;
    const qint64 at = now();
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).ready || at - m_waiting.at(i).since < silentGraceMs)
            continue;
        if (!stillSilent(m_waiting.at(i).id)) {
            markReady(m_waiting.at(i).id);
            continue;
        }
        away = m_waiting.at(i);
        unqueue(i);
        return true;
    }
    return false;
}

QList<qintptr> Admission::silentWaiting() const
{
    QList<qintptr> silent;
    for (const Waiting &waiting : m_waiting) {
        if (!waiting.ready)
            silent.append(waiting.id);
    }
    return silent;
}

bool Admission::hasSilentWaiting() const
{
    const qint64 at = now();
    return m_ready < m_waiting.size() && std::any_of(m_waiting.begin(), m_waiting.end(), [at](const Waiting &waiting) {
               return !waiting.ready && at - waiting.since >= silentGraceMs;
           });
}

QList<Admission::Waiting> Admission::takeSilent(qint64 ms)
{
    const Checked checked{*this};
    QList<Waiting> silent;
    const qint64 at = now();
    for (int i = 0; i < m_waiting.size();) {
        if (!m_waiting.at(i).ready && at - m_waiting.at(i).since >= ms) {
            silent.append(m_waiting.at(i));
            unqueue(i);
        } else {
            ++i;
        }
    }
    return silent;
}

QList<Admission::Waiting> Admission::takeWaiting()
{
    QList<Waiting> all;
    all.swap(m_waiting);
    m_ready = 0;
    m_readyPerPeer.clear();
    return all;
}

int Admission::waiting() const
{
    return m_waiting.size();
}

int Admission::readyWaiting() const
{
    return m_ready;
}

void Admission::seat(Occupant *occupant, const QString &peer, bool whole)
{
    const Checked checked{*this};
    Record &record = m_records[occupant];
    record.occupant = occupant;
    record.peer = peer;
    record.order = ++m_order;
    record.since = now();
    record.whole = whole;
    ++m_perPeer[peer];
    countPlaceless(record, 1);
}

void Admission::leave(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    forget(&it.value());
    resumeFiles();
    wake();
}

int Admission::seats() const
{
    return m_records.size() - m_placeless;
}

int Admission::connections() const
{
    return m_records.size();
}

void Admission::forget(Record *record)
{
    countPlaceless(*record, -1);
    if (--m_perPeer[record->peer] <= 0)
        m_perPeer.remove(record->peer);
    m_output -= record->holding.output;
    m_bodies -= record->body;
    m_files -= record->files;
    m_waitingForFiles.removeOne(record->occupant);
    m_records.remove(record->occupant);
}

// A place for a client of peer, made if need be by a connection giving
// way: only for one that has sent its request (a silent one is no loss to
// keep waiting).
bool Admission::placeFor(const QString &peer, bool ready)
{
    if (seatsOf(peer) >= m_limits.perPeer) {
        Record *away = ready ? giver(peer, true) : nullptr;
        if (!away)
            return false;
        giveWay(away);
    }
    if (seats() >= seatCap()) {
        Record *away = ready ? giver(QString(), true) : nullptr;
        if (!away)
            return false;
        giveWay(away);
    }
    return connectionFor(ready);
}

// The descriptors: a connection closing gives its own too.
bool Admission::connectionFor(bool ready)
{
    if (m_records.size() >= connectionCap()) {
        Record *away = ready ? giver(QString(), false) : nullptr;
        if (!away)
            return false;
        giveWay(away);
    }
    return true;
}

void Admission::giveWay(Record *record)
{
    Occupant *occupant = record->occupant;
    const bool quietly = rankOf(*record, now()) <= 1;
    forget(record);
    occupant->giveWay(quietly);
    resumeFiles();
}

int Admission::rankOf(const Record &record, qint64 at) const
{
    const Holding &holding = record.holding;
    // Its last answer is all with the system, which sends it before the
    // FIN whether or not the connection waits for its client.
    if (holding.closing)
        return holding.shut ? 0 : -1;
    // Its answer is ours to make, or a descriptor ours to give.
    if (holding.awaitingUs || record.waitsForFile)
        return -1;
    if (!holding.inProgress)
        return descriptorsShort() || at - record.since >= m_limits.judgedAfterMs ? 1 : -1;
    if (cannotFinish(record, at))
        return 2;
    if (!record.busy || at - record.busySince < m_limits.judgedAfterMs)
        return -1;
    // Its pace since its business began: what a client moved earns it
    // time, so that a pause of the network's own (a retransmission backing
    // off while the system is short of memory) costs an upload nothing,
    // and a trickle or a stall soon falls behind. Of its answers, what its
    // client took: a look at its socket, only where it would count.
    const qint64 due = soundPace * (at - record.busySince);
    if (record.busyBytes * 1000 < due)
        return 2;
    const qint64 untaken = record.busyOut > 0 ? qBound<qint64>(0, record.occupant->untaken(), record.busyOut) : 0;
    return (record.busyBytes - untaken) * 1000 < due ? 2 : -1;
}

// Judged once its request has run judgedAfterMs of its own time: a body that
// at this pace would take more than twice the limit is cut at the limit
// anyway, and its place serves a newcomer better now. Twice: an honest
// upload sharing its line with a crowd starts near the limit's pace and
// speeds up as the crowd thins; one that trickles does not.
bool Admission::cannotFinish(const Record &record, qint64 at) const
{
    if (record.requestSince < 0 || record.toCome <= 0)
        return false;
    const qint64 own = at - record.requestSince;
    if (own < m_limits.judgedAfterMs)
        return false;
    return own >= m_limits.requestMs
        || record.requestBytes * (slowBeyond * m_limits.requestMs - own) < record.toCome * own;
}

// An idle client's next request held by the system is business; a slow
// one with many bytes unread, or all its body still to come, is slow for
// want of our reading.
bool Admission::waitsForUsNow(const Record &record, int rank) const
{
    if (rank != 1 && rank != 2)
        return false;
    const qint64 unread = record.occupant->unread();
    if (rank == 1)
        return unread > 0;
    return unread >= (record.toCome > 0 ? qMin(waitsForUs, record.toCome) : waitsForUs);
}

int Admission::rank(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    if (it == m_records.constEnd())
        return -1;
    const int rank = rankOf(*it, now());
    return waitsForUsNow(*it, rank) ? -1 : rank;
}

bool Admission::isPaused(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    return it != m_records.constEnd() && it->waitsForFile;
}

// Of peer's occupants (of all, for a null peer): the one closing, else the
// one idle, else the one moving slowest, the one there longest first; of
// all, the address holding the most gives way first. For a place, only
// one holding a place (a closing one holds none).
Admission::Record *Admission::giver(const QString &peer, bool forPlace)
{
    const qint64 at = now();
    QSet<const Record *> busy;
    for (;;) {
        Record *best = nullptr;
        int bestRank = 0;
        int bestHeld = 0;
        for (Record &record : m_records) {
            if ((!peer.isNull() && record.peer != peer) || busy.contains(&record) || (forPlace && placeless(record)))
                continue;
            const int rank = rankOf(record, at);
            if (rank < 0)
                continue;
            const int held = peer.isNull() ? m_perPeer.value(record.peer) : 0;
            if (!best || rank < bestRank || (rank == bestRank && held > bestHeld)
                || (rank == bestRank && held == bestHeld
                    && (record.since < best->since || (record.since == best->since && record.order < best->order)))) {
                best = &record;
                bestRank = rank;
                bestHeld = held;
            }
        }
        if (!best)
            return nullptr;
        // Asked only of the one chosen: a look at its socket.
        if (!waitsForUsNow(*best, bestRank))
            return best;
        busy.insert(best);
    }
}

int Admission::givers(const QString &peer, int enough) const
{
    const qint64 at = now();
    int found = 0;
    for (const Record &record : qAsConst(m_records)) {
        // The closing ones hold no place to give.
        if ((!peer.isNull() && record.peer != peer) || placeless(record))
            continue;
        const int rank = rankOf(record, at);
        if (rank < 0 || waitsForUsNow(record, rank))
            continue;
        if (++found >= enough)
            break;
    }
    return found;
}

// ---- Reports and the request's clock

void Admission::report(Occupant *occupant, const Holding &holding)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    Record &record = *it;
    const Holding old = record.holding;
    m_output += holding.output - old.output;
    const bool hadPlace = !placeless(record);
    countPlaceless(record, -1);
    record.holding = holding;
    countPlaceless(record, 1);
    // Its place is free (its answer is being made, or it closes); or its
    // answer made, the disk its body took is free, and it holds a place
    // again (closeAfterAnswer saw there was one).
    const bool answerMade = old.awaitingUs && !holding.awaitingUs;
    bool freed = (hadPlace && placeless(record)) || answerMade || (holding.closing && holding.shut && !old.shut);
    // Its answer made: the wait for it was ours, and its pace is counted
    // again from its answer's first bytes.
    if (answerMade)
        record.busy = false;
    // Nothing in progress any more: its pace starts again with its next
    // business, and a client waiting may have its place.
    if (!holding.inProgress) {
        if (record.busy)
            freed = true;
        record.busy = false;
        record.requestSince = -1;
        record.requestBytes = 0;
        record.toCome = -1;
    }
    if (freed && !m_waiting.isEmpty())
        wake();
}

void Admission::moved(Occupant *occupant, qint64 bytes, bool fromClient)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end() || bytes <= 0)
        return;
    Record &record = *it;
    const qint64 at = now();
    if (fromClient) {
        if (record.requestSince < 0) {
            record.requestSince = at;
            record.requestBytes = 0;
        }
        record.requestBytes += bytes;
    }
    if (!record.busy) {
        record.busy = true;
        record.busySince = at;
        record.busyBytes = 0;
        record.busyOut = 0;
    }
    record.busyBytes += bytes;
    if (!fromClient)
        record.busyOut += bytes;
}

void Admission::requestBegins(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it != m_records.end() && it->requestSince < 0) {
        it->requestSince = now();
        it->requestBytes = 0;
    }
}

void Admission::requestRead(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    it->since = now();
    it->requestSince = -1;
    it->requestBytes = 0;
    it->toCome = -1;
}

void Admission::finished(Occupant *occupant)
{
    const auto it = m_records.find(occupant);
    if (it != m_records.end())
        it->since = now();
}

qint64 Admission::requestTimeLeft(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    if (it == m_records.constEnd() || it->requestSince < 0)
        return m_limits.requestMs;
    return m_limits.requestMs - (now() - it->requestSince);
}

void Admission::holdBody(Occupant *occupant, qint64 bytes, qint64 toCome)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    bytes = qBound<qint64>(0, bytes, m_limits.largestBody);
    countPlaceless(*it, -1);
    m_bodies += bytes - it->body;
    it->body = bytes;
    it->toCome = toCome;
    countPlaceless(*it, 1);
}

// ---- Turns

bool Admission::closeAfterAnswer(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    const QString peer = it->peer;
    // Its answer was made while it held no place: it keeps the connection
    // only where a place is free for it, and then holds it.
    if ((it->holding.awaitingUs || it->whole) && (seatsOf(peer) >= m_limits.perPeer || seats() >= seatCap()))
        return true;
    if (it->whole) {
        countPlaceless(*it, -1);
        it->whole = false;
        countPlaceless(*it, 1);
    }
    if (m_ready == 0)
        return false;
    // The places on their way: those free (a connection closing holds
    // none), and the ones that give way without a turn. As many more turns
    // as clients wait beyond them, no more.
    bool givers = false;
    bool turn = false;
    const int demand = m_readyPerPeer.value(peer);
    const int freeOfPeer = qMax(0, m_limits.perPeer - seatsOf(peer));
    if (demand > freeOfPeer) {
        const int found = this->givers(peer, demand - freeOfPeer);
        givers = found > 0;
        turn = demand > freeOfPeer + found;
    }
    const int free = qMax(0, qMin(seatCap() - seats(), connectionCap() - connections()));
    if (!turn && m_ready > free) {
        const int found = this->givers(QString(), m_ready - free);
        givers = givers || found > 0;
        turn = m_ready > free + found;
    }
    if (givers)
        wake();
    return turn;
}
