// The local web service's deadlines, on real loopback sockets: a silent,
// trickling or non-reading client loses its place, a working one keeps it,
// and the program takes its deadlines as options.

#include "ServiceAbuse.h"

class TestServiceDeadlines : public ServiceTest
{
    Q_OBJECT

private slots:
    void idleConnectionIsClosed();
    void activeConnectionIsKept();
    void tricklingRequestIsCut_data();
    void tricklingRequestIsCut();
    void slowReaderIsDropped();
    void programTakesItsDeadlines_data();
    void programTakesItsDeadlines();
    void idleConnectionIsClosedWithAFin_data();
    void idleConnectionIsClosedWithAFin();
};

void TestServiceDeadlines::idleConnectionIsClosed()
{
    m_service->setIdleLimit(300);
    Client silent(m_service->port());
    Client halfway(m_service->port());
    QTRY_VERIFY(silent.connected() && halfway.connected());
    halfway.send("GET /update/list HTTP/1.1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(silent.closed() && halfway.closed(), 5000);
    QTRY_COMPARE(m_service->load().connections, 0);
    Client next(m_service->port());
    QTRY_VERIFY(next.connected());
    QVERIFY(loginSucceeds(next));
}

// Bytes coming in keep a connection open well past the idle limit.
void TestServiceDeadlines::activeConnectionIsKept()
{
    m_service->setIdleLimit(400);
    Client slow(m_service->port());
    QTRY_VERIFY(slow.connected());
    const QByteArray request = loginCall();
    QElapsedTimer since;
    since.start();
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < 30)
            slow.send(request.mid(sent++, 1));
    });
    drip.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(sent == 30 || slow.closed(), 10000);
    drip.stop();
    QVERIFY(slow.connected());
    QVERIFY(since.elapsed() > 800);
    slow.send(request.mid(sent));
    int status = 0;
    QByteArray reply;
    QVERIFY(slow.waitReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

// A request that comes a byte at a time keeps the idle limit off, never
// the request's own.
void TestServiceDeadlines::tricklingRequestIsCut_data()
{
    QTest::addColumn<int>("headBytes");
    const QByteArray request = loginCall();
    QTest::newRow("its head") << 0;
    QTest::newRow("its body") << request.indexOf("\r\n\r\n") + 4;
}

void TestServiceDeadlines::tricklingRequestIsCut()
{
    QFETCH(int, headBytes);
    m_service->setIdleLimit(500);
    m_service->setRequestLimit(800);
    const QByteArray request = loginCall();
    Client slow(m_service->port());
    QTRY_VERIFY(slow.connected());
    slow.send(request.left(headBytes));
    int sent = headBytes;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < request.size() - 1)
            slow.send(request.mid(sent++, 1));
    });
    drip.start(50);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY_WITH_TIMEOUT(slow.closed(), 5000);
    drip.stop();
    QVERIFY2(since.elapsed() >= 700, qPrintable(QString::number(since.elapsed())));
    QVERIFY2(slow.received.startsWith("HTTP/1.1 408 "), slow.received.constData());
    QVERIFY(m_service->operations().calls().isEmpty());

    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// A client that takes a 3.8 MB picture at a few bytes a second holds its
// place no longer than an answer may take.
void TestServiceDeadlines::slowReaderIsDropped()
{
    m_service->setAnswerLimit(1000);
    const int size = 3800 * 1024;
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(size, 'j')));
    Client reader(m_service->port(), QStringLiteral("127.0.0.1"), false, 4096);
    QTRY_VERIFY(reader.connected());
    reader.send("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTimer sip;
    QObject::connect(&sip, &QTimer::timeout, [&] { reader.received += reader.socket.read(64); });
    sip.start(20);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY_WITH_TIMEOUT(reader.closed(), 10000);
    QVERIFY(reader.received.startsWith("HTTP/1.1 200 "));
    QVERIFY(reader.received.size() < size);
    QTRY_COMPARE(m_service->load().connections, 0);
    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// The program's deadlines, set by its options as tests set them in process:
// each comes well within a wait that the default (a minute, or half of
// one) would pass.
void TestServiceDeadlines::programTakesItsDeadlines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("sent");
    // Whether the client reads what it is sent as it comes, or 64 bytes at
    // a time, and what it is told first.
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QByteArray>("told");
    QTest::newRow("silent") << QStringList{QStringLiteral("--idle-limit"), QStringLiteral("300")} << QByteArray() << true
                            << QByteArray();
    QTest::newRow("half a head") << QStringList{QStringLiteral("--request-limit"), QStringLiteral("500")}
                                 << QByteArray("GET /update/list HTTP/1.1\r\n") << true << QByteArray("HTTP/1.1 408 ");
    QTest::newRow("a picture taken a few bytes at a time")
        << QStringList{QStringLiteral("--answer-limit"), QStringLiteral("500")}
        << QByteArray("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false
        << QByteArray("HTTP/1.1 200 ");
}

void TestServiceDeadlines::programTakesItsDeadlines()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, sent);
    QFETCH(bool, reading);
    QFETCH(QByteArray, told);
    const QString dataDir = freshDataDir(QStringLiteral("program"));
    QVERIFY(writeFile(QDir(dataDir).filePath(QStringLiteral("wsktImages/big.jpg")), QByteArray(3800 * 1024, 'j')));
    ServiceProgram program;
    QVERIFY(program.start(dataDir, options));
    Client client(program.port, QStringLiteral("127.0.0.1"), reading, 4096);
    QTRY_VERIFY(client.connected());
    client.send(sent);
    QTimer sip;
    QObject::connect(&sip, &QTimer::timeout, [&] { client.received += client.socket.read(64); });
    if (!reading)
        sip.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 15000);
    QVERIFY2(client.received.startsWith(told), client.received.left(200).constData());
}

// A connection closed for its silence is closed with a FIN, whatever it
// had begun.
void TestServiceDeadlines::idleConnectionIsClosedWithAFin_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing sent") << QByteArray();
    QTest::newRow("half a head") << QByteArray("GET /update/list HTTP/1.1\r\n");
    QTest::newRow("after an answer") << QByteArray("GET /thanks.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

void TestServiceDeadlines::idleConnectionIsClosedWithAFin()
{
    QFETCH(QByteArray, sent);
    m_service->setIdleLimit(300);
    RawClient client(m_service->port());
    QTRY_COMPARE(m_service->load().connections, 1);
    qint64 offset = 0;
    RawClient::End end = RawClient::Open;
    QVERIFY(waitUntil(
        [&] {
            offset = client.sendSome(sent, offset);
            end = client.read();
            return end != RawClient::Open;
        },
        10000));
    QVERIFY2(end == RawClient::Fin, "closed with a reset");
    QTRY_COMPARE(m_service->load().connections, 0);
}

QTEST_GUILESS_MAIN(TestServiceDeadlines)
#include "tst_servicedeadlines.moc"
