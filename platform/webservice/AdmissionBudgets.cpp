// The Admission's budgets: the answers not yet taken and the descriptors
// of the files being sent (the places and the clients waiting are in
// Admission.cpp), and the invariant's check.

#include "Admission.h"

#include <QSet>

bool Admission::invariantHolds() const
{
    qint64 output = 0;
    qint64 bodies = 0;
    int files = 0;
    int placelessOnes = 0;
    qint64 placelessBodies = 0;
    QHash<QString, int> perPeer;
    QHash<QString, int> placelessPerPeer;
    for (const Record &record : m_records) {
        output += record.holding.output;
        bodies += record.body;
        files += record.files;
        ++perPeer[record.peer];
        // One awaiting its answer has its whole request: no clock runs.
        if (record.holding.awaitingUs && record.requestSince >= 0)
            return false;
        if (placeless(record)) {
            ++placelessOnes;
            ++placelessPerPeer[record.peer];
            placelessBodies += record.body;
        }
        // A wait for a descriptor comes after the whole request is in: no
        // request is paused while it is read.
        if (record.waitsForFile && record.requestSince >= 0)
            return false;
        if (record.waitsForFile != m_waitingForFiles.contains(record.occupant))
            return false;
        if (record.body < 0 || record.body > m_limits.largestBody)
            return false;
    }
    if (output != m_output || bodies != m_bodies || files != m_files || perPeer != m_perPeer || placelessOnes != m_placeless
        || placelessPerPeer != m_placelessPerPeer || placelessBodies != m_placelessBodies)
        return false;
    // A client waiting holds its socket only: it has no record, and each is
    // there once.
    QSet<qintptr> ids;
    int ready = 0;
    for (const Waiting &waiting : m_waiting) {
        if (ids.contains(waiting.id))
            return false;
        ids.insert(waiting.id);
        ready += waiting.ready ? 1 : 0;
    }
    return ready == m_ready;
}

#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
void Admission::checkInvariant() const
{
    Q_ASSERT(invariantHolds());
}
#endif

// ---- Answers and files

bool Admission::mayHold(Occupant *occupant, qint64 held, qint64 bytes)
{
    const Checked checked{*this};
    auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    m_output += held - it->holding.output;
    it->holding.output = held;
    bool dropped = false;
    bool fits = true;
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
            fits = false;
            break;
        }
        Occupant *away = largest->occupant;
        forget(largest);
        away->drop();
        dropped = true;
    }
    if (dropped) {
        resumeFiles();
        wake();
    }
    return fits;
}

bool Admission::mayOpenFile(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end())
        return false;
    if (sockets() + m_files >= m_limits.descriptors) {
        if (!it->waitsForFile) {
            it->waitsForFile = true;
            m_waitingForFiles.append(occupant);
        }
        return false;
    }
    if (it->waitsForFile) {
        it->waitsForFile = false;
        m_waitingForFiles.removeOne(occupant);
    }
    ++it->files;
    ++m_files;
    return true;
}

void Admission::closedFile(Occupant *occupant)
{
    const Checked checked{*this};
    const auto it = m_records.find(occupant);
    if (it == m_records.end() || it->files <= 0)
        return;
    --it->files;
    --m_files;
    resumeFiles();
    wake();
}

// As many waiting for a descriptor go on as there are free, in order.
void Admission::resumeFiles()
{
    if (m_resuming || m_waitingForFiles.isEmpty())
        return;
    m_resuming = true;
    QList<Occupant *> going;
    int free = m_limits.descriptors - sockets() - m_files;
    while (free-- > 0 && !m_waitingForFiles.isEmpty()) {
        Record &record = m_records[m_waitingForFiles.takeFirst()];
        record.waitsForFile = false;
        going.append(record.occupant);
    }
    m_resuming = false;
    for (Occupant *occupant : qAsConst(going))
        occupant->resume();
}

qint64 Admission::output() const
{
    return m_output;
}

qint64 Admission::bodies() const
{
    return m_bodies;
}

int Admission::files() const
{
    return m_files;
}
