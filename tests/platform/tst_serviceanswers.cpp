// The local web service's answers, on real loopback sockets: what the
// answers not taken and the files being sent may hold of memory, whatever
// the clients do not read.

#include "ServiceAbuse.h"

class TestServiceAnswers : public ServiceTest
{
    Q_OBJECT

private slots:
    void clientThatNeverReadsIsHeldBack();
    void untakenAnswersShareABudget();
    void largeFileIsServedWhole();
    void stuckDownloadsHoldLittle();
};

// Pipelined GETs of two pictures, in turn, from a client that takes none
// of the answers until the service has stopped reading: what the service
// holds stays bounded, and every answer still comes, in order.
void TestServiceAnswers::clientThatNeverReadsIsHeldBack()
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

// Many clients asking for a 3.8 MB picture and taking none of it: the
// service holds the answers' budget, not what each would hold. Counted in
// the bytes the service holds for them, sampled all along (the peak of
// the process's memory alone misses it where freed memory is reused).
void TestServiceAnswers::untakenAnswersShareABudget()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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

// A file larger than the budget of untaken answers is sent whole, from the
// disk, the service holding a piece or two of it at a time.
void TestServiceAnswers::largeFileIsServedWhole()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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
void TestServiceAnswers::stuckDownloadsHoldLittle()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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

QTEST_GUILESS_MAIN(TestServiceAnswers)
#include "tst_serviceanswers.moc"
