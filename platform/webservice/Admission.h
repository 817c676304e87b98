#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <climits>
#include <functional>
#include <set>
#include <utility>

// Who the local web service serves, who waits and who gives way: the places
// (connections) an address and all together may hold, the clients waiting
// for one, the turns keep-alive clients take, the bytes the requests being
// read and the answers not yet taken may hold, and the descriptors all of
// them take. One owner for every rule of the crowd, so that each is decided
// in one place: the connections report what they hold and do as they are
// told. It knows no socket and reads its own clock, so that tests drive it
// with stand-ins and a clock of their own. The rules, each with its reason:
//
// 1. A wait the service imposes is its own. A request held back here (for
//    room in the budget, for a descriptor, behind its own answers, while
//    bytes its client sent wait for its next turn, or while the service
//    reads another call as a document on its loop) has its
//    clock stopped: that time counts neither against its request limit
//    (requestTimeLeft) nor against its pace, and a request held back never
//    gives way (a connection whose client does not take its answers is
//    still judged by how they move, rule 3). Giving up is its client's
//    choice.
//
// 2. Room goes to the requests that can finish. A request whose client has
//    sent nothing for two judgement windows of its own time (stalled), or
//    whose pace so far cannot bring the rest of its body in within what is
//    left of its own time (doomed), would be cut at its limit anyway: while
//    a client waits for a place, or a request for room, it gives way
//    before any sound connection.
//
// 3. Places. A client over either cap waits, and is given a place where
//    least is lost: a connection closing whose last answer is all with the
//    system; a stalled or doomed request; a connection with nothing in
//    progress whose client has sent nothing at all (a quarter second after
//    it came, to a client that came after it and has sent its request) or
//    nothing for a second; one whose
//    request or answers have moved slower than soundPace for a second. Of
//    its own address when that is full, else of the address holding the
//    most. A place goes to the waiting address holding the fewest first.
//
// 4. Turns. While clients with a request wait for places that no
//    connection gives, as many answers as such clients wait say
//    "Connection: close", no more (places given way anyway are counted), so
//    that a crowd of sound clients larger than the places is served in
//    turns and a newcomer soon has its place.
//
// 5. The requests' bytes. The one call read as a document at a time has
//    nine times the largest body kept for it (the costliest call of that
//    size measured seven times, the heap's own overhead besides); the
//    requests being read hold the rest of the input budget (half of it
//    where that rest would be under a quarter). Of that rest, an eighth is
//    the heads' reserve (theirs and small bodies', smallBody), which larger
//    bodies never fill, so that a new request's head, and a call's few KB,
//    always find room. A body is let go on only when the room holds all of
//    it, and from then on that room is kept for it: it never waits again,
//    and several are read at once, each to its end (bodies let go on a part
//    at a time filled the room with halves that only one could finish). The
//    body nearest its end may also use what heads leave of their reserve. A
//    body that must wait holds only what came with its head and stops being
//    read (TCP holds its client back); it goes on as room frees, nearest
//    its end first. None is refused for others' bytes.
//
// 6. Answers not yet taken hold at most the output budget: past it the
//    connection holding the most is dropped (a client that takes nothing is
//    the one that holds).
//
// 7. Descriptors. The places, the clients waiting and the files being sent
//    stay within the descriptors given: an eighth is kept for files, a
//    quarter (at most the waiting limit) for clients waiting, so that a
//    full house still sees who waits. Only a request that sends a file asks
//    for one, and waits when none is left; accepting that finds none waits
//    until one is given back (outOfDescriptors).
class Admission
{
public:
    // What holds a place: a connection, or a stand-in in a test.
    class Occupant
    {
    public:
        virtual ~Occupant() = default;
        // The bytes its client sent that it has not read yet (its next
        // request may be on its way; many: the client waits for us).
        virtual qint64 unread() const = 0;
        // Its place goes to a newcomer: it closes at once, quietly (a FIN)
        // when nothing of it is lost, else with a reset. It is no longer
        // counted here when this is called.
        virtual void giveWay(bool quietly) = 0;
        // Its answers are given up for the other clients' budget: it is
        // dropped at once. No longer counted here when this is called.
        virtual void drop() = 0;
        // Room came for what it waited for (bytes of its request, or a
        // descriptor for a file): it goes on, later, never from inside this.
        virtual void resume() = 0;
    };

    struct Limits
    {
        int perPeer = 256;
        int total = 512;
        // Accepted clients waiting for a place.
        int waiting = 64;
        qint64 inputBudget = qint64(64) * 1024 * 1024;
        qint64 outputBudget = qint64(64) * 1024 * 1024;
        // The largest body a request may have.
        qint64 largestBody = 4 * 1024 * 1024;
        // Descriptors for places, waiting clients and files being sent.
        int descriptors = INT_MAX / 4;
        // When a connection is first judged, and the window its pace is
        // counted over: a second in the service, less where a test must
        // not wait out the real one.
        qint64 judgedAfterMs = defaultJudgedAfterMs;
        // The time a request may take of its own (held-back time excluded).
        qint64 requestMs = 30 * 1000;
    };

    // Where an occupant stands, as it reports it.
    struct Holding
    {
        // A request being read or answered, or answers unsent.
        bool inProgress = false;
        // It closes after its last answer.
        bool closing = false;
        // ... and that answer is all with the system.
        bool shut = false;
        // Answers not yet taken.
        qint64 output = 0;
        // Its answer is being made here (off the loop): how slowly it
        // moves is not its client's doing.
        bool awaitingUs = false;
        // Reading waits for its own answers to go out, or for one being
        // made here: the clock of its request stops meanwhile.
        bool heldBack = false;
        // Bytes its client sent wait unread for a later turn of ours (the
        // service reads so much a turn, and serves the others between):
        // the client is ahead of us, and its clock stops until we read.
        bool leftUnread = false;
    };

    // A request or answer that moves fewer bytes a second than this, a
    // second after it began, may give way to a newcomer: the trainer's
    // largest call, 1.5 MB, would take six minutes at this pace.
    static constexpr qint64 soundPace = 4096;
    // A connection at work, or a keep-alive one between two calls, is
    // judged no sooner than this after its business began or ended, its
    // pace counted over windows as long; Limits may set another.
    static constexpr qint64 defaultJudgedAfterMs = 1000;
    // A body this small (a login, any call but an upload) goes with the
    // heads: a new call finds room as its head does.
    static constexpr qint64 smallBody = 64 * 1024;
    // Unread bytes this many or more: the client sends faster than it is
    // read (a slow client leaves a few KB at most), and so its pace is
    // ours, not its own.
    static constexpr qint64 waitsForUs = 64 * 1024;

    using Clock = std::function<qint64()>;
    // clock: milliseconds, steady; by default the steady clock's.
    explicit Admission(Clock clock = Clock());

    void setLimits(const Limits &limits);
    const Limits &limits() const;
    // Called when clients waiting may now have a place, or one more may be
    // accepted: never from inside a decision the caller is making, but it
    // may come during a report, so it should only schedule the seating.
    void setWake(std::function<void()> wake);

    // Whether one more client may be taken from the system's queue.
    bool mayAccept() const;
    struct Waiting
    {
        qintptr id = -1;
        QString peer;
        // Its client has sent something (its request): a place may be made
        // for it by a connection whose client has sent nothing.
        bool ready = false;
        qint64 since = 0;
    };
    // An accepted client waits for a place; id is the caller's (its
    // descriptor).
    void enqueue(qintptr id, const QString &peer, bool ready);
    // A waiting client sent its first bytes.
    void markReady(qintptr id);
    // A waiting client went (closed its end): taken off.
    void remove(qintptr id);
    // The waiting client that gets a place now, made if need be by a
    // connection giving way; it no longer waits. Of the clients waiting,
    // the address holding the fewest places comes first, and of one
    // address the first that sent its request, else the first come.
    bool next(Waiting &seated);
    // While the waiting room is full, the client that has waited longest
    // without sending anything, a second or more, taken off to be closed so
    // that one more may be accepted (nothing of it is lost). False when
    // none.
    // stillSilent looks again at a client believed silent (a notice of its
    // bytes may come late): one that sent after all is marked ready.
    bool makeRoom(Waiting &away, const std::function<bool(qintptr)> &stillSilent);
    // Whether one such is waiting.
    bool hasSilentWaiting() const;
    // The clients waiting that have sent nothing, as far as is known.
    QList<qintptr> silentWaiting() const;
    // The waiting clients that have sent nothing for ms, taken off.
    QList<Waiting> takeSilent(qint64 ms);
    // Every client still waiting, taken off (to be closed).
    QList<Waiting> takeWaiting();
    int waiting() const;
    // Of them, the ones that have sent their request.
    int readyWaiting() const;

    // A client given its place (by next) is here.
    void seat(Occupant *occupant, const QString &peer);
    // It is gone: its place, bytes and descriptors are free.
    void leave(Occupant *occupant);
    int seats() const;
    int seatsOf(const QString &peer) const;
    // The places there are, descriptors counted.
    int seatCap() const;

    void report(Occupant *occupant, const Holding &holding);
    // Bytes of its business went in (fromClient) or out: its pace.
    void moved(Occupant *occupant, qint64 bytes, bool fromClient);
    // It was seated, read a whole request or had its answers taken.
    void finished(Occupant *occupant);
    // It read a whole request: the clock of the next starts with its first
    // byte.
    void requestRead(Occupant *occupant);
    // The service answers a call on its loop (reads it as a document): no
    // other request is read meanwhile, and so that time is no request's.
    void workBegins();
    void workEnds();
    // What is left of its request's own time (the whole limit when none is
    // being read); held-back time is not counted.
    qint64 requestTimeLeft(const Occupant *occupant) const;

    // Whether it says "Connection: close" with the answer it is about to
    // send, for a client waiting.
    bool closeAfterAnswer(Occupant *occupant);

    // The bytes the requests being read may hold in all, and so the
    // largest request that can ever be held.
    qint64 inputRoom() const;
    // Of it, what only heads may take, and what bodies may (the largest
    // body that can ever be held).
    qint64 headReserve() const;
    qint64 bodyRoom() const;
    // What it holds of requests now, and the bytes of its body still to
    // come (-1: no body begun, as while its head comes).
    void holdInput(Occupant *occupant, qint64 held, qint64 toCome);
    // Whether it may take bytes more of its request, holding held with
    // toCome to come. False: it stops reading, and resume() says when to
    // try again.
    bool mayTake(Occupant *occupant, qint64 held, qint64 toCome, qint64 bytes);
    // Whether it may hold bytes more of answers, holding held now. Room is
    // made by dropping the connections holding the most; false when that
    // would be this one.
    bool mayHold(Occupant *occupant, qint64 held, qint64 bytes);
    // Whether it may open a file to send. False: it waits, and resume()
    // says when to try again.
    bool mayOpenFile(Occupant *occupant);
    void closedFile(Occupant *occupant);
    // Accepting found no descriptor: no more is accepted until one of those
    // held now is given back, or acceptAgain() (descriptors freed elsewhere
    // are not seen).
    void outOfDescriptors();
    void acceptAgain();
    bool isOutOfDescriptors() const;

    qint64 input() const;
    qint64 output() const;
    int files() const;
    // Occupants whose reading waits for room.
    int waitingForRoom() const;
    // Whether it waits here (for room or a descriptor): its silence is ours.
    bool isPaused(const Occupant *occupant) const;
    // How readily it gives its place now: 0 closing, 1 stalled or doomed,
    // 2 idle, 3 slow, -1 never.
    int rank(const Occupant *occupant) const;
    // Stalled or doomed requests holding bytes give way, for one waiting
    // for room; how many did.
    int freeRoom();

private:
    enum class Paused { No, Input, File };
    struct Record
    {
        Occupant *occupant = nullptr;
        QString peer;
        quint64 order = 0;
        bool sentAny = false;
        Holding holding;
        qint64 since = 0;
        bool busy = false;
        qint64 busySince = 0;
        qint64 second = 0;
        qint64 secondBytes = 0;
        qint64 lastSecondBytes = 0;
        qint64 input = 0;
        qint64 toCome = -1;
        int files = 0;
        Paused paused = Paused::No;
        qint64 wants = 0;
        // The clock of the request being read: its first byte, the time
        // held back since, since when it is held back now (-1: it is not),
        // its own time at its last byte, and its bytes.
        qint64 requestSince = -1;
        qint64 heldMs = 0;
        qint64 heldSince = -1;
        qint64 lastByteOwn = 0;
        qint64 requestBytes = 0;
        // The service's work (workBegins) counted when its request began,
        // and when it was last held back.
        qint64 workAtStart = 0;
        qint64 workAtHeld = 0;
        // Its bytes are counted among the bodies', else the heads'.
        bool inBodies = false;
        // Its body is no larger than smallBody.
        bool small = false;
        // Its body is let go on: room is kept for all of it.
        bool admitted = false;
    };

    qint64 now() const;
    int descriptorsHeld() const;
    qint64 silentGraceMs() const;
    // The time its request has taken of its own.
    qint64 ownMs(const Record &record, qint64 at) const;
    bool cannotFinish(const Record &record, qint64 at) const;
    // Two whole windows of its own time without a byte.
    bool stalled(const Record &record, qint64 at) const;
    // Whether, of rank, it may yet have bytes on their way (its socket is
    // looked at).
    bool mayBeSending(const Record &record, int rank, qint64 at) const;
    // Its clock stops or goes on as it is held back or let go.
    void updateHeld(Record &record);
    void setPool(Record &record, bool inBodies);
    // What is kept for the rest of its body, let go on.
    static qint64 reserved(const Record &record);
    void admit(Record &record);
    int rankOf(const Record &record, qint64 at) const;
    // Of peer's occupants (of all, for a null peer), the one that gives
    // way first, or none, for a client that has sent its request, waiting
    // since request (-1: one that has sent nothing).
    Record *giver(const QString &peer, qint64 request);
    int givers(const QString &peer, int enough);
    bool placeFor(const QString &peer, qint64 request);
    void unqueue(int index);
    void giveWay(Record *record);
    void forget(Record *record);
    int waitingShare() const;
    int fileShare() const;
    int sockets() const;
    // extra: bytes counted as held by others besides what they hold.
    bool inputFits(const Record &record, qint64 held, qint64 toCome, qint64 bytes, qint64 extra) const;
    void setToCome(Record &record, qint64 toCome);
    void setInput(Record &record, qint64 held);
    void pause(Record &record, Paused why, qint64 wants);
    void resumeWaiting();
    void wake();
    // m_input, m_bodyInput, m_bodyReserved and m_bodies are kept as running
    // sums so that inputFits need not walk every connection; in a build with
    // assertions (Debug, or QT_FORCE_ASSERTS as tools/build.sh asan sets)
    // each public call that may change them checks them against the records
    // on its way out. Elsewhere it is nothing.
#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
    void checkSums() const;
#else
    void checkSums() const {}
#endif
    struct SumsChecked
    {
        const Admission &admission;
        ~SumsChecked() { admission.checkSums(); }
    };

    Clock m_clock;
    Limits m_limits;
    std::function<void()> m_wake;
    QHash<const Occupant *, Record> m_records;
    QHash<QString, int> m_perPeer;
    QHash<QString, int> m_closingPerPeer;
    int m_closing = 0;
    QList<Waiting> m_waiting;
    // The waiting clients that have sent their request, in all and by
    // address: the ones turns are given for.
    int m_ready = 0;
    QHash<QString, int> m_readyPerPeer;
    qint64 m_input = 0;
    // Of it, what the bodies hold (the rest is the heads').
    qint64 m_bodyInput = 0;
    // And what is kept for the rest of the bodies let go on.
    qint64 m_bodyReserved = 0;
    qint64 m_output = 0;
    int m_files = 0;
    quint64 m_order = 0;
    // The bodies being read, by what is still to come: the first is the
    // one nearest its end.
    std::set<std::pair<qint64, quint64>> m_bodies;
    QList<const Occupant *> m_paused;
    bool m_resuming = false;
    // The time the service has worked on its loop, in all, and since when
    // it works now (-1: it does not).
    qint64 m_workMs = 0;
    qint64 m_workSince = -1;
    qint64 workMs(qint64 at) const;
    // The time the service was free to read and write, by which paces
    // (busySince) are counted.
    qint64 paceClock(qint64 at) const;
    void startClock(Record &record, qint64 at);
    bool m_outOfDescriptors = false;
    int m_heldWhenOut = 0;
};
