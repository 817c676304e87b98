// The local web service in a crowd, on real loopback sockets: its places
// and descriptors are capped, and who gives way to a newcomer is who loses
// nothing or moves too slowly, never honest work.

#include "ServiceAbuse.h"

class TestServiceCrowd : public ServiceTest
{
    Q_OBJECT

private:
    // A connection is judged for giving way after less than the service's
    // second, its pace counted over as long: the cases keep their meaning
    // and need not wait out the real age.
    void started() override
    {
        m_service->setJudgementAge(300);
    }

private slots:
    void connectionsAreCapped();
    void fullHouseLetsANewClientIn_data();
    void fullHouseLetsANewClientIn();
    void programHoldsUnderItsFileLimit();
    void programRaisesItsSoftFileLimit();
    void acceptWaitsForADescriptor();
    void idleGivesItsDescriptorAtOnce();
    void uploadKeepsItsPlaceBesideIdleNewcomers();
    void tricklerGivesWayNotASoundUpload();
    void fullHouseOfWorkMakesANewcomerWait();
    void closingConnectionGivesItsPlaceAtOnce();
    void wholeLoginNeedsNoPlace_data();
    void wholeLoginNeedsNoPlace();
};

// Clients of one address past its places wait, accepted, and none is
// closed for a newcomer that has sent nothing; other addresses are served
// beside them, and the address holding the most gives way for them.
void TestServiceCrowd::connectionsAreCapped()
{
    m_service->setConnectionLimits(4, 6);
    std::vector<std::unique_ptr<Client>> greedy;
    for (int i = 0; i < 10; ++i) {
        greedy.push_back(std::make_unique<Client>(m_service->port()));
        QVERIFY(waitUntil([&] { return greedy.back()->connected(); }, 30000));
    }
    const auto closed = [&] {
        return int(std::count_if(greedy.begin(), greedy.end(), [](const std::unique_ptr<Client> &c) { return c->closed(); }));
    };
    QVERIFY(waitUntil([&] { return m_service->load().connections == 4 && m_service->load().waiting == 6; }, 30000));
    QCOMPARE(closed(), 0);

    // Another address is served while they are held, and is not the one
    // that gives way when the whole is full: the address holding the most
    // is, its connection idle longest, for a call that needs a place.
    Client other(m_service->port(), QStringLiteral("127.0.0.2"));
    QVERIFY(loginSucceeds(other));
    Client third(m_service->port(), QStringLiteral("127.0.0.3"));
    QVERIFY(waitUntil([&] { return third.connected() && m_service->load().connections == 6; }, 30000));
    Client late(m_service->port(), QStringLiteral("127.0.0.4"));
    QVERIFY(uploadSucceeds(late));
    QVERIFY(waitUntil([&] { return greedy[0]->closed(); }, 30000));
    QCOMPARE(closed(), 1);
    QVERIFY(other.connected() && third.connected());
    // The upload's place went to one waiting while its answer was made,
    // its body whole; told so, its connection closes.
    QVERIFY(waitUntil([&] { return late.closed() && m_service->load().connections == 6; }, 30000));
    QCOMPARE(m_service->load().waiting, 5);

    // A place freed by its client is taken again by one waiting, without
    // anyone giving way.
    greedy[1]->socket.disconnectFromHost();
    QVERIFY(waitUntil([&] { return m_service->load().connections == 6 && m_service->load().waiting == 4; }, 30000));
    QCOMPARE(closed(), 2);
    Client again(m_service->port(), QStringLiteral("127.0.0.5"));
    QVERIFY(loginSucceeds(again));
    QVERIFY(loginSucceeds(*greedy[8]));
    QVERIFY(other.connected() && third.connected());
}

// 500 hostile connections held at once: some silent, some trickling a
// head, some holding most of a body, some never reading a 1.5 MB answer. A login
// still gets in, at once, and so does an upload that needs a place.
void TestServiceCrowd::fullHouseLetsANewClientIn_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("from");
    QTest::newRow("all from the trainer's address") << 1 << WebServiceServer::defaultMaxConnections
                                                   << QStringLiteral("127.0.0.1");
    QTest::newRow("the whole taken by eight addresses") << 8 << 500 << QStringLiteral("127.0.0.9");
}

void TestServiceCrowd::fullHouseLetsANewClientIn()
{
    QFETCH(int, addresses);
    QFETCH(int, total);
    QFETCH(QString, from);
    // Each place keeps room on the disk for one largest body, counted when
    // the service started: a disk with less free than this house takes
    // leaves fewer places, and the house is never as full as it says.
    const int places = std::min(total, addresses * WebServiceServer::defaultMaxConnectionsPerPeer);
    if (m_service->bodySpool()->freeSpace()
        < places * Admission::Limits().largestBody + WebServiceServer::diskMargin)
        QSKIP("The disk has too little free for the places this test fills.");
    m_service->setConnectionLimits(WebServiceServer::defaultMaxConnectionsPerPeer, total);
    // Room is made here by the places alone, not by the answers' budget.
    m_service->setOutputBudget(1024 * 1024 * 1024);
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(1500 * 1024, 'j')));
    const QByteArray login = loginCall();
    std::vector<std::unique_ptr<Client>> hostile;
    // In steps the size of the system's queue of connections not yet
    // taken, so that none waits to be tried again.
    while (hostile.size() < 500) {
        for (int i = 0; i < 50; ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(hostile.size() % addresses + 1);
            hostile.push_back(std::make_unique<Client>(m_service->port(), address, false, 2048));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hostile.end() - 50, hostile.end(),
                                             [](const std::unique_ptr<Client> &c) { return c->connected() || c->closed(); }),
                                 10000);
    }
    // The house is full before the trainer comes.
    QTRY_COMPARE(m_service->load().connections, places);
    for (size_t i = 0; i < hostile.size(); ++i) {
        switch (i % 8) {
        case 1: case 5: hostile[i]->send(login.left(20)); break;
        case 2: case 6: hostile[i]->send(login.left(login.size() - 40)); break;
        case 3: hostile[i]->send("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); break;
        default: break; // silent
        }
    }
    // The tricklers go on while the login is tried.
    int trickled = 20;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (size_t i = 1; i < hostile.size(); i += 4)
            hostile[i]->send(login.mid(trickled, 1));
        ++trickled;
    });
    drip.start(100);
    // Held: every reader has its answer coming, or has lost its place.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hostile.begin() + 3, hostile.end(),
                                         [&](const std::unique_ptr<Client> &c) {
                                             return (&c - &hostile[0]) % 8 != 3 || c->closed()
                                                 || c->socket.bytesAvailable() > 0;
                                         }),
                             20000);
    QTest::qWait(300);

    Client trainer(m_service->port(), from);
    QElapsedTimer took;
    took.start();
    QVERIFY(loginSucceeds(trainer));
    // On loopback it is a matter of milliseconds: a figure only, a busy
    // machine says nothing by it. A service that kept the newcomer out
    // would fail the login.
    qInfo("login among 500 hostile connections: %lld ms", took.elapsed());
    Client uploader(m_service->port(), from);
    QVERIFY(uploadSucceeds(uploader));
    QVERIFY(m_service->load().places <= total);
}

// 1,100 connections from one address against the program on 1,024 open
// files, with its own limits: another client is served while they are
// held.
void TestServiceCrowd::programHoldsUnderItsFileLimit()
{
    ServiceProgram program;
    QVERIFY(program.start(freshDataDir(QStringLiteral("program")), QStringList(), 1024));
    std::vector<std::unique_ptr<Client>> greedy;
    const auto closed = [&] {
        return int(std::count_if(greedy.begin(), greedy.end(), [](const std::unique_ptr<Client> &c) { return c->closed(); }));
    };
    const int held = WebServiceServer::defaultMaxConnectionsPerPeer;
    // In steps the size of the system's queue of connections not yet
    // taken, so that none waits to be tried again.
    while (greedy.size() < 1100) {
        for (int i = 0; i < 50; ++i)
            greedy.push_back(std::make_unique<Client>(program.port));
        QVERIFY(waitUntil(
            [&] {
                return std::all_of(greedy.end() - 50, greedy.end(),
                                   [](const std::unique_ptr<Client> &c) { return c->socket.state() != QAbstractSocket::ConnectingState; });
            },
            30000));
    }
    Client other(program.port, QStringLiteral("127.0.0.2"));
    QVERIFY(loginSucceeds(other, 60000));
    // The ones given places keep them; of the rest, only silent ones
    // waiting were closed, to make room for the next.
    QVERIFY(std::all_of(greedy.begin(), greedy.begin() + held, [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    QVERIFY2(closed() <= 1100 - held, qPrintable(QString::number(closed())));
}

// A common soft limit of 1,024 open files is less than 512 downloads
// hold: the program takes the hard limit as its own at start.
void TestServiceCrowd::programRaisesItsSoftFileLimit()
{
    rlimit files = {};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max <= 64)
        QSKIP("the hard limit of open files leaves nothing to raise");
    ServiceProgram program;
    QVERIFY(program.start(freshDataDir(QStringLiteral("program")), QStringList(), 64, true));
    QFile limits(QStringLiteral("/proc/%1/limits").arg(program.process.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = limits.readAll().split('\n');
    const auto line = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("Max open files"); });
    QVERIFY(line != lines.end());
    const QList<QByteArray> words = line->mid(int(qstrlen("Max open files"))).simplified().split(' ');
    QVERIFY(words.size() >= 2);
    QCOMPARE(words.at(0), words.at(1));
    QVERIFY2(words.at(0) != "64", line->constData());
}

// Out of descriptors, the service waits for one to be given back (or a
// while) before it accepts again, where it tried again at every turn of
// the event loop; the clients waiting are taken once there are
// descriptors again.
void TestServiceCrowd::acceptWaitsForADescriptor()
{
    // Connected, in the system's queue: no turn of the event loop has let
    // the service take them.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 8; ++i)
        clients.push_back(std::make_unique<RawClient>(m_service->port()));
    // No descriptor left to take: the lowest free one is the limit.
    const int lowest = ::dup(0);
    QVERIFY(lowest >= 0);
    ::close(lowest);
    rlimit files = {};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
    const rlim_t before = files.rlim_cur;
    files.rlim_cur = rlim_t(lowest);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &files) == 0);
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    while (turns < 500)
        QCoreApplication::processEvents();
    ticker.stop();
    const int failures = m_service->load().acceptFailures;
    files.rlim_cur = before;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &files) == 0);
    qInfo("%d turns of the event loop out of descriptors: %d accepts tried", turns, failures);
    QVERIFY(failures >= 1);
    QVERIFY2(failures * 10 < turns, qPrintable(QString::number(failures)));
    QTRY_COMPARE(m_service->load().connections, int(clients.size()));
    Client other(m_service->port());
    QVERIFY(loginSucceeds(other));
}

// Descriptors all but gone to idle connections, seated and waiting: a
// login's client is given an idle one's place at once, not after the
// second an idle connection is otherwise kept (here ten minutes).
void TestServiceCrowd::idleGivesItsDescriptorAtOnce()
{
    // Sixteen: five places of two, four waiting, two kept for files.
    m_service->setDescriptorLimit(16);
    m_service->setJudgementAge(600 * 1000);
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.2")));
    QVERIFY(waitUntil([&] { return m_service->load().connections == 5 && m_service->load().waiting == 3; }, 30000));
    Client trainer(m_service->port());
    QVERIFY(loginSucceeds(trainer, 60000));
    QCOMPARE(int(std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<Client> &c) { return c->closed(); })), 1);
}

// An upload at a sound pace while clients that never send a byte keep
// coming from the same address, more than it may hold: they wait, the
// upload keeps its place while it is read and is answered.
void TestServiceCrowd::uploadKeepsItsPlaceBesideIdleNewcomers()
{
    m_service->setConnectionLimits(4, 512);
    // However slow the machine, silence alone closes none of them here.
    m_service->setIdleLimit(10 * 60 * 1000);
    const QByteArray request = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1200 * 1000));
    Client uploader(m_service->port());
    QTRY_VERIFY(uploader.connected());
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        uploader.send(request.mid(sent, 16 * 1024));
        sent += 16 * 1024;
        if (sent >= request.size())
            pace.stop();
    });
    pace.start(20);
    QTRY_VERIFY(sent >= 64 * 1024);
    std::vector<std::unique_ptr<Client>> idle;
    int most = 0;
    for (int i = 0; i < 8; ++i)
        idle.push_back(std::make_unique<Client>(m_service->port()));
    int status = 0;
    QByteArray reply;
    QVERIFY(waitUntil(
        [&] {
            most = std::max(most, m_service->load().places);
            return uploader.takeReply(status, reply);
        },
        60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY2(most <= 4, qPrintable(QString::number(most)));
    // The newcomers that found no place wait, and none is closed for a
    // newcomer that has sent nothing either. The upload, its body whole,
    // held no place while its answer was made: a newcomer had it.
    QVERIFY(waitUntil([&] { return m_service->load().waiting == 4; }, 30000));
    QVERIFY(std::none_of(idle.begin(), idle.end(), [](const std::unique_ptr<Client> &c) { return c->closed(); }));
    QCOMPARE(m_service->load().places, 4);
}

// A full house: a sound upload opened first, a request trickling a byte
// at a time after it. A newcomer's place is the trickler's.
void TestServiceCrowd::tricklerGivesWayNotASoundUpload()
{
    m_service->setConnectionLimits(2, 512);
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1500 * 1000));
    const QByteArray login = loginCall();
    Client uploader(m_service->port());
    QTRY_VERIFY(uploader.connected());
    Client trickler(m_service->port());
    QTRY_VERIFY(trickler.connected());
    QTRY_COMPARE(m_service->load().connections, 2);
    int sent = 0;
    int trickled = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (sent < upload.size())
            uploader.send(upload.mid(sent, 16 * 1024));
        sent += 16 * 1024;
        trickler.send(login.mid(trickled++, 1));
    });
    pace.start(20);
    // Both begun: a connection whose client has sent nothing at all gives
    // way to a newcomer at once, and that is not what is tried here.
    QTRY_VERIFY(trickled >= 3 && sent >= 64 * 1024);
    Client newcomer(m_service->port());
    QVERIFY(uploadSucceeds(newcomer));
    QVERIFY(trickler.closed());
    int status = 0;
    QByteArray reply;
    QVERIFY(uploader.waitReply(status, reply, 60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

// Clients that keep calling fill the house; a newcomer with a call that
// needs a place waits for one and is answered, and none of them loses a
// call: the one that gives way is told so with its answer.
void TestServiceCrowd::fullHouseOfWorkMakesANewcomerWait()
{
    m_service->setConnectionLimits(4, 512);
    std::vector<std::unique_ptr<Caller>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::make_unique<Caller>(m_service->port()));
    QTRY_VERIFY(std::all_of(callers.begin(), callers.end(), [](const std::unique_ptr<Caller> &c) { return c->answered >= 3; }));
    Client newcomer(m_service->port());
    QVERIFY(uploadSucceeds(newcomer));
    std::vector<int> before;
    for (auto &caller : callers)
        before.push_back(caller->answered);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(callers.begin(), callers.end(),
                                         [&](const std::unique_ptr<Caller> &c) {
                                             return c->answered >= before[size_t(&c - &callers[0])] + 3;
                                         }),
                             20000);
    int lost = 0;
    int told = 0;
    for (auto &caller : callers) {
        lost += caller->lost;
        told += caller->closedAfterSaying;
    }
    QCOMPARE(lost, 0);
    QVERIFY(told >= 1);
    QVERIFY(m_service->load().places <= 4);
}

// A keep-alive connection told to close for a client waiting gives its
// place once its answer is out, though its own client keeps its end open:
// the newcomer is served at once, not when the lingering runs out.
void TestServiceCrowd::closingConnectionGivesItsPlaceAtOnce()
{
    m_service->setConnectionLimits(1, 512);
    const QByteArray login = loginCall();
    RawClient first(m_service->port());
    qint64 sent = 0;
    QVERIFY(QTest::qWaitFor([&] {
        sent = first.sendSome(login, sent);
        first.read();
        return first.received.contains("</soap:Envelope>");
    }, 10000));
    first.received.clear();
    // A call that needs a place.
    Client newcomer(m_service->port());
    newcomer.send(uploadNeedingAPlace());
    QTRY_COMPARE(m_service->load().waitingWithRequest, 1);
    // Its next call is answered with the turn.
    sent = 0;
    QVERIFY(QTest::qWaitFor([&] {
        sent = first.sendSome(login, sent);
        first.read();
        return first.received.contains("</soap:Envelope>");
    }, 10000));
    QVERIFY2(first.received.contains("\r\nConnection: close\r\n"), first.received.left(300).constData());
    // Counted in turns of the event loop, kept turning: a place held until
    // the lingering ran out (2 s) would take thousands.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    int status = 0;
    QByteArray reply;
    while (!newcomer.takeReply(status, reply) && turns < 1000000)
        QCoreApplication::processEvents();
    QCOMPARE(status, 200);
    qInfo("the newcomer answered after %d turns of the event loop", turns);
    QVERIFY2(turns < 200, qPrintable(QStringLiteral("answered after %1 turns").arg(turns)));
}

// Both places taken by uploads at a sound pace, which never give way: a
// login whose whole request is with the service is read at once and
// answered while they go on, told to close, and the places stay two. Its
// head and body may come apart, a few turns of the loop between.
void TestServiceCrowd::wholeLoginNeedsNoPlace_data()
{
    // Sent before the service accepted the connection, or after.
    QTest::addColumn<bool>("afterAccept");
    QTest::addColumn<bool>("apart");
    QTest::newRow("sent at once") << false << false;
    QTest::newRow("sent at once, once accepted") << true << false;
    QTest::newRow("head and body apart") << false << true;
}

void TestServiceCrowd::wholeLoginNeedsNoPlace()
{
    QFETCH(bool, afterAccept);
    QFETCH(bool, apart);
    m_service->setConnectionLimits(2, 2);
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1500 * 1000));
    std::vector<std::unique_ptr<Client>> uploaders;
    for (int i = 0; i < 2; ++i) {
        uploaders.push_back(std::make_unique<Client>(m_service->port()));
        QTRY_VERIFY(uploaders.back()->connected());
    }
    QTRY_COMPARE(m_service->load().places, 2);
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        for (auto &uploader : uploaders)
            uploader->send(upload.mid(sent, 16 * 1024));
        sent += 16 * 1024;
        if (sent >= upload.size())
            pace.stop();
    });
    pace.start(20);
    QTRY_VERIFY(sent >= 64 * 1024);

    const QByteArray login = loginCall();
    // Connected with no turn of the service's loop between: the service
    // finds the bytes with the connection.
    Client trainer(m_service->port(), QStringLiteral("127.0.0.2"));
    QVERIFY(trainer.socket.waitForConnected(30000));
    if (afterAccept)
        QTRY_COMPARE(m_service->load().waiting, 1);
    const int head = login.indexOf("\r\n\r\n") + 4;
    trainer.send(apart ? login.left(head) : login);
    if (apart) {
        // The rest follows the service's first look at once, whatever the
        // machine's load: no sleep between them.
        QElapsedTimer looking;
        looking.start();
        while (m_service->load().waitingWithRequest != 1 && !looking.hasExpired(30000))
            QCoreApplication::processEvents();
        QCOMPARE(m_service->load().waitingWithRequest, 1);
        trainer.send(login.mid(head));
    }
    int most = 0;
    int status = 0;
    QByteArray reply;
    QVERIFY(waitUntil(
        [&] {
            most = std::max(most, m_service->load().places);
            return trainer.takeReply(status, reply) || uploaders[0]->received.size() > 0;
        },
        30000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY2(sent < upload.size(), "the login waited for an upload to end");
    QVERIFY2(most <= 2, qPrintable(QString::number(most)));
    for (auto &uploader : uploaders) {
        QVERIFY(uploader->waitReply(status, reply, 60000));
        QCOMPARE(status, 200);
    }
    QVERIFY(trainer.closed() || waitUntil([&] { return trainer.closed(); }, 30000));
}

QTEST_GUILESS_MAIN(TestServiceCrowd)
#include "tst_servicecrowd.moc"
