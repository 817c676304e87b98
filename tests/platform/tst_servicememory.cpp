// The local web service's memory after calls, on real loopback sockets:
// what an answered call, an upload above all, leaves held.

#include "ServiceAbuse.h"
#include "WholeAnswer.h"

#include <QTemporaryFile>

#include <malloc.h>

class TestServiceMemory : public ServiceTest
{
    Q_OBJECT

private slots:
    void uploadsAreNotKeptInMemory();
    void answeredBodiesLeaveNothingHeld();
    void uploadFromFileHoldsNoMoreThanFromMemory();
};

// A hundred uploads of 600 KB: on disk, each in its own file, none kept
// in memory. (Of the trainer's largest, 1.44 MB, the same holds; they take
// longer to read than a test should.)
void TestServiceMemory::uploadsAreNotKeptInMemory()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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
void TestServiceMemory::answeredBodiesLeaveNothingHeld()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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

// An upload of 4 MB whose body came in a file is read from it a piece at a
// time: at its peak the call holds no more than the same call from memory,
// where the body is held before the call begins. Read whole from the file,
// it would hold the 4 MB besides.
void TestServiceMemory::uploadFromFileHoldsNoMoreThanFromMemory()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    m_service->operations().setRecording(false);
    const int small = uploadEnvelope(1000).size();
    const double perChar = (uploadEnvelope(2000).size() - small) / 1000.0;
    const QByteArray body = uploadEnvelope(int(1000 + (HttpRequestReader::maxBodySize - 64 * 1024 - small) / perChar));
    QVERIFY(body.size() > 4000 * 1000 && body.size() <= HttpRequestReader::maxBodySize);
    auto file = std::make_shared<QTemporaryFile>();
    QVERIFY(file->open() && file->write(body) == body.size() && file->flush());
    const auto grownBy = [&](bool fromFile, qint64 *grown) {
        HttpRequest request;
        request.headers = {{"_requestType", "POST"},
                           {"_path", ServiceEndpoint::servicePath().toLatin1()},
                           {"soapaction", "\"" + (serviceNamespace() + QStringLiteral("/ReceiveUpLoadDataToXml")).toUtf8() + "\""}};
        if (fromFile)
            request.bodyFile = file;
        else
            request.body = body;
        QVERIFY(!fromFile || file->seek(0));
        // What was freed before is given back, so that the peak counts
        // this call's own memory, not blocks an earlier one left.
        malloc_trim(0);
        const PeakMemory peak;
        QVERIFY(peak.isValid());
        const QByteArray reply = wholeAnswer(*m_service, request);
        *grown = peak.grownBytes();
        QVERIFY2(reply.startsWith("HTTP/1.1 200 "), reply.left(300).constData());
        QVERIFY(resultOf(reply.mid(reply.indexOf("\r\n\r\n") + 4)).contains(QLatin1String("<success>TRUE</success>")));
    };
    // The first settles what any call costs.
    qint64 first = 0;
    grownBy(false, &first);
    qint64 fromFile = 0;
    qint64 fromMemory = 0;
    grownBy(true, &fromFile);
    grownBy(false, &fromMemory);
    qInfo("an upload of %d bytes: peak grew by %lld KB from a file, %lld KB from memory", body.size(), fromFile / 1024,
          fromMemory / 1024);
    QVERIFY2(fromFile <= fromMemory + 1024 * 1024,
             qPrintable(QStringLiteral("%1 KB from a file, %2 KB from memory").arg(fromFile / 1024).arg(fromMemory / 1024)));
}

QTEST_GUILESS_MAIN(TestServiceMemory)
#include "tst_servicememory.moc"
