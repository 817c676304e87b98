// Who the service serves, who waits and who gives way, decided with no
// socket: stand-ins report what they hold, and the test moves the clock.

#include "Admission.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr qint64 MB = 1024 * 1024;

// What holds a place here: it does what it is told and remembers it.
class Stand : public Admission::Occupant
{
public:
    qint64 unread() const override { return pending; }
    qint64 untaken() const override { return unsent; }
    void giveWay(bool quietly) override
    {
        gone = true;
        quiet = quietly;
    }
    void drop() override { dropped = true; }
    void resume() override { ++resumed; }

    qint64 pending = 0;
    qint64 unsent = 0;
    bool gone = false;
    bool quiet = false;
    bool dropped = false;
    int resumed = 0;
};

class Fixture
{
public:
    Fixture()
        : admission([this] { return clock; })
    {
    }

    Stand &seat(const QString &peer, bool whole = false)
    {
        stands.push_back(std::make_unique<Stand>());
        admission.seat(stands.back().get(), peer, whole);
        return *stands.back();
    }

    // A client of peer waits, its request sent (ready) or not yet;
    // whether it was given a place at once.
    bool arrive(const QString &peer, bool ready = true)
    {
        admission.enqueue(++ids, peer, ready);
        Admission::Waiting seated;
        if (!admission.next(seated))
            return false;
        // Its request is on its way.
        seat(seated.peer).pending = 1;
        return true;
    }

    void setLimits(int perPeer, int total)
    {
        Admission::Limits limits;
        limits.perPeer = perPeer;
        limits.total = total;
        admission.setLimits(limits);
    }

    // Sent a request, answered it, and has been quiet since.
    void idle(Stand &stand)
    {
        admission.moved(&stand, 100, true);
        admission.requestRead(&stand);
        admission.report(&stand, Admission::Holding());
        admission.finished(&stand);
    }

    // At work since just now: not judged yet.
    void working(Stand &stand)
    {
        Admission::Holding holding;
        holding.inProgress = true;
        admission.report(&stand, holding);
        admission.moved(&stand, 1000, true);
    }

    // Its request moving evenly, bytes at the start of each of its
    // seconds, then silent.
    void pacing(Stand &stand, qint64 bytesPerSecond, int seconds, int silentSeconds)
    {
        Admission::Holding holding;
        holding.inProgress = true;
        admission.report(&stand, holding);
        for (int second = 0; second < seconds; ++second) {
            admission.moved(&stand, bytesPerSecond, true);
            clock += 1000;
        }
        clock += 1000 * silentSeconds;
    }

    // The address of the waiting client given a place now, or none.
    QString nextPeer()
    {
        Admission::Waiting seated;
        return admission.next(seated) ? seated.peer : QString();
    }

    // Its request whole, body bytes of it in its file, its answer being
    // made.
    void awaitAnswer(Stand &stand, qint64 body)
    {
        working(stand);
        admission.requestRead(&stand);
        admission.holdBody(&stand, body);
        Admission::Holding holding;
        holding.inProgress = true;
        holding.awaitingUs = true;
        admission.report(&stand, holding);
    }

    void closing(Stand &stand, bool shut)
    {
        Admission::Holding holding;
        holding.inProgress = !shut;
        holding.closing = true;
        holding.shut = shut;
        admission.report(&stand, holding);
    }

    qint64 clock = 1000000;
    Admission admission;
    std::vector<std::unique_ptr<Stand>> stands;
    qintptr ids = 0;
};

// A crowd of clients of random shapes played against an Admission on the
// test's clock, in steps of a tenth of a second, the way the service's
// connections and its accepting loop drive it.
class Crowd
{
public:
    // Quick: a small request whole at once (a login), seen whole while it
    // waits.
    enum Shape { FullSpeed, Sound, Slow, Stalled, Idle, Quick };

    struct Client
    {
        enum State { Coming, Backlog, Waiting, Seated, Gone };
        int id = 0;
        QString peer;
        Shape shape = Sound;
        qint64 arrives = 0;
        qint64 request = 0; // its head and body
        qint64 pace = 0;    // bytes a second
        bool keepAlive = false;
        State state = Coming;
        Stand stand;
        qint64 sent = 0;
        qint64 firstByte = -1;
        qint64 answered = -1;
        qint64 quietSince = 0;
        bool closing = false;
        bool timedOut = false;
        // Its body in a file, whole: its answer waits for its turn.
        bool awaiting = false;
    };

    static constexpr qint64 step = 100;
    static constexpr qint64 head = 600;
    static constexpr qint64 idleMs = 60 * 1000;
    // Bodies past this go to a file and are read as documents, one a step.
    static constexpr qint64 memoryPiece = 64 * 1024;

    Crowd(quint64 seed)
        : random(seed)
        , admission([this] { return clock; })
    {
        Admission::Limits limits;
        limits.perPeer = int(random.bounded(2, 48));
        limits.total = int(random.bounded(2, 64));
        limits.waiting = int(random.bounded(1, 32));
        limits.descriptors = int(random.bounded(24, 400));
        if (random.bounded(2))
            limits.bodyDisk = qint64(random.bounded(1, 80)) * limits.largestBody / 2;
        admission.setLimits(limits);
        const int peers = int(random.bounded(1, 6));
        const int count = int(random.bounded(20, 240));
        clients.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            Client &client = clients[size_t(i)];
            client.id = i + 1;
            client.peer = QStringLiteral("10.0.0.%1").arg(random.bounded(peers));
            client.shape = Shape(random.bounded(6));
            client.arrives = clock + qint64(random.bounded(20000));
            client.keepAlive = random.bounded(2);
            const qint64 body = qint64(random.bounded(quint32(limits.largestBody + 1)));
            switch (client.shape) {
            case FullSpeed:
                client.pace = 50 * MB;
                client.request = head + body;
                break;
            case Sound:
                // At least a quarter over the pace, and done well within its
                // time at it.
                client.pace = Admission::soundPace * 5 / 4 + qint64(random.bounded(200 * 1024));
                client.request = head + qMin(body, client.pace * limits.requestMs / 1000 * 3 / 4);
                break;
            case Slow:
                client.pace = 100 + qint64(random.bounded(int(Admission::soundPace / 2)));
                client.request = head + body;
                break;
            case Stalled:
                client.pace = 50 * MB;
                client.request = head + body + 1;
                break;
            case Idle:
                break;
            case Quick:
                client.pace = 50 * MB;
                client.request = head + qint64(random.bounded(int(memoryPiece - head)));
                break;
            }
        }
    }

    bool sound(const Client &client) const
    {
        return client.shape == FullSpeed || client.shape == Sound || client.shape == Quick;
    }

    // How long a sound client may wait for its answer: its turn among the
    // clients that keep their places (the sound ones, and the stalled ones,
    // whose bytes earned them their time: each holds a place at most the
    // request limit), the silent ones cleared from the waiting room a
    // second a roomful, and a few judgement ages.
    qint64 bound() const
    {
        const Admission::Limits &limits = admission.limits();
        int keepers = 0;
        int silentOnes = 0;
        for (const Client &client : clients) {
            keepers += sound(client) || client.shape == Stalled ? 1 : 0;
            silentOnes += client.shape == Idle ? 1 : 0;
        }
        const int places = qMin(admission.seatCap(), limits.perPeer);
        const int room = qMax(1, qMin(limits.waiting, limits.descriptors / 4));
        return (1 + keepers / places) * (limits.requestMs + 3 * limits.judgedAfterMs)
            + (1 + silentOnes / room) * 2 * limits.judgedAfterMs + int(clients.size()) * step;
    }

    Client *byId(qintptr id) { return &clients[size_t(id - 1)]; }

    void leave(Client &client)
    {
        if (client.state == Client::Seated && !client.stand.gone && !client.stand.dropped)
            admission.leave(&client.stand);
        client.state = Client::Gone;
    }

    void accept()
    {
        if (outFor > 0 && --outFor == 0)
            admission.acceptAgain();
        else if (outFor == 0 && !backlog.empty() && random.bounded(100) == 0) {
            admission.outOfDescriptors();
            outFor = int(random.bounded(1, 20));
        }
        while (!backlog.empty() && !admission.isOutOfDescriptors()) {
            if (!admission.mayAccept()) {
                Admission::Waiting away;
                if (!admission.makeRoom(away, [this](qintptr id) { return byId(id)->shape == Idle; }))
                    break;
                byId(away.id)->state = Client::Gone;
            }
            Client &client = *backlog.front();
            backlog.pop_front();
            client.state = Client::Waiting;
            admission.enqueue(client.id, client.peer, client.shape != Idle);
            if (client.shape == Quick)
                admission.markWhole(client.id);
        }
        for (const Admission::Waiting &silent : admission.takeSilent(idleMs))
            byId(silent.id)->state = Client::Gone;
        Admission::Waiting seated;
        while (admission.next(seated)) {
            Client &client = *byId(seated.id);
            client.state = Client::Seated;
            client.quietSince = clock;
            // What it sent waits in the system until its first turn.
            client.stand.pending = client.shape == Idle ? 0 : head;
            admission.seat(&client.stand, client.peer, seated.whole);
        }
    }

    void serve(Client &client)
    {
        if (client.stand.gone || client.stand.dropped) {
            client.state = Client::Gone;
            return;
        }
        if (client.closing) {
            leave(client);
            return;
        }
        if (client.awaiting)
            return;
        Admission::Holding holding;
        if (client.answered < 0 && client.shape != Idle) {
            qint64 bytes = qMin(client.request - client.sent, client.pace * step / 1000);
            if (client.shape == Stalled && client.sent >= head)
                bytes = 0;
            client.stand.pending = 0;
            if (bytes > 0) {
                if (client.firstByte < 0)
                    client.firstByte = clock;
                client.sent += bytes;
                admission.moved(&client.stand, bytes, true);
                admission.holdBody(&client.stand, qMax<qint64>(0, client.sent - head),
                                   client.sent >= head ? client.request - client.sent : -1);
            }
            if (client.sent == client.request) {
                admission.requestRead(&client.stand);
                const qint64 body = client.request - head;
                if (body > memoryPiece) {
                    // Its answer is made later, from its file.
                    admission.holdBody(&client.stand, body);
                    holding.inProgress = true;
                    holding.awaitingUs = true;
                    admission.report(&client.stand, holding);
                    client.awaiting = true;
                    documents.push_back(&client);
                    return;
                }
                admission.holdBody(&client.stand, 0);
                answer(client);
                return;
            }
            if (client.firstByte >= 0 && admission.requestTimeLeft(&client.stand) <= 0) {
                // 408, and the connection closes.
                client.timedOut = true;
                client.closing = true;
                admission.holdBody(&client.stand, 0);
                holding.closing = true;
                holding.shut = true;
                admission.report(&client.stand, holding);
                return;
            }
            holding.inProgress = client.firstByte >= 0;
            admission.report(&client.stand, holding);
            return;
        }
        admission.report(&client.stand, holding);
        if (clock - client.quietSince >= idleMs)
            leave(client);
    }

    void answer(Client &client)
    {
        client.awaiting = false;
        client.answered = clock;
        client.quietSince = clock;
        client.closing = !client.keepAlive || admission.closeAfterAnswer(&client.stand);
        admission.holdBody(&client.stand, 0);
        Admission::Holding holding;
        holding.closing = client.closing;
        holding.shut = client.closing;
        admission.report(&client.stand, holding);
        admission.finished(&client.stand);
    }

    // The next document in order, if its client is still there.
    void readDocument()
    {
        while (!documents.empty()) {
            Client &client = *documents.front();
            documents.pop_front();
            if (client.state == Client::Seated && client.awaiting) {
                answer(client);
                return;
            }
        }
    }

    // What holds at every step, as the test sees it from outside.
    QString broken() const
    {
        if (!admission.invariantHolds())
            return QStringLiteral("the admission's own check");
        const Admission::Limits &limits = admission.limits();
        if (admission.seats() > admission.seatCap())
            return QStringLiteral("%1 places of %2").arg(admission.seats()).arg(admission.seatCap());
        QHash<QString, int> perPeer;
        int waiting = 0;
        int places = 0;
        qint64 bodies = 0;
        qint64 awaitingBodies = 0;
        for (const Client &client : clients) {
            waiting += client.state == Client::Waiting ? 1 : 0;
            if (client.state != Client::Seated || client.stand.gone || client.stand.dropped)
                continue;
            if (client.awaiting) {
                // Its body whole, held until its answer; it holds no place
                // and no clock runs.
                awaitingBodies += client.request - head;
                bodies += client.request - head;
                if (admission.requestTimeLeft(&client.stand) != limits.requestMs)
                    return QStringLiteral("client %1's clock runs while its answer is made").arg(client.id);
                continue;
            }
            // Closing, or seated whole and not yet answered, it holds no
            // place either.
            if (client.closing || (client.shape == Quick && client.answered < 0))
                continue;
            if (++perPeer[client.peer] > limits.perPeer)
                return QStringLiteral("%1 over its places").arg(client.peer);
            ++places;
            if (client.answered >= 0 || client.firstByte < 0)
                continue;
            bodies += qMax<qint64>(0, client.sent - head);
            // Its clock runs from its first byte, nothing taken off.
            const qint64 left = admission.requestTimeLeft(&client.stand);
            if (left != limits.requestMs - (clock - client.firstByte))
                return QStringLiteral("client %1's clock: %2 left").arg(client.id).arg(left);
        }
        if (waiting != admission.waiting())
            return QStringLiteral("%1 waiting, %2 counted").arg(waiting).arg(admission.waiting());
        // A whole request waits only for a descriptor.
        for (const Client &client : clients) {
            if (client.shape == Quick && client.state == Client::Waiting
                && admission.connections() < admission.connectionCap())
                return QStringLiteral("client %1 waits whole beside a free connection").arg(client.id);
        }
        if (bodies != admission.bodies())
            return QStringLiteral("%1 bytes of bodies, %2 counted").arg(bodies).arg(admission.bodies());
        if (places != admission.seats())
            return QStringLiteral("%1 places, %2 counted").arg(places).arg(admission.seats());
        // Each place may yet take a largest body, beside the bodies whole.
        const qint64 disk = qMax(limits.largestBody, qMin(limits.bodyDisk, limits.total * limits.largestBody));
        if (places * limits.largestBody + awaitingBodies > disk)
            return QStringLiteral("%1 places beside %2 bytes of bodies whole").arg(places).arg(awaitingBodies);
        return QString();
    }

    // Runs the crowd to its end, or to a bound on the steps; the first
    // fault found, else empty.
    QString run()
    {
        const qint64 limit = bound() * 4 + 20 * idleMs;
        const qint64 start = clock;
        while (clock - start < limit) {
            bool anyone = false;
            for (Client &client : clients) {
                if (client.state == Client::Coming && client.arrives <= clock) {
                    client.state = Client::Backlog;
                    backlog.push_back(&client);
                }
                anyone = anyone || client.state != Client::Gone;
            }
            if (!anyone)
                break;
            accept();
            for (Client &client : clients) {
                if (client.state == Client::Seated)
                    serve(client);
            }
            readDocument();
            const QString fault = broken();
            if (!fault.isEmpty())
                return QStringLiteral("at %1 ms: %2").arg(clock - start).arg(fault);
            clock += step;
        }
        const qint64 most = bound();
        for (const Client &client : clients) {
            if (!sound(client))
                continue;
            if (client.answered < 0)
                return QStringLiteral("sound client %1 (%2 bytes at %3 a second, state %4) never answered%5")
                    .arg(client.id).arg(client.request).arg(client.pace).arg(client.state)
                    .arg(client.timedOut ? QStringLiteral(": timed out") : client.stand.gone ? QStringLiteral(": gave way") : QString());
            if (client.answered - client.arrives > most)
                return QStringLiteral("sound client %1 answered after %2 ms, over %3")
                    .arg(client.id).arg(client.answered - client.arrives).arg(most);
        }
        return QString();
    }

    QRandomGenerator random;
    qint64 clock = 1000000;
    Admission admission;
    std::vector<Client> clients;
    std::deque<Client *> backlog;
    std::deque<Client *> documents;
    int outFor = 0;
};

} // namespace

class TestAdmission : public QObject
{
    Q_OBJECT

private slots:
    void crowdsKeepTheInvariant_data();
    void crowdsKeepTheInvariant();
    void placesStopAtTheirLimits_data();
    void placesStopAtTheirLimits();
    void waitingStopsAtItsLimit_data();
    void waitingStopsAtItsLimit();
    void requestClockRunsFromFirstByteToLast_data();
    void requestClockRunsFromFirstByteToLast();
    void giveWayOrder();
    void idleGivesWay_data();
    void idleGivesWay();
    void idleGivesWayWhenNoPlaceMoreFits_data();
    void idleGivesWayWhenNoPlaceMoreFits();
    void closingConnectionGivesWay_data();
    void closingConnectionGivesWay();
    void slowPaceGivesWay_data();
    void slowPaceGivesWay();
    void answerIsJudgedFromItsFirstBytes_data();
    void answerIsJudgedFromItsFirstBytes();
    void nextRequestIsNotChargedForTheLastAnswer();
    void requestThatCannotFinishGivesWay_data();
    void requestThatCannotFinishGivesWay();
    void silentWaitingClientMakesRoom();
    void placeGoesToTheAddressHoldingFewest();
    void wholeRequestAtHandNeedsNoPlace_data();
    void wholeRequestAtHandNeedsNoPlace();
    void wholeRequestAwaitingItsAnswerHoldsNoPlace_data();
    void wholeRequestAwaitingItsAnswerHoldsNoPlace();
    void noPlaceWhileBodiesAwaitingFillTheDisk();
    void connectionsAwaitingAnswersCountForTheirAddress();
    void wholeHouseAddressHoldingMostGivesWay();
    void turnsAsManyAsWait();
    void turnsCountPlacesGivenAnyway_data();
    void turnsCountPlacesGivenAnyway();
    void untakenAnswersDropTheLargest();
    void descriptorsBoundPlacesAndFiles();
    void acceptingWaitsForADescriptor();
};

// Crowds of every shape (full speed, sound, slow, stalled, idle; bodies
// of every size up to the largest; more clients than places; descriptors
// running out now and then), each on limits of its own: the invariant
// holds at every step, and every client that keeps the sound pace is
// answered within its bound. A few seeds besides the fixed ones are new
// each run, named in the row.
void TestAdmission::crowdsKeepTheInvariant_data()
{
    QTest::addColumn<quint64>("seed");
    for (const quint64 seed : {1ull, 2ull, 3ull, 5ull, 8ull, 13ull, 21ull, 34ull, 55ull, 89ull, 144ull, 233ull})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    for (int i = 0; i < 3; ++i) {
        const quint64 seed = QRandomGenerator::global()->generate64();
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

void TestAdmission::crowdsKeepTheInvariant()
{
    QFETCH(quint64, seed);
    Crowd crowd(seed);
    const QString fault = crowd.run();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The places there are, one address and all, with descriptors and the
// disk for bodies counted; a client past them waits.
void TestAdmission::placesStopAtTheirLimits_data()
{
    QTest::addColumn<int>("perPeer");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("descriptors");
    // In halves of the largest body; -1: the disk is no bound.
    QTest::addColumn<int>("diskHalves");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("places");
    QTest::newRow("perPeer") << 3 << 512 << 100000 << -1 << 1 << 3;
    QTest::newRow("perPeer, each address") << 3 << 512 << 100000 << -1 << 4 << 12;
    QTest::newRow("total") << 256 << 5 << 100000 << -1 << 3 << 5;
    // An eighth kept for files, a quarter for clients waiting, and each
    // place its socket and its body's file: (200 - 25 - 50) / 2.
    QTest::newRow("descriptors") << 256 << 512 << 200 << -1 << 2 << 62;
    QTest::newRow("disk for three bodies and a half") << 256 << 512 << 100000 << 7 << 2 << 3;
    QTest::newRow("disk for half a body") << 256 << 512 << 100000 << 1 << 1 << 1;
}

void TestAdmission::placesStopAtTheirLimits()
{
    QFETCH(int, perPeer);
    QFETCH(int, total);
    QFETCH(int, descriptors);
    QFETCH(int, diskHalves);
    QFETCH(int, addresses);
    QFETCH(int, places);
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = perPeer;
    limits.total = total;
    limits.descriptors = descriptors;
    if (diskHalves >= 0)
        limits.bodyDisk = diskHalves * limits.largestBody / 2;
    f.admission.setLimits(limits);
    int seated = 0;
    for (int round = 0; round < 80; ++round) {
        for (int a = 0; a < addresses; ++a) {
            if (f.admission.waiting() > 0)
                break;
            if (f.arrive(QStringLiteral("10.0.0.%1").arg(a))) {
                ++seated;
                f.working(*f.stands.back());
            }
        }
    }
    QCOMPARE(seated, places);
    QCOMPARE(f.admission.seats(), places);
    QCOMPARE(f.admission.waiting(), 1);
    // The one past them holds nothing while it waits: no place is made
    // for it by a request at work.
    f.clock += 10 * 1000;
    for (const auto &stand : f.stands)
        f.admission.moved(stand.get(), 100 * 1000, true);
    Admission::Waiting seatedNow;
    QVERIFY(!f.admission.next(seatedNow));
    QVERIFY(f.admission.invariantHolds());
}

// Accepted clients waiting for a place: waiting, at most a quarter of the
// descriptors; past it the rest stay in the system's queue.
void TestAdmission::waitingStopsAtItsLimit_data()
{
    QTest::addColumn<int>("waitingLimit");
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<int>("waiting");
    QTest::newRow("waiting") << 5 << 100000 << 5;
    QTest::newRow("a quarter of the descriptors") << 1024 << 200 << 50;
}

void TestAdmission::waitingStopsAtItsLimit()
{
    QFETCH(int, waitingLimit);
    QFETCH(int, descriptors);
    QFETCH(int, waiting);
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = 1;
    limits.waiting = waitingLimit;
    limits.descriptors = descriptors;
    f.admission.setLimits(limits);
    f.working(f.seat(QStringLiteral("a")));
    int accepted = 0;
    while (f.admission.mayAccept() && accepted < 10000) {
        f.admission.enqueue(++f.ids, QStringLiteral("a"), true);
        ++accepted;
    }
    QCOMPARE(accepted, waiting);
}

// A request's clock runs from its first byte to its last, whatever holds
// the connection or the service meanwhile, and stops once it is whole.
// Events at milliseconds: "in" bytes from the client, "out" bytes of an
// answer to it, "whole" the request read, "next" bytes already read begin
// the next request, "idle" nothing in progress.
void TestAdmission::requestClockRunsFromFirstByteToLast_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<qint64>("askedAt");
    QTest::addColumn<qint64>("left");
    QTest::newRow("a quiet connection first") << "in@20000 in@21000" << qint64(30000) << qint64(20000);
    QTest::newRow("trickling") << "in@0 in@10000 in@20000 in@29000" << qint64(30000) << qint64(0);
    QTest::newRow("stalled past its limit") << "in@0" << qint64(45000) << qint64(-15000);
    QTest::newRow("whole") << "in@0 in@1000 whole@2000" << qint64(40000) << qint64(30000);
    QTest::newRow("the next one") << "in@0 in@1000 whole@2000 in@5000" << qint64(10000) << qint64(25000);
    // Bytes of the next request read with the last one: its clock runs
    // though nothing more comes.
    QTest::newRow("the next one came with the last") << "in@0 whole@2000 next@2000" << qint64(10000) << qint64(22000);
    // The last answer still going out: the next request's clock starts
    // with its own first byte.
    QTest::newRow("an answer going out first") << "out@0 out@10000 in@20000" << qint64(30000) << qint64(20000);
    // Bytes that began no request (blank lines between two): the clock
    // stops with nothing in progress.
    QTest::newRow("bytes that began nothing") << "in@0 idle@1000 in@20000" << qint64(30000) << qint64(20000);
}

void TestAdmission::requestClockRunsFromFirstByteToLast()
{
    QFETCH(QString, events);
    QFETCH(qint64, askedAt);
    QFETCH(qint64, left);
    Fixture f;
    Stand &stand = f.seat(QStringLiteral("a"));
    const qint64 start = f.clock;
    Admission::Holding holding;
    holding.inProgress = true;
    for (const QString &event : events.split(QLatin1Char(' '))) {
        const QString kind = event.section(QLatin1Char('@'), 0, 0);
        f.clock = start + event.section(QLatin1Char('@'), 1).toLongLong();
        if (kind == QLatin1String("in") || kind == QLatin1String("out")) {
            f.admission.report(&stand, holding);
            f.admission.moved(&stand, 100, kind == QLatin1String("in"));
        } else if (kind == QLatin1String("whole")) {
            f.admission.requestRead(&stand);
        } else if (kind == QLatin1String("next")) {
            f.admission.requestBegins(&stand);
        } else {
            QCOMPARE(kind, QStringLiteral("idle"));
            f.admission.report(&stand, Admission::Holding());
        }
    }
    f.clock = start + askedAt;
    QCOMPARE(f.admission.requestTimeLeft(&stand), left);
}

// Of one address at its limit, the places go in this order: one idle, one
// slow; never one at work. A connection closing holds none: a newcomer is
// seated beside it.
void TestAdmission::giveWayOrder()
{
    Fixture f;
    f.setLimits(4, 512);
    Stand &slow = f.seat(QStringLiteral("a"));
    Stand &idle = f.seat(QStringLiteral("a"));
    Stand &closing = f.seat(QStringLiteral("a"));
    Stand &busy = f.seat(QStringLiteral("a"));
    f.pacing(slow, 100, 2, 0);
    f.idle(idle);
    f.clock += 1500;
    f.closing(closing, true);
    f.pacing(busy, 1000 * 1000, 2, 0);
    f.admission.moved(&busy, 1000 * 1000, true);
    f.admission.moved(&slow, 100, true);

    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(!closing.gone && !idle.gone && !slow.gone);
    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(idle.gone && idle.quiet);
    QVERIFY(!slow.gone);
    QVERIFY(f.arrive(QStringLiteral("a")));
    // What was at work is cut, and so reset.
    QVERIFY(slow.gone && !slow.quiet);
    QVERIFY(!busy.gone);
    QVERIFY(!f.arrive(QStringLiteral("a")));
    QCOMPARE(f.admission.seatsOf(QStringLiteral("a")), 4);
    QVERIFY(!closing.gone);
}

// A connection with nothing in progress gives its place to a client with a
// request after a second, or at once where descriptors ran out; never to a
// client that has sent nothing, nor while its next request waits unread.
void TestAdmission::idleGivesWay_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("outOfDescriptors");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("a second") << qint64(1000) << false << true << qint64(0) << true;
    QTest::newRow("a moment") << qint64(999) << false << true << qint64(0) << false;
    QTest::newRow("a moment, out of descriptors") << qint64(0) << true << true << qint64(0) << true;
    QTest::newRow("to a silent client") << qint64(5000) << false << false << qint64(0) << false;
    QTest::newRow("its next request unread") << qint64(5000) << true << true << qint64(1) << false;
}

void TestAdmission::idleGivesWay()
{
    QFETCH(qint64, ageMs);
    QFETCH(bool, outOfDescriptors);
    QFETCH(bool, ready);
    QFETCH(qint64, unread);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &idle = f.seat(QStringLiteral("a"));
    f.idle(idle);
    idle.pending = unread;
    f.clock += ageMs;
    if (outOfDescriptors)
        f.admission.outOfDescriptors();
    QCOMPARE(f.arrive(QStringLiteral("a"), ready), givesWay);
    QCOMPARE(idle.gone, givesWay);
    if (givesWay)
        QVERIFY(idle.quiet);
}

// Every place taken and the places with the clients waiting leaving no
// descriptors for one place more (its socket and its body's file): an idle
// place gives way at once, as when accepting found none.
void TestAdmission::idleGivesWayWhenNoPlaceMoreFits_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("givesWay");
    // 40 descriptors, five kept for files: 12 places hold 24, and 11 are
    // left for the clients waiting.
    QTest::newRow("one descriptor left") << 10 << true;
    QTest::newRow("two left") << 9 << false;
}

void TestAdmission::idleGivesWayWhenNoPlaceMoreFits()
{
    QFETCH(int, waiting);
    QFETCH(bool, givesWay);
    Fixture f;
    Admission::Limits limits;
    limits.descriptors = 40;
    f.admission.setLimits(limits);
    QCOMPARE(f.admission.connectionCap(), 12);
    for (int i = 0; i < 12; ++i)
        f.idle(f.seat(QStringLiteral("a")));
    for (int i = 0; i < waiting; ++i)
        f.admission.enqueue(++f.ids, QStringLiteral("b"), true);
    Admission::Waiting seated;
    QCOMPARE(f.admission.next(seated), givesWay);
    QCOMPARE(f.admission.seats(), givesWay ? 11 : 12);
}

// The waiting room full: the client that has waited longest without
// sending anything makes room for one more once it has been silent for
// its grace (a tenth of a second); a client with a request never.
void TestAdmission::silentWaitingClientMakesRoom()
{
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = 1;
    limits.waiting = 3;
    f.admission.setLimits(limits);
    // At work for as long as the test runs (its clock stands still).
    f.working(f.seat(QStringLiteral("a")));
    // Looked at again, client 2 has sent after all.
    const auto silent = [](qintptr id) { return id != 2; };
    Admission::Waiting away;
    QVERIFY(!f.arrive(QStringLiteral("a"), true));
    QVERIFY(!f.admission.makeRoom(away, silent));
    QVERIFY(!f.arrive(QStringLiteral("a"), false));
    QVERIFY(!f.arrive(QStringLiteral("a"), false));
    QVERIFY(!f.admission.mayAccept());
    // Just come, they may send yet.
    QVERIFY(!f.admission.makeRoom(away, silent));
    QVERIFY(!f.admission.hasSilentWaiting());
    f.clock += Admission::silentGraceMs;
    QVERIFY(f.admission.hasSilentWaiting());
    QVERIFY(f.admission.makeRoom(away, silent));
    QCOMPARE(away.id, qintptr(3));
    QVERIFY(f.admission.mayAccept());
    QVERIFY(!f.admission.makeRoom(away, silent));
    // One marked as having sent is never taken.
    QVERIFY(!f.arrive(QStringLiteral("a"), false));
    f.clock += Admission::silentGraceMs;
    QVERIFY(f.admission.makeRoom(away, silent));
    QCOMPARE(away.id, qintptr(4));
    QCOMPARE(f.admission.waiting(), 2);
    QVERIFY(f.admission.silentWaiting().isEmpty());
    // Silent ones that waited as long as a connection may be silent go.
    QVERIFY(!f.arrive(QStringLiteral("a"), false));
    f.clock += 5000;
    const QList<Admission::Waiting> gone = f.admission.takeSilent(5000);
    QCOMPARE(gone.size(), 1);
    QCOMPARE(gone.first().id, qintptr(5));
}

// A request whole and waiting for its answer holds no place: a newcomer
// is read meanwhile, within the disk its body leaves. Its answer made, it
// keeps its connection only where a place is free.
// Every place taken by requests at work: a client whose whole request is
// at hand is seated ahead of those waiting, holds no place, and keeps its
// connection once it is answered only where a place is free beyond the
// clients that waited before it. It waits only for a descriptor.
void TestAdmission::wholeRequestAtHandNeedsNoPlace_data()
{
    QTest::addColumn<int>("perPeer");
    QTest::addColumn<int>("descriptors");
    // Places of address b done with before its answer.
    QTest::addColumn<int>("leave");
    QTest::addColumn<bool>("seated");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("house full") << 4 << 100000 << 0 << true << false;
    QTest::newRow("a place frees, the earlier client's") << 4 << 100000 << 1 << true << false;
    QTest::newRow("two places free") << 4 << 100000 << 2 << true << true;
    QTest::newRow("its address full") << 2 << 100000 << 2 << true << false;
    // (24 - 3 - 6) / 2: seven connections, all at work.
    QTest::newRow("no descriptor") << 4 << 24 << 0 << false << false;
}

void TestAdmission::wholeRequestAtHandNeedsNoPlace()
{
    QFETCH(int, perPeer);
    QFETCH(int, descriptors);
    QFETCH(int, leave);
    QFETCH(bool, seated);
    QFETCH(bool, keeps);
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = perPeer;
    limits.total = 4;
    limits.descriptors = descriptors;
    f.admission.setLimits(limits);
    std::vector<Stand *> busy;
    for (const char *peer : {"a", "a", "b", "b"}) {
        busy.push_back(&f.seat(QLatin1String(peer)));
        f.working(*busy.back());
    }
    // Three more at work already, placeless, their answers being made.
    for (int i = 0; i < 3; ++i)
        f.awaitAnswer(f.seat(QStringLiteral("c")), 0);
    QCOMPARE(f.admission.connections(), 7);
    f.admission.enqueue(++f.ids, QStringLiteral("a"), true);
    f.admission.enqueue(++f.ids, QStringLiteral("d"), false);
    f.admission.enqueue(++f.ids, QStringLiteral("a"), true);
    f.admission.markWhole(f.ids);
    Admission::Waiting next;
    QCOMPARE(f.admission.next(next), seated);
    QVERIFY(std::none_of(busy.begin(), busy.end(), [](Stand *stand) { return stand->gone; }));
    QCOMPARE(f.admission.waiting(), seated ? 2 : 3);
    if (!seated)
        return;
    QCOMPARE(next.id, f.ids);
    QVERIFY(next.whole);
    Stand &whole = f.seat(next.peer, next.whole);
    QCOMPARE(f.admission.seats(), 4);
    // Read in one go and answered at once.
    f.working(whole);
    f.admission.requestRead(&whole);
    QCOMPARE(f.admission.seats(), 4);
    for (int i = 0; i < leave; ++i)
        f.admission.leave(busy[size_t(2 + i)]);
    QCOMPARE(f.admission.closeAfterAnswer(&whole), !keeps);
    if (!keeps)
        f.closing(whole, true);
    QCOMPARE(f.admission.seats(), 4 - leave + (keeps ? 1 : 0));
    QVERIFY(f.admission.invariantHolds());
}

void TestAdmission::wholeRequestAwaitingItsAnswerHoldsNoPlace_data()
{
    QTest::addColumn<qint64>("body");
    QTest::addColumn<int>("largestBodiesOnDisk");
    QTest::addColumn<bool>("newcomerSeated");
    QTest::newRow("body in memory") << qint64(0) << 2 << true;
    QTest::newRow("body on a roomy disk") << 4 * MB << 0 << true;
    QTest::newRow("body leaves a largest one") << 4 * MB << 3 << true;
    QTest::newRow("body fills the disk") << 4 * MB << 2 << false;
    QTest::newRow("a small body on a disk for two") << qint64(64 * 1024 + 1) << 2 << false;
}

void TestAdmission::wholeRequestAwaitingItsAnswerHoldsNoPlace()
{
    QFETCH(qint64, body);
    QFETCH(int, largestBodiesOnDisk);
    QFETCH(bool, newcomerSeated);
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = 2;
    limits.total = 8;
    if (largestBodiesOnDisk > 0)
        limits.bodyDisk = largestBodiesOnDisk * limits.largestBody;
    f.admission.setLimits(limits);
    QVERIFY(f.arrive(QStringLiteral("a")));
    Stand &made = *f.stands.back();
    QVERIFY(f.arrive(QStringLiteral("a")));
    Stand &reading = *f.stands.back();
    f.working(reading);
    f.working(made);
    QVERIFY(!f.arrive(QStringLiteral("a")));
    // Its last byte in, its answer ours to make.
    f.awaitAnswer(made, body);
    QCOMPARE(f.admission.seats(), 1);
    QCOMPARE(f.admission.seatsOf(QStringLiteral("a")), 1);
    QCOMPARE(f.admission.rank(&made), -1);
    Admission::Waiting seated;
    QCOMPARE(f.admission.next(seated), newcomerSeated);
    QVERIFY(!reading.gone && !made.gone);
    if (newcomerSeated)
        f.working(f.seat(seated.peer));
    QCOMPARE(f.admission.connections(), newcomerSeated ? 3 : 2);
    // Answered: back in a place only where one is free.
    QVERIFY(f.admission.closeAfterAnswer(&made));
    f.admission.leave(&reading);
    QVERIFY(!f.admission.closeAfterAnswer(&made));
    f.admission.holdBody(&made, 0);
    f.admission.report(&made, Admission::Holding());
    QVERIFY(f.admission.invariantHolds());
    QCOMPARE(f.admission.bodies(), 0);
}

// A disk for one largest body: one place while nothing waits for its
// answer; a body awaiting its answer leaves no room for another place
// until it is answered.
void TestAdmission::noPlaceWhileBodiesAwaitingFillTheDisk()
{
    Fixture f;
    Admission::Limits limits;
    limits.bodyDisk = limits.largestBody + limits.largestBody / 2;
    f.admission.setLimits(limits);
    QCOMPARE(f.admission.seatCap(), 1);
    QVERIFY(f.arrive(QStringLiteral("a")));
    Stand &made = *f.stands.back();
    f.awaitAnswer(made, limits.largestBody / 2 + 1);
    QCOMPARE(f.admission.seats(), 0);
    QCOMPARE(f.admission.seatCap(), 0);
    QVERIFY(!f.arrive(QStringLiteral("b")));
    // Answered, its file gone, and closing for want of a place: the
    // client waiting has the place.
    QVERIFY(f.admission.closeAfterAnswer(&made));
    f.admission.holdBody(&made, 0);
    f.closing(made, true);
    QCOMPARE(f.nextPeer(), QStringLiteral("b"));
}

// Fairness counts an address's connections, places or not: one whose
// uploads await their answers is seated after a newcomer's address.
void TestAdmission::connectionsAwaitingAnswersCountForTheirAddress()
{
    Fixture f;
    f.setLimits(4, 1);
    for (int i = 0; i < 2; ++i)
        f.awaitAnswer(f.seat(QStringLiteral("a")), 0);
    Stand &busy = f.seat(QStringLiteral("b"));
    f.working(busy);
    QVERIFY(!f.arrive(QStringLiteral("a")));
    QVERIFY(!f.arrive(QStringLiteral("c")));
    f.admission.leave(&busy);
    QCOMPARE(f.nextPeer(), QStringLiteral("c"));
}

// A place freed goes to the waiting address that holds the fewest, ahead
// of an earlier client of an address holding many.
void TestAdmission::placeGoesToTheAddressHoldingFewest()
{
    Fixture f;
    f.setLimits(4, 4);
    std::vector<Stand *> many;
    for (int i = 0; i < 3; ++i) {
        many.push_back(&f.seat(QStringLiteral("a")));
        f.working(*many.back());
    }
    Stand &one = f.seat(QStringLiteral("b"));
    f.working(one);
    QVERIFY(!f.arrive(QStringLiteral("a")));
    QVERIFY(!f.arrive(QStringLiteral("c")));
    f.admission.leave(many[0]);
    Admission::Waiting seated;
    QVERIFY(f.admission.next(seated));
    QCOMPARE(seated.peer, QStringLiteral("c"));
}

// The whole full, an address with room: the address holding the most
// gives way, never the newcomer's own few.
void TestAdmission::wholeHouseAddressHoldingMostGivesWay()
{
    Fixture f;
    f.setLimits(4, 4);
    Stand &mine = f.seat(QStringLiteral("b"));
    f.idle(mine);
    std::vector<Stand *> theirs;
    for (int i = 0; i < 3; ++i) {
        theirs.push_back(&f.seat(QStringLiteral("a")));
        f.idle(*theirs.back());
    }
    f.clock += 2000;
    QVERIFY(f.arrive(QStringLiteral("b")));
    QVERIFY(!mine.gone);
    QCOMPARE(f.admission.seatsOf(QStringLiteral("a")), 2);
    QCOMPARE(f.admission.seatsOf(QStringLiteral("b")), 2);
}

// Every place taken by work, three clients waiting: the next three answers
// say the connection closes, each place free as its answer goes, and the
// fourth does not; the three waiting then have their places.
void TestAdmission::turnsAsManyAsWait()
{
    Fixture f;
    f.setLimits(4, 512);
    std::vector<Stand *> callers;
    for (int i = 0; i < 4; ++i) {
        callers.push_back(&f.seat(QStringLiteral("a")));
        f.working(*callers.back());
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(!f.arrive(QStringLiteral("a")));
    QCOMPARE(f.admission.waiting(), 3);
    QList<bool> turns;
    for (Stand *caller : callers) {
        const bool turn = f.admission.closeAfterAnswer(caller);
        turns << turn;
        if (turn)
            f.closing(*caller, true);
    }
    QCOMPARE(turns, (QList<bool>{true, true, true, false}));
    Admission::Waiting seated;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(f.admission.next(seated));
        f.seat(seated.peer).pending = 1;
        // Its place was free as it closed: nobody is sent away.
        QVERIFY(!callers[size_t(i)]->gone);
    }
    QCOMPARE(f.admission.waiting(), 0);
    QVERIFY(!callers[3]->gone);
}

// Answers untaken past their budget: the one holding the most is dropped,
// or the asker is told no when it holds the most itself.
void TestAdmission::untakenAnswersDropTheLargest()
{
    Fixture f;
    Admission::Limits limits;
    limits.outputBudget = 10 * MB;
    f.admission.setLimits(limits);
    Stand &big = f.seat(QStringLiteral("a"));
    Stand &small = f.seat(QStringLiteral("a"));
    QVERIFY(f.admission.mayHold(&big, 0, 6 * MB));
    QVERIFY(f.admission.mayHold(&small, 0, 3 * MB));
    QVERIFY(f.admission.mayHold(&small, 3 * MB, 2 * MB));
    QVERIFY(big.dropped);
    QCOMPARE(f.admission.output(), 5 * MB);
    QVERIFY(!f.admission.mayHold(&small, 5 * MB, 6 * MB));
    QVERIFY(!small.dropped);
}

// Accepting that found no descriptor waits until one held then is given
// back, or until told to try again.
void TestAdmission::acceptingWaitsForADescriptor()
{
    Fixture f;
    Admission::Limits limits;
    limits.descriptors = 40;
    f.admission.setLimits(limits);
    Stand &a = f.seat(QStringLiteral("a"));
    QVERIFY(f.admission.mayAccept());
    f.admission.outOfDescriptors();
    QVERIFY(f.admission.isOutOfDescriptors());
    QVERIFY(!f.admission.mayAccept());
    f.admission.acceptAgain();
    QVERIFY(f.admission.mayAccept());
    QVERIFY(f.admission.mayOpenFile(&a));
    f.admission.outOfDescriptors();
    QVERIFY(!f.admission.mayAccept());
    f.admission.closedFile(&a);
    QVERIFY(f.admission.mayAccept());
}

// One address at its cap, its clients with a request waiting: a connection
// of it that gives way anyway (idle) is a place on its way, so turns are
// given only for the clients beyond such places.
void TestAdmission::turnsCountPlacesGivenAnyway_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<bool>("turn");
    QTest::newRow("one waits, one idle") << 1 << false;
    QTest::newRow("two wait, one idle") << 2 << true;
}

void TestAdmission::turnsCountPlacesGivenAnyway()
{
    QFETCH(int, waiting);
    QFETCH(bool, turn);
    Fixture f;
    // The whole has room: only the address's cap holds them back.
    f.setLimits(2, 512);
    Stand &idle = f.seat(QStringLiteral("a"));
    Stand &busy = f.seat(QStringLiteral("a"));
    f.idle(idle);
    f.working(busy);
    f.clock += 1500;
    f.admission.moved(&busy, 100000, true);
    for (int i = 0; i < waiting; ++i)
        f.admission.enqueue(++f.ids, QStringLiteral("a"), true);
    QCOMPARE(f.admission.closeAfterAnswer(&busy), turn);
    QVERIFY(!idle.gone);
}

// A closing connection holds no place: a newcomer is seated beside it.
// Where the descriptors allow no more connections, it gives its own once
// its last answer is all with the system, and not before.
void TestAdmission::closingConnectionGivesWay_data()
{
    QTest::addColumn<bool>("shut");
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<bool>("seated");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("last answer with the system") << true << 0 << true << false;
    QTest::newRow("last answer still going out") << false << 0 << true << false;
    // Eight: one for files, two waiting, two connections of two.
    QTest::newRow("descriptors full, last answer out") << true << 8 << true << true;
    QTest::newRow("descriptors full, answer still going") << false << 8 << false << false;
}

void TestAdmission::closingConnectionGivesWay()
{
    QFETCH(bool, shut);
    QFETCH(int, descriptors);
    QFETCH(bool, seated);
    QFETCH(bool, givesWay);
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = 2;
    if (descriptors > 0)
        limits.descriptors = descriptors;
    f.admission.setLimits(limits);
    Stand &busy = f.seat(QStringLiteral("a"));
    Stand &leaving = f.seat(QStringLiteral("a"));
    f.pacing(busy, 1000 * 1000, 2, 0);
    f.admission.moved(&busy, 1000 * 1000, true);
    f.admission.moved(&leaving, 100, true);
    f.closing(leaving, shut);
    QCOMPARE(f.admission.seats(), 1);
    QCOMPARE(f.arrive(QStringLiteral("a")), seated);
    QCOMPARE(leaving.gone, givesWay);
    QVERIFY(!busy.gone);
    QCOMPARE(f.admission.waiting(), seated ? 0 : 1);
}

// The pace below which a request gives way: 4 KB a second on average
// since it began, judged a second after it began.
void TestAdmission::slowPaceGivesWay_data()
{
    QTest::addColumn<qint64>("bytesPerSecond");
    // For how many seconds it moved at that pace, then for how many it
    // was silent.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("silent");
    // Bytes its client sent that wait to be read.
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("4,095 bytes a second") << qint64(4095) << 2 << 0 << qint64(0) << true;
    QTest::newRow("4,096 bytes a second") << qint64(4096) << 2 << 0 << qint64(0) << false;
    QTest::newRow("64 bytes a second") << qint64(64) << 2 << 0 << qint64(0) << true;
    QTest::newRow("64 KB a second") << qint64(65536) << 2 << 0 << qint64(0) << false;
    QTest::newRow("64 bytes a second, a few KB unread") << qint64(64) << 2 << 0 << qint64(64 * 1024 - 1) << true;
    // The service is slow to read it (a loop busy elsewhere): not its pace.
    QTest::newRow("64 bytes a second, 64 KB unread") << qint64(64) << 2 << 0 << qint64(64 * 1024) << false;
    // An upload the network holds up for seconds (retransmissions backing
    // off while the system is short of memory) keeps what it earned.
    QTest::newRow("1 MB a second, then 3 s silent") << qint64(1000 * 1000) << 3 << 3 << qint64(0) << false;
    QTest::newRow("1 MB in its first second, then 20 s silent") << qint64(1000 * 1000) << 1 << 20 << qint64(0) << false;
    // A stall soon falls behind what little it moved.
    QTest::newRow("8 KB in its first second, then 2 s silent") << qint64(8000) << 1 << 2 << qint64(0) << true;
    QTest::newRow("its head, then silent") << qint64(400) << 1 << 1 << qint64(0) << true;
}

void TestAdmission::slowPaceGivesWay()
{
    QFETCH(qint64, bytesPerSecond);
    QFETCH(int, seconds);
    QFETCH(int, silent);
    QFETCH(qint64, unread);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    f.pacing(request, bytesPerSecond, seconds, silent);
    request.pending = unread;
    QCOMPARE(f.admission.rank(&request), givesWay ? 2 : -1);
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
}

// The time its answer took to make is ours: its pace counts from the
// answer's first bytes, and only what its client took of them counts.
void TestAdmission::answerIsJudgedFromItsFirstBytes_data()
{
    // Of a 100 KB answer given to the system, what its client has not
    // taken two seconds on.
    QTest::addColumn<qint64>("untaken");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("all taken") << qint64(0) << false;
    QTest::newRow("6 KB taken") << qint64(94 * 1000) << true;
    QTest::newRow("none taken") << qint64(100 * 1000) << true;
}

void TestAdmission::answerIsJudgedFromItsFirstBytes()
{
    QFETCH(qint64, untaken);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &stand = f.seat(QStringLiteral("a"));
    f.awaitAnswer(stand, 1000);
    f.clock += 10 * 1000;
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&stand, holding);
    f.admission.moved(&stand, 100 * 1000, false);
    stand.unsent = untaken;
    QCOMPARE(f.admission.rank(&stand), -1);
    f.clock += 999;
    QVERIFY(!f.arrive(QStringLiteral("a")));
    QVERIFY(!stand.gone);
    f.clock += 1001;
    QCOMPARE(f.admission.rank(&stand), givesWay ? 2 : -1);
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(stand.gone, givesWay);
}

// An answer its client has not yet taken when its next request comes
// takes nothing off that request's pace.
void TestAdmission::nextRequestIsNotChargedForTheLastAnswer()
{
    Fixture f;
    f.setLimits(1, 512);
    Stand &stand = f.seat(QStringLiteral("a"));
    f.awaitAnswer(stand, 1000);
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&stand, holding);
    f.admission.moved(&stand, 100 * 1000, false);
    f.admission.report(&stand, Admission::Holding());
    f.admission.finished(&stand);
    stand.unsent = 100 * 1000;
    f.pacing(stand, 8000, 2, 0);
    // Its "100 Continue" given to the system too.
    f.admission.moved(&stand, 25, false);
    QCOMPARE(f.admission.rank(&stand), -1);
    QVERIFY(!f.arrive(QStringLiteral("a")));
    QVERIFY(!stand.gone);
}

// A request that at its pace so far would take over twice its limit gives
// way, judged once it has run a second; one that would come within that
// does not, whatever its pace, and neither does one the service is slow
// to read.
void TestAdmission::requestThatCannotFinishGivesWay_data()
{
    QTest::addColumn<qint64>("bytesPerSecond");
    QTest::addColumn<qint64>("toCome");
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("givesWay");
    // 6 KB a second: over the sound pace, yet 4 MB would take 11 minutes.
    QTest::newRow("6 KB/s, 4 MB to come") << qint64(6000) << qint64(4000 * 1000) << qint64(0) << true;
    QTest::newRow("6 KB/s, 50 KB to come") << qint64(6000) << qint64(50 * 1000) << qint64(0) << false;
    // 128 KB in its first two seconds: the 58 s of twice its limit left
    // bring some 3.7 MB.
    QTest::newRow("64 KB/s, 4 MB to come") << qint64(64 * 1024) << qint64(4000 * 1000) << qint64(0) << true;
    QTest::newRow("64 KB/s, 1.8 MB to come") << qint64(64 * 1024) << qint64(1800 * 1000) << qint64(0) << false;
    // One upload of 1,024 sent at once by one client: 132 KB in two seconds
    // would take 62 s in all, 256 KB 33 s.
    QTest::newRow("66 KB/s, 4 MB to come") << qint64(66 * 1000) << qint64(4000 * 1000) << qint64(0) << true;
    QTest::newRow("128 KB/s beside a crowd, 4 MB to come") << qint64(128 * 1000) << qint64(4000 * 1000) << qint64(0) << false;
    QTest::newRow("1 MB/s, 4 MB to come") << qint64(1000 * 1000) << qint64(4000 * 1000) << qint64(0) << false;
    QTest::newRow("6 KB/s, 4 MB to come, 64 KB unread") << qint64(6000) << qint64(4000 * 1000) << qint64(64 * 1024) << false;
    // Its client has sent all of it: the bytes left wait for us.
    QTest::newRow("100 B/s, its last 10 KB all unread") << qint64(100) << qint64(10 * 1000) << qint64(10 * 1000) << false;
    QTest::newRow("100 B/s, 10 KB to come, 5 KB unread") << qint64(100) << qint64(10 * 1000) << qint64(5 * 1000) << true;
    // Not known (a chunked body): its pace alone judges it.
    QTest::newRow("6 KB/s, length not known") << qint64(6000) << qint64(-1) << qint64(0) << false;
}

void TestAdmission::requestThatCannotFinishGivesWay()
{
    QFETCH(qint64, bytesPerSecond);
    QFETCH(qint64, toCome);
    QFETCH(qint64, unread);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    f.pacing(request, bytesPerSecond, 2, 0);
    f.admission.holdBody(&request, bytesPerSecond, toCome);
    request.pending = unread;
    QCOMPARE(f.admission.rank(&request), givesWay ? 2 : -1);
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
}

// Few descriptors: the places leave some for the clients waiting and for
// files; a file that finds none waits for one, and accepting stops while
// none is left.
void TestAdmission::descriptorsBoundPlacesAndFiles()
{
    Fixture f;
    Admission::Limits limits;
    limits.descriptors = 40;
    f.admission.setLimits(limits);
    // An eighth kept for files, a quarter for clients waiting, two for
    // each place (its socket, its body's file).
    QCOMPARE(f.admission.connectionCap(), (40 - 5 - 10) / 2);
    std::vector<Stand *> seated;
    for (int i = 0; i < 12; ++i) {
        QVERIFY(f.arrive(QStringLiteral("a")));
        seated.push_back(f.stands.back().get());
        f.working(*seated.back());
        f.admission.requestRead(seated.back());
    }
    QVERIFY(!f.arrive(QStringLiteral("a")));
    for (int i = 1; i < 10; ++i) {
        QVERIFY(f.admission.mayAccept());
        f.admission.enqueue(100 + i, QStringLiteral("a"), true);
    }
    QVERIFY(!f.admission.mayAccept());
    // 24 for places, 10 waiting: six files, then none.
    for (int i = 0; i < 6; ++i)
        QVERIFY(f.admission.mayOpenFile(seated[size_t(i)]));
    QVERIFY(!f.admission.mayOpenFile(seated[6]));
    QVERIFY(f.admission.isPaused(seated[6]));
    QCOMPARE(f.admission.rank(seated[6]), -1);
    QCOMPARE(seated[6]->resumed, 0);
    f.admission.closedFile(seated[0]);
    QCOMPARE(seated[6]->resumed, 1);
    QVERIFY(f.admission.mayOpenFile(seated[6]));
    QCOMPARE(f.admission.files(), 6);
    QVERIFY(f.admission.invariantHolds());
}

QTEST_GUILESS_MAIN(TestAdmission)
#include "tst_admission.moc"
