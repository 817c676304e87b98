// The local web service speaking HTTP and SOAP as standard clients expect:
// chunked request bodies (what curl, requests and httpx send for a
// streamed upload) with every body bound still holding, targets in
// absolute form, a Date on every answer, and the SOAP faults for header
// blocks it must understand and for another SOAP version. Against the
// request reader alone where the framing is the point, and on loopback
// (curl, or a socket sending what a client sends) for the whole path.

#include "HttpRequestReader.h"
#include "ServiceEndpoint.h"
#include "TestFiles.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"
#include "WholeAnswer.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

using Args = QList<QPair<QString, QString>>;

QString serviceNamespace()
{
    return ServiceEndpoint().serviceNamespace();
}

QByteArray servicePath()
{
    return ServiceEndpoint::servicePath().toLatin1();
}

QByteArray envelope(const QString &operation, const Args &args, const QByteArray &header = QByteArray(),
                    const QByteArray &envelopeNs = "http://schemas.xmlsoap.org/soap/envelope/")
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + envelopeNs + "\">"
                    + header + "<soap:Body><" + operation.toUtf8() + " xmlns=\"" + serviceNamespace().toUtf8() + "\">";
    for (const auto &arg : args)
        body += "<" + arg.first.toUtf8() + ">" + TextScrambler().encodeWithKey(arg.second).toUtf8() + "</"
              + arg.first.toUtf8() + ">";
    return body + "</" + operation.toUtf8() + "></soap:Body></soap:Envelope>";
}

const Args trialLogin{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};

QByteArray loginEnvelope()
{
    return envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin);
}

QByteArray soapActionOf(const QString &operation)
{
    return "\"" + (serviceNamespace() + QLatin1Char('/') + operation).toUtf8() + "\"";
}

// The deciphered result of a SOAP answer, or nothing.
QString resultOf(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (reader.readNextStartElement()) {
        if (reader.name().endsWith(QLatin1String("Result")))
            return TextScrambler().decodeWithKey(reader.readElementText());
    }
    return QString();
}

QString faultCodeOf(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("faultcode"))
            return reader.readElementText();
    }
    return QString();
}

// A stream cut into requests by one reader, in pieces of the given size
// (0: at once): the bodies of the whole requests, and how it ended.
struct Reading
{
    QByteArrayList bodies;
    QList<QMap<QByteArray, QByteArray>> heads;
    HttpRequestReader::State state = HttpRequestReader::NeedMore;
    int status = 0;
};

Reading readStream(const QByteArray &stream, int piece)
{
    Reading reading;
    HttpRequestReader reader;
    const int step = piece > 0 ? piece : qMax(1, stream.size());
    for (int at = 0; at < stream.size() && reading.state != HttpRequestReader::Refused; at += step) {
        reader.append(stream.mid(at, step));
        HttpRequest request;
        while ((reading.state = reader.next(request)) == HttpRequestReader::Ready) {
            reading.bodies << request.body;
            reading.heads << request.headers;
        }
    }
    reading.status = reader.refusalStatus();
    return reading;
}

QByteArray chunkedHead(const QByteArray &more = QByteArray())
{
    return "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "Transfer-Encoding: chunked\r\n\r\n";
}

// A body in chunks of the given size, as requests and httpx frame a
// generator's pieces: size in hex, the bytes, each line ended by CRLF.
QByteArray chunked(const QByteArray &body, int size)
{
    QByteArray out;
    for (int at = 0; at < body.size(); at += size)
        out += QByteArray::number(qMin(size, body.size() - at), 16) + "\r\n" + body.mid(at, size) + "\r\n";
    return out + "0\r\n\r\n";
}

// IMF-fixdate, with English names whatever the locale.
const QRegularExpression imfFixdate(QStringLiteral(
    "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
    "\\d\\d:\\d\\d:\\d\\d GMT$"));

// The moment a Date value names, read with the names in English.
QDateTime dateOf(const QByteArray &value)
{
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(value), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    when.setTimeSpec(Qt::UTC);
    return when;
}

// The value of a header in a head, or a null array.
QByteArray headerOf(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// A client on a bare socket, reading everything it is sent.
class Client
{
public:
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    // The first whole answer received (its length given), taken off.
    bool takeAnswer(QByteArray &head, QByteArray &body)
    {
        const int end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray length = headerOf(received.left(end), "content-length");
        if (length.isNull() || received.size() < end + 4 + length.toInt())
            return false;
        head = received.left(end);
        body = received.mid(end + 4, length.toInt());
        received.remove(0, end + 4 + length.toInt());
        return true;
    }

    bool waitAnswer(QByteArray &head, QByteArray &body)
    {
        return QTest::qWaitFor([&] { return takeAnswer(head, body); }, 10000);
    }

    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

} // namespace

class TestServiceProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chunkedBodyIsRead_data();
    void chunkedBodyIsRead();
    void chunkedFramingIsBounded_data();
    void chunkedFramingIsBounded();
    void chunkedBodyCountsAsHeld();
    void absoluteTargetIsTaken_data();
    void absoluteTargetIsTaken();
    void httpDateIsImfFixdate_data();
    void httpDateIsImfFixdate();
    void everyAnswerIsDated_data();
    void everyAnswerIsDated();
    void fileAnswerSaysTheClose_data();
    void fileAnswerSaysTheClose();
    void chunkedUploadFromCurl();
    void absoluteTargetFromCurl();
    void streamedCallAsRequestsSendsIt();
    void oversizedChunkIsRefusedAtOnce();
    void soapFaultsAsSoapSays_data();
    void soapFaultsAsSoapSays();
    void longArgumentsAreReadWhole_data();
    void longArgumentsAreReadWhole();
    void accountIsCheckedFirst_data();
    void accountIsCheckedFirst();

private:
    // fromFile: the body handed over in a file, as a large one is.
    QByteArray call(const QByteArray &body, const QByteArray &soapAction, bool fromFile = false);
    QString curl();

    QTemporaryDir m_seeded;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;
};

// Its rows make calls that change nothing the next row reads.
static const char sharedServiceTest[] = "soapFaultsAsSoapSays";

void TestServiceProtocol::initTestCase()
{
    QString why;
    QVERIFY2(ServiceStore::seed(m_seeded.path(), &why), qPrintable(why));
}

void TestServiceProtocol::init()
{
    // The request reader's own tests run without a service.
    const QByteArray test = QTest::currentTestFunction();
    for (const char *readerOnly : {"chunkedBodyIsRead", "chunkedFramingIsBounded", "chunkedBodyCountsAsHeld",
                                   "absoluteTargetIsTaken", "httpDateIsImfFixdate"}) {
        if (test == readerOnly)
            return;
    }
    // The rows of a table of calls that change nothing share one service.
    if (m_service && test == sharedServiceTest) {
        m_service->operations().clearCalls();
        return;
    }
    cleanup();
    m_dir = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<WebServiceServer>(copyFolder(m_seeded.path(), m_dir->filePath(QStringLiteral("service"))));
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
    m_service->operations().setRecording(true);
}

void TestServiceProtocol::cleanup()
{
    if (m_service && QTest::currentTestFunction() == QByteArray(sharedServiceTest) && !QTest::currentTestFailed())
        return;
    m_service.reset();
    m_dir.reset();
}

QByteArray TestServiceProtocol::call(const QByteArray &body, const QByteArray &soapAction, bool fromFile)
{
    HttpRequest request;
    request.headers = {{"_requestType", "POST"},
                       {"_path", servicePath()},
                       {"host", "127.0.0.1"},
                       {"content-type", "text/xml; charset=utf-8"},
                       {"soapaction", soapAction}};
    if (!fromFile) {
        request.body = body;
        return wholeAnswer(*m_service, request);
    }
    auto file = std::make_shared<QTemporaryFile>();
    if (!file->open() || file->write(body) != body.size() || !file->flush() || !file->seek(0))
        return QByteArray();
    request.bodyFile = file;
    return wholeAnswer(*m_service, request);
}

QString TestServiceProtocol::curl()
{
    return QStandardPaths::findExecutable(QStringLiteral("curl"));
}

void TestServiceProtocol::chunkedBodyIsRead_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArrayList>("bodies");

    const QByteArray body = loginEnvelope();
    QTest::newRow("one chunk, as curl sends a file") << chunkedHead() + chunked(body, 65536) << QByteArrayList{body};
    QTest::newRow("pieces of 7 bytes") << chunkedHead() + chunked(body, 7) << QByteArrayList{body};
    QTest::newRow("upper-case hex, leading zeros, extensions")
        << chunkedHead() + "0000A;name=value\r\n0123456789\r\n5 ; ext=\"quoted;text\"\r\nabcde\r\n00\r\n\r\n"
        << QByteArrayList{"0123456789abcde"};
    QTest::newRow("trailer fields are dropped")
        << chunkedHead() + "3\r\nabc\r\n0\r\nChecksum: 123\r\nX-More: a b\r\n\r\n" << QByteArrayList{"abc"};
    QTest::newRow("empty body") << chunkedHead() + "0\r\n\r\n" << QByteArrayList{QByteArray()};
    QTest::newRow("coding named in any case, with a waiting client")
        << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\ntransfer-encoding:  Chunked \r\n\r\n2\r\nok\r\n0\r\n\r\n")
        << QByteArrayList{"ok"};
    // What follows the last chunk is the next request, whole.
    QTest::newRow("pipelined behind and before")
        << "GET /update/list HTTP/1.1\r\nHost: h\r\n\r\n" + chunkedHead() + chunked("first", 2) + chunkedHead()
               + chunked("second", 4) + "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nend"
        << QByteArrayList{QByteArray(), "first", "second", "end"};
    // Tiny chunks are taken up to the framing's bound: 180,000 chunks of one
    // byte carry 900 KB of it.
    QByteArray tiny(180000, 't');
    QTest::newRow("180,000 chunks of one byte") << chunkedHead() + chunked(tiny, 1) << QByteArrayList{tiny};
    // The decoded body may be as large as a body with a length: 4 MB.
    const QByteArray largest(4194304, 'b');
    QTest::newRow("4 MB decoded") << chunkedHead() + chunked(largest, 1048576) << QByteArrayList{largest};
    // A line of framing may hold 4,096 bytes before its line end, however
    // it trickles in (chunkedFramingIsBounded refuses the 4,097th).
    QTest::newRow("a size line of 4,096 bytes")
        << chunkedHead() + "1;" + QByteArray(4094, 'e') + "\r\nx\r\n0\r\n\r\n"
        << QByteArrayList{"x"};
    QTest::newRow("a trailer field of 4,096 bytes")
        << chunkedHead() + "1\r\nx\r\n0\r\nX: " + QByteArray(4093, 't') + "\r\n\r\n"
        << QByteArrayList{"x"};
}

void TestServiceProtocol::chunkedBodyIsRead()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArrayList, bodies);
    // At once, a byte at a time, and in pieces that cut every line.
    for (const int piece : {0, 1, 3}) {
        if (piece > 0 && stream.size() > 1000000)
            continue;
        const Reading reading = readStream(stream, piece);
        QVERIFY2(reading.state == HttpRequestReader::NeedMore, qPrintable(QStringLiteral("piece %1: refused with %2").arg(piece).arg(reading.status)));
        QCOMPARE(reading.bodies, bodies);
    }
}

void TestServiceProtocol::chunkedFramingIsBounded_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("status");

    // Sizes that wrap a 64-bit count round to nothing, or to little.
    QTest::newRow("2^64, which wraps to 0") << chunkedHead() + "10000000000000000\r\nx\r\n0\r\n\r\n" << 413;
    QTest::newRow("2^64 + 5, which wraps to 5") << chunkedHead() + "10000000000000005\r\nhello\r\n0\r\n\r\n" << 413;
    QTest::newRow("twenty F") << chunkedHead() + "FFFFFFFFFFFFFFFFFFFF\r\n" << 413;
    QTest::newRow("2^31, negative as an int") << chunkedHead() + "80000000\r\n" << 413;
    QTest::newRow("one chunk past 4 MB") << chunkedHead() + "400001\r\n" << 413;
    QTest::newRow("4 MB, then one byte more")
        << chunkedHead() + "200000\r\n" + QByteArray(2097152, 'a') + "\r\n200000\r\n" + QByteArray(2097152, 'a')
               + "\r\n1\r\n"
        << 413;
    QTest::newRow("a size line of 5,000 bytes")
        << chunkedHead() + "1;" + QByteArray(4998, 'e') + "\r\nx\r\n0\r\n\r\n" << 413;
    QTest::newRow("a size line of 5,000 bytes without end") << chunkedHead() + "1;" + QByteArray(4998, 'e') << 413;
    QTest::newRow("a size line of 5,000 zeros") << chunkedHead() + QByteArray(5000, '0') + "1\r\nx\r\n" << 413;
    // One byte past the bound chunkedBodyIsRead takes: whole, and before
    // its line feed has come.
    const QByteArray overLine = "1;" + QByteArray(4095, 'e');
    QTest::newRow("a size line of 4,097 bytes") << chunkedHead() + overLine + "\r\nx\r\n0\r\n\r\n" << 413;
    QTest::newRow("a size line of 4,097 bytes, its line feed to come") << chunkedHead() + overLine + "\r" << 413;
    QTest::newRow("a trailer field of 4,097 bytes")
        << chunkedHead() + "1\r\nx\r\n0\r\nX: " + QByteArray(4094, 't') + "\r\n\r\n" << 413;
    // 11,000 chunks of one byte, each with 100 bytes of extension: 11 KB
    // of body in 1.2 MB of framing.
    QByteArray many = chunkedHead();
    for (int i = 0; i < 11000; ++i)
        many += "1;" + QByteArray(98, 'e') + "\r\nx\r\n";
    QTest::newRow("1.2 MB of framing for 11 KB") << many + "0\r\n\r\n" << 413;
    QByteArray trailers = chunkedHead() + "0\r\n";
    for (int i = 0; i < 11000; ++i)
        trailers += "X-Field: " + QByteArray(100, 't') + "\r\n";
    QTest::newRow("1.2 MB of trailer fields") << trailers + "\r\n" << 413;

    QTest::newRow("size not hex") << chunkedHead() + "5g\r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("empty size line") << chunkedHead() + "\r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("negative size") << chunkedHead() + "-5\r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("size with a sign") << chunkedHead() + "+5\r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("space after the size without an extension") << chunkedHead() + "5 \r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("data longer than its size") << chunkedHead() + "5\r\nhello!\r\n0\r\n\r\n" << 400;
    QTest::newRow("two bytes where the data's line end goes")
        << chunkedHead() + "5\r\nhelloXY3\r\nabc\r\n0\r\n\r\n" << 400;
    QTest::newRow("size line ended by LF alone") << chunkedHead() + "5\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("control character in an extension") << chunkedHead() + "5;a\x01\r\nhello\r\n0\r\n\r\n" << 400;
    QTest::newRow("trailer line without a name") << chunkedHead() + "0\r\n: x\r\n\r\n" << 400;
    QTest::newRow("trailer line without a colon") << chunkedHead() + "0\r\nnothing\r\n\r\n" << 400;

    // The framing must be unambiguous, or a proxy in between may have cut
    // the stream elsewhere.
    QTest::newRow("both length and chunked")
        << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
    QTest::newRow("chunked twice")
        << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n") << 400;
    QTest::newRow("chunked not last") << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked, gzip\r\n\r\n") << 400;
    QTest::newRow("no chunked") << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n") << 400;
    QTest::newRow("HTTP/1.0") << QByteArray("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400;
    QTest::newRow("a coding not known before chunked")
        << QByteArray("POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << 501;
}

void TestServiceProtocol::chunkedFramingIsBounded()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, status);
    for (const int piece : {0, 4096}) {
        const Reading reading = readStream(stream, piece);
        QCOMPARE(reading.state, HttpRequestReader::Refused);
        QCOMPARE(reading.status, status);
        QVERIFY(reading.bodies.isEmpty());
    }
}

// The input budget of all connections counts what a reader holds: the
// decoded part of a chunked body as much as the bytes still to decode.
void TestServiceProtocol::chunkedBodyCountsAsHeld()
{
    HttpRequestReader reader;
    reader.append(chunkedHead());
    HttpRequest request;
    QCOMPARE(reader.next(request), HttpRequestReader::NeedMore);
    for (int i = 0; i < 3; ++i) {
        reader.append("10000\r\n" + QByteArray(65536, 'd') + "\r\n");
        QCOMPARE(reader.next(request), HttpRequestReader::NeedMore);
    }
    QVERIFY2(reader.buffered() >= 196608, qPrintable(QString::number(reader.buffered())));
    QVERIFY(reader.inRequest());
    reader.append("0\r\n\r\n");
    QCOMPARE(reader.next(request), HttpRequestReader::Ready);
    QCOMPARE(request.body.size(), 196608);
    QCOMPARE(reader.buffered(), 0);
    QVERIFY(!reader.inRequest());
}

void TestServiceProtocol::absoluteTargetIsTaken_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("host");

    QTest::newRow("as a proxy client sends it")
        << QByteArray("GET http://127.0.0.1:8765/update/list HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n\r\n")
        << QByteArray("/update/list") << QByteArray("127.0.0.1:8765");
    QTest::newRow("POST with a query")
        << QByteArray("POST http://127.0.0.1:8765/path?a=b HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nContent-Length: 0\r\n\r\n")
        << QByteArray("/path?a=b") << QByteArray("127.0.0.1:8765");
    // The target's host is the one meant, whatever Host says.
    QTest::newRow("Host names another") << QByteArray("GET http://localhost:8765/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                        << QByteArray("/") << QByteArray("localhost:8765");
    QTest::newRow("scheme in capitals, no path")
        << QByteArray("GET HTTP://localhost HTTP/1.1\r\nHost: localhost\r\n\r\n") << QByteArray("/") << QByteArray("localhost");
    QTest::newRow("query without a path")
        << QByteArray("GET http://localhost?x=1 HTTP/1.1\r\nHost: localhost\r\n\r\n") << QByteArray("/?x=1")
        << QByteArray("localhost");
    QTest::newRow("user information left out")
        << QByteArray("GET https://user:secret@127.0.0.1:8765/a HTTP/1.1\r\nHost: 127.0.0.1:8765\r\n\r\n")
        << QByteArray("/a") << QByteArray("127.0.0.1:8765");
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET http://127.0.0.1/a HTTP/1.0\r\n\r\n") << QByteArray("/a")
                                           << QByteArray("127.0.0.1");
    QTest::newRow("origin form as before") << QByteArray("GET /a?b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("/a?b")
                                           << QByteArray("127.0.0.1");

    // Refused with 400: a path is empty.
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET http://127.0.0.1/a HTTP/1.1\r\n\r\n") << QByteArray()
                                           << QByteArray();
    QTest::newRow("two Hosts")
        << QByteArray("GET http://127.0.0.1/a HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray()
        << QByteArray();
    QTest::newRow("no host in the target") << QByteArray("GET http:///a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                           << QByteArray() << QByteArray();
    QTest::newRow("a port alone") << QByteArray("GET http://:8765/a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray()
                                  << QByteArray();
    QTest::newRow("another scheme") << QByteArray("GET ftp://127.0.0.1/a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                    << QByteArray() << QByteArray();
    QTest::newRow("neither form") << QByteArray("GET update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray()
                                  << QByteArray();
}

void TestServiceProtocol::absoluteTargetIsTaken()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, host);
    const Reading reading = readStream(head, 0);
    if (path.isEmpty()) {
        QCOMPARE(reading.state, HttpRequestReader::Refused);
        QCOMPARE(reading.status, 400);
        return;
    }
    QCOMPARE(reading.heads.size(), 1);
    QCOMPARE(reading.heads.first().value("_path"), path);
    QCOMPARE(reading.heads.first().value("host"), host);
}

void TestServiceProtocol::httpDateIsImfFixdate_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("the RFC's example") << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC)
                                       << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT");
    QTest::newRow("new year, Monday") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0), Qt::UTC)
                                      << QByteArray("Mon, 01 Jan 2024 00:00:00 GMT");
    QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59), Qt::UTC)
                              << QByteArray("Tue, 29 Feb 2028 23:59:59 GMT");
    // Given in Beijing time, said in GMT: the day before.
    QTest::newRow("from UTC+8") << QDateTime(QDate(2026, 12, 1), QTime(7, 5, 9), Qt::OffsetFromUTC, 8 * 3600)
                                << QByteArray("Mon, 30 Nov 2026 23:05:09 GMT");
}

void TestServiceProtocol::httpDateIsImfFixdate()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, text);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QByteArray said = httpDate(when);
    QLocale::setDefault(before);
    QCOMPARE(said, text);
}

void TestServiceProtocol::everyAnswerIsDated_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");

    QTest::newRow("GET") << QByteArray("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("200");
    QTest::newRow("HEAD") << QByteArray("HEAD /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("200");
    QTest::newRow("not found") << QByteArray("GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray("404");
    QTest::newRow("other method") << QByteArray("DELETE /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                  << QByteArray("405");
    QTest::newRow("SOAP call") << "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: "
                                      + soapActionOf(QStringLiteral("CheckUserAccountIsExistedToXml")) + "\r\nContent-Length: "
                                      + QByteArray::number(loginEnvelope().size()) + "\r\n\r\n" + loginEnvelope()
                               << QByteArray("200");
    QTest::newRow("SOAP fault") << "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\n<a>"
                                << QByteArray("500");
    QTest::newRow("refused by the reader") << QByteArray("GET /update/list HTTP/1.1\r\n\r\n") << QByteArray("400");
    QTest::newRow("too large") << "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999\r\n\r\n"
                               << QByteArray("413");
    QTest::newRow("HTTP/1.0") << QByteArray("GET /update/list HTTP/1.0\r\n\r\n") << QByteArray("200");
}

// Every answer carries one Date, in IMF-fixdate with English names, and
// names a second between the request and the answer.
void TestServiceProtocol::everyAnswerIsDated()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    Client client(m_service->port());
    QTRY_VERIFY(client.socket.state() == QAbstractSocket::ConnectedState);
    const QDateTime sent = QDateTime::currentDateTimeUtc();
    client.send(request);
    // A HEAD answer names a length and sends no body: the head is enough.
    const bool answered = QTest::qWaitFor([&] { return client.received.contains("\r\n\r\n"); }, 10000);
    const QByteArray head = client.received.left(client.received.indexOf("\r\n\r\n"));
    const QDateTime received = QDateTime::currentDateTimeUtc();
    QLocale::setDefault(before);
    QVERIFY(answered);
    QVERIFY2(head.startsWith("HTTP/1.1 " + status + ' '), head.constData());
    QCOMPARE(head.toLower().count("\r\ndate:"), 1);
    const QByteArray date = headerOf(head, "date");
    QVERIFY2(imfFixdate.match(QString::fromLatin1(date)).hasMatch(), date.constData());
    const QDateTime when = dateOf(date);
    QVERIFY2(when.isValid(), date.constData());
    QVERIFY2(when.toSecsSinceEpoch() >= sent.toSecsSinceEpoch() && when.toSecsSinceEpoch() <= received.toSecsSinceEpoch(),
             date.constData());
}

void TestServiceProtocol::fileAnswerSaysTheClose_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("connection");
    QTest::addColumn<bool>("closes");

    QTest::newRow("1.1, close asked") << QByteArray("GET /feedback.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                                      << QByteArray("close") << true;
    QTest::newRow("1.1, kept") << QByteArray("GET /feedback.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray()
                               << false;
    QTest::newRow("1.0") << QByteArray("GET /feedback.html HTTP/1.0\r\n\r\n") << QByteArray("close") << true;
    QTest::newRow("1.0, keep-alive asked")
        << QByteArray("GET /feedback.html HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << QByteArray("keep-alive") << false;
}

// A page or file sent from disk says in its head what becomes of the
// connection after it, as any other answer does.
void TestServiceProtocol::fileAnswerSaysTheClose()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, connection);
    QFETCH(bool, closes);
    Client client(m_service->port());
    QTRY_VERIFY(client.socket.state() == QAbstractSocket::ConnectedState);
    client.send(request);
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    QVERIFY(!body.isEmpty());
    QCOMPARE(headerOf(head, "connection").toLower(), connection);
    if (closes)
        QTRY_VERIFY(client.closed());
}

// curl streams a body from its standard input in chunks.
void TestServiceProtocol::chunkedUploadFromCurl()
{
    if (curl().isEmpty())
        QSKIP("curl is not installed (tools/build.sh installs it)");
    QProcess process;
    process.start(curl(), {QStringLiteral("-sS"), QStringLiteral("-i"), QStringLiteral("-H"),
                           QStringLiteral("Content-Type: text/xml; charset=utf-8"), QStringLiteral("-H"),
                           QStringLiteral("Transfer-Encoding: chunked"), QStringLiteral("-H"),
                           QStringLiteral("SOAPAction: ") + QString::fromUtf8(soapActionOf(QStringLiteral("CheckUserAccountIsExistedToXml"))),
                           QStringLiteral("--data-binary"), QStringLiteral("@-"), QStringLiteral("--trace-ascii"),
                           QStringLiteral("%1/trace").arg(m_dir->path()),
                           QStringLiteral("http://127.0.0.1:%1%2").arg(m_service->port()).arg(ServiceEndpoint::servicePath())});
    QVERIFY(process.waitForStarted());
    process.write(loginEnvelope());
    process.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
    const QByteArray out = process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    // It did send chunks.
    QFile trace(m_dir->filePath(QStringLiteral("trace")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().toLower().contains("transfer-encoding: chunked"));
    const int end = out.lastIndexOf("\r\n\r\n");
    QVERIFY2(out.contains("HTTP/1.1 200 OK"), out.constData());
    QVERIFY(resultOf(out.mid(end + 4)).contains(QLatin1String("<success>TRUE</success>")));
    QCOMPARE(m_service->operations().calls().size(), 1);
    QCOMPARE(m_service->operations().calls().first().arguments.value(QStringLiteral("userpwd")), QStringLiteral("trial123"));
}

// curl through the service as its proxy sends the target in absolute form;
// the host it names chooses the page (the forum for "localhost").
void TestServiceProtocol::absoluteTargetFromCurl()
{
    if (curl().isEmpty())
        QSKIP("curl is not installed (tools/build.sh installs it)");
    QFile forum(m_service->store().path(QStringLiteral("pages/forum.html")));
    QVERIFY(forum.open(QIODevice::ReadOnly));
    const QByteArray page = forum.readAll();
    QProcess process;
    const QString proxy = QStringLiteral("http://127.0.0.1:%1").arg(m_service->port());
    process.start(curl(), {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QString(), QStringLiteral("-x"), proxy,
                           QStringLiteral("--trace-ascii"), QStringLiteral("%1/trace").arg(m_dir->path()),
                           QStringLiteral("http://localhost:%1/").arg(m_service->port())});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
    QCOMPARE(process.exitCode(), 0);
    QFile trace(m_dir->filePath(QStringLiteral("trace")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains(QStringLiteral("GET http://localhost:%1/ HTTP/1.1").arg(m_service->port()).toLatin1()));
    QCOMPARE(process.readAllStandardOutput(), page);
}

// What python-requests sends for a body given as a generator: chunks as
// they come, on a kept connection, then another call on it.
void TestServiceProtocol::streamedCallAsRequestsSendsIt()
{
    Client client(m_service->port());
    QTRY_VERIFY(client.socket.state() == QAbstractSocket::ConnectedState);
    const QByteArray head = "POST " + servicePath() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_service->port())
                          + "\r\nUser-Agent: python-requests/2.31.0\r\nAccept-Encoding: gzip, deflate\r\nAccept: */*\r\n"
                            "Connection: keep-alive\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: "
                          + soapActionOf(QStringLiteral("CheckUserAccountIsExistedToXml")) + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray body = chunked(loginEnvelope(), 100);
    client.send(head);
    // The chunks in writes that cut their lines.
    for (int at = 0; at < body.size(); at += 37)
        client.send(body.mid(at, 37));
    QByteArray answerHead;
    QByteArray answer;
    QVERIFY(client.waitAnswer(answerHead, answer));
    QVERIFY2(answerHead.startsWith("HTTP/1.1 200 "), answerHead.constData());
    QVERIFY(resultOf(answer).contains(QLatin1String("<success>TRUE</success>")));
    client.send("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(client.waitAnswer(answerHead, answer));
    QVERIFY2(answerHead.startsWith("HTTP/1.1 200 "), answerHead.constData());
    QCOMPARE(m_service->operations().calls().size(), 1);
}

// A chunk that would pass 4 MB is refused at its size line, before its
// bytes: the client that waits for 100 hears at once.
void TestServiceProtocol::oversizedChunkIsRefusedAtOnce()
{
    Client client(m_service->port());
    QTRY_VERIFY(client.socket.state() == QAbstractSocket::ConnectedState);
    client.send(chunkedHead("Expect: 100-continue\r\n"));
    QTRY_VERIFY(client.received.startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
    client.received.remove(0, 25);
    client.send("400001\r\n");
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 413 "), head.constData());
    QTRY_VERIFY(client.closed());
}

// Each row twice: the body in memory, and in a file as a large one comes.
// faultText: what the fault says, where it matters.
static void bothWays(const char *name, const QByteArray &body, const QString &faultCode,
                     const QByteArray &faultText = QByteArray())
{
    for (const bool fromFile : {false, true})
        QTest::addRow("%s%s", name, fromFile ? " (from a file)" : "") << body << faultCode << faultText << fromFile;
}

void TestServiceProtocol::soapFaultsAsSoapSays_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("faultCode");
    QTest::addColumn<QByteArray>("faultText");
    QTest::addColumn<bool>("fromFile");

    const QByteArray soap = "http://schemas.xmlsoap.org/soap/envelope/";
    auto withHeader = [&](const QByteArray &blocks) {
        return envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin, "<soap:Header>" + blocks + "</soap:Header>");
    };
    bothWays("a block to be understood",
             withHeader("<t:Session xmlns:t=\"urn:x\" soap:mustUnderstand=\"1\">5</t:Session>"),
             QStringLiteral("soap:MustUnderstand"));
    bothWays("the second block",
             withHeader("<t:Trace xmlns:t=\"urn:x\">a</t:Trace><t:Session xmlns:t=\"urn:x\" soap:mustUnderstand=\"1\"/>"),
             QStringLiteral("soap:MustUnderstand"));
    bothWays("for the next actor",
             withHeader("<t:Session xmlns:t=\"urn:x\" soap:actor=\"http://schemas.xmlsoap.org/soap/actor/next\" "
                        "soap:mustUnderstand=\"1\"/>"),
             QStringLiteral("soap:MustUnderstand"));
    bothWays("envelope prefix of its own",
             "<e:Envelope xmlns:e=\"" + soap + "\"><e:Header><Session e:mustUnderstand=\"1\"/></e:Header>"
             "<e:Body><CheckUserAccountIsExistedToXml xmlns=\"" + serviceNamespace().toUtf8()
                 + "\"/></e:Body></e:Envelope>",
             QStringLiteral("soap:MustUnderstand"));
    // These the service may pass over.
    bothWays("block not to be understood",
             withHeader("<t:Session xmlns:t=\"urn:x\" soap:mustUnderstand=\"0\">5</t:Session>"), QString());
    bothWays("block without the attribute", withHeader("<t:Session xmlns:t=\"urn:x\">5</t:Session>"), QString());
    bothWays("attribute outside the envelope's namespace",
             withHeader("<t:Session xmlns:t=\"urn:x\" t:mustUnderstand=\"1\" mustUnderstand=\"1\"/>"), QString());
    bothWays("for another actor",
             withHeader("<t:Session xmlns:t=\"urn:x\" soap:actor=\"urn:elsewhere\" soap:mustUnderstand=\"1\"/>"),
             QString());
    bothWays("empty header", withHeader(QByteArray()), QString());

    const QByteArray soap12 = "http://www.w3.org/2003/05/soap-envelope";
    bothWays("SOAP 1.2", envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin, QByteArray(), soap12),
             QStringLiteral("soap:VersionMismatch"));
    bothWays("SOAP 1.2 with a block to be understood",
             envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin,
                      "<soap:Header><t:S xmlns:t=\"urn:x\" soap:mustUnderstand=\"true\"/></soap:Header>", soap12),
             QStringLiteral("soap:VersionMismatch"));
    bothWays("envelope of no namespace",
             "<Envelope><Body><CheckUserAccountIsExistedToXml xmlns=\"" + serviceNamespace().toUtf8()
                 + "\"/></Body></Envelope>",
             QStringLiteral("soap:VersionMismatch"));
    // Arguments of other names are passed over, up to a bound on how many
    // a call may hold; one name given again holds one.
    Args many = trialLogin;
    for (int i = many.size(); i < 64; ++i)
        many.append({QStringLiteral("a%1").arg(i), QStringLiteral("x")});
    bothWays("64 arguments", envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), many), QString());
    Args repeated = many;
    for (int i = 0; i < 64; ++i)
        repeated.append({QStringLiteral("a2"), QStringLiteral("y")});
    bothWays("64 names, one given 65 times", envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), repeated), QString());
    many.append({QStringLiteral("a64"), QStringLiteral("x")});
    bothWays("65 arguments", envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), many),
             QStringLiteral("soap:Client"), "more than 64 arguments");
    // Only a whole document is read for what it says.
    QByteArray cut = withHeader("<t:Session xmlns:t=\"urn:x\" soap:mustUnderstand=\"1\">5</t:Session>");
    cut.chop(20);
    bothWays("cut short after a block to be understood", cut, QStringLiteral("soap:Client"), "no well-formed XML");
    QByteArray cut12 = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin, QByteArray(), soap12);
    cut12.chop(20);
    bothWays("SOAP 1.2 cut short", cut12, QStringLiteral("soap:Client"), "no well-formed XML");

    // What the byte scan refuses before any reader sees the document.
    const QByteArray plain = loginEnvelope();
    const int prolog = plain.indexOf("?>") + 2;
    const int userid = plain.indexOf("<userid>") + 8;
    bothWays("a document type", QByteArray(plain).insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY e \"trial\">]>"),
             QStringLiteral("soap:Client"), "Document Type Declaration");
    bothWays("nested 33 levels deep",
             QByteArray(plain).insert(userid, QByteArray("<a>").repeated(29) + QByteArray("</a>").repeated(29)),
             QStringLiteral("soap:Client"), "nested too deeply");
    QByteArray attributes;
    for (int i = 0; i < 65; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    bothWays("65 attributes on one element", QByteArray(plain).insert(userid, "<a" + attributes + "/>"),
             QStringLiteral("soap:Client"), "more than 64 attributes");
    QByteArray declarations;
    for (int i = 0; i < 33; ++i)
        declarations += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    bothWays("33 namespace declarations", QByteArray(plain).insert(userid, "<a" + declarations + "/>"),
             QStringLiteral("soap:Client"), "more than 32 namespaces");
    bothWays("a comment of 4,097 characters", QByteArray(plain).insert(userid, "<!--" + QByteArray(4097, 'x') + "-->"),
             QStringLiteral("soap:Client"), "longer than 4096 characters");
    bothWays("UTF-8 declaring UTF-7", QByteArray(plain).replace("encoding=\"utf-8\"", "encoding=\"UTF-7\""),
             QStringLiteral("soap:Client"), "declares an encoding other than");
}

void TestServiceProtocol::longArgumentsAreReadWhole_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("fromFile");
    for (const bool fromFile : {false, true}) {
        const char *where = fromFile ? " (from a file)" : "";
        QTest::addRow("UTF-8%s", where) << QByteArray("UTF-8") << fromFile;
        QTest::addRow("UTF-16 with its mark%s", where) << QByteArray("UTF-16") << fromFile;
    }
}

// The call is read a piece at a time: an argument far longer than a piece,
// of characters of two, three and four bytes that pieces split, comes
// whole to the operation.
void TestServiceProtocol::longArgumentsAreReadWhole()
{
    QFETCH(QByteArray, codec);
    QFETCH(bool, fromFile);
    const QString note = QString::fromUcs4(U"长\u00E9\U0001F600 ").repeated(20000);
    Args args = trialLogin;
    args.append({QStringLiteral("note"), note});
    QByteArray body = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), args);
    if (codec != "UTF-8")
        body = QTextCodec::codecForName(codec)->fromUnicode(
            QString::fromUtf8(body).replace(QLatin1String("encoding=\"utf-8\""), QLatin1String("encoding=\"utf-16\"")));
    const QByteArray reply = call(body, soapActionOf(QStringLiteral("CheckUserAccountIsExistedToXml")), fromFile);
    QVERIFY2(reply.startsWith("HTTP/1.1 200 "), reply.left(300).constData());
    QCOMPARE(m_service->operations().calls().size(), 1);
    QCOMPARE(m_service->operations().calls().first().arguments.value(QStringLiteral("note")), note);
}

// Faults are answered with HTTP 500 and the operation is not called; a
// header the service may pass over leaves the call as it is.
void TestServiceProtocol::soapFaultsAsSoapSays()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, faultCode);
    QFETCH(QByteArray, faultText);
    QFETCH(bool, fromFile);
    const QByteArray action = soapActionOf(QStringLiteral("CheckUserAccountIsExistedToXml"));
    const QByteArray reply = call(body, action, fromFile);
    const QByteArray answer = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    if (faultCode.isEmpty()) {
        QVERIFY2(reply.startsWith("HTTP/1.1 200 "), reply.constData());
        QVERIFY(resultOf(answer).contains(QLatin1String("<success>TRUE</success>")));
        QCOMPARE(m_service->operations().calls().size(), 1);
    } else {
        QVERIFY2(reply.startsWith("HTTP/1.1 500 "), reply.constData());
        QCOMPARE(faultCodeOf(answer), faultCode);
        QVERIFY2(answer.contains(faultText), answer.constData());
        QVERIFY(m_service->operations().calls().isEmpty());
    }
    // From a file, the answer is the one the body in memory gets, byte for
    // byte.
    if (fromFile)
        QCOMPARE(reply, call(body, action, false));
}

void TestServiceProtocol::accountIsCheckedFirst_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("passwordKey");

    for (const QString &operation : ServiceOperations::operations())
        QTest::newRow(qPrintable(operation)) << operation
                                             << (operation == QLatin1String("ChangePasswordToXml") ? QStringLiteral("oldpwd")
                                                                                                   : QStringLiteral("userpwd"));
}

// The service answers a wrong account or password before it deciphers
// the rest of a call; every operation still takes the right one, each
// under the name it gives the password.
void TestServiceProtocol::accountIsCheckedFirst()
{
    QFETCH(QString, operation);
    QFETCH(QString, passwordKey);
    // The test hooks would see every call whole.
    m_service->operations().setRecording(false);
    const QString rejected = QStringLiteral("帐号或密码错误！");
    for (const QString &password : {QStringLiteral("trial123"), QStringLiteral("trial12"), QString()}) {
        const Args args{{QStringLiteral("userid"), QStringLiteral("trial")},
                        {passwordKey, password},
                        {QStringLiteral("newpwd"), QStringLiteral("trial456")},
                        {QStringLiteral("question"), QStringLiteral("问题")},
                        {QStringLiteral("trainDataString"), QString(100000, QChar(0x6587))}};
        const QByteArray reply = call(envelope(operation, args), soapActionOf(operation));
        QVERIFY2(reply.startsWith("HTTP/1.1 200 "), reply.constData());
        const QString result = resultOf(reply.mid(reply.indexOf("\r\n\r\n") + 4));
        QVERIFY2(result.contains(QLatin1String("<success>")), qPrintable(result));
        QCOMPARE(result.contains(rejected), password != QLatin1String("trial123"));
    }
}

QTEST_GUILESS_MAIN(TestServiceProtocol)
#include "tst_serviceprotocol.moc"
