// The Admission's budgets: the bytes the requests being read and the
// answers not yet taken hold, and the descriptors of the files being sent
// (the places and the clients waiting are in Admission.cpp).

#include "Admission.h"

#include <algorithm>

// ---- The requests' bytes

// A call read as a document holds up to seven times its body at its peak
// (measured on calls of 4 MB: a password question grew the service by 28 MB,
// an upload's local data 20 MB, its training data 15 MB), so nine times the
// largest body, the heap's own overhead counted, is kept for it and the
// requests being read hold the rest. A budget too small for that (the rest
// under a quarter of it, as some tests set) is split in half.
qint64 Admission::inputRoom() const
{
    constexpr qint64 documentCost = 9;
    const qint64 rest = m_limits.inputBudget - m_limits.largestBody * documentCost;
    return rest >= m_limits.inputBudget / 4 ? rest : m_limits.inputBudget / 2;
}

qint64 Admission::headReserve() const
{
    return inputRoom() / 8;
}

qint64 Admission::bodyRoom() const
{
    return inputRoom() - headReserve();
}

qint64 Admission::reserved(const Record &record)
{
    return record.inBodies && record.admitted ? qMax<qint64>(0, record.toCome) : 0;
}

#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
void Admission::checkSums() const
{
    qint64 input = 0;
    qint64 bodyInput = 0;
    qint64 bodyReserved = 0;
    size_t bodies = 0;
    for (const Record &record : m_records) {
        input += record.input;
        bodyReserved += reserved(record);
        if (!record.inBodies)
            continue;
        bodyInput += record.input;
        ++bodies;
        Q_ASSERT(m_bodies.count({record.toCome, record.order}) == 1);
    }
    Q_ASSERT(input == m_input);
    Q_ASSERT(bodyInput == m_bodyInput);
    Q_ASSERT(bodyReserved == m_bodyReserved);
    // Each body read has its entry, and there is no other.
    Q_ASSERT(bodies == m_bodies.size());
}
#endif

void Admission::setPool(Record &record, bool inBodies)
{
    if (record.inBodies == inBodies)
        return;
    m_bodyReserved -= reserved(record);
    m_bodyInput += inBodies ? record.input : -record.input;
    record.inBodies = inBodies;
    m_bodyReserved += reserved(record);
}

void Admission::admit(Record &record)
{
    if (record.admitted || !record.inBodies)
        return;
    record.admitted = true;
    m_bodyReserved += reserved(record);
}

void Admission::setToCome(Record &record, qint64 toCome)
{
    toCome = qMax<qint64>(-1, toCome);
    if (toCome == record.toCome)
        return;
    m_bodyReserved -= reserved(record);
    if (record.toCome >= 0)
        m_bodies.erase({record.toCome, record.order});
    // A new body (or none) has no room kept for it yet.
    if (record.toCome < 0 || toCome < 0)
        record.admitted = false;
    if (record.toCome < 0 && toCome >= 0)
        record.small = toCome <= smallBody;
    record.toCome = toCome;
    m_bodyReserved += reserved(record);
    const bool body = toCome >= 0 && !record.small;
    if (body)
        m_bodies.insert({toCome, record.order});
    setPool(record, body);
}

void Admission::setInput(Record &record, qint64 held)
{
    held = qMax<qint64>(0, held);
    m_input += held - record.input;
    if (record.inBodies)
        m_bodyInput += held - record.input;
    record.input = held;
}

// Heads (and small bodies, a call's few KB) and bodies each within their
// own room, so that bodies never take the heads' reserve. A body let go on
// has room kept for all of it (what it holds and what is still to come),
// so that it always finishes; a body waiting for that holds only what came
// with its head. The body nearest its end may use what heads leave of
// their reserve.
bool Admission::inputFits(const Record &record, qint64 held, qint64 toCome, qint64 bytes, qint64 extra) const
{
    if (!record.inBodies) {
        const qint64 heads = m_input - m_bodyInput - record.input + extra;
        const qint64 left = toCome < 0 ? 0 : qMax<qint64>(0, toCome - bytes);
        return heads <= 0 || heads + held + bytes + left <= headReserve();
    }
    if (record.admitted)
        return true;
    const qint64 others = m_bodyInput + m_bodyReserved - record.input + extra;
    // Alone, it always goes on: a request larger than the room is refused
    // before it is read.
    if (others <= 0)
        return true;
    const qint64 own = held + bytes + qMax<qint64>(0, toCome - bytes);
    if (others + own <= bodyRoom())
        return true;
    const bool nearest = !m_bodies.empty() && m_bodies.begin()->second == record.order;
    return nearest && others + (m_input - m_bodyInput) + own <= inputRoom();
}

void Admission::holdInput(Occupant *occupant, qint64 held, qint64 toCome)
{
    const SumsChecked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return;
    const qint64 before = m_input;
    const quint64 nearest = m_bodies.empty() ? 0 : m_bodies.begin()->second;
    setToCome(*it, toCome);
    setInput(*it, held);
    // What is left over of the last request begins the next: its clock
    // runs from now.
    if (held > 0 && it->requestSince < 0) {
        startClock(*it, now());
        it->requestBytes = held;
    }
    if (m_input < before || (m_bodies.empty() ? 0 : m_bodies.begin()->second) != nearest)
        resumeWaiting();
}

bool Admission::mayTake(Occupant *occupant, qint64 held, qint64 toCome, qint64 bytes)
{
    const SumsChecked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    Record &record = *it;
    setToCome(record, toCome);
    setInput(record, held);
    if (!inputFits(record, held, toCome, bytes, 0)) {
        pause(record, Paused::Input, bytes);
        // Room taken by requests that cannot finish is given first.
        if (freeRoom() == 0 || !m_records.contains(occupant) || !inputFits(record, held, toCome, bytes, 0))
            return false;
    }
    if (record.paused == Paused::Input) {
        record.paused = Paused::No;
        m_paused.removeOne(occupant);
        updateHeld(record);
    }
    admit(record);
    setInput(record, held + bytes);
    return true;
}

void Admission::pause(Record &record, Paused why, qint64 wants)
{
    record.paused = why;
    record.wants = wants;
    updateHeld(record);
    if (!m_paused.contains(record.occupant)) {
        m_paused.append(record.occupant);
        // The first to wait: the requests that cannot finish are looked
        // at from now on (freeRoom), as they come to be so.
        if (m_paused.size() == 1)
            wake();
    }
}

// Each occupant waiting for room that has it now is told so, the one
// nearest its end first, then heads, then the others by what they still
// await; each counted as taking what it asked for, so that no more go on
// than there is room for.
void Admission::resumeWaiting()
{
    if (m_resuming || m_paused.isEmpty())
        return;
    m_resuming = true;
    QList<Record *> input;
    QList<Record *> files;
    for (const Occupant *occupant : qAsConst(m_paused)) {
        Record &record = m_records[occupant];
        (record.paused == Paused::File ? files : input).append(&record);
    }
    const quint64 nearest = m_bodies.empty() ? 0 : m_bodies.begin()->second;
    std::stable_sort(input.begin(), input.end(), [nearest](const Record *a, const Record *b) {
        const auto key = [nearest](const Record *r) {
            return std::make_pair(r->order == nearest ? 0 : r->toCome < 0 ? 1 : 2, r->toCome);
        };
        return key(a) < key(b);
    });
    QList<Occupant *> going;
    qint64 extra = 0;
    for (Record *record : qAsConst(input)) {
        // A body let go on has its room kept from now (admit); a head is
        // counted as taking what it asked for.
        if (!inputFits(*record, record->input, record->toCome, record->wants, record->inBodies ? 0 : extra))
            continue;
        if (record->inBodies)
            admit(*record);
        else
            extra += record->wants;
        record->paused = Paused::No;
        updateHeld(*record);
        going.append(record->occupant);
    }
    int free = m_limits.descriptors - sockets() - m_files;
    for (Record *record : qAsConst(files)) {
        if (free-- <= 0)
            break;
        record->paused = Paused::No;
        updateHeld(*record);
        going.append(record->occupant);
    }
    for (Occupant *occupant : qAsConst(going))
        m_paused.removeOne(occupant);
    m_resuming = false;
    for (Occupant *occupant : qAsConst(going))
        occupant->resume();
}

// ---- Answers and files

bool Admission::mayHold(Occupant *occupant, qint64 held, qint64 bytes)
{
    const SumsChecked checked{*this};
    auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    m_output += held - it->holding.output;
    it->holding.output = held;
    bool dropped = false;
    for (;;) {
        Record &record = m_records[occupant];
        if (m_output + bytes <= m_limits.outputBudget) {
            record.holding.output += bytes;
            m_output += bytes;
            break;
        }
        Record *largest = &record;
        qint64 largestSize = record.holding.output + bytes;
        for (Record &other : m_records) {
            if (&other != &record
                && (other.holding.output > largestSize
                    || (other.holding.output == largestSize && other.since < largest->since))) {
                largest = &other;
                largestSize = other.holding.output;
            }
        }
        if (largest == &record) {
            if (dropped) {
                resumeWaiting();
                wake();
            }
            return false;
        }
        Occupant *away = largest->occupant;
        forget(largest);
        away->drop();
        dropped = true;
    }
    if (dropped) {
        resumeWaiting();
        wake();
    }
    return true;
}

bool Admission::mayOpenFile(Occupant *occupant)
{
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    if (sockets() + m_files >= m_limits.descriptors) {
        pause(*it, Paused::File, 0);
        return false;
    }
    if (it->paused == Paused::File) {
        it->paused = Paused::No;
        m_paused.removeOne(occupant);
        updateHeld(*it);
    }
    ++it->files;
    ++m_files;
    return true;
}

void Admission::closedFile(Occupant *occupant)
{
    const SumsChecked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end() || it->files <= 0)
        return;
    --it->files;
    --m_files;
    resumeWaiting();
    wake();
}

qint64 Admission::input() const
{
    return m_input;
}

qint64 Admission::output() const
{
    return m_output;
}

int Admission::files() const
{
    return m_files;
}

int Admission::waitingForRoom() const
{
    return int(std::count_if(m_paused.begin(), m_paused.end(),
                             [this](const Occupant *occupant) { return m_records.value(occupant).paused == Paused::Input; }));
}
