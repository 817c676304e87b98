// The local web service's budgets, on real loopback sockets: what the
// requests being read, the answers not taken and the files being sent may
// hold of memory, whatever the clients do.

#include "ServiceAbuse.h"

class TestServiceBudgets : public ServiceTest
{
    Q_OBJECT

private slots:
    void clientThatNeverReadsIsHeldBack();
    void partialBodiesShareABudget();
    void uploadIsAnsweredBesideHeldBodies();
    void untakenAnswersShareABudget();
    void uploadsAreNotKeptInMemory();
    void answeredBodiesLeaveNothingHeld();
    void largeFileIsServedWhole();
    void stuckDownloadsHoldLittle();
};

// Pipelined GETs of two pictures, in turn, from a client that takes none
// of the answers until the service has stopped reading: what the service
// holds stays bounded, and every answer still comes, in order.
void TestServiceBudgets::clientThatNeverReadsIsHeldBack()
{
    const QString pictures = QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/"));
    const QList<int> sizes{int(QFileInfo(pictures + QStringLiteral("A0000000001.jpg")).size()),
                           int(QFileInfo(pictures + QStringLiteral("A0000000002.jpg")).size())};
    QVERIFY(sizes.at(0) > 10000 && sizes.at(1) > 10000 && sizes.at(0) != sizes.at(1));
    // More requests than the service may hold unread.
    const int requests = 3000;
    QByteArray stream;
    for (int i = 0; i < requests; ++i)
        stream += QStringLiteral("GET /Webservice/wsktImages/A000000000%1.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                      .arg(i % 2 + 1)
                      .toLatin1()
                + "User-Agent: " + QByteArray(120, 'x') + "\r\n\r\n";
    QVERIFY(stream.size() > 2 * ServiceConnection::socketBufferSize);

    Client client(m_service->port(), QStringLiteral("127.0.0.1"), false);
    client.socket.setReadBufferSize(4096);
    QTRY_VERIFY(client.connected());
    client.send(stream);

    // The biggest reply, with its head; input: the socket's buffer, one
    // piece read from it and a head.
    const qint64 outputBound = ServiceConnection::maxUnsentOutput + 64 * 1024;
    const qint64 inputBound = 2 * ServiceConnection::socketBufferSize + HttpRequestReader::maxHeadSize;
    qint64 maxOutput = 0;
    qint64 maxInput = 0;
    const auto sample = [&] {
        const WebServiceServer::Load load = m_service->load();
        maxOutput = std::max(maxOutput, load.output);
        maxInput = std::max(maxInput, load.input);
        return load;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sample().heldBack == 1, 20000);
    sample();
    QVERIFY2(maxOutput <= outputBound, qPrintable(QStringLiteral("%1 bytes of answers held").arg(maxOutput)));
    QVERIFY2(maxInput <= inputBound, qPrintable(QStringLiteral("%1 bytes of requests held").arg(maxInput)));

    client.read();
    int answered = 0;
    bool inOrder = true;
    const auto collect = [&] {
        sample();
        int status = 0;
        QByteArray body;
        while (client.takeReply(status, body)) {
            inOrder = inOrder && status == 200 && body.size() == sizes.at(answered % 2);
            ++answered;
        }
        return answered == requests;
    };
    QVERIFY(waitUntil(collect, 60000));
    QVERIFY(inOrder);
    QVERIFY2(maxOutput <= outputBound, qPrintable(QStringLiteral("%1 bytes of answers held").arg(maxOutput)));
    QVERIFY2(maxInput <= inputBound, qPrintable(QStringLiteral("%1 bytes of requests held").arg(maxInput)));
    QVERIFY(loginSucceeds(client));
}

// Many connections each sending a 4 MB body, their sum six times what the
// requests being read may hold: the service holds its budget, not their sum; the ones past it
// wait, their clients held back by TCP, and each is answered in turn,
// none refused.
void TestServiceBudgets::partialBodiesShareABudget()
{
    const qint64 budget = 32 * 1024 * 1024;
    m_service->setInputBudget(budget);
    // Each body waits its turn for room, and the wait counts against the
    // request limit: on a loaded machine the last ones would wait past the
    // real 30 s. The room is tried here, not the deadline.
    m_service->setRequestLimit(10 * 60 * 1000);
    const int connections = 24;
    const qint64 declared = HttpRequestReader::maxBodySize;
    const QByteArray head = bodyHead(declared);
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::unique_ptr<Feeder>> feeders;
    for (int i = 0; i < connections; ++i)
        clients.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.2")));
    QTRY_VERIFY(std::all_of(clients.begin(), clients.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    qint64 mostHeld = 0;
    int mostWaiting = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const WebServiceServer::Load load = m_service->load();
        mostHeld = std::max(mostHeld, load.input);
        mostWaiting = std::max(mostWaiting, load.waitingForRoom);
    });
    sampler.start(0);
    for (auto &client : clients) {
        client->send(head);
        feeders.push_back(std::make_unique<Feeder>(*client, declared));
    }
    // A call of normal size goes through while they wait.
    QTRY_VERIFY(mostWaiting > 0);
    Client trainer(m_service->port());
    QVERIFY(loginSucceeds(trainer));
    // Each is answered: a fault, for its body is no XML.
    int status = 0;
    QByteArray reply;
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(clients.begin(), clients.end(),
                                         [&](const std::unique_ptr<Client> &c) { return c->received.contains("\r\n\r\n"); }),
                             120000);
    sampler.stop();
    int faults = 0;
    QByteArray others;
    for (auto &client : clients) {
        if (client->takeReply(status, reply) && status == 500)
            ++faults;
        else
            others += QByteArray::number(status) + ' ';
    }
    const qint64 grownKb = peak.grownBytes() / 1024;
    qInfo("%d bodies of %lld bytes: at most %lld bytes held, %d waiting for room; peak grew by %lld KB", connections,
          declared, mostHeld, mostWaiting, grownKb);
    QVERIFY2(faults == connections, others.constData());
    // Half the budget for the requests being read, and each connection's
    // socket buffer; their sum is 96 MB.
    const qint64 bound = budget / 2 + (connections + 1) * (16 * 1024 + 1024);
    QVERIFY2(mostHeld <= bound, qPrintable(QStringLiteral("%1 bytes held").arg(mostHeld)));
    QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
}

// Connections from other addresses each hold a megabyte of a 4 MB body
// and send no more for now, together nearly the whole budget: the
// trainer's upload is read whole beside them and answered, where the
// largest request (the upload) was refused to make room.
void TestServiceBudgets::uploadIsAnsweredBesideHeldBodies()
{
    const qint64 budget = 24 * 1024 * 1024;
    m_service->setInputBudget(budget);
    const qint64 declared = HttpRequestReader::maxBodySize;
    const QByteArray head = bodyHead(declared);
    std::vector<std::unique_ptr<Client>> posters;
    std::vector<std::unique_ptr<Feeder>> feeders;
    for (int i = 0; i < 24; ++i)
        posters.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.%1").arg(2 + i % 4)));
    QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    for (auto &poster : posters) {
        poster->send(head);
        feeders.push_back(std::make_unique<Feeder>(*poster, 1000 * 1000));
    }
    // Read as far as the service takes them.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->load().waitingForRoom > 0 || m_service->load().input >= 23 * 1000 * 1000, 30000);
    Client trainer(m_service->port());
    QTRY_VERIFY(trainer.connected());
    trainer.send(post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1100 * 1000)));
    int status = 0;
    QByteArray reply;
    QVERIFY(trainer.waitReply(status, reply, 60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY(loginSucceeds(trainer));
    // None of them was refused for it.
    for (auto &poster : posters)
        QVERIFY2(poster->connected() && poster->received.isEmpty(), poster->received.left(100).constData());
    QVERIFY(m_service->load().input <= budget / 2 + 25 * (16 * 1024 + 1024));
}

// Many clients asking for a 3.8 MB picture and taking none of it: the
// service holds the answers' budget, not what each would hold. Counted in
// the bytes the service holds for them, sampled all along (the peak of
// the process's memory alone misses it where freed memory is reused).
void TestServiceBudgets::untakenAnswersShareABudget()
{
    m_service->setOutputBudget(1024 * 1024);
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(3800 * 1024, 'j')));
    std::vector<std::unique_ptr<Client>> readers;
    for (int i = 0; i < 40; ++i)
        readers.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.2"), false, 4096));
    QTRY_VERIFY(std::all_of(readers.begin(), readers.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    qint64 mostHeld = 0;
    const auto held = [&] {
        mostHeld = std::max(mostHeld, m_service->load().output);
        return true;
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, held);
    sampler.start(0);
    for (auto &reader : readers)
        reader->send("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Each has the start of its answer, or has been dropped.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(readers.begin(), readers.end(),
                                         [](const std::unique_ptr<Client> &c) {
                                             return c->closed() || c->socket.bytesAvailable() > 0;
                                         }),
                             20000);
    // A few more turns with the ones kept stuck.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    sampler.stop();
    const qint64 grownKb = peak.grownBytes() / 1024;
    qInfo("40 untaken answers of 3.8 MB: at most %lld bytes held, peak grew by %lld KB", mostHeld, grownKb);
    // Each kept holds a piece or two of 64 KB; forty would hold 2.5 MB
    // and more.
    QVERIFY2(mostHeld <= 1024 * 1024, qPrintable(QString::number(mostHeld)));
    // Held whole, they would be 152 MB.
    QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
    Client trainer(m_service->port());
    QVERIFY(loginSucceeds(trainer));
}

// A hundred uploads of 600 KB: on disk, each in its own file, none kept
// in memory. (Of the trainer's largest, 1.44 MB, the same holds; they take
// longer to read than a test should.)
void TestServiceBudgets::uploadsAreNotKeptInMemory()
{
    m_service->operations().setRecording(false);
    // The envelope grows by a fixed number of bytes per character.
    const int small = uploadEnvelope(1000).size();
    const double perChar = (uploadEnvelope(2000).size() - small) / 1000.0;
    const QByteArray body = uploadEnvelope(int(1000 + (600 * 1024 - small) / perChar));
    QVERIFY(body.size() > 590 * 1024 && body.size() < 610 * 1024);
    const QByteArray request = post(QStringLiteral("ReceiveUpLoadDataToXml"), body);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    const auto upload = [&] {
        client.send(request);
        int status = 0;
        QByteArray reply;
        return client.waitReply(status, reply) && status == 200
            && resultOf(reply).contains(QLatin1String("<success>TRUE</success>"));
    };
    // The first few settle what any call costs.
    for (int i = 0; i < 5; ++i)
        QVERIFY(upload());
    const qint64 before = allocatedKb();
    QElapsedTimer took;
    took.start();
    for (int i = 5; i < 100; ++i)
        QVERIFY2(upload(), qPrintable(QString::number(i)));
    const qint64 grownKb = allocatedKb() - before;
    qInfo("95 uploads of %d bytes: %lld ms, memory in use grew by %lld KB", body.size(), took.elapsed(), grownKb);
    // Kept in memory, they would be 95 times 600 KB of text.
    QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
    const QDir uploads(QDir(m_service->store().dataDir()).filePath(QStringLiteral("uploads")));
    QCOMPARE(uploads.entryList(QDir::Files).size(), 100);
}

// Keep-alive connections that each had a large body answered hold nothing
// of it afterwards (a reader kept the room of a body it had taken, and a
// body was held twice while it was taken off).
void TestServiceBudgets::answeredBodiesLeaveNothingHeld()
{
    const QByteArray request = bodyHead(2000000) + QByteArray(2000000, 'x');
    std::vector<std::unique_ptr<Client>> clients;
    const auto call = [&] {
        clients.push_back(std::make_unique<Client>(m_service->port()));
        clients.back()->send(request);
        int status = 0;
        QByteArray reply;
        return clients.back()->waitReply(status, reply, 30000) && status == 500;
    };
    // The first settles what any call costs.
    QVERIFY(call());
    const qint64 before = allocatedKb();
    for (int i = 0; i < 8; ++i)
        QVERIFY2(call(), qPrintable(QString::number(i)));
    QVERIFY(std::all_of(clients.begin(), clients.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    const qint64 grownKb = allocatedKb() - before;
    qInfo("8 connections, each answered a body of 2 MB: memory in use grew by %lld KB", grownKb);
    // Held, they would be 16 MB and more.
    QVERIFY2(grownKb < 4 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
}

// A file larger than the budget of untaken answers is sent whole, from the
// disk, the service holding a piece or two of it at a time.
void TestServiceBudgets::largeFileIsServedWhole()
{
    const QString path = QDir(m_service->store().dataDir()).filePath(QStringLiteral("update/large.bin"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Sparse: no disk is spent on it.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(80) * 1024 * 1024));
    file.close();
    Counter reader(m_service->port());
    QTRY_VERIFY(reader.socket.state() == QAbstractSocket::ConnectedState);
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    qint64 mostHeld = 0;
    reader.socket.write("GET /update/large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(waitUntil(
        [&] {
            mostHeld = std::max(mostHeld, m_service->load().output);
            return reader.received >= qint64(80) * 1024 * 1024 || reader.socket.state() != QAbstractSocket::ConnectedState;
        },
        120000));
    QTRY_VERIFY(reader.head.indexOf("\r\n\r\n") > 0 && reader.received >= reader.head.indexOf("\r\n\r\n") + 4 + qint64(80) * 1024 * 1024);
    QVERIFY2(reader.head.startsWith("HTTP/1.1 200 ") && reader.head.contains("\r\nContent-Length: 83886080\r\n"),
             reader.head.left(200).constData());
    QCOMPARE(reader.received, reader.head.indexOf("\r\n\r\n") + 4 + qint64(80) * 1024 * 1024);
    const qint64 grownKb = peak.grownBytes() / 1024;
    qInfo("80 MB sent: peak grew by %lld KB, at most %lld bytes waiting to go out", grownKb, mostHeld);
    QVERIFY2(mostHeld <= 1024 * 1024, qPrintable(QString::number(mostHeld)));
    QVERIFY2(grownKb < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
}

// 32 clients ask for a large file and take none of it: the service holds a
// piece or two for each, and answers a call beside them.
void TestServiceBudgets::stuckDownloadsHoldLittle()
{
    const QString path = QDir(m_service->store().dataDir()).filePath(QStringLiteral("update/large.bin"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(40) * 1024 * 1024));
    file.close();
    std::vector<std::unique_ptr<Client>> stuck;
    for (int i = 0; i < 32; ++i)
        stuck.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.2"), false, 4096));
    QTRY_VERIFY(std::all_of(stuck.begin(), stuck.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    for (auto &client : stuck)
        client->send("GET /update/large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(stuck.begin(), stuck.end(),
                                         [](const std::unique_ptr<Client> &c) { return c->socket.bytesAvailable() > 0; }),
                             20000);
    Client trainer(m_service->port());
    QVERIFY(loginSucceeds(trainer));
    const qint64 grownKb = peak.grownBytes() / 1024;
    const qint64 held = m_service->load().output;
    qInfo("32 stuck downloads of 40 MB: peak grew by %lld KB, %lld bytes waiting to go out", grownKb, held);
    // Read whole, they would be 1.3 GB; a piece or two each is 4 MB.
    QVERIFY2(held <= 32 * 2 * 64 * 1024, qPrintable(QString::number(held)));
    QVERIFY2(grownKb < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
    QVERIFY(std::all_of(stuck.begin(), stuck.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
}

QTEST_GUILESS_MAIN(TestServiceBudgets)
#include "tst_servicebudgets.moc"
