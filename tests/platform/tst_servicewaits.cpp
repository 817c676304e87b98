// The service's own waits, as a real connection lives them: a
// ServiceConnection on a loopback socket, with an Admission whose clock the
// test moves, so that who is judged slow or idle is decided by what the
// test did, never by how fast the machine is. The connection's idle limit
// is real time, and so where it matters the test orders timers against it
// rather than measure anything.

#include "ServiceAbuse.h"

#include <QPointer>
#include <QTcpServer>

namespace {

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
};

// A connection whose answer its client takes at no pace at all (what its
// small buffers hold, over ten seconds) is slow, and gives its place to a
// newcomer, however much of the answer went to the system; unless its client has sent a request's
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
    // The system may hold less of it than was sent while its memory for
    // sockets runs short (beside a crowd of uploads, 32 KB has been seen
    // of 64 KB): which side of 64 KB the service sees is what
    // counts, and below it the service is given a while to see it all.
    waitUntil(
        [&] {
            return connection->unread() == unread
                || (unread >= Admission::waitsForUs && connection->unread() >= Admission::waitsForUs);
        },
        unread < Admission::waitsForUs ? 5000 : 30000);
    QVERIFY2((connection->unread() >= Admission::waitsForUs) == (unread >= Admission::waitsForUs),
             qPrintable(QString::number(connection->unread())));
    line.clock += 10 * 1000;
    QCOMPARE(line.admission.rank(connection), givesWay ? 2 : -1);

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

QTEST_GUILESS_MAIN(TestServiceWaits)
#include "tst_servicewaits.moc"
