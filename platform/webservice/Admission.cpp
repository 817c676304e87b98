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
    const SumsChecked checked{*this};
    m_limits = limits;
    m_limits.perPeer = qMax(1, limits.perPeer);
    m_limits.total = qMax(1, limits.total);
    m_limits.waiting = qMax(1, limits.waiting);
    m_limits.inputBudget = qMax<qint64>(2, limits.inputBudget);
    m_limits.outputBudget = qMax<qint64>(1, limits.outputBudget);
    m_limits.largestBody = qMax<qint64>(0, limits.largestBody);
    m_limits.descriptors = qMax(3, limits.descriptors);
    m_limits.judgedAfterMs = qMax<qint64>(1, limits.judgedAfterMs);
    m_limits.requestMs = qMax<qint64>(1, limits.requestMs);
    resumeWaiting();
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
    if (m_outOfDescriptors && descriptorsHeld() < m_heldWhenOut)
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
    return m_records.size() + m_waiting.size();
}

int Admission::seatCap() const
{
    return qMax(1, qMin(m_limits.total, m_limits.descriptors - fileShare() - waitingShare()));
}

bool Admission::mayAccept() const
{
    return !m_outOfDescriptors && m_waiting.size() < waitingShare() && sockets() < m_limits.descriptors - fileShare();
}

int Admission::descriptorsHeld() const
{
    return sockets() + m_files;
}

void Admission::outOfDescriptors()
{
    m_outOfDescriptors = true;
    m_heldWhenOut = descriptorsHeld();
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
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).id == id) {
            unqueue(i);
            wake();
            return;
        }
    }
}

bool Admission::next(Waiting &seated)
{
    const SumsChecked checked{*this};
    // Each address once: its first client with a request, else its first.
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
        if (!placeFor(first.peer, first.ready ? m_waiting.at(first.index).since : -1))
            continue;
        seated = m_waiting.at(first.index);
        unqueue(first.index);
        return true;
    }
    return false;
}

bool Admission::makeRoom(Waiting &away, const std::function<bool(qintptr)> &stillSilent)
{
    if (mayAccept())
        return false;
    // A client connected just now sends its request next: silent for a
    // second, it makes room.
    const qint64 at = now();
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).ready || at - m_waiting.at(i).since < m_limits.judgedAfterMs)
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
    const qint64 age = m_limits.judgedAfterMs;
    return m_ready < m_waiting.size()
        && std::any_of(m_waiting.begin(), m_waiting.end(), [at, age](const Waiting &waiting) {
               return !waiting.ready && at - waiting.since >= age;
           });
}

QList<Admission::Waiting> Admission::takeSilent(qint64 ms)
{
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

void Admission::seat(Occupant *occupant, const QString &peer)
{
    Record &record = m_records[occupant];
    record.occupant = occupant;
    record.peer = peer;
    record.order = ++m_order;
    record.since = now();
    ++m_perPeer[peer];
}

void Admission::leave(Occupant *occupant)
{
    const SumsChecked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    forget(&it.value());
    resumeWaiting();
    wake();
}

int Admission::seats() const
{
    return m_records.size();
}

int Admission::seatsOf(const QString &peer) const
{
    return m_perPeer.value(peer);
}

void Admission::forget(Record *record)
{
    const Occupant *occupant = record->occupant;
    if (--m_perPeer[record->peer] <= 0)
        m_perPeer.remove(record->peer);
    if (record->holding.closing) {
        --m_closing;
        if (--m_closingPerPeer[record->peer] <= 0)
            m_closingPerPeer.remove(record->peer);
    }
    m_input -= record->input;
    if (record->inBodies)
        m_bodyInput -= record->input;
    m_bodyReserved -= reserved(*record);
    m_output -= record->holding.output;
    m_files -= record->files;
    if (record->toCome >= 0)
        m_bodies.erase({record->toCome, record->order});
    m_paused.removeOne(occupant);
    m_records.remove(occupant);
}

bool Admission::placeFor(const QString &peer, qint64 request)
{
    if (m_perPeer.value(peer) >= m_limits.perPeer) {
        Record *away = giver(peer, request);
        if (!away)
            return false;
        giveWay(away);
    }
    if (seats() >= seatCap()) {
        Record *away = giver(QString(), request);
        if (!away)
            return false;
        giveWay(away);
    }
    return true;
}

void Admission::giveWay(Record *record)
{
    Occupant *occupant = record->occupant;
    const int rank = rankOf(*record, now());
    const bool quietly = rank == 0 || rank == 2;
    forget(record);
    occupant->giveWay(quietly);
    resumeWaiting();
}

int Admission::rankOf(const Record &record, qint64 at) const
{
    // Held back here: how it moves is not its own doing.
    if (record.paused != Paused::No)
        return -1;
    const Holding &holding = record.holding;
    // Its last answer is all with the system, which sends it before the
    // FIN whether or not the connection waits for its client.
    if (holding.closing)
        return holding.shut ? 0 : -1;
    if (holding.awaitingUs)
        return -1;
    // Bytes its client sent wait for our next turn (or for the room it
    // was just given): it is ahead of us, and the pace of its last windows
    // is ours. It is judged again once read dry. Not so behind its own
    // answers: how those move is its client's doing.
    if (holding.leftUnread && !holding.heldBack)
        return -1;
    if (!holding.inProgress) {
        // Nothing of it is lost, however young it is.
        if (!record.sentAny)
            return 2;
        // A keep-alive client between two calls is not idle: its next
        // request may be on its way.
        return at - record.since < m_limits.judgedAfterMs ? -1 : 2;
    }
    if (cannotFinish(record, at))
        return 1;
    const qint64 paceAt = paceClock(at);
    if (!record.busy || paceAt - record.busySince < m_limits.judgedAfterMs)
        return -1;
    // The bytes of the last one to two windows, over the time they span.
    const qint64 window = m_limits.judgedAfterMs;
    const qint64 second = (paceAt - record.busySince) / window;
    const qint64 span = paceAt - (record.busySince + (second - 1) * window);
    qint64 bytes = 0;
    if (second == record.second)
        bytes = record.secondBytes + record.lastSecondBytes;
    else if (second == record.second + 1)
        bytes = record.secondBytes;
    return bytes * 1000 < soundPace * span ? 3 : -1;
}

qint64 Admission::workMs(qint64 at) const
{
    return m_workMs + (m_workSince >= 0 ? at - m_workSince : 0);
}

// While the service works on its loop no connection is read or written:
// that time is no client's pace.
qint64 Admission::paceClock(qint64 at) const
{
    return at - workMs(at);
}

void Admission::workBegins()
{
    if (m_workSince < 0)
        m_workSince = now();
}

void Admission::workEnds()
{
    if (m_workSince < 0)
        return;
    m_workMs += now() - m_workSince;
    m_workSince = -1;
}

void Admission::startClock(Record &record, qint64 at)
{
    record.requestSince = at;
    record.heldMs = 0;
    record.workAtStart = workMs(at);
    if (record.heldSince >= 0) {
        record.heldSince = at;
        record.workAtHeld = record.workAtStart;
    }
    record.lastByteOwn = 0;
    record.requestBytes = 0;
}

// Its own time: less what it was held back, and what the service worked
// on its loop while it was not.
qint64 Admission::ownMs(const Record &record, qint64 at) const
{
    if (record.requestSince < 0)
        return 0;
    const qint64 work = workMs(at);
    if (record.heldSince >= 0)
        return record.heldSince - record.requestSince - record.heldMs - (record.workAtHeld - record.workAtStart);
    return at - record.requestSince - record.heldMs - (work - record.workAtStart);
}

// Bytes the system holds unread: an idle client's next request, or the
// next bytes of one believed stalled. A pace too slow is the client's own
// unless it waits for us to read (waitsForUs): then it is ours.
bool Admission::mayBeSending(const Record &record, int rank, qint64 at) const
{
    if (rank != 1 && rank != 2 && rank != 3)
        return false;
    const qint64 unread = record.occupant->unread();
    if (rank == 2 || (rank == 1 && stalled(record, at)))
        return unread > 0;
    return unread >= waitsForUs;
}

bool Admission::stalled(const Record &record, qint64 at) const
{
    return record.requestSince >= 0 && record.heldSince < 0
        && ownMs(record, at) - record.lastByteOwn >= 2 * m_limits.judgedAfterMs;
}

// Its clock runs only while it is not held back, and so it is judged.
bool Admission::cannotFinish(const Record &record, qint64 at) const
{
    if (record.requestSince < 0 || record.heldSince >= 0)
        return false;
    const qint64 own = ownMs(record, at);
    if (own >= m_limits.requestMs)
        return true;
    // Two whole windows without a byte: a client at work sends within one.
    if (own - record.lastByteOwn >= 2 * m_limits.judgedAfterMs)
        return true;
    if (own < m_limits.judgedAfterMs || record.toCome <= 0)
        return false;
    // At its pace so far, the rest would come after its time is up.
    return record.requestBytes * (m_limits.requestMs - own) < record.toCome * own;
}

void Admission::updateHeld(Record &record)
{
    const bool held = record.paused != Paused::No || record.holding.heldBack || record.holding.leftUnread;
    if (held == (record.heldSince >= 0))
        return;
    const qint64 at = now();
    if (held) {
        record.heldSince = at;
        record.workAtHeld = workMs(at);
        return;
    }
    // The service's work meanwhile is counted apart.
    record.heldMs += at - record.heldSince - (workMs(at) - record.workAtHeld);
    record.heldSince = -1;
    // Its client was held back by TCP meanwhile: its pace is counted
    // again from now.
    if (record.busy) {
        record.busySince = paceClock(at);
        record.second = 0;
        record.secondBytes = 0;
        record.lastSecondBytes = 0;
    }
}

qint64 Admission::requestTimeLeft(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    if (it == m_records.constEnd())
        return m_limits.requestMs;
    return m_limits.requestMs - ownMs(*it, now());
}

void Admission::requestRead(Occupant *occupant)
{
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    it->since = now();
    it->requestSince = -1;
    it->heldMs = 0;
    it->requestBytes = 0;
    it->lastByteOwn = 0;
}

int Admission::freeRoom()
{
    const SumsChecked checked{*this};
    const qint64 at = now();
    QList<Record *> away;
    for (Record &record : m_records) {
        if (record.input > 0 && rankOf(record, at) == 1 && !mayBeSending(record, 1, at))
            away.append(&record);
    }
    for (Record *record : qAsConst(away)) {
        Occupant *occupant = record->occupant;
        forget(record);
        occupant->giveWay(false);
    }
    if (!away.isEmpty()) {
        resumeWaiting();
        wake();
    }
    return away.size();
}

qint64 Admission::silentGraceMs() const
{
    return m_limits.judgedAfterMs / 4;
}

bool Admission::isPaused(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    return it != m_records.constEnd() && it->paused != Paused::No;
}

int Admission::rank(const Occupant *occupant) const
{
    const auto it = m_records.constFind(occupant);
    if (it == m_records.constEnd())
        return -1;
    const int rank = rankOf(*it, now());
    // A request the system holds, not yet read, is business too.
    if (mayBeSending(*it, rank, now()))
        return -1;
    return rank;
}

// Of peer's occupants (of all, for a null peer): the one closing, else the
// one with nothing in progress, idle longest, else the one moving slowest;
// of all, the address holding the most gives way first.
Admission::Record *Admission::giver(const QString &peer, qint64 request)
{
    const qint64 at = now();
    QSet<const Record *> busy;
    for (;;) {
        Record *best = nullptr;
        int bestRank = 0;
        int bestHeld = 0;
        for (Record &record : m_records) {
            if ((!peer.isNull() && record.peer != peer) || busy.contains(&record))
                continue;
            const int rank = rankOf(record, at);
            // A client that has sent nothing yet makes room, once a quarter
            // of the judgement age old (its request may be a moment away on
            // a busy machine), for one that came after it and has sent its
            // request (one that came before it has had longer to send); for
            // any other, after the whole age.
            const qint64 age = at - record.since;
            if (rank < 0
                || (!record.sentAny && !record.holding.closing
                    && (age < silentGraceMs() || (age < m_limits.judgedAfterMs && (request < 0 || record.since > request)))))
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
        if (!mayBeSending(*best, bestRank, at))
            return best;
        busy.insert(best);
    }
}

int Admission::givers(const QString &peer, int enough)
{
    const qint64 at = now();
    int found = 0;
    for (const Record &record : qAsConst(m_records)) {
        // The closing ones are counted apart.
        if ((!peer.isNull() && record.peer != peer) || record.holding.closing)
            continue;
        const int rank = rankOf(record, at);
        if (rank < 0 || mayBeSending(record, rank, at))
            continue;
        if (++found >= enough)
            break;
    }
    return found;
}

// ---- Reports

void Admission::report(Occupant *occupant, const Holding &holding)
{
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    Record &record = *it;
    const Holding old = record.holding;
    if (old.closing != holding.closing) {
        const int step = holding.closing ? 1 : -1;
        m_closing += step;
        if ((m_closingPerPeer[record.peer] += step) <= 0)
            m_closingPerPeer.remove(record.peer);
    }
    m_output += holding.output - old.output;
    record.holding = holding;
    updateHeld(record);
    bool freed = holding.closing && holding.shut && !(old.closing && old.shut);
    // Nothing in progress any more: its pace starts again with its next
    // business, and a client waiting may have its place.
    if (record.busy && !holding.inProgress) {
        record.busy = false;
        freed = true;
    }
    if (freed && !m_waiting.isEmpty())
        wake();
}

void Admission::moved(Occupant *occupant, qint64 bytes, bool fromClient)
{
    const auto it = m_records.find(occupant);
    if (it == m_records.end() || bytes <= 0)
        return;
    Record &record = *it;
    record.sentAny = record.sentAny || fromClient;
    const qint64 at = now();
    if (fromClient) {
        if (record.requestSince < 0)
            startClock(record, at);
        record.requestBytes += bytes;
        record.lastByteOwn = ownMs(record, at);
    }
    if (!record.busy) {
        record.busy = true;
        record.busySince = paceClock(at);
        record.second = 0;
        record.secondBytes = 0;
        record.lastSecondBytes = 0;
    }
    const qint64 second = (paceClock(at) - record.busySince) / m_limits.judgedAfterMs;
    if (second == record.second + 1) {
        record.lastSecondBytes = record.secondBytes;
        record.secondBytes = 0;
    } else if (second > record.second + 1) {
        record.lastSecondBytes = 0;
        record.secondBytes = 0;
    }
    record.second = second;
    record.secondBytes += bytes;
}

void Admission::finished(Occupant *occupant)
{
    const auto it = m_records.find(occupant);
    if (it != m_records.end())
        it->since = now();
}

// ---- Turns

bool Admission::closeAfterAnswer(Occupant *occupant)
{
    const auto it = m_records.constFind(occupant);
    if (m_ready == 0 || it == m_records.constEnd())
        return false;
    const QString peer = it->peer;
    // The places on their way: connections closing already, and the ones
    // that give way without a turn. As many more turns as clients wait
    // beyond them, no more.
    bool givers = false;
    bool turn = false;
    if (m_perPeer.value(peer) >= m_limits.perPeer) {
        const int demand = m_readyPerPeer.value(peer);
        const int supply = m_closingPerPeer.value(peer);
        if (demand > supply) {
            const int found = this->givers(peer, demand - supply);
            givers = found > 0;
            turn = demand > supply + found;
        }
    }
    if (!turn && seats() >= seatCap() && m_ready > m_closing) {
        const int found = this->givers(QString(), m_ready - m_closing);
        givers = givers || found > 0;
        turn = m_ready > m_closing + found;
    }
    if (givers)
        wake();
    return turn;
}
