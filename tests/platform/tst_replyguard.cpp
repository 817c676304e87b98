// The bounds of one network exchange against loopback servers that answer
// with compressed bodies, endless bodies and bodies at the limit.
#include "CannedHttpServer.h"
#include "EndlessHttpServer.h"
#include "FloodHttpServer.h"
#include "PeakMemory.h"
#include "ReplyGuard.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QByteArray zeros64k(64 * 1024, '\0');

QUrl urlOf(const FloodHttpServer &server, const QByteArray &path)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QString::fromLatin1(path));
}

// One guarded GET, read as the programs read it: a reader that takes the
// body as it arrives (through take(), with a bounded read buffer), or one
// that waits for the end and reads it whole.
struct Exchange
{
    enum Reader { AsItArrives, AtTheEnd };

    Exchange(QNetworkAccessManager &manager, const QUrl &url, const ReplyGuard::Limits &limits, Reader reader)
    {
        QNetworkRequest request(url);
        ReplyGuard::prepare(request);
        reply.reset(manager.get(request));
        if (reader == AsItArrives)
            reply->setReadBufferSize(ReplyGuard::streamBufferBytes);
        new ReplyGuard(reply.get(), limits);
        if (reader == AsItArrives) {
            QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                             [this] { taken += ReplyGuard::take(reply.get()).size(); });
        }
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [this, reader] {
            if (reader == AsItArrives)
                taken += ReplyGuard::take(reply.get()).size();
            else if (reply->isOpen())
                taken += reply->readAll().size();
            done = true;
        });
    }

    bool waitForEnd(int milliseconds = 20000)
    {
        return QTest::qWaitFor([this] { return done; }, milliseconds);
    }

    std::unique_ptr<QNetworkReply> reply;
    qint64 taken = 0;
    bool done = false;
};

} // namespace

class TestReplyGuard : public QObject
{
    Q_OBJECT

private slots:
    void requestAsksForTheBodyAsItIs();
    void compressedReplyIsRefused_data();
    void compressedReplyIsRefused();
    void takeNeverPassesTheLimit_data();
    void takeNeverPassesTheLimit();
    void bodyHeldToTheEndIsBounded();
    void breachNamesTheLimitMet_data();
    void breachNamesTheLimitMet();
    void bodyStopsAtTheLimitToTheByte_data();
    void bodyStopsAtTheLimitToTheByte();
};

void TestReplyGuard::requestAsksForTheBodyAsItIs()
{
    CannedHttpServer server;
    QVERIFY(server.listen());
    server.enqueue(CannedReply::ok("plain", "text/plain"));
    QNetworkAccessManager manager;
    Exchange exchange(manager, server.url(QStringLiteral("/a")), {1024, 0, 0}, Exchange::AsItArrives);
    QVERIFY(exchange.waitForEnd());
    QCOMPARE(exchange.reply->error(), QNetworkReply::NoError);
    QCOMPARE(exchange.taken, qint64(5));
    QCOMPARE(server.requests().size(), 1);
    // Qt would ask for "gzip, deflate" on its own.
    QCOMPARE(server.requests().first().headers.value("accept-encoding"), QByteArray("identity"));
}

void TestReplyGuard::compressedReplyIsRefused_data()
{
    QTest::addColumn<QByteArray>("encoding"); // empty: no Content-Encoding at all
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    // 64 MB of zeros in some 64 KB: expanded, far past the limit.
    const QByteArray gzipBomb = FloodHttpServer::gzipOfZeros(qint64(64) * 1024 * 1024);
    QTest::newRow("gzip bomb") << QByteArray("gzip") << gzipBomb << true;
    QTest::newRow("deflate bomb") << QByteArray("deflate") << FloodHttpServer::deflateOfZeros(qint64(64) * 1024 * 1024)
                                  << true;
    QTest::newRow("x-gzip, upper case") << QByteArray("X-GZIP") << gzipBomb << true;
    QTest::newRow("br") << QByteArray("br") << QByteArray(1000, 'b') << true;
    QTest::newRow("identity") << QByteArray("identity") << QByteArray(1000, 'i') << false;
    QTest::newRow("Identity, blanks around") << QByteArray(" Identity ") << QByteArray(1000, 'i') << false;
    QTest::newRow("none") << QByteArray() << QByteArray(1000, 'n') << false;
}

void TestReplyGuard::compressedReplyIsRefused()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);

    FloodHttpServer server;
    QVERIFY(server.listen());
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n";
    if (!encoding.isEmpty())
        head += "Content-Encoding:" + encoding + "\r\n";
    server.setAnswer("/reply", head + "\r\n", body);

    for (const Exchange::Reader reader : {Exchange::AsItArrives, Exchange::AtTheEnd}) {
        QNetworkAccessManager manager;
        PeakMemory memory;
        QVERIFY(memory.isValid());
        Exchange exchange(manager, urlOf(server, "/reply"), {4 * 1024 * 1024, 0, 0}, reader);
        QVERIFY(exchange.waitForEnd());
        if (!refused) {
            QCOMPARE(exchange.reply->error(), QNetworkReply::NoError);
            QCOMPARE(ReplyGuard::breachOf(exchange.reply.get()), ReplyGuard::NoBreach);
            QCOMPARE(exchange.taken, qint64(body.size()));
            continue;
        }
        QCOMPARE(ReplyGuard::breachOf(exchange.reply.get()), ReplyGuard::Unrequested);
        QCOMPARE(exchange.reply->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(exchange.taken, qint64(0));
        const QString text = ReplyGuard::of(exchange.reply.get())->breachText();
        QVERIFY2(text.contains(QString::fromLatin1(encoding.trimmed())), qPrintable(text));
        QVERIFY2(memory.grownBytes() < 32 * 1024 * 1024, QByteArray::number(memory.grownBytes()).constData());
    }
}

void TestReplyGuard::takeNeverPassesTheLimit_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("endless");
    QTest::addColumn<qint64>("most"); // bytes taken: all of them when the reply passes
    QTest::addColumn<bool>("passes");
    const qint64 limit = 1024 * 1024;
    const QByteArray plain = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    QTest::newRow("endless zeros, chunked") << plain + "Transfer-Encoding: chunked\r\n\r\n"
                                            << FloodHttpServer::chunk(zeros64k) << true << limit << false;
    QTest::newRow("endless zeros, no length") << plain + "\r\n" << zeros64k << true << limit << false;
    QTest::newRow("exactly the limit") << plain + "\r\n" << QByteArray(int(limit), 'x') << false << limit << true;
    QTest::newRow("one byte past the limit, no length")
        << plain + "\r\n" << QByteArray(int(limit) + 1, 'x') << false << limit << false;
    QTest::newRow("one byte past the limit, announced")
        << plain + "Content-Length: " + QByteArray::number(limit + 1) + "\r\n\r\n" << QByteArray(int(limit) + 1, 'x')
        << false << qint64(0) << false;
}

void TestReplyGuard::takeNeverPassesTheLimit()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(bool, endless);
    QFETCH(qint64, most);
    QFETCH(bool, passes);

    FloodHttpServer server;
    QVERIFY(server.listen());
    if (endless)
        server.setFlood("/reply", head, body);
    else
        server.setAnswer("/reply", head, body);
    QNetworkAccessManager manager;
    Exchange exchange(manager, urlOf(server, "/reply"), {1024 * 1024, 0, 0}, Exchange::AsItArrives);
    QVERIFY(exchange.waitForEnd());
    // The progress signal may end the reply before take() met the limit.
    QVERIFY2(exchange.taken <= most, QByteArray::number(exchange.taken).constData());
    if (passes) {
        QCOMPARE(exchange.taken, most);
        QCOMPARE(exchange.reply->error(), QNetworkReply::NoError);
        QCOMPARE(ReplyGuard::breachOf(exchange.reply.get()), ReplyGuard::NoBreach);
    } else {
        QCOMPARE(ReplyGuard::breachOf(exchange.reply.get()), ReplyGuard::TooLarge);
    }
}

void TestReplyGuard::bodyHeldToTheEndIsBounded()
{
    // A reader that waits for the end holds whatever is unread; Qt tells the
    // progress only every 100 ms, by which time loopback has brought far
    // more. The guard looks at each piece as it is handed over: the reply
    // never holds more than the limit while it runs. (What the network
    // thread has read and not yet handed over grows with how late this
    // thread gets to run, on a busy machine, and is dropped with the reply;
    // it says nothing of the guard; Qt hands it over in one piece when
    // this thread comes late.)
    FloodHttpServer server;
    QVERIFY(server.listen());
    server.setFlood("/reply", "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n",
                    zeros64k);
    const qint64 limit = 8 * 1024 * 1024;
    QNetworkAccessManager manager;
    Exchange exchange(manager, urlOf(server, "/reply"), {limit, 0, 0}, Exchange::AtTheEnd);
    // Connected after the guard, so it sees each piece as the guard left it.
    qint64 heldWhileRunning = 0;
    QObject::connect(exchange.reply.get(), &QNetworkReply::readyRead, exchange.reply.get(), [&] {
        if (exchange.reply->isRunning())
            heldWhileRunning = qMax(heldWhileRunning, exchange.reply->bytesAvailable());
    });
    QVERIFY(exchange.waitForEnd());
    QCOMPARE(ReplyGuard::breachOf(exchange.reply.get()), ReplyGuard::TooLarge);
    QVERIFY2(heldWhileRunning <= 8 * 1024 * 1024, QByteArray::number(heldWhileRunning).constData());
    // Nothing of the flood reaches the reader at the end.
    QCOMPARE(exchange.taken, qint64(0));
}

void TestReplyGuard::breachNamesTheLimitMet_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("silence");
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("breach");
    QTest::addColumn<QString>("text");
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    const QByteArray headers = status + "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // One more header line every 50 ms: bytes arrive all the time, yet the
    // headers never end.
    QTest::newRow("headers trickle past the silence") << status << QByteArray("X-Trickle: a\r\n") << 50 << 300 << 0
                                                      << int(ReplyGuard::Silent)
                                                      << QStringLiteral("the server's headers did not arrive whole within 0.3 s");
    QTest::newRow("headers trickle past the whole call")
        << status << QByteArray("X-Trickle: a\r\n") << 50 << 5000 << 400 << int(ReplyGuard::TooLong)
        << QStringLiteral("the reply took longer than 0.4 s");
    QTest::newRow("nothing at all") << QByteArray() << QByteArray("x") << 3600000 << 300 << 0 << int(ReplyGuard::Silent)
                                    << QStringLiteral("the server's headers did not arrive whole within 0.3 s");
    QTest::newRow("body stops after the headers") << headers + "abc" << QByteArray("x") << 3600000 << 300 << 0
                                                  << int(ReplyGuard::Silent)
                                                  << QStringLiteral("the server sent nothing for 0.3 s");
    QTest::newRow("body trickles past the whole call") << headers << QByteArray("x") << 50 << 5000 << 400
                                                       << int(ReplyGuard::TooLong)
                                                       << QStringLiteral("the reply took longer than 0.4 s");
}

void TestReplyGuard::breachNamesTheLimitMet()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, pause);
    QFETCH(int, silence);
    QFETCH(int, call);
    QFETCH(int, breach);
    QFETCH(QString, text);

    EndlessHttpServer server(head, piece, pause);
    QVERIFY(server.listen());
    QNetworkAccessManager manager;
    Exchange exchange(manager, QUrl(QStringLiteral("http://127.0.0.1:%1/reply").arg(server.port())),
                      {1024 * 1024, silence, call}, Exchange::AsItArrives);
    QVERIFY(exchange.waitForEnd());
    QCOMPARE(int(ReplyGuard::breachOf(exchange.reply.get())), breach);
    QCOMPARE(ReplyGuard::of(exchange.reply.get())->breachText(), text);
}

// A limit of 1000 bytes met by bodies of 999, 1000 and 1001: not one byte
// past it ever reaches a reader, and a body of exactly the limit is whole.
// The reader that takes the body as it comes is served before the guard's
// own count, so that take() meets the limit itself; taken whole or in
// slices of 300. The reader that waits for the end reads what Qt kept.
void TestReplyGuard::bodyStopsAtTheLimitToTheByte_data()
{
    QTest::addColumn<bool>("atTheEnd");
    QTest::addColumn<qint64>("slice"); // 0: all that is there
    QTest::addColumn<bool>("announced"); // Content-Length sent
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<qint64>("taken");
    QTest::addColumn<bool>("passes");
    for (const bool announced : {false, true}) {
        const QByteArray with = announced ? ", announced" : "";
        QTest::newRow("999, taken whole" + with) << false << qint64(0) << announced << 999 << qint64(999) << true;
        QTest::newRow("1000, taken whole" + with) << false << qint64(0) << announced << 1000 << qint64(1000) << true;
        QTest::newRow("1000, in slices" + with) << false << qint64(300) << announced << 1000 << qint64(1000) << true;
        QTest::newRow("1000, read at the end" + with) << true << qint64(0) << announced << 1000 << qint64(1000) << true;
        QTest::newRow("1001, read at the end" + with) << true << qint64(0) << announced << 1001 << qint64(0) << false;
    }
    // Announced, 1001 fails before a byte is read.
    QTest::newRow("1001, taken whole, announced") << false << qint64(0) << true << 1001 << qint64(0) << false;
    // Not announced, take() hands out the limit and not a byte more.
    QTest::newRow("1001, taken whole") << false << qint64(0) << false << 1001 << qint64(1000) << false;
    QTest::newRow("1001, in slices") << false << qint64(300) << false << 1001 << qint64(1000) << false;
}

void TestReplyGuard::bodyStopsAtTheLimitToTheByte()
{
    QFETCH(bool, atTheEnd);
    QFETCH(qint64, slice);
    QFETCH(bool, announced);
    QFETCH(int, bodyBytes);
    QFETCH(qint64, taken);
    QFETCH(bool, passes);

    FloodHttpServer server;
    QVERIFY(server.listen());
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    if (announced)
        head += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    server.setAnswer("/reply", head + "\r\n", QByteArray(bodyBytes, 'x'));
    QNetworkAccessManager manager;
    QNetworkRequest request(urlOf(server, "/reply"));
    ReplyGuard::prepare(request);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    qint64 got = 0;
    bool done = false;
    const auto takeAll = [&] {
        for (QByteArray piece = ReplyGuard::take(reply.get(), slice); !piece.isEmpty();
             piece = ReplyGuard::take(reply.get(), slice))
            got += piece.size();
    };
    if (!atTheEnd)
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeAll);
    new ReplyGuard(reply.get(), {1000, 0, 0});
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&] {
        if (!atTheEnd)
            takeAll();
        else if (reply->isOpen())
            got += reply->readAll().size();
        done = true;
    });
    QTRY_VERIFY(done);
    QCOMPARE(got, taken);
    if (passes) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(ReplyGuard::breachOf(reply.get()), ReplyGuard::NoBreach);
    } else {
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(ReplyGuard::breachOf(reply.get()), ReplyGuard::TooLarge);
    }
}

QTEST_GUILESS_MAIN(TestReplyGuard)

#include "tst_replyguard.moc"
