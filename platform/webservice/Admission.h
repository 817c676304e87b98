#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <climits>
#include <functional>

// Who the local web service serves, who waits and who gives way. One owner
// for the rules of the crowd: the connections report what they hold and do
// as they are told. It knows no socket and reads its own clock, so that
// tests drive it with stand-ins and a clock of their own.
//
// The invariant: a request that holds anything (a place, its piece of
// memory, a body's file and its room on disk) is being read as fast as its
// client sends, and its own clock runs, or is whole and waits for its
// answer, which is ours to make; a client that waits holds nothing but its
// accepted socket. Nothing is ever paused for room. invariantHolds checks
// it and the running sums; in a build with assertions (Debug, or
// QT_FORCE_ASSERTS as tools/build.sh asan sets) every call that changes
// what is held asserts it on its way out.
//
// The limits, each with its default and what happens past it:
// - total 512: places, each a connection reading a request or idle
//   between two; fewer where the disk for bodies is short (seatCap); past
//   it newcomers wait. A request whole and waiting for its answer holds no
//   place (its socket, its file and its body's room on disk), nor does a
//   connection closing.
// - perPeer 256: places one address holds; past it its next client waits.
// - Waiting clients are seated in order of arrival, the address holding
//   the fewest connections first.
// - wholeAtOnce 64 KiB (the service's): a waiting client whose whole
//   request, head and body, is with the system and no longer is seated at
//   once, ahead of the others, and holds no place: it is read in one go
//   and its answer says "Connection: close" unless a place is free then.
// - waiting 4096, at most a quarter of the descriptors: accepted clients
//   waiting for a place; past it the rest wait in the system's queue, and
//   a waiting client that has sent nothing for silentGraceMs (25 ms)
//   gives its room to one there.
// - Giving way: when a waiting client has sent its request and no place is
//   free, a place is given up by one idle (nothing in progress) for
//   judgedAfterMs (1 s), or at once when descriptors ran out; else one
//   whose business (bytes its client sent, or took of an answer once
//   made) has moved slower than soundPace (4 KB/s) since it began, judged
//   once it has run judgedAfterMs, or whose request, at its pace so far,
//   would take over slowBeyond (2) times its limit, unless its client's
//   bytes wait unread for us (64 KiB, or all its body still to come). Of
//   the full address's own, else of the address holding the most.
//   Where the descriptors allow no more connections, one closing whose
//   last answer is out goes first.
// - An answer made while its connection held no place says "Connection:
//   close" unless a place is free for it.
// - requestMs 30 s: from a request's first byte to its last; past it 408
//   and close. It stops once the whole request is in.
// - idle 60 s, answer 30 s, linger 2 s (the connection's): a connection
//   silent both ways closes; an answer not taken drops it; a closing one
//   reads and drops what its client still sends.
// - largestBody 4 MiB: a longer body is refused with 413 as it is seen.
// - memoryPiece 64 KiB (HttpRequestReader's): a longer body goes to a file
//   of its own as it comes, removed when its call is answered or its
//   connection ends.
// - bodyDisk: what the disk may hold of bodies, at most total times
//   largestBody (2 GiB); each place may take a largest body and each body
//   awaiting its answer holds its own, so places are cut to what is left;
//   past it newcomers wait (one place at least while no body awaits).
// - outputBudget 64 MiB: answers not yet taken; past it the connection
//   holding the most is dropped.
// - Turns: while clients with a request wait for places nobody gives, as
//   many answers say "Connection: close" as such clients wait.
// - descriptors: connections (each with its body's file), waiting clients
//   and files being sent stay within them, an eighth kept for files; a
//   file past them waits (its request is whole); accepting that finds none
//   waits until one is given back.
class Admission
{
public:
    // What holds a place: a connection, or a stand-in in a test.
    class Occupant
    {
    public:
        virtual ~Occupant() = default;
        // The bytes its client sent that it has not read yet.
        virtual qint64 unread() const = 0;
        // The bytes of its answers with the system that its client has not
        // taken yet.
        virtual qint64 untaken() const = 0;
        // Its place goes to a newcomer: it closes at once, quietly (a FIN)
        // when nothing of it is lost, else with a reset. It is no longer
        // counted here when this is called.
        virtual void giveWay(bool quietly) = 0;
        // Its answers are given up for the other clients' budget: it is
        // dropped at once. No longer counted here when this is called.
        virtual void drop() = 0;
        // A descriptor came for the file it waited for: it goes on, later,
        // never from inside this.
        virtual void resume() = 0;
    };

    struct Limits
    {
        int perPeer = 256;
        int total = 512;
        int waiting = 1024;
        qint64 outputBudget = qint64(64) * 1024 * 1024;
        qint64 largestBody = 4 * 1024 * 1024;
        // Bytes of bodies the disk may hold; unbounded by default.
        qint64 bodyDisk = LLONG_MAX;
        int descriptors = INT_MAX / 4;
        // The age before a silent or idle client gives way, and before a
        // business's pace is judged.
        qint64 judgedAfterMs = defaultJudgedAfterMs;
        qint64 requestMs = 30 * 1000;
    };

    // Where an occupant stands, as it reports it.
    struct Holding
    {
        // A request being read or answered, or answers unsent.
        bool inProgress = false;
        // It closes after its last answer ...
        bool closing = false;
        // ... and that answer is all with the system.
        bool shut = false;
        // Answers not yet taken.
        qint64 output = 0;
        // Its answer is being made here: how slowly it moves is ours.
        bool awaitingUs = false;
    };

    // A business that moves fewer bytes a second than this may give way to
    // a newcomer: the trainer's largest call, 1.5 MB, would take six
    // minutes at this pace.
    static constexpr qint64 soundPace = 4096;
    static constexpr qint64 defaultJudgedAfterMs = 1000;
    // A client sends its request as soon as it is connected: one accepted
    // and silent this long gives its room in the waiting room to one in
    // the system's queue.
    static constexpr qint64 silentGraceMs = 25;
    // Unread bytes this many or more: the client sends faster than it is
    // read, and its pace is ours, not its own.
    static constexpr qint64 waitsForUs = 64 * 1024;
    // A request whose pace so far would take this many times its limit
    // gives way: one a crowd slows speeds up as it thins, a trickle not.
    static constexpr qint64 slowBeyond = 2;

    using Clock = std::function<qint64()>;
    // clock: milliseconds, steady; by default the steady clock's.
    explicit Admission(Clock clock = Clock());

    void setLimits(const Limits &limits);
    const Limits &limits() const;
    // Called when clients waiting may now have a place, or one more may be
    // accepted; it may come during a report, so it should only schedule.
    void setWake(std::function<void()> wake);

    // ---- Waiting
    bool mayAccept() const;
    struct Waiting
    {
        qintptr id = -1;
        QString peer;
        // Its client has sent something (its request).
        bool ready = false;
        qint64 since = 0;
        // All of it, and it is small: read at once, it needs no place.
        bool whole = false;
    };
    // An accepted client waits for a place; id is the caller's (its
    // descriptor).
    void enqueue(qintptr id, const QString &peer, bool ready);
    void markReady(qintptr id);
    // Its whole request is with the system, within wholeAtOnce.
    void markWhole(qintptr id);
    // A waiting client went: taken off.
    void remove(qintptr id);
    // The waiting client that gets a place now, made if need be by a
    // connection giving way; it no longer waits.
    bool next(Waiting &seated);
    // While the waiting room is full (and the caller has a client in the
    // system's queue), the client that has waited longest without sending
    // anything for silentGraceMs, taken off to be closed: an accepted
    // socket with no request is worth no more than one not accepted yet.
    // stillSilent looks again at its socket: one that sent after all is
    // marked ready instead.
    bool makeRoom(Waiting &away, const std::function<bool(qintptr)> &stillSilent);
    // Whether one of them has been silent for silentGraceMs.
    bool hasSilentWaiting() const;
    QList<qintptr> silentWaiting() const;
    // The waiting clients that have sent nothing for ms, taken off.
    QList<Waiting> takeSilent(qint64 ms);
    // Every client still waiting, taken off (to be closed).
    QList<Waiting> takeWaiting();
    int waiting() const;
    int readyWaiting() const;

    // ---- Places
    // A client given its place (by next) is here; one seated whole holds
    // none until its first answer.
    void seat(Occupant *occupant, const QString &peer, bool whole = false);
    // It is gone: its place and descriptors are free.
    void leave(Occupant *occupant);
    // Places held: connections less those whose answer is being made.
    int seats() const;
    int seatsOf(const QString &peer) const;
    int connections() const;
    // The places there are, the disk for bodies counted, and the
    // connections the descriptors allow.
    int seatCap() const;
    int connectionCap() const;

    void report(Occupant *occupant, const Holding &holding);
    // Bytes of its business went in (fromClient) or out: its pace. The
    // first byte of a request starts its clock.
    void moved(Occupant *occupant, qint64 bytes, bool fromClient);
    // Bytes already read begin its next request: its clock starts now.
    void requestBegins(Occupant *occupant);
    // It read a whole request: its clock stops.
    void requestRead(Occupant *occupant);
    // It had its answers taken.
    void finished(Occupant *occupant);
    // What is left of its request's time (the whole limit when none is
    // being read).
    qint64 requestTimeLeft(const Occupant *occupant) const;
    // Bytes of its body held (in memory or in its file), and the bytes
    // still to come (-1: not known yet, as while its head comes).
    void holdBody(Occupant *occupant, qint64 bytes, qint64 toCome = -1);

    // Whether it says "Connection: close" with the answer it is about to
    // send, for a client waiting.
    bool closeAfterAnswer(Occupant *occupant);

    // ---- Answers, files, descriptors
    // Whether it may hold bytes more of answers, holding held now. Room is
    // made by dropping the connections holding the most; false when that
    // would be this one.
    bool mayHold(Occupant *occupant, qint64 held, qint64 bytes);
    // Whether it may open a file to send. False: it waits, and resume()
    // says when to try again.
    bool mayOpenFile(Occupant *occupant);
    void closedFile(Occupant *occupant);
    // Accepting found no descriptor: no more is accepted until one held
    // now is given back, or acceptAgain(); idle places give way at once.
    void outOfDescriptors();
    void acceptAgain();
    bool isOutOfDescriptors() const;

    qint64 output() const;
    qint64 bodies() const;
    int files() const;
    // Whether it waits here for a descriptor.
    bool isPaused(const Occupant *occupant) const;
    // How readily it gives way now: 0 closing (its descriptors only), 1
    // idle, 2 slow, -1 never.
    int rank(const Occupant *occupant) const;
    bool invariantHolds() const;

private:
    struct Record
    {
        Occupant *occupant = nullptr;
        QString peer;
        quint64 order = 0;
        Holding holding;
        // Seated, or its last business ended.
        qint64 since = 0;
        // Its pace: the bytes its business moved since busySince, of them
        // busyOut given to the system for its client.
        bool busy = false;
        qint64 busySince = 0;
        qint64 busyBytes = 0;
        qint64 busyOut = 0;
        // The first byte of the request being read (-1: none), its bytes
        // since, and the bytes of its body still to come (-1: not known).
        qint64 requestSince = -1;
        qint64 requestBytes = 0;
        qint64 toCome = -1;
        qint64 body = 0;
        int files = 0;
        bool waitsForFile = false;
        // Seated with its whole request at hand, its first answer to come.
        bool whole = false;
    };

    qint64 now() const;
    int waitingShare() const;
    int fileShare() const;
    // Each place counts its socket and its body's file.
    int sockets() const;
    bool descriptorsShort() const;
    // Its answer being made, seated whole, or closing: it holds no place.
    static bool placeless(const Record &record);
    // Adds (sign 1) or takes off (-1) a record's share of the sums of
    // those holding no place.
    void countPlaceless(const Record &record, int sign);
    int rankOf(const Record &record, qint64 at) const;
    // At its pace so far, its request would take over slowBeyond times its
    // limit.
    bool cannotFinish(const Record &record, qint64 at) const;
    // Whether, of rank, its client's bytes wait for us (its socket is
    // looked at).
    bool waitsForUsNow(const Record &record, int rank) const;
    // Of peer's occupants (of all, for a null peer), the one that gives
    // way first, or none.
    Record *giver(const QString &peer, bool forPlace);
    int givers(const QString &peer, int enough) const;
    bool placeFor(const QString &peer, bool ready);
    // The descriptors allow one more connection, one giving way if need be.
    bool connectionFor(bool ready);
    void unqueue(int index);
    void giveWay(Record *record);
    void forget(Record *record);
    void resumeFiles();
    void wake();

#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
    void checkInvariant() const;
#else
    void checkInvariant() const {}
#endif
    struct Checked
    {
        const Admission &admission;
        ~Checked() { admission.checkInvariant(); }
    };

    Clock m_clock;
    Limits m_limits;
    std::function<void()> m_wake;
    QHash<const Occupant *, Record> m_records;
    QHash<QString, int> m_perPeer;
    int m_placeless = 0;
    QHash<QString, int> m_placelessPerPeer;
    qint64 m_placelessBodies = 0;
    QList<Waiting> m_waiting;
    int m_ready = 0;
    QHash<QString, int> m_readyPerPeer;
    qint64 m_output = 0;
    qint64 m_bodies = 0;
    int m_files = 0;
    quint64 m_order = 0;
    QList<const Occupant *> m_waitingForFiles;
    bool m_resuming = false;
    bool m_outOfDescriptors = false;
    int m_heldWhenOut = 0;
};
