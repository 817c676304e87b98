// Who the service serves, who waits and who gives way, decided with no
// socket: stand-ins report what they hold, and the test moves the clock.

#include "Admission.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 MB = 1024 * 1024;

// What holds a place here: it does what it is told and remembers it.
class Stand : public Admission::Occupant
{
public:
    qint64 unread() const override { return pending; }
    void giveWay(bool quietly) override
    {
        gone = true;
        quiet = quietly;
    }
    void drop() override { dropped = true; }
    void resume() override { ++resumed; }

    qint64 pending = 0;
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

    Stand &seat(const QString &peer)
    {
        stands.push_back(std::make_unique<Stand>());
        admission.seat(stands.back().get(), peer);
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

    void setLimits(int perPeer, int total, qint64 inputBudget = 64 * MB)
    {
        Admission::Limits limits;
        limits.perPeer = perPeer;
        limits.total = total;
        limits.inputBudget = inputBudget;
        admission.setLimits(limits);
    }

    // Sent a request, answered it, and has been quiet since.
    void idle(Stand &stand)
    {
        admission.moved(&stand, 100, true);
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

    // Its request moving, bytes a second, for the last two seconds.
    void moving(Stand &stand, qint64 bytesPerSecond)
    {
        Admission::Holding holding;
        holding.inProgress = true;
        admission.report(&stand, holding);
        admission.moved(&stand, 1, true);
        clock += 1000;
        admission.moved(&stand, bytesPerSecond, true);
        clock += 1000;
    }

    // Whether a newcomer's body of size is let go on at once; it leaves
    // again, its room with it.
    bool bodyGoesOn(qint64 size)
    {
        Stand &probe = seat(QStringLiteral("probe"));
        admission.holdInput(&probe, 0, size);
        const bool goes = admission.mayTake(&probe, 0, size, qMin<qint64>(16 * 1024, size));
        admission.leave(&probe);
        return goes;
    }

    // Whether the bodies have exactly room left (a newcomer's body of that
    // size goes on, one a byte larger waits), while another body is nearer
    // its end than the newcomer's, so that it has no share of the heads'.
    bool bodyRoomLeftIs(qint64 room)
    {
        return bodyGoesOn(room) && !bodyGoesOn(room + 1);
    }

    bool headGoesOn(qint64 size)
    {
        Stand &probe = seat(QStringLiteral("probe"));
        const bool goes = admission.mayTake(&probe, 0, -1, size);
        admission.leave(&probe);
        return goes;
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

} // namespace

class TestAdmission : public QObject
{
    Q_OBJECT

private slots:
    void giveWayOrder();
    void closingConnectionGivesWay_data();
    void closingConnectionGivesWay();
    void slowPaceGivesWay_data();
    void slowPaceGivesWay();
    void silentNewcomerGivesWayAtOnce_data();
    void silentNewcomerGivesWayAtOnce();
    void silentWaitingClientMakesRoom();
    void placeGoesToTheAddressHoldingFewest();
    void wholeHouseAddressHoldingMostGivesWay();
    void turnsAsManyAsWait();
    void requestsNearTheirEndFindRoom();
    void nearestEndAlwaysGoesOn();
    void waitingRequestsGoOnNearestFirst();
    void aRequestAloneAlwaysGoesOn();
    void aCallReadAsADocumentHasRoomForWhatItCosts_data();
    void aCallReadAsADocumentHasRoomForWhatItCosts();
    void untakenAnswersDropTheLargest();
    void descriptorsBoundPlacesAndFiles();
    void turnsCountPlacesGivenAnyway_data();
    void turnsCountPlacesGivenAnyway();
    void requestsThatCannotFinishGiveWay_data();
    void requestsThatCannotFinishGiveWay();
    void stalledBodyGivesRoomAtOnce();
    void aBodyLetGoOnHasRoomForAllOfIt();
    void roomAddsUpWhicheverWayBodiesGo();
    void heldBackTimeIsNotTheRequests();
    void clientAheadOfUsIsNotJudgedOnOurTurns_data();
    void clientAheadOfUsIsNotJudgedOnOurTurns();
    void bodyGivenRoomIsNotJudgedOnItsWait_data();
    void bodyGivenRoomIsNotJudgedOnItsWait();
    void serviceWorkIsNoClientsPace_data();
    void serviceWorkIsNoClientsPace();
    void answersNotTakenAreJudgedThoughBytesWait();
    void headsHaveAReserve();
    void acceptingWaitsForADescriptor();
};

// A house full of one address: the one closing gives way first, then the
// one whose client stopped sending, then the one idle, then the slow one; a
// busy one never.
void TestAdmission::giveWayOrder()
{
    Fixture f;
    f.setLimits(5, 512);
    Stand &slow = f.seat(QStringLiteral("a"));
    Stand &idle = f.seat(QStringLiteral("a"));
    Stand &closing = f.seat(QStringLiteral("a"));
    Stand &busy = f.seat(QStringLiteral("a"));
    Stand &stalled = f.seat(QStringLiteral("a"));
    f.working(stalled);
    f.moving(slow, 100);
    f.idle(idle);
    f.clock += 1500;
    f.closing(closing, true);
    f.moving(busy, 1000 * 1000);
    f.admission.moved(&busy, 1000 * 1000, true);
    // Slow, but still sending.
    f.admission.moved(&slow, 100, true);

    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(closing.gone && closing.quiet);
    QVERIFY(!stalled.gone && !idle.gone && !slow.gone);
    QVERIFY(f.arrive(QStringLiteral("a")));
    // Its request is lost, as it would be at its limit: reset.
    QVERIFY(stalled.gone && !stalled.quiet);
    QVERIFY(!idle.gone && !slow.gone);
    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(idle.gone && idle.quiet);
    QVERIFY(!slow.gone);
    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(slow.gone);
    // What was at work is cut, and so reset.
    QVERIFY(!slow.quiet);
    QVERIFY(!busy.gone);
    QCOMPARE(f.admission.seatsOf(QStringLiteral("a")), 5);
}

// A closing connection's place is taken once its last answer is all with
// the system, and not before.
void TestAdmission::closingConnectionGivesWay_data()
{
    QTest::addColumn<bool>("shut");
    QTest::newRow("last answer with the system") << true;
    QTest::newRow("last answer still going out") << false;
}

void TestAdmission::closingConnectionGivesWay()
{
    QFETCH(bool, shut);
    Fixture f;
    f.setLimits(2, 512);
    Stand &busy = f.seat(QStringLiteral("a"));
    Stand &leaving = f.seat(QStringLiteral("a"));
    f.moving(busy, 1000 * 1000);
    f.admission.moved(&busy, 1000 * 1000, true);
    f.admission.moved(&leaving, 100, true);
    f.closing(leaving, shut);
    QCOMPARE(f.arrive(QStringLiteral("a")), shut);
    QCOMPARE(leaving.gone, shut);
    QVERIFY(!busy.gone);
    QCOMPARE(f.admission.waiting(), shut ? 0 : 1);
}

// The pace below which a request gives way: 4 KB a second, over the last
// second, a second after it began.
void TestAdmission::slowPaceGivesWay_data()
{
    QTest::addColumn<qint64>("bytesPerSecond");
    // Bytes its client sent that wait to be read.
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("4,095 bytes a second") << qint64(4095) << qint64(0) << true;
    QTest::newRow("4,096 bytes a second") << qint64(4096) << qint64(0) << false;
    QTest::newRow("64 bytes a second") << qint64(64) << qint64(0) << true;
    QTest::newRow("64 KB a second") << qint64(65536) << qint64(0) << false;
    QTest::newRow("64 bytes a second, a few KB unread") << qint64(64) << qint64(64 * 1024 - 1) << true;
    // The service is slow to read it (a loop busy elsewhere): not its pace.
    QTest::newRow("64 bytes a second, 64 KB unread") << qint64(64) << qint64(64 * 1024) << false;
}

void TestAdmission::slowPaceGivesWay()
{
    QFETCH(qint64, bytesPerSecond);
    QFETCH(qint64, unread);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    f.moving(request, bytesPerSecond);
    request.pending = unread;
    QCOMPARE(f.admission.rank(&request), givesWay ? 3 : -1);
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
}

// A connection whose client has sent nothing gives way a quarter second
// after it came to a client that has sent its request, and to one that has
// sent nothing either only after a second; one that has sent something
// waits its second; bytes the system holds unread count as sent.
void TestAdmission::silentNewcomerGivesWayAtOnce_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("sentBefore");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("request");
    QTest::addColumn<bool>("givesWay");
    QTest::addColumn<bool>("aSecondLater");
    QTest::newRow("nothing sent, a request waits") << qint64(250) << false << false << true << true << false;
    QTest::newRow("nothing sent a moment, a request waits") << qint64(249) << false << false << true << false << true;
    QTest::newRow("nothing sent, a silent client waits") << qint64(250) << false << false << false << false << true;
    QTest::newRow("its request in the system") << qint64(250) << false << true << true << false << false;
    QTest::newRow("a call answered just now") << qint64(250) << true << false << true << false << true;
}

void TestAdmission::silentNewcomerGivesWayAtOnce()
{
    QFETCH(qint64, ageMs);
    QFETCH(bool, sentBefore);
    QFETCH(bool, unread);
    QFETCH(bool, request);
    QFETCH(bool, givesWay);
    QFETCH(bool, aSecondLater);
    Fixture f;
    f.setLimits(1, 512);
    Stand &young = f.seat(QStringLiteral("a"));
    if (sentBefore)
        f.idle(young);
    young.pending = unread ? 1 : 0;
    f.clock += ageMs;
    QCOMPARE(f.arrive(QStringLiteral("a"), request), givesWay);
    QCOMPARE(young.gone, givesWay);
    if (givesWay)
        QVERIFY(young.quiet);
    // A second later a keep-alive client between calls is idle too.
    f.clock += 1000;
    Admission::Waiting seated;
    QCOMPARE(f.admission.next(seated), aSecondLater);
}

// The waiting room full: the client that has waited longest without
// sending anything, a second or more, makes room for one more; a client
// with a request never.
void TestAdmission::silentWaitingClientMakesRoom()
{
    Fixture f;
    Admission::Limits limits;
    limits.perPeer = 1;
    limits.waiting = 3;
    f.admission.setLimits(limits);
    // Its last answer going out for as long as the test runs.
    Stand &busy = f.seat(QStringLiteral("a"));
    f.admission.moved(&busy, 100, true);
    f.closing(busy, false);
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
    f.clock += 1000;
    QVERIFY(f.admission.makeRoom(away, silent));
    QCOMPARE(away.id, qintptr(3));
    QVERIFY(f.admission.mayAccept());
    QVERIFY(!f.admission.makeRoom(away, silent));
    // One marked as having sent is never taken.
    QVERIFY(!f.arrive(QStringLiteral("a"), false));
    f.clock += 1000;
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
// say the connection closes, each closing as soon as it is answered, and
// the fourth does not; the three waiting then have their places.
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
        QVERIFY(callers[size_t(i)]->gone && callers[size_t(i)]->quiet);
    }
    QCOMPARE(f.admission.waiting(), 0);
    QVERIFY(!callers[3]->gone);
}

// Requests with most to come fill no more than their share: a head, and a
// call nearer its end, still find room and go through whole, however many
// of the others wait.
void TestAdmission::requestsNearTheirEndFindRoom()
{
    Fixture f;
    // 32 MB for the requests, 36 MB kept for the call read as a document.
    f.setLimits(512, 1024, 68 * MB);
    const qint64 body = 4 * MB;
    const qint64 chunk = 16 * 1024;
    std::vector<Stand *> posters;
    std::vector<qint64> held;
    for (int i = 0; i < 40; ++i) {
        posters.push_back(&f.seat(QStringLiteral("127.0.0.%1").arg(2 + i % 4)));
        held.push_back(0);
    }
    // Round after round, each takes a piece of what its client has sent
    // so far (a megabyte), until none may.
    const qint64 sent = 1 * MB;
    bool any = true;
    while (any) {
        any = false;
        for (size_t i = 0; i < posters.size(); ++i) {
            if (held[i] < sent && f.admission.mayTake(posters[i], held[i], body - held[i], chunk)) {
                held[i] += chunk;
                f.admission.holdInput(posters[i], held[i], body - held[i]);
                any = true;
            }
        }
    }
    // Their sum would be 160 MB: as many go on as the bodies' room holds
    // whole (28 MB: seven), the others hold nothing yet.
    const qint64 room = f.admission.inputRoom();
    QCOMPARE(room, 32 * MB);
    const auto goingOn = std::count_if(held.begin(), held.end(), [](qint64 h) { return h > 0; });
    QCOMPARE(goingOn, 7);
    QCOMPARE(f.admission.input(), goingOn * sent);

    // The trainer's upload: its head, then 1.5 MB of body, all taken.
    Stand &upload = f.seat(QStringLiteral("127.0.0.1"));
    QVERIFY(f.admission.mayTake(&upload, 0, -1, 600));
    const qint64 uploadBody = 1500 * 1000;
    qint64 taken = 0;
    while (taken < uploadBody) {
        const qint64 piece = qMin(chunk, uploadBody - taken);
        QVERIFY2(f.admission.mayTake(&upload, taken, uploadBody - taken, piece), qPrintable(QString::number(taken)));
        taken += piece;
        f.admission.holdInput(&upload, taken, uploadBody - taken);
    }
    // And a login beside it.
    Stand &login = f.seat(QStringLiteral("127.0.0.1"));
    QVERIFY(f.admission.mayTake(&login, 0, -1, 700));
    QVERIFY(f.admission.mayTake(&login, 0, 700, 700));
    QVERIFY(f.admission.input() <= room);
    QCOMPARE(upload.resumed, 0);
}

// The room nearly all held: the request nearest its end still takes its
// last bytes and finishes, while one with more to come waits.
void TestAdmission::nearestEndAlwaysGoesOn()
{
    Fixture f;
    f.setLimits(512, 1024, 16 * MB);
    // Room 8 MB, 7 MB of it the bodies'.
    Stand &near = f.seat(QStringLiteral("a"));
    Stand &far = f.seat(QStringLiteral("b"));
    QVERIFY(f.admission.mayTake(&near, 0, 4 * MB, 3 * MB));
    f.admission.holdInput(&near, 3 * MB, 1 * MB);
    f.admission.holdInput(&far, 1 * MB, 3 * MB);
    QVERIFY(!f.admission.mayTake(&far, 1 * MB, 3 * MB, 64 * 1024));
    qint64 held = 3 * MB;
    while (held < 4 * MB) {
        QVERIFY2(f.admission.mayTake(&near, held, 4 * MB - held, 64 * 1024), qPrintable(QString::number(held)));
        held += 64 * 1024;
        f.admission.holdInput(&near, held, 4 * MB - held);
    }
    QCOMPARE(far.resumed, 0);
    // Answered, it lets its bytes go, and the other goes on.
    f.admission.holdInput(&near, 0, -1);
    QCOMPARE(far.resumed, 1);
}

// Room freed goes to the waiting request nearest its end first, and only to
// as many as it fits.
void TestAdmission::waitingRequestsGoOnNearestFirst()
{
    Fixture f;
    f.setLimits(512, 1024, 16 * MB);
    // Room 8 MB, 7 MB of it the bodies'.
    Stand &holder = f.seat(QStringLiteral("a"));
    QVERIFY(f.admission.mayTake(&holder, 0, 4 * MB, 4 * MB));
    f.admission.holdInput(&holder, 4 * MB, 0);
    Stand &far = f.seat(QStringLiteral("b"));
    Stand &near = f.seat(QStringLiteral("c"));
    Stand &head = f.seat(QStringLiteral("d"));
    QVERIFY(!f.admission.mayTake(&far, 1 * MB, 3 * MB, 64 * 1024));
    QVERIFY(!f.admission.mayTake(&near, 1 * MB, 5 * MB / 2, 64 * 1024));
    // A head has its reserve.
    QVERIFY(f.admission.mayTake(&head, 0, -1, 1024));
    QCOMPARE(far.resumed + near.resumed, 0);
    // The holder is answered and lets its bytes go.
    f.admission.holdInput(&holder, 0, -1);
    QCOMPARE(near.resumed, 1);
    QCOMPARE(far.resumed, 0);
    // Nothing held but theirs: the far one goes on once the others are done.
    f.admission.holdInput(&near, 0, -1);
    f.admission.holdInput(&head, 0, -1);
    f.admission.leave(&near);
    QCOMPARE(far.resumed, 1);
}

// The call read as a document was measured to hold 8.9 times its body; what
// the requests being read leave of the budget must hold that for the
// largest body, or half the budget where the budget is too small for it
// (what is left for the requests under a quarter of it).
void TestAdmission::aCallReadAsADocumentHasRoomForWhatItCosts_data()
{
    QTest::addColumn<qint64>("inputBudget");
    QTest::addColumn<qint64>("requests");
    QTest::newRow("the service's 64 MB") << 64 * MB << 28 * MB;
    QTest::newRow("a budget twice the call's cost") << 72 * MB << 36 * MB;
    QTest::newRow("too small for a largest call") << 2 * MB << 1 * MB;
    QTest::newRow("just too small") << 47 * MB << 47 * MB / 2;
}

void TestAdmission::aCallReadAsADocumentHasRoomForWhatItCosts()
{
    QFETCH(qint64, inputBudget);
    QFETCH(qint64, requests);
    Fixture f;
    f.setLimits(512, 1024, inputBudget);
    QCOMPARE(f.admission.inputRoom(), requests);
    if (inputBudget >= 64 * MB)
        QVERIFY(double(inputBudget - f.admission.inputRoom()) >= 8.9 * 4 * MB);
}

// Alone, a body always goes on, even where the room is no larger than the
// largest body; a second one's body waits for it (heads have their
// reserve).
void TestAdmission::aRequestAloneAlwaysGoesOn()
{
    Fixture f;
    f.setLimits(512, 1024, 2 * MB);
    QCOMPARE(f.admission.inputRoom(), 1 * MB);
    Stand &alone = f.seat(QStringLiteral("a"));
    QVERIFY(f.admission.mayTake(&alone, 0, -1, 600));
    Stand &second = f.seat(QStringLiteral("b"));
    QVERIFY(f.admission.mayTake(&second, 0, -1, 600));
    f.admission.holdInput(&alone, 0, 800 * 1024);
    QVERIFY(f.admission.mayTake(&alone, 0, 800 * 1024, 16 * 1024));
    f.admission.holdInput(&second, 0, 800 * 1024);
    QVERIFY(!f.admission.mayTake(&second, 0, 800 * 1024, 16 * 1024));
    f.admission.leave(&alone);
    QCOMPARE(second.resumed, 1);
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

// Few descriptors: the places leave some for the clients waiting and for
// files; a file that finds none waits for one, and accepting stops while
// none is left.
void TestAdmission::descriptorsBoundPlacesAndFiles()
{
    Fixture f;
    Admission::Limits limits;
    limits.descriptors = 40;
    f.admission.setLimits(limits);
    // An eighth kept for files, a quarter for clients waiting.
    QCOMPARE(f.admission.seatCap(), 40 - 5 - 10);
    std::vector<Stand *> seated;
    for (int i = 0; i < 25; ++i) {
        QVERIFY(f.arrive(QStringLiteral("a")));
        seated.push_back(f.stands.back().get());
        f.admission.moved(seated.back(), 100, true);
        Admission::Holding holding;
        holding.inProgress = true;
        f.admission.report(seated.back(), holding);
    }
    QVERIFY(!f.arrive(QStringLiteral("a")));
    for (int i = 1; i < 10; ++i) {
        QVERIFY(f.admission.mayAccept());
        f.admission.enqueue(100 + i, QStringLiteral("a"), true);
    }
    QVERIFY(!f.admission.mayAccept());
    // 25 places, 10 waiting: five files, then none.
    for (int i = 0; i < 5; ++i)
        QVERIFY(f.admission.mayOpenFile(seated[size_t(i)]));
    QVERIFY(!f.admission.mayOpenFile(seated[5]));
    QCOMPARE(seated[5]->resumed, 0);
    f.admission.closedFile(seated[0]);
    QCOMPARE(seated[5]->resumed, 1);
    QVERIFY(f.admission.mayOpenFile(seated[5]));
    QCOMPARE(f.admission.files(), 5);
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

// A request whose client stopped sending for two windows of its own time,
// or whose pace so far cannot bring the rest of its body in within its own
// time left (30 s), gives way first; one that can finish, or that was held
// back here all that time, does not.
void TestAdmission::requestsThatCannotFinishGiveWay_data()
{
    QTest::addColumn<qint64>("body");
    QTest::addColumn<qint64>("perSecond");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("silentMs");
    QTest::addColumn<bool>("heldBack");
    // Bytes of it the system holds, not yet read.
    QTest::addColumn<qint64>("unread");
    QTest::addColumn<bool>("givesWay");
    const qint64 body = 4 * MB;
    const qint64 most = 3584 * 1024;
    QTest::newRow("stalled 3.5 MiB of 4") << body << most << 1 << qint64(2000) << false << qint64(0) << true;
    QTest::newRow("silent a window and more") << body << most << 1 << qint64(1999) << false << qint64(0) << false;
    QTest::newRow("stalled, held back here") << body << most << 1 << qint64(5000) << true << qint64(0) << false;
    QTest::newRow("stalled, a byte unread") << body << most << 1 << qint64(2000) << false << qint64(1) << false;
    QTest::newRow("6 KB/s for 4 MB") << body << qint64(6 * 1024) << 3 << qint64(0) << false << qint64(0) << true;
    QTest::newRow("6 KB/s for 4 MB, a few KB unread") << body << qint64(6 * 1024) << 3 << qint64(0) << false
                                                      << qint64(64 * 1024 - 1) << true;
    // Its client sends faster than it is read: the pace is the service's.
    QTest::newRow("6 KB/s for 4 MB, 64 KB unread") << body << qint64(6 * 1024) << 3 << qint64(0) << false
                                                   << qint64(64 * 1024) << false;
    QTest::newRow("130 KB/s for 4 MB") << body << qint64(130 * 1024) << 3 << qint64(0) << false << qint64(0) << true;
    QTest::newRow("140 KB/s for 4 MB") << body << qint64(140 * 1024) << 3 << qint64(0) << false << qint64(0) << false;
    QTest::newRow("6 KB/s for 1 KB") << qint64(18 * 1024 + 1024) << qint64(6 * 1024) << 3 << qint64(0) << false
                                     << qint64(0) << false;
}

void TestAdmission::requestsThatCannotFinishGiveWay()
{
    QFETCH(qint64, body);
    QFETCH(qint64, perSecond);
    QFETCH(int, seconds);
    QFETCH(qint64, silentMs);
    QFETCH(bool, heldBack);
    QFETCH(qint64, unread);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    request.pending = unread;
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&request, holding);
    f.admission.moved(&request, 1, true);
    qint64 held = 1;
    for (int i = 0; i < seconds; ++i) {
        f.clock += 1000;
        f.admission.moved(&request, perSecond, true);
        held += perSecond;
        f.admission.holdInput(&request, held, body - held);
    }
    if (heldBack) {
        // Room all held by another address's body: this one waits for it.
        Stand &holder = f.seat(QStringLiteral("h"));
        f.admission.holdInput(&holder, 29 * MB, 1 * MB);
        QVERIFY(!f.admission.mayTake(&request, held, body - held, 16 * 1024));
    }
    f.clock += silentMs;
    QCOMPARE(f.admission.rank(&request) == 1, givesWay);
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
    if (givesWay)
        QVERIFY(!request.quiet);
}

// A body whose client stopped sending gives its room at once to a request
// waiting for it; a body held back here as long never does.
void TestAdmission::stalledBodyGivesRoomAtOnce()
{
    Fixture f;
    // Room 8 MB, 1 MB of it the heads'.
    f.setLimits(512, 1024, 16 * MB);
    Stand &stalled = f.seat(QStringLiteral("a"));
    Stand &waiting = f.seat(QStringLiteral("b"));
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&stalled, holding);
    QVERIFY(f.admission.mayTake(&stalled, 0, 4 * MB, 3584 * 1024));
    f.admission.moved(&stalled, 3584 * 1024, true);
    f.admission.holdInput(&stalled, 3584 * 1024, 512 * 1024);
    // Held back behind it: its own time stands still.
    QVERIFY(!f.admission.mayTake(&waiting, 0, 3500 * 1000, 16 * 1024));
    f.clock += 1999;
    QVERIFY(!f.admission.mayTake(&waiting, 0, 3500 * 1000, 16 * 1024));
    QVERIFY(!stalled.gone);
    f.clock += 1;
    QVERIFY(f.admission.mayTake(&waiting, 0, 3500 * 1000, 16 * 1024));
    QVERIFY(stalled.gone && !stalled.quiet);
    QCOMPARE(f.admission.input(), 16 * 1024);
    QVERIFY(!waiting.gone);

    // One that comes to be stalled while another waits: looked at as time
    // goes (freeRoom), and the one waiting told to go on.
    Stand &later = f.seat(QStringLiteral("c"));
    f.admission.report(&later, holding);
    f.admission.holdInput(&waiting, 0, -1);
    QVERIFY(f.admission.mayTake(&later, 0, 4 * MB, 3584 * 1024));
    f.admission.moved(&later, 3584 * 1024, true);
    f.admission.holdInput(&later, 3584 * 1024, 512 * 1024);
    QVERIFY(!f.admission.mayTake(&waiting, 0, 3500 * 1000, 16 * 1024));
    const int resumed = waiting.resumed;
    QCOMPARE(f.admission.freeRoom(), 0);
    f.clock += 2000;
    QCOMPARE(f.admission.freeRoom(), 1);
    QVERIFY(later.gone);
    QCOMPARE(waiting.resumed, resumed + 1);
}

// Forty 4 MB bodies at once on the service's budget, each client sending
// as fast as it is read: a body let go on has room kept for all of it and
// never waits again, so that several are read at once and each finishes;
// the others wait holding only what came with their heads. (Letting each
// take a part of its body left the room full of halves, and only the one
// nearest its end could go on, one at a time at its client's pace.)
void TestAdmission::aBodyLetGoOnHasRoomForAllOfIt()
{
    Fixture f;
    f.setLimits(512, 1024, 64 * MB);
    const qint64 body = 4 * MB;
    const qint64 head = 300;
    const qint64 chunk = 16 * 1024;
    std::vector<Stand *> bodies;
    std::vector<qint64> held;
    for (int i = 0; i < 40; ++i) {
        bodies.push_back(&f.seat(QStringLiteral("127.0.0.%1").arg(2 + i % 8)));
        // A head's piece, with the first bytes of its body.
        QVERIFY(f.admission.mayTake(bodies.back(), 0, -1, 4096));
        held.push_back(4096 - head);
        f.admission.holdInput(bodies.back(), held.back(), body - held.back());
    }
    std::vector<bool> goingOn(bodies.size(), false);
    std::vector<bool> done(bodies.size(), false);
    int finished = 0;
    int mostAtOnce = 0;
    int waitedAgain = 0;
    for (int round = 0; finished < int(bodies.size()) && round < 100000; ++round) {
        int atOnce = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (done[i])
                continue;
            const qint64 piece = qMin(chunk, body - held[i]);
            if (!f.admission.mayTake(bodies[i], held[i], body - held[i], piece)) {
                waitedAgain += goingOn[i] ? 1 : 0;
                continue;
            }
            goingOn[i] = true;
            ++atOnce;
            held[i] += piece;
            f.admission.holdInput(bodies[i], held[i], body - held[i]);
            QVERIFY(f.admission.input() <= f.admission.inputRoom());
            if (held[i] == body) {
                // Read whole and answered: its bytes let go.
                f.admission.holdInput(bodies[i], 0, -1);
                done[i] = true;
                ++finished;
            }
        }
        mostAtOnce = qMax(mostAtOnce, atOnce);
    }
    QCOMPARE(finished, int(bodies.size()));
    QCOMPARE(waitedAgain, 0);
    // 24.5 MB of room for bodies: six whole ones beside the heads' bytes.
    QVERIFY2(mostAtOnce >= 6, qPrintable(QString::number(mostAtOnce)));
}

// The room the bodies hold, and the body nearest its end, follow every
// way a body goes: let go on, its rest shrinking as it is read, a head
// growing into one, one leaving mid-way (its room going to the one that
// waits), one read whole going back among the heads, a stalled one giving
// way to one waiting. When all are gone, all the room is free again and no
// body that left is taken for the one nearest its end.
void TestAdmission::roomAddsUpWhicheverWayBodiesGo()
{
    constexpr qint64 KB = 1024;
    constexpr qint64 chunk = 16 * KB;
    Fixture f;
    f.setLimits(512, 1024, 16 * MB);
    QCOMPARE(f.admission.inputRoom(), 8 * MB);
    QCOMPARE(f.admission.headReserve(), 1 * MB);
    const qint64 bodyRoom = f.admission.bodyRoom();

    // A small body, nearer its end than any other here until it is read.
    Stand &near = f.seat(QStringLiteral("a"));
    f.admission.holdInput(&near, 0, 128 * KB);
    QVERIFY(f.admission.mayTake(&near, 0, 128 * KB, chunk));
    f.admission.holdInput(&near, chunk, 128 * KB - chunk);
    QVERIFY(f.bodyRoomLeftIs(bodyRoom - 128 * KB));

    // A body let go on keeps room for all of it (100 KB came with its
    // head), however much of it has been read.
    Stand &leaver = f.seat(QStringLiteral("b"));
    qint64 held = 100 * KB;
    qint64 toCome = 3000 * KB;
    f.admission.holdInput(&leaver, held, toCome);
    for (int i = 0; i < 65; ++i) {
        QVERIFY(f.admission.mayTake(&leaver, held, toCome, chunk));
        held += chunk;
        toCome -= chunk;
        f.admission.holdInput(&leaver, held, toCome);
        if (i == 0 || i == 64)
            QVERIFY2(f.bodyRoomLeftIs(bodyRoom - 128 * KB - 3100 * KB), qPrintable(QString::number(i)));
    }

    // A head whose body begins with it: its bytes go over to the bodies',
    // and its body waits for room to hold all of it.
    Stand &grown = f.seat(QStringLiteral("c"));
    QVERIFY(f.admission.mayTake(&grown, 0, -1, 600));
    f.admission.holdInput(&grown, 600, -1);
    const qint64 grownHeld = 600 + 20 * KB;
    const qint64 grownBody = 4000 * KB;
    f.admission.holdInput(&grown, grownHeld, grownBody);
    QVERIFY(!f.admission.mayTake(&grown, grownHeld, grownBody, chunk));
    QVERIFY(f.bodyRoomLeftIs(bodyRoom - 128 * KB - 3100 * KB - grownHeld));
    QCOMPARE(grown.resumed, 0);

    // The one let go on leaves mid-way: what it kept goes to the one
    // waiting.
    f.admission.leave(&leaver);
    QCOMPARE(grown.resumed, 1);
    QVERIFY(f.bodyRoomLeftIs(bodyRoom - 128 * KB - grownHeld - grownBody));
    QVERIFY(f.admission.mayTake(&grown, grownHeld, grownBody, chunk));
    f.admission.holdInput(&grown, grownHeld + chunk, grownBody - chunk);
    QVERIFY(f.bodyRoomLeftIs(bodyRoom - 128 * KB - grownHeld - grownBody));

    // The small body read whole: its bytes, held until it is answered, are
    // the heads' now.
    QVERIFY(f.admission.mayTake(&near, chunk, 128 * KB - chunk, 128 * KB - chunk));
    f.admission.holdInput(&near, 128 * KB, 0);
    f.admission.holdInput(&near, 128 * KB, -1);
    QVERIFY(f.headGoesOn(f.admission.headReserve() - 128 * KB));
    QVERIFY(!f.headGoesOn(f.admission.headReserve() - 128 * KB + 1));
    QCOMPARE(f.admission.input(), 128 * KB + grownHeld + chunk);

    // A body whose client stops sending gives way to one waiting for room.
    Stand &stalled = f.seat(QStringLiteral("d"));
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&stalled, holding);
    f.admission.holdInput(&stalled, 0, 2000 * KB);
    QVERIFY(f.admission.mayTake(&stalled, 0, 2000 * KB, chunk));
    f.admission.moved(&stalled, chunk, true);
    f.admission.holdInput(&stalled, chunk, 2000 * KB - chunk);
    Stand &waiting = f.seat(QStringLiteral("e"));
    f.admission.holdInput(&waiting, 30 * KB, 2500 * KB);
    QVERIFY(!f.admission.mayTake(&waiting, 30 * KB, 2500 * KB, chunk));
    f.clock += 2 * Admission::defaultJudgedAfterMs;
    QCOMPARE(f.admission.freeRoom(), 1);
    QVERIFY(stalled.gone);
    QCOMPARE(waiting.resumed, 1);
    QVERIFY(f.admission.mayTake(&waiting, 30 * KB, 2500 * KB, chunk));
    f.admission.holdInput(&waiting, 30 * KB + chunk, 2500 * KB - chunk);

    // All leave, two of them mid-way.
    f.admission.leave(&grown);
    f.admission.leave(&waiting);
    f.admission.leave(&near);
    QCOMPARE(f.admission.input(), 0);
    QCOMPARE(f.admission.waitingForRoom(), 0);

    // All the bodies' room is free: beside a small body nearer its end,
    // the rest of it, and not a byte more.
    Stand &small = f.seat(QStringLiteral("f"));
    f.admission.holdInput(&small, 0, 128 * KB);
    QVERIFY(f.admission.mayTake(&small, 0, 128 * KB, chunk));
    f.admission.holdInput(&small, chunk, 128 * KB - chunk);
    QVERIFY(f.bodyRoomLeftIs(bodyRoom - 128 * KB));
    f.admission.leave(&small);

    // Beside a body let go on, one that fits only with the heads' share
    // goes on, being the nearest its end of the bodies here now.
    Stand &first = f.seat(QStringLiteral("g"));
    f.admission.holdInput(&first, 0, 4 * MB);
    QVERIFY(f.admission.mayTake(&first, 0, 4 * MB, chunk));
    f.admission.holdInput(&first, chunk, 4 * MB - chunk);
    Stand &nearest = f.seat(QStringLiteral("h"));
    f.admission.holdInput(&nearest, 0, 3500 * KB);
    QVERIFY(f.admission.mayTake(&nearest, 0, 3500 * KB, chunk));
    QVERIFY(f.admission.input() <= f.admission.inputRoom());
}

// The time a request is held back here (for room, behind its own answers)
// is not taken from its limit, nor counted in its pace.
void TestAdmission::heldBackTimeIsNotTheRequests()
{
    Fixture f;
    f.setLimits(512, 1024, 16 * MB);
    Admission::Limits limits = f.admission.limits();
    limits.requestMs = 30000;
    f.admission.setLimits(limits);
    Stand &holder = f.seat(QStringLiteral("a"));
    Stand &request = f.seat(QStringLiteral("b"));
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(30000));
    // Room 8 MB, all the bodies' held.
    f.admission.holdInput(&holder, 7 * MB, 0);
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&request, holding);
    f.admission.moved(&request, 600, true);
    f.clock += 1000;
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(29000));
    // Its body waits for room for 40 s.
    QVERIFY(!f.admission.mayTake(&request, 600, 20 * 1024, 16 * 1024));
    f.clock += 40000;
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(29000));
    QCOMPARE(f.admission.rank(&request), -1);
    f.admission.holdInput(&holder, 0, -1);
    QCOMPARE(request.resumed, 1);
    QVERIFY(f.admission.mayTake(&request, 600, 20 * 1024, 16 * 1024));
    f.admission.moved(&request, 4096, true);
    // Let go, its pace is counted afresh, not over the wait.
    f.clock += 500;
    QCOMPARE(f.admission.rank(&request), -1);
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(28500));
    // Behind its own answers: the same.
    holding.heldBack = true;
    f.admission.report(&request, holding);
    f.clock += 60000;
    holding.heldBack = false;
    f.admission.report(&request, holding);
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(28500));
    // While the service reads another call as a document, nothing is read:
    // not its time either, held back or not.
    f.admission.workBegins();
    f.clock += 3000;
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(28500));
    f.admission.workEnds();
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(28500));
    holding.heldBack = true;
    f.admission.report(&request, holding);
    f.admission.workBegins();
    f.clock += 3000;
    f.admission.workEnds();
    f.clock += 1000;
    holding.heldBack = false;
    f.admission.report(&request, holding);
    f.clock += 100;
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(28400));
    // Read whole, the next request has its whole time.
    f.admission.requestRead(&request);
    QCOMPARE(f.admission.requestTimeLeft(&request), qint64(30000));
}

// The service reads a body so much a turn and serves the others between
// turns. While bytes its client sent wait for the next turn, the time is
// ours: a client ahead of us is neither doomed by our pace nor out of
// time. A client read dry each turn is judged by its own pace, and one
// that stops sending once it was ahead is judged from then on.
void TestAdmission::clientAheadOfUsIsNotJudgedOnOurTurns_data()
{
    QTest::addColumn<bool>("aheadOfUs");
    QTest::addColumn<qint64>("silentAfterMs");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("ahead of us, turns 10 s apart") << true << qint64(0) << false;
    QTest::newRow("read dry each turn, 10 s apart") << false << qint64(0) << true;
    QTest::newRow("ahead of us, then silent two windows") << true << qint64(2000) << true;
    QTest::newRow("ahead of us, then silent under a window") << true << qint64(999) << false;
}

void TestAdmission::clientAheadOfUsIsNotJudgedOnOurTurns()
{
    QFETCH(bool, aheadOfUs);
    QFETCH(qint64, silentAfterMs);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    // What waits unread: less than a client sending faster than it is
    // read would leave, so that only the clock tells.
    request.pending = aheadOfUs ? 16 * 1024 : 0;
    const qint64 body = 4 * MB;
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&request, holding);
    qint64 held = 0;
    // Forty turns of 64 KB, 10 s apart: 400 s, past the 30 s limit.
    for (int turn = 0; turn < 40; ++turn) {
        QVERIFY(f.admission.mayTake(&request, held, body - held, 64 * 1024));
        f.admission.moved(&request, 64 * 1024, true);
        held += 64 * 1024;
        f.admission.holdInput(&request, held, body - held);
        holding.leftUnread = aheadOfUs;
        f.admission.report(&request, holding);
        f.clock += 10000;
    }
    if (aheadOfUs) {
        QVERIFY(f.admission.requestTimeLeft(&request) > 0);
        // Read dry at last: its own time runs again.
        request.pending = 0;
        holding.leftUnread = false;
        f.admission.report(&request, holding);
        f.clock += silentAfterMs;
    }
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
}

void TestAdmission::bodyGivenRoomIsNotJudgedOnItsWait_data()
{
    QTest::addColumn<bool>("aheadOfUs");
    QTest::addColumn<bool>("readThenSilent");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("its client ahead of us") << true << false << false;
    QTest::newRow("nothing left unread") << false << false << false;
    QTest::newRow("read, then silent two windows") << true << true << true;
}

// A body waits a long while for room, its client's bytes held in TCP;
// room comes (one let go on before it leaves), and before it is read again
// a newcomer of its address wants a place. The windows it waited through
// are ours: it keeps its place, and once read it is judged as any other.
void TestAdmission::bodyGivenRoomIsNotJudgedOnItsWait()
{
    QFETCH(bool, aheadOfUs);
    QFETCH(bool, readThenSilent);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    const qint64 body = 4 * MB;
    // Bodies let go on, all room for bodies kept for them.
    std::vector<Stand *> others;
    Admission::Holding atWork;
    atWork.inProgress = true;
    for (int i = 0; f.admission.bodyRoom() - qint64(others.size()) * body >= body; ++i) {
        others.push_back(&f.seat(QStringLiteral("b%1").arg(i)));
        f.admission.report(others.back(), atWork);
        f.admission.holdInput(others.back(), 0, body);
        QVERIFY(f.admission.mayTake(others.back(), 0, body, 64 * 1024));
    }
    Stand &waiting = f.seat(QStringLiteral("a"));
    // Less than a client sending faster than it is read leaves where the
    // system keeps little for it: only what it reported tells.
    waiting.pending = aheadOfUs ? 16 * 1024 : 0;
    Admission::Holding holding = atWork;
    f.admission.report(&waiting, holding);
    f.admission.moved(&waiting, 600, true);
    f.admission.holdInput(&waiting, 600, body);
    QVERIFY(!f.admission.mayTake(&waiting, 600, body, 64 * 1024));
    holding.leftUnread = aheadOfUs;
    f.admission.report(&waiting, holding);
    f.clock += 150000;
    f.admission.leave(others.front());
    QCOMPARE(waiting.resumed, 1);
    QVERIFY(!f.admission.isPaused(&waiting));
    if (readThenSilent) {
        QVERIFY(f.admission.mayTake(&waiting, 600, body, 64 * 1024));
        f.admission.moved(&waiting, 64 * 1024, true);
        f.admission.holdInput(&waiting, 600 + 64 * 1024, body - 64 * 1024);
        waiting.pending = 0;
        holding.leftUnread = false;
        f.admission.report(&waiting, holding);
        f.clock += 2000;
    }
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(waiting.gone, givesWay);
}

void TestAdmission::serviceWorkIsNoClientsPace_data()
{
    QTest::addColumn<bool>("beginsAfterWork");
    QTest::addColumn<qint64>("workMs");
    QTest::addColumn<bool>("heldThenTrickling");
    QTest::addColumn<qint64>("silentMs");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("the service worked 3 s") << false << qint64(3000) << false << qint64(0) << false;
    QTest::newRow("worked, then silent a window and a half") << false << qint64(3000) << false << qint64(1500) << true;
    QTest::newRow("silent a window and a half") << false << qint64(0) << false << qint64(1500) << true;
    QTest::newRow("held back while it worked, then trickling") << false << qint64(3000) << true << qint64(0) << true;
    QTest::newRow("begun after the work, trickling") << true << qint64(3000) << false << qint64(0) << true;
}

// A body read at a sound pace while the service reads another call as a
// document on its loop for seconds: nothing is read meanwhile, and so its
// windows are not its client's. Its own time without a byte still counts.
void TestAdmission::serviceWorkIsNoClientsPace()
{
    QFETCH(bool, beginsAfterWork);
    QFETCH(qint64, workMs);
    QFETCH(bool, heldThenTrickling);
    QFETCH(qint64, silentMs);
    QFETCH(bool, givesWay);
    Fixture f;
    f.setLimits(1, 512);
    Stand &request = f.seat(QStringLiteral("a"));
    Admission::Holding holding;
    holding.inProgress = true;
    if (beginsAfterWork) {
        // Its pace counts from its first byte: the work before is no one's.
        f.admission.workBegins();
        f.clock += workMs;
        f.admission.workEnds();
        f.admission.report(&request, holding);
        for (int step = 0; step < 4; ++step) {
            f.admission.moved(&request, 100, true);
            f.clock += step < 3 ? 500 : 0;
        }
        QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
        QCOMPARE(request.gone, givesWay);
        return;
    }
    const qint64 body = MB;
    f.moving(request, 512 * 1024);
    f.admission.holdInput(&request, 512 * 1024, body - 512 * 1024);
    QCOMPARE(f.admission.rank(&request), -1);
    holding.heldBack = heldThenTrickling;
    f.admission.report(&request, holding);
    f.admission.workBegins();
    f.clock += workMs;
    f.admission.workEnds();
    if (heldThenTrickling) {
        // Let go after the work: its pace from then on is its own, and
        // under soundPace for a window and a half.
        holding.heldBack = false;
        f.admission.report(&request, holding);
        for (int step = 0; step < 3; ++step) {
            f.clock += 500;
            f.admission.moved(&request, 100, true);
        }
    }
    f.clock += silentMs;
    QCOMPARE(f.arrive(QStringLiteral("a")), givesWay);
    QCOMPARE(request.gone, givesWay);
}

// Its next request waits unread behind answers its client does not take:
// the wait is its client's doing, and its place goes to a newcomer.
void TestAdmission::answersNotTakenAreJudgedThoughBytesWait()
{
    Fixture f;
    f.setLimits(1, 512);
    Stand &nonReader = f.seat(QStringLiteral("a"));
    nonReader.pending = 16 * 1024;
    Admission::Holding holding;
    holding.inProgress = true;
    f.admission.report(&nonReader, holding);
    f.admission.moved(&nonReader, 600, true);
    f.admission.moved(&nonReader, 64 * 1024, false);
    holding.output = 256 * 1024;
    holding.heldBack = true;
    holding.leftUnread = true;
    f.admission.report(&nonReader, holding);
    f.clock += 3000;
    QVERIFY(f.arrive(QStringLiteral("a")));
    QVERIFY(nonReader.gone);
    QVERIFY(!nonReader.quiet);
}

// Bodies never fill the heads' reserve: with bodies near their end holding
// all theirs, a new request's head still finds room, and heads one beside
// the other, while a new body that would reach into the reserve waits.
void TestAdmission::headsHaveAReserve()
{
    Fixture f;
    // 32 MB for the requests, 36 MB kept for the call read as a document.
    f.setLimits(512, 1024, 68 * MB);
    QCOMPARE(f.admission.headReserve(), 4 * MB);
    std::vector<Stand *> bodies;
    // Seven 50 bytes short of 4 MiB, one a byte short: 28 MB.
    for (int i = 0; i < 8; ++i) {
        bodies.push_back(&f.seat(QStringLiteral("127.0.0.2")));
        const qint64 short_ = i == 7 ? 1 : 50;
        f.admission.holdInput(bodies.back(), 0, 4 * MB);
        f.admission.holdInput(bodies.back(), (i == 7 ? 4 * MB : 3 * MB) - short_, short_);
    }
    Stand &first = f.seat(QStringLiteral("127.0.0.1"));
    Stand &second = f.seat(QStringLiteral("127.0.0.1"));
    QVERIFY(f.admission.mayTake(&first, 0, -1, 600));
    QVERIFY(f.admission.mayTake(&second, 0, -1, 600));
    // And a login's few hundred bytes of body go with them.
    f.admission.holdInput(&second, 0, 500);
    QVERIFY(f.admission.mayTake(&second, 0, 500, 500));
    // The heads' room is theirs, not more.
    Stand &huge = f.seat(QStringLiteral("127.0.0.1"));
    QVERIFY(!f.admission.mayTake(&huge, 0, -1, 4 * MB));
    // 25 MB of bodies: another 4 MB one would need the reserve.
    f.admission.holdInput(&first, 0, 4 * MB);
    QVERIFY(!f.admission.mayTake(&first, 0, 4 * MB, 16 * 1024));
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

QTEST_GUILESS_MAIN(TestAdmission)
#include "tst_admission.moc"
