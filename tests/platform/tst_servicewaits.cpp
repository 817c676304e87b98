// The service's own waits, as a real connection lives them: a
// ServiceConnection on a loopback socket, with an Admission whose clock the
// test moves, so that who is judged slow or idle is decided by what the
// test did, never by how fast the machine is. The connection's idle limit
// is real time, and so where it matters the test orders timers against it
// rather than measure anything.

#include "ServiceAbuse.h"

#include <QPointer>
#include <QTcpServer>
#include <QThread>

namespace {

// Holds what a test says it holds, and is never judged: the room a real
// connection waits for.
class Holder : public Admission::Occupant
{
public:
    qint64 unread() const override { return 0; }
    void giveWay(bool) override {}
    void drop() override {}
    void resume() override {}
};

// Connections accepted on a listener of their own, each given its place
// at once by an Admission on the test's clock; the answers are those of
// the service under test.
class Line
{
public:
    Line(WebServiceServer &service, const Admission::Limits &limits, const ServiceConnection::Limits &connection)
        : admission([this] { return clock; })
    {
        admission.setLimits(limits);
        listener.listen(QHostAddress::LocalHost);
        QObject::connect(&listener, &QTcpServer::newConnection, [this, &service, connection] {
            while (QTcpSocket *socket = listener.nextPendingConnection())
                last = new ServiceConnection(socket, &service, admission, connection, &owner);
        });
    }
    ~Line()
    {
        // Each leaves the Admission as it goes.
        qDeleteAll(owner.findChildren<ServiceConnection *>(QString(), Qt::FindDirectChildrenOnly));
    }

    quint16 port() const { return listener.serverPort(); }

    qint64 clock = 1000000;
    Admission admission;
    QTcpServer listener;
    QObject owner;
    QPointer<ServiceConnection> last;
};

Admission::Limits onePlace()
{
    Admission::Limits limits;
    limits.perPeer = 1;
    limits.total = 1;
    limits.judgedAfterMs = 1000;
    return limits;
}

} // namespace

class TestServiceWaits : public ServiceTest
{
    Q_OBJECT

private slots:
    void clientAheadOfUsKeepsItsPlace_data();
    void clientAheadOfUsKeepsItsPlace();
    void uploadHeldBackOutlivesTheIdleLimit_data();
    void uploadHeldBackOutlivesTheIdleLimit();
};

// A connection whose answer its client takes at no pace at all is slow,
// and gives its place to a newcomer; unless its client has sent a request's
// worth more that the service, not the client, leaves unread (64 KB: a slow
// client leaves a few KB at most). Counted by the connection from the
// system's queue and its own buffer alike.
void TestServiceWaits::clientAheadOfUsKeepsItsPlace_data()
{
    QTest::addColumn<int>("unread");
    QTest::addColumn<bool>("givesWay");
    QTest::newRow("nothing more sent") << 0 << true;
    QTest::newRow("a byte short of 64 KB") << 64 * 1024 - 1 << true;
    QTest::newRow("64 KB") << 64 * 1024 << false;
    QTest::newRow("100 KB") << 100 * 1024 << false;
}

void TestServiceWaits::clientAheadOfUsKeepsItsPlace()
{
    QFETCH(int, unread);
    QFETCH(bool, givesWay);
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(4 * 1024 * 1024, 'j')));
    Line line(*m_service, onePlace(), {60000, 60000, 60000});
    // Takes nothing of what it is sent.
    Client reader(line.port(), QStringLiteral("127.0.0.1"), false, 4096);
    QVERIFY(waitUntil([&] { return reader.connected() && line.last; }, 30000));
    const QPointer<ServiceConnection> connection = line.last;
    reader.send("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The picture fills what the system holds for it, and reading waits
    // for it to go out.
    QVERIFY(waitUntil([&] { return connection->isHeldBack(); }, 30000));
    reader.send(QByteArray(unread, 'x'));
    QVERIFY2(waitUntil([&] { return connection->unread() == unread; }, 30000),
             qPrintable(QString::number(connection->unread())));
    line.clock += 3000;
    QCOMPARE(line.admission.rank(connection), givesWay ? 3 : -1);

    line.admission.enqueue(1, QStringLiteral("127.0.0.1"), true);
    Admission::Waiting seated;
    QCOMPARE(line.admission.next(seated), givesWay);
    if (givesWay) {
        // Dropped: what it was sent is lost to its client.
        QVERIFY(waitUntil([&] {
            reader.socket.readAll();
            return reader.closed() && !connection;
        }, 30000));
    } else {
        QCOMPARE(line.admission.seats(), 1);
        QVERIFY(reader.connected());
    }
}

// An upload the service holds back for room sends nothing meanwhile, the
// service's wait and not its client's silence: it is never closed for it,
// and goes on as room comes, also where room comes in the very turn of
// the loop in which its idle limit runs out, before it is read again.
void TestServiceWaits::uploadHeldBackOutlivesTheIdleLimit_data()
{
    QTest::addColumn<bool>("sameTurn");
    QTest::newRow("held back past the idle limit") << false;
    QTest::newRow("let go as the idle limit runs out") << true;
}

void TestServiceWaits::uploadHeldBackOutlivesTheIdleLimit()
{
    QFETCH(bool, sameTurn);
    const int idleMs = 1000;
    Admission::Limits limits;
    // Room for 3.5 MB of bodies: one holding 3 MB leaves none for the
    // upload beside it.
    limits.inputBudget = 8 * 1024 * 1024;
    Line line(*m_service, limits, {idleMs, 60000, 60000});
    Holder holder;
    line.admission.seat(&holder, QStringLiteral("127.0.0.2"));
    line.admission.holdInput(&holder, 3 * 1024 * 1024, 1024 * 1024);
    line.admission.holdInput(&holder, 3 * 1024 * 1024, 100 * 1024);

    Client trainer(line.port());
    QVERIFY(waitUntil([&] { return trainer.connected() && line.last; }, 30000));
    const QPointer<ServiceConnection> connection = line.last;
    trainer.send(post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1000 * 1000)));
    QVERIFY(waitUntil([&] { return line.admission.isPaused(connection); }, 30000));

    QTimer letGo;
    letGo.setSingleShot(true);
    letGo.setTimerType(Qt::PreciseTimer);
    QObject::connect(&letGo, &QTimer::timeout, [&] { line.admission.leave(&holder); });
    if (sameTurn) {
        // Due before the connection's idle timer, which runs out while the
        // loop is held: both run in the next pass of the loop, the room
        // first, before the connection's reading is called again.
        letGo.start(1);
        QThread::msleep(idleMs + 200);
    } else {
        // Started after the connection's idle timer, and twice as long:
        // that one has run out, maybe more than once, before this does.
        QTimer outlived;
        outlived.setSingleShot(true);
        outlived.start(2 * idleMs);
        QVERIFY(waitUntil([&] { return !outlived.isActive(); }, 60000));
        QVERIFY(connection && line.admission.isPaused(connection));
        letGo.start(0);
    }
    int status = 0;
    QByteArray reply;
    bool answered = false;
    QVERIFY(waitUntil(
        [&] {
            answered = answered || trainer.takeReply(status, reply);
            return answered || trainer.closed();
        },
        60000));
    QVERIFY2(answered || trainer.takeReply(status, reply), "closed unanswered");
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

QTEST_GUILESS_MAIN(TestServiceWaits)
#include "tst_servicewaits.moc"
