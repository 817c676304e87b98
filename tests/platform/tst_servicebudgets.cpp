// The local web service's input budget, on real loopback sockets: what
// the requests being read may hold of memory, whatever the clients send,
// and the trainer's upload still answered beside them.

#include "ServiceAbuse.h"

class TestServiceBudgets : public ServiceTest
{
    Q_OBJECT

private slots:
    void partialBodiesShareABudget();
    void uploadIsAnsweredBesideHeldBodies();
    void waitingBodiesHoldAPieceUnread();
};

// Many connections each sending a 4 MB body, their sum six times what the
// requests being read may hold: the service holds its budget, not their sum; the ones past it
// wait, their clients held back by TCP, and each is answered in turn,
// none refused.
void TestServiceBudgets::partialBodiesShareABudget()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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

// Bodies waiting for room, their clients sending on: what Qt takes from
// the system for each before the service reads it stays within a head's
// piece. Qt adds a block to its buffer for bytes that come while part of
// the last is unread, so a waiting place that took a whole buffer, a
// piece of it read, held two blocks: 8 MB more than counted for 512.
void TestServiceBudgets::waitingBodiesHoldAPieceUnread()
{
    m_service->setInputBudget(32 * 1024 * 1024);
    const QByteArray head = bodyHead(HttpRequestReader::maxBodySize);
    std::vector<std::unique_ptr<Client>> posters;
    std::vector<std::unique_ptr<Feeder>> feeders;
    for (int i = 0; i < 12; ++i)
        posters.push_back(std::make_unique<Client>(m_service->port(), QStringLiteral("127.0.0.2")));
    QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [](const std::unique_ptr<Client> &c) { return c->connected(); }));
    for (auto &poster : posters) {
        poster->send(head);
        feeders.push_back(std::make_unique<Feeder>(*poster, 256 * 1024));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_service->load().waitingForRoom >= 6, 30000);
    // All sent (the ones let go on have read theirs through), and more
    // turns for the waiting ones' bytes to reach Qt.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(feeders.begin(), feeders.end(), [](const std::unique_ptr<Feeder> &f) { return f->left() == 0; }),
                             30000);
    QTRY_VERIFY(std::all_of(posters.begin(), posters.end(), [](const std::unique_ptr<Client> &c) { return c->socket.bytesToWrite() == 0; }));
    for (int i = 0; i < 50; ++i)
        QTest::qWait(10);
    qint64 mostUnread = 0;
    for (const ServiceConnection *connection : m_service->findChildren<ServiceConnection *>()) {
        if (const QTcpSocket *socket = connection->findChild<QTcpSocket *>())
            mostUnread = std::max(mostUnread, socket->bytesAvailable());
    }
    const int waiting = m_service->load().waitingForRoom;
    QVERIFY2(waiting >= 6, qPrintable(QString::number(waiting)));
    QVERIFY2(mostUnread <= ServiceConnection::headPiece, qPrintable(QStringLiteral("%1 bytes unread").arg(mostUnread)));
}

QTEST_GUILESS_MAIN(TestServiceBudgets)
#include "tst_servicebudgets.moc"
