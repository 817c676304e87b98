/*
 * Checks that an HttpRequestReader turns HTTP/1.1 bytes into whole requests however the bytes are
 * split, and refuses bad or oversized requests with the right status. Each test appends bytes and
 * then calls next() until it stops returning Ready. A request comes back as an HttpRequest:
 * headers looked up by lower-case name, the target under "_path", a keepAlive flag, and the body
 * either in memory or in bodyFile. Refusal is final: bytes appended afterwards are dropped, and
 * next() keeps answering Refused. Bodies longer than memoryPiece go to a file of the BodySpool
 * given with setSpool().
 */
#include "BodySpool.h"
#include "HttpRequestReader.h"

#include <QTemporaryDir>
#include <QtTest>

class TestHttpRequestReader : public QObject
{
    Q_OBJECT

private slots:
    void requestsComeWholeWhateverTheWrites_data();
    void requestsComeWholeWhateverTheWrites();
    void refusals_data();
    void refusals();
    void oversizedBodyIsRefusedBeforeItsBytes();
    void bodyPastAPieceGoesToAFile_data();
    void bodyPastAPieceGoesToAFile();
};

namespace {

// The Content-Length of 5 is exactly "hello", so copies placed back to back parse as separate
// requests with no bytes left between them.
const QByteArray post = "POST /svc HTTP/1.1\r\nHost: x\r\nSOAPAction: \"a/b\"\r\nContent-Length: 5\r\n\r\nhello";
const QByteArray get = "GET /update/list HTTP/1.1\r\nHost: x\r\n\r\n";

} // namespace

void TestHttpRequestReader::requestsComeWholeWhateverTheWrites_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("writeSize");
    QTest::addColumn<QList<QByteArray>>("targets");
    QTest::addColumn<QList<QByteArray>>("bodies");
    QTest::addColumn<QList<bool>>("keepAlive");
    // A slice of 1 cuts every token, 7 cuts inside lines, 64 cuts inside a head, and 10000 hands
    // over the whole stream in one append.
    for (int size : {1, 7, 64, 10000}) {
        const QByteArray n = QByteArray::number(size);
        QTest::newRow(("post, get, post in writes of " + n).constData())
            << post + get + post << size << QList<QByteArray>{"/svc", "/update/list", "/svc"}
            << QList<QByteArray>{"hello", "", "hello"} << QList<bool>{true, true, true};
    }
    // Bare line feeds end lines, and the stray CRLF after the first head is an empty line before
    // the next request line, which the reader must skip rather than refuse; slices of 3 split
    // those line ends too.
    QTest::newRow("bare line feeds, blank lines between")
        << QByteArray("GET /a HTTP/1.1\nHost: x\n\n\r\nPOST /b HTTP/1.1\nHost: x\nContent-Length: 2\n\nok") << 3
        << QList<QByteArray>{"/a", "/b"} << QList<QByteArray>{"", "ok"} << QList<bool>{true, true};
    // Expected keepAlive: HTTP/1.1 with Connection: close gives false, HTTP/1.0 with no Connection
    // header gives false, and HTTP/1.0 with the capitalised Keep-Alive gives true.
    QTest::newRow("close asked, 1.0 without keep-alive, 1.0 with it")
        << QByteArray("GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\nGET /b HTTP/1.0\r\n\r\n"
                      "GET /c HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n")
        << 1000 << QList<QByteArray>{"/a", "/b", "/c"} << QList<QByteArray>{"", "", ""}
        << QList<bool>{false, false, true};
}

void TestHttpRequestReader::requestsComeWholeWhateverTheWrites()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, writeSize);
    QFETCH(QList<QByteArray>, targets);
    QFETCH(QList<QByteArray>, bodies);
    QFETCH(QList<bool>, keepAlive);
    HttpRequestReader reader;
    QList<HttpRequest> requests;
    // Each slice is drained right after it is appended, so a request is counted as soon as its
    // last byte arrives.
    for (int at = 0; at < stream.size(); at += writeSize) {
        reader.append(stream.mid(at, writeSize));
        HttpRequest request;
        while (reader.next(request) == HttpRequestReader::Ready)
            requests << request;
        // Between slices, a request that is still partial must leave the reader in NeedMore and
        // never Refused.
        QCOMPARE(reader.state(), HttpRequestReader::NeedMore);
    }
    QCOMPARE(requests.size(), targets.size());
    for (int i = 0; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).headers.value("_path"), targets.at(i));
        QCOMPARE(requests.at(i).body, bodies.at(i));
        QCOMPARE(requests.at(i).keepAlive, keepAlive.at(i));
    }
    // The head was sent as "Host: x", so finding it under "host" shows that names are matched in
    // lower case.
    QCOMPARE(requests.first().headers.value("host"), QByteArray("x"));
    // Every byte belonged to some request, so none may stay buffered at the end.
    QCOMPARE(reader.buffered(), 0);
}

void TestHttpRequestReader::refusals_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("status");
    // One byte past maxBodySize is the smallest length refused with 413; no body bytes follow, so
    // the refusal must come from the head alone.
    QTest::newRow("body over the limit")
        << "POST /svc HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(HttpRequestReader::maxBodySize + 1) + "\r\n\r\n"
        << 413;
    QTest::newRow("a 1 GB body claimed") << QByteArray("POST /svc HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n") << 413;
    // Too many digits to fit in 64 bits counts as malformed (400), not as too large (413) like the
    // 1 GB case above.
    QTest::newRow("a length past 64 bits")
        << QByteArray("POST /svc HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n") << 400;
    QTest::newRow("two lengths") << QByteArray("POST /svc HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n") << 400;
    QTest::newRow("negative length") << QByteArray("POST /svc HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
    // Chunked bodies are read (tst_serviceprotocol); no other coding is.
    QTest::newRow("compressed, then chunked")
        << QByteArray("POST /svc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << 501;
    // The head has no line end at all and already exceeds maxHeadSize, so the reader must give 431
    // without waiting for more.
    QTest::newRow("head without end over the limit") << "GET /" + QByteArray(HttpRequestReader::maxHeadSize, 'a') << 431;
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
    QTest::newRow("other protocol") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n") << 400;
    QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n y\r\n\r\n") << 400;
    QTest::newRow("control character in the target") << QByteArray("GET /a\x01 HTTP/1.1\r\n\r\n") << 400;
}

void TestHttpRequestReader::refusals()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, status);
    HttpRequestReader reader;
    reader.append(stream);
    HttpRequest request;
    QCOMPARE(reader.next(request), HttpRequestReader::Refused);
    QCOMPARE(reader.refusalStatus(), status);
    QVERIFY(!reader.refusalReason().isEmpty());
    // Nothing more is taken in once refused.
    reader.append(post);
    QCOMPARE(reader.next(request), HttpRequestReader::Refused);
    QCOMPARE(reader.buffered(), 0);
}

// The 64 KiB of body bytes arrive before next() is first called, so the refusal must also discard
// bytes that are already buffered.
void TestHttpRequestReader::oversizedBodyIsRefusedBeforeItsBytes()
{
    HttpRequestReader reader;
    reader.append("POST /svc HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n");
    reader.append(QByteArray(64 * 1024, 'x'));
    HttpRequest request;
    QCOMPARE(reader.next(request), HttpRequestReader::Refused);
    QCOMPARE(reader.refusalStatus(), 413);
    QCOMPARE(reader.buffered(), 0);
}

// A body of a piece stays in memory; one byte more and it goes to a file
// of the spool, sent with its length or in chunks; either way the body
// read is the one sent.
void TestHttpRequestReader::bodyPastAPieceGoesToAFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("inFile");
    for (const bool chunked : {false, true}) {
        const QByteArray how = chunked ? ", in chunks" : ", with its length";
        // A body of exactly memoryPiece bytes stays in memory; one byte more goes to the spool;
        // each size is tried with a length header and with chunked encoding.
        QTest::newRow(("a piece" + how).constData()) << int(HttpRequestReader::memoryPiece) << chunked << false;
        QTest::newRow(("a piece and a byte" + how).constData()) << int(HttpRequestReader::memoryPiece) + 1 << chunked << true;
    }
}

void TestHttpRequestReader::bodyPastAPieceGoesToAFile()
{
    QFETCH(int, size);
    QFETCH(bool, chunked);
    QFETCH(bool, inFile);
    QTemporaryDir dir;
    BodySpool spool(dir.filePath(QStringLiteral("bodies")));
    // The spool's folder must be prepared before the reader can write bodies into it.
    QVERIFY(spool.prepare());
    QByteArray body(size, 'b');
    // Every thousandth byte is set to a digit so that a lost or reordered chunk shows in the
    // comparison; byte 1000, for example, becomes '6' because 1000 % 7 is 6.
    for (int i = 0; i < size; i += 1000)
        body[i] = char('0' + i % 7);
    QByteArray stream = "POST /svc HTTP/1.1\r\nHost: x\r\n";
    if (chunked) {
        // Chunks of 4000 bytes, the last one shorter.
        stream += "Transfer-Encoding: chunked\r\n\r\n";
        for (int at = 0; at < size; at += 4000) {
            const QByteArray chunk = body.mid(at, 4000);
            // Chunk sizes are written in hex: a full chunk of 4000 bytes is announced as "fa0".
            stream += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        // A chunk of size zero followed by an empty line ends the body.
        stream += "0\r\n\r\n";
    } else {
        stream += "Content-Length: " + QByteArray::number(size) + "\r\n\r\n" + body;
    }
    HttpRequestReader reader;
    reader.setSpool(&spool);
    HttpRequest request;
    bool ready = false;
    // next() is called once per 1500-byte slice, so the reader must cope with being asked while
    // the body is still incomplete; the loop stops at the first Ready.
    for (int at = 0; at < stream.size() && !ready; at += 1500) {
        reader.append(stream.mid(at, 1500));
        ready = reader.next(request) == HttpRequestReader::Ready;
    }
    QVERIFY(ready);
    QCOMPARE(bool(request.bodyFile), inFile);
    if (inFile) {
        QVERIFY(request.body.isEmpty());
        // The file is rewound before reading so that it is read from its first byte.
        QVERIFY(request.bodyFile->seek(0));
        QCOMPARE(request.bodyFile->readAll(), body);
    } else {
        QCOMPARE(request.body, body);
    }
}

QTEST_MAIN(TestHttpRequestReader)
#include "tst_httprequestreader.moc"
