// The room request bodies take, on real loopback sockets: a body past a
// piece goes to a file of its own as it arrives, read at its client's pace
// and never held in memory, and the file goes with its call or its
// connection; a client waiting for a place holds no body at all.

#include "ServiceAbuse.h"

#include <QTimer>

namespace {

QStringList bodyFiles(const WebServiceServer &service)
{
    return QDir(service.bodySpool()->folder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

qint64 bodyFileBytes(const WebServiceServer &service)
{
    qint64 bytes = 0;
    const QDir folder(service.bodySpool()->folder());
    for (const QString &name : bodyFiles(service))
        bytes += QFileInfo(folder.filePath(name)).size();
    return bytes;
}

} // namespace

class TestServiceBudgets : public ServiceTest
{
    Q_OBJECT

private slots:
    void largeBodyGoesToAFileAsItArrives_data();
    void largeBodyGoesToAFileAsItArrives();
    void bodyFileGoesWithItsConnection();
    void leftoversAreRemovedAtStart();
    void bodiesFolderThatIsALinkIsNotUsed();
    void slowClientBesideACrowdIsServed();
    void waitingClientHoldsNoBody();
    void placesAreCutToTheBodiesTheDiskHolds_data();
    void placesAreCutToTheBodiesTheDiskHolds();
    void bodiesAwaitingTheirAnswerHoldTheirDisk();
};

// A 4 MiB body, sent with its length or in chunks: its bytes reach the
// file while it arrives, what the service holds in memory for it stays a
// piece, and the file is gone once its call is answered.
void TestServiceBudgets::largeBodyGoesToAFileAsItArrives_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::newRow("with its length") << false;
    QTest::newRow("in chunks") << true;
}

void TestServiceBudgets::largeBodyGoesToAFileAsItArrives()
{
    QFETCH(bool, chunked);
    const qint64 size = HttpRequestReader::maxBodySize;
    Client client(m_service->port());
    QVERIFY(waitUntil([&] { return client.connected(); }, 30000));
    qint64 mostHeld = 0;
    qint64 mostOnDisk = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        mostHeld = std::max(mostHeld, m_service->load().input);
        mostOnDisk = std::max(mostOnDisk, bodyFileBytes(*m_service));
    });
    sampler.start(0);
    const QByteArray path = ServiceEndpoint::servicePath().toLatin1();
    if (chunked) {
        client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
        // The first half, then a pause in which the file is looked at.
        const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        for (int i = 0; i < size / (64 * 1024) / 2; ++i)
            client.send(chunk);
        QVERIFY(waitUntil([&] { return mostOnDisk >= size / 2 - 64 * 1024; }, 60000));
        for (int i = 0; i < size / (64 * 1024) / 2; ++i)
            client.send(chunk);
        client.send("0\r\n\r\n");
    } else {
        client.send(bodyHead(size));
        client.send(QByteArray(int(size / 2), 'x'));
        QVERIFY(waitUntil([&] { return mostOnDisk >= size / 2 - 64 * 1024; }, 60000));
        client.send(QByteArray(int(size / 2), 'x'));
    }
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 120000));
    sampler.stop();
    // Its body is no XML: a fault, from the whole body read back.
    QCOMPARE(status, 500);
    QCOMPARE(bodyFiles(*m_service), QStringList());
    qInfo("a body of %lld bytes: at most %lld bytes held in memory, %lld in its file", size, mostHeld, mostOnDisk);
    // A piece of body, a head and the socket's buffer, never the body.
    const qint64 bound = HttpRequestReader::memoryPiece + 2 * ServiceConnection::socketBufferSize + 4096;
    QVERIFY2(mostHeld <= bound, qPrintable(QStringLiteral("%1 bytes held").arg(mostHeld)));
    QVERIFY(loginSucceeds(client));
}

// A body given up halfway, its client gone: its file goes with the
// connection.
void TestServiceBudgets::bodyFileGoesWithItsConnection()
{
    {
        Client client(m_service->port());
        QVERIFY(waitUntil([&] { return client.connected(); }, 30000));
        client.send(bodyHead(HttpRequestReader::maxBodySize));
        client.send(QByteArray(1024 * 1024, 'x'));
        QVERIFY(waitUntil([&] { return bodyFileBytes(*m_service) >= 1024 * 1024; }, 60000));
        QCOMPARE(bodyFiles(*m_service).size(), 1);
        client.socket.abort();
    }
    QVERIFY(waitUntil([&] { return m_service->load().connections == 0 && bodyFiles(*m_service).isEmpty(); }, 30000));
}

// What a run before left in the bodies' folder is removed when the
// service starts; a link there is removed, never what it names.
void TestServiceBudgets::leftoversAreRemovedAtStart()
{
    const QString dataDir = m_service->store().dataDir();
    const QString folder = m_service->bodySpool()->folder();
    m_service.reset();
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("body-left")), QByteArray(100 * 1024, 'x')));
    const QString kept = QDir(m_dir->path()).filePath(QStringLiteral("kept.txt"));
    QVERIFY(writeFile(kept, "not a body"));
    QVERIFY(QFile::link(kept, QDir(folder).filePath(QStringLiteral("body-link"))));
    m_service = std::make_unique<WebServiceServer>(dataDir);
    QVERIFY(m_service->start());
    QCOMPARE(m_service->bodySpool()->folder(), folder);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(readFile(kept), QByteArray("not a body"));
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// The bodies' folder swapped for a link to another folder: nothing is
// written through it, and a body past a piece is refused with 507.
void TestServiceBudgets::bodiesFolderThatIsALinkIsNotUsed()
{
    const QString dataDir = m_service->store().dataDir();
    const QString folder = m_service->bodySpool()->folder();
    m_service.reset();
    QVERIFY(QDir(folder).removeRecursively());
    const QString elsewhere = QDir(m_dir->path()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(writeFile(QDir(elsewhere).filePath(QStringLiteral("kept.txt")), "kept"));
    QVERIFY(QFile::link(elsewhere, folder));
    m_service = std::make_unique<WebServiceServer>(dataDir);
    QVERIFY(m_service->start());
    Client client(m_service->port());
    client.send(post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(200 * 1000)));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 30000));
    QCOMPARE(status, 507);
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// Few places, a crowd posting the largest bodies at full speed, over and
// over, from other addresses: a client uploading at a modest pace still
// has its place in its turn (its address holds none), is read as it
// sends, and is answered.
void TestServiceBudgets::slowClientBesideACrowdIsServed()
{
    m_service->setConnectionLimits(8, 8);
    // The test's own pace is not judged (a busy machine would slow its
    // timer): what is tried is that the upload has its place in its turn.
    m_service->setJudgementAge(600 * 1000);
    m_service->setRequestLimit(600 * 1000);
    const QByteArray head = bodyHead(HttpRequestReader::maxBodySize);
    std::vector<std::unique_ptr<Client>> crowd;
    std::vector<std::unique_ptr<Feeder>> feeders;
    for (int i = 0; i < 12; ++i)
        crowd.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.%1").arg(2 + i % 4)));
    int answered = 0;
    QTimer again;
    // Each answered poster posts again, at once.
    QObject::connect(&again, &QTimer::timeout, [&] {
        for (size_t i = 0; i < crowd.size(); ++i) {
            int status = 0;
            QByteArray reply;
            if (crowd[i]->takeReply(status, reply) || crowd[i]->closed()) {
                ++answered;
                crowd[i] = std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.%1").arg(2 + i % 4));
                feeders[i].reset();
            }
            if (crowd[i]->connected() && !feeders[i]) {
                crowd[i]->send(head);
                feeders[i] = std::make_unique<Feeder>(*crowd[i], HttpRequestReader::maxBodySize);
            }
        }
    });
    feeders.resize(crowd.size());
    again.start(10);
    QVERIFY(waitUntil([&] { return m_service->load().waiting > 0; }, 60000));

    // An upload of 100 KB at about 40 KB a second, ten times the pace a
    // place is kept at.
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(100 * 1000));
    Client slow(m_service->port());
    int sent = 0;
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        if (slow.connected() && sent < upload.size()) {
            slow.send(upload.mid(sent, 4096));
            sent += 4096;
        }
    });
    trickle.start(100);
    int status = 0;
    QByteArray reply;
    QVERIFY(waitUntil([&] { return slow.takeReply(status, reply) || slow.closed(); }, 120000));
    again.stop();
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY(answered > 0);
}

// The one place held by a request in progress: a second client sends its
// head and a body past a piece, and waits for the place holding its
// socket only, nothing of its body read; given the place, it is read and
// answered.
void TestServiceBudgets::waitingClientHoldsNoBody()
{
    m_service->setConnectionLimits(1, 1);
    // Neither is judged for its pace here, however slow the machine.
    m_service->setJudgementAge(600 * 1000);
    m_service->setRequestLimit(600 * 1000);
    Client first(m_service->port());
    QVERIFY(waitUntil([&] { return first.connected() && m_service->load().connections == 1; }, 30000));
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(500 * 1000));
    first.send(upload.left(upload.size() / 2));
    QVERIFY(waitUntil([&] { return bodyFiles(*m_service).size() == 1; }, 30000));
    Client second(m_service->port());
    second.send(post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(300 * 1000)));
    QVERIFY(waitUntil([&] { return m_service->load().waitingWithRequest == 1; }, 30000));
    QCOMPARE(m_service->load().connections, 1);
    QCOMPARE(bodyFiles(*m_service).size(), 1);
    QVERIFY(bodyFileBytes(*m_service) <= upload.size() / 2);
    first.send(upload.mid(upload.size() / 2));
    int status = 0;
    QByteArray reply;
    QVERIFY(first.waitReply(status, reply, 60000));
    QCOMPARE(status, 200);
    // Given the place once the first body was whole.
    QVERIFY(second.waitReply(status, reply, 60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY(waitUntil([&] { return bodyFiles(*m_service).isEmpty(); }, 30000));
}

// The bodies' disk holds room for so many largest bodies beside the
// margin kept for the data files: as many places, never none; the next
// client waits.
void TestServiceBudgets::placesAreCutToTheBodiesTheDiskHolds_data()
{
    // Free beyond the margin, in halves of the largest body.
    QTest::addColumn<int>("halves");
    QTest::addColumn<int>("places");
    QTest::newRow("two bodies and a half") << 5 << 2;
    QTest::newRow("less than the margin") << -1 << 1;
}

void TestServiceBudgets::placesAreCutToTheBodiesTheDiskHolds()
{
    QFETCH(int, halves);
    QFETCH(int, places);
    const QString dataDir = m_service->store().dataDir();
    m_service.reset();
    m_service = std::make_unique<WebServiceServer>(dataDir);
    m_service->setBodyDiskFree(WebServiceServer::diskMargin + halves * HttpRequestReader::maxBodySize / 2);
    QVERIFY(m_service->start());
    // None of them is judged for its pace, however slow the machine.
    m_service->setJudgementAge(600 * 1000);
    m_service->setRequestLimit(600 * 1000);
    // Each sends the head of an upload and keeps its body: at work.
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(300 * 1000));
    const QByteArray head = upload.left(upload.indexOf("\r\n\r\n") + 4);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i <= places; ++i) {
        clients.push_back(std::make_unique<Client>(m_service->port()));
        clients.back()->send(head);
    }
    QVERIFY(waitUntil([&] { return m_service->load().connections + m_service->load().waiting == places + 1; }, 30000));
    QCOMPARE(m_service->load().connections, places);
    QCOMPARE(m_service->load().waiting, 1);
}

// Room on disk for two largest bodies: two uploads whole, waiting for their
// turn as documents, hold no place but their room on disk, and a call that
// needs a place waits, holding nothing, until one is answered. A login,
// whole and small, needs none: it is answered meanwhile.
void TestServiceBudgets::bodiesAwaitingTheirAnswerHoldTheirDisk()
{
    const QString dataDir = m_service->store().dataDir();
    m_service.reset();
    m_service = std::make_unique<WebServiceServer>(dataDir);
    m_service->setBodyDiskFree(WebServiceServer::diskMargin + 2 * HttpRequestReader::maxBodySize);
    QVERIFY(m_service->start());
    m_service->documents().setHeld(true);
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(2500 * 1000));
    QVERIFY(upload.size() > HttpRequestReader::maxBodySize / 2);
    Client first(m_service->port());
    first.send(upload);
    QVERIFY(waitUntil([&] { return m_service->documents().waiting() == 1; }, 30000));
    Client second(m_service->port());
    second.send(upload);
    QVERIFY(waitUntil([&] { return m_service->documents().waiting() == 2; }, 30000));
    QCOMPARE(m_service->load().places, 0);
    Client login(m_service->port());
    QVERIFY(loginSucceeds(login));
    Client third(m_service->port());
    third.send(uploadNeedingAPlace());
    QVERIFY(waitUntil([&] { return m_service->load().waitingWithRequest == 1; }, 30000));
    QCOMPARE(m_service->load().places, 0);
    m_service->documents().setHeld(false);
    for (Client *client : {&first, &second, &third}) {
        int status = 0;
        QByteArray reply;
        QVERIFY(client->waitReply(status, reply, 60000));
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("TRUE")));
    }
    QVERIFY(waitUntil([&] { return bodyFiles(*m_service).isEmpty(); }, 30000));
}

QTEST_GUILESS_MAIN(TestServiceBudgets)
#include "tst_servicebudgets.moc"
