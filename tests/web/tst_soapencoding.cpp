// The trainer's SOAP calls ask for their replies uncompressed and refuse a
// compressed one before anything of it is expanded; a large reply is read
// while the event loop goes on.
#include "CannedHttpServer.h"
#include "FloodHttpServer.h"
#include "PeakMemory.h"
#include "SoapHttp.h"
#include "TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

const QString ns = QStringLiteral("http://webservice.example.com/WebService/ZodidAvodService200");
const QString path = QStringLiteral("/WebService/ZodidAvodService200.asmx");

} // namespace

class TestSoapEncoding : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void callAsksForNoCompression();
    void compressedReplyIsATransportFault_data();
    void compressedReplyIsATransportFault();
    void largeReplyLeavesTheEventLoopRunning();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestSoapEncoding::init()
{
    qRegisterMetaType<SoapXmlDocument *>();
    m_folder = std::make_unique<TempProgramFolder>();
}

void TestSoapEncoding::cleanup()
{
    m_folder.reset();
}

void TestSoapEncoding::callAsksForNoCompression()
{
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.enqueue(CannedReply::error(500, "Internal Server Error"));
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), server.port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    client.sendRequest(QStringLiteral("GetWsktImagesListToXml"), {});
    QVERIFY(faults.wait(10000));
    QCOMPARE(server.requests().size(), 1);
    // Qt would ask for "gzip, deflate" on its own.
    QCOMPARE(server.requests().first().headers.value("accept-encoding"), QByteArray("identity"));
}

void TestSoapEncoding::compressedReplyIsATransportFault_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("body");
    // 64 MB of zeros in some 64 KB, against a limit of 4 MB.
    QTest::newRow("gzip") << QByteArray("gzip") << FloodHttpServer::gzipOfZeros(qint64(64) * 1024 * 1024);
    QTest::newRow("deflate") << QByteArray("deflate") << FloodHttpServer::deflateOfZeros(qint64(64) * 1024 * 1024);
}

void TestSoapEncoding::compressedReplyIsATransportFault()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    FloodHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer(path.toLatin1(),
                     "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Encoding: " + encoding
                         + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n",
                     body);
    SoapHttp::setReplySizeLimit(4 * 1024 * 1024);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), server.port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    PeakMemory memory;
    QVERIFY(memory.isValid());
    client.sendRequest(QStringLiteral("GetWsktImagesListToXml"), {});
    QTRY_VERIFY_WITH_TIMEOUT(faults.size() + responses.size() > 0, 10000);
    SoapHttp::setReplySizeLimit(0);
    QCOMPARE(responses.size(), 0);
    QCOMPARE(faults.size(), 1);
    const QString fault = faults.first().first().toString();
    QVERIFY2(fault.startsWith(QStringLiteral("Network transport error")) && fault.contains(QString::fromLatin1(encoding)),
             qPrintable(fault));
    QVERIFY2(memory.grownBytes() < 32 * 1024 * 1024, QByteArray::number(memory.grownBytes()).constData());
}

// Qt's network thread may have megabytes of a fast reply buffered by the
// time the client first reads, and dense markup costs the reader about a
// tenth of a second a megabyte: read whole, 16 MB of it held the window
// still for one to two seconds. The client takes it a slice at a time and
// lets the event loop turn between slices: while the window is busy, the
// reply piles up, and the turns after that find part of it still waiting.
// 4 MB are enough to see it.
void TestSoapEncoding::largeReplyLeavesTheEventLoopRunning()
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header>";
    body += QByteArray("<h/>").repeated(1024 * 1024);
    body += "</soap:Header><soap:Body/></soap:Envelope>";
    FloodHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer(path.toLatin1(),
                     "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n",
                     body);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), server.port(), ns, path);
    QSignalSpy faults(&client, &SoapHttp::signalFault);
    QSignalSpy responses(&client, &SoapHttp::signalSoapResponse);
    client.sendRequest(QStringLiteral("GetWsktImagesListToXml"), {});
    const QPointer<QNetworkReply> reply = client.findChild<QNetworkReply *>();
    QVERIFY(reply);

    // Turns of a timer of the window (its clock, say) that found some of the
    // reply waiting, and the most that waited after the client's read, each
    // time the reply told of new bytes. Qt runs timers only when no posted
    // event waits once one has fired: slices queued one after the other
    // would hold the timer back.
    int turnsWithBytesWaiting = 0;
    qint64 mostWaiting = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, this, [&] {
        if (reply && reply->bytesAvailable() > 0)
            ++turnsWithBytesWaiting;
    });
    bool busyOnce = false;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        mostWaiting = qMax(mostWaiting, reply->bytesAvailable());
        if (busyOnce)
            return;
        // The window is busy until the server has sent the whole reply.
        busyOnce = true;
        QDeadlineTimer busy(10000);
        while (server.bodyBytesSent() < body.size() && !busy.hasExpired())
            QThread::yieldCurrentThread();
    });
    turn.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(faults.size() + responses.size() > 0, 60000);
    turn.stop();

    // All of it was read: the envelope carries no result.
    QCOMPARE(responses.size(), 0);
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().first().toString(), QStringLiteral("Invalid return value"));
    // With the whole reply sent, a client that took it all at once would
    // leave nothing waiting; this one took a slice and left the rest for
    // the next turns.
    QVERIFY2(mostWaiting >= 768 * 1024, QByteArray::number(mostWaiting).constData());
    // Dense markup costs the reader up to 150 ms a megabyte: no more than
    // 128 KB is read between two turns.
    QVERIFY2(turnsWithBytesWaiting >= mostWaiting / (128 * 1024),
             qPrintable(QStringLiteral("%1 turns for %2 bytes").arg(turnsWithBytesWaiting).arg(mostWaiting)));
}

QTEST_MAIN(TestSoapEncoding)

#include "tst_soapencoding.moc"
