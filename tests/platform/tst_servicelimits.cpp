// The local web service under abuse, on real loopback sockets: what a
// hostile or careless client can make it spend, and what it must still do
// for the others.

#include "HttpRequestReader.h"
#include "LoopWait.h"
#include "PeakMemory.h"
#include "ServiceConnection.h"
#include "ServiceEndpoint.h"
#include "TestFiles.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Args = QList<QPair<QString, QString>>;

// A client on a bare socket, from the loopback address it is given, so
// that a test decides what goes out when and whether answers are read.
class Client
{
public:
    // receiveBuffer: a small one makes a client that barely takes what it
    // is sent.
    explicit Client(quint16 port, const QString &from = QStringLiteral("127.0.0.1"), bool reading = true,
                    int receiveBuffer = 0)
    {
        if (reading)
            read();
        socket.bind(QHostAddress(from), 0);
        if (receiveBuffer > 0) {
            socket.setReadBufferSize(1024);
            socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
        }
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void read()
    {
        socket.setReadBufferSize(0);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        if (socket.isOpen())
            received += socket.readAll();
    }

    void send(const QByteArray &bytes)
    {
        if (closed())
            return;
        socket.write(bytes);
        if (connected())
            socket.flush();
    }

    // The first whole reply received, taken off: its status and body.
    bool takeReply(int &status, QByteArray &body)
    {
        const int end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = received.left(end + 2).toLower();
        const int at = head.indexOf("\r\ncontent-length:");
        if (at < 0)
            return false;
        const int length = head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toInt();
        if (received.size() < end + 4 + length)
            return false;
        status = received.mid(9, 3).toInt();
        body = received.mid(end + 4, length);
        received.remove(0, end + 4 + length);
        return true;
    }

    bool waitReply(int &status, QByteArray &body, int timeoutMs = 10000)
    {
        return waitUntil([&] { return takeReply(status, body); }, timeoutMs);
    }

    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

QString serviceNamespace()
{
    return ServiceEndpoint().serviceNamespace();
}

QByteArray envelope(const QString &operation, const Args &args)
{
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">")
                       .arg(operation, serviceNamespace());
    for (const auto &arg : args)
        body += QStringLiteral("<%1>%2</%1>").arg(arg.first, TextScrambler().encodeWithKey(arg.second));
    body += QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(operation);
    return body.toUtf8();
}

QByteArray post(const QString &operation, const QByteArray &body)
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
         + (serviceNamespace() + QLatin1Char('/') + operation).toUtf8() + "\"\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

const Args trialLogin{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};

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

bool loginSucceeds(Client &client)
{
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin)));
    int status = 0;
    QByteArray body;
    if (!client.waitReply(status, body))
        return false;
    return status == 200 && resultOf(body).contains(QLatin1String("<success>TRUE</success>"));
}

// Bytes the allocator has handed out and not had back: what the process
// holds, whatever the allocator keeps of what was freed.
qint64 allocatedKb()
{
    return allocatedBytes() / 1024;
}

// The head of the first reply received, in lower case, taken off with
// nothing after it (a HEAD or 100 answer has no body).
bool takeHead(QByteArray &received, QByteArray &head)
{
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    head = received.left(end + 4).toLower();
    received.remove(0, end + 4);
    return true;
}

QByteArray uploadEnvelope(int dataChars)
{
    return envelope(QStringLiteral("ReceiveUpLoadDataToXml"),
                    {{QStringLiteral("userid"), QStringLiteral("trial")},
                     {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                     {QStringLiteral("dictid"), QStringLiteral("1")},
                     {QStringLiteral("speedlevel"), QStringLiteral("3")},
                     {QStringLiteral("trainDataString"), QString(dataChars, QLatin1Char('7'))}});
}

// The head of a call declaring a body of size bytes, no XML: refused, or
// answered with a fault once the body is read.
QByteArray bodyHead(qint64 size)
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1()
         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"x\"\r\n"
           "Content-Length: " + QByteArray::number(size) + "\r\n\r\n";
}

// Sends a body in pieces as the socket drains, so that what the sending
// side holds stays small whatever the body's size.
class Feeder
{
public:
    Feeder(Client &client, qint64 total, qint64 piece = 64 * 1024)
        : m_client(client), m_left(total), m_piece(piece, 'x')
    {
        QObject::connect(&client.socket, &QTcpSocket::bytesWritten, [this] { feed(); });
        feed();
    }
    void feed()
    {
        while (m_left > 0 && m_client.connected() && m_client.socket.bytesToWrite() < m_piece.size()) {
            const QByteArray piece = m_left >= m_piece.size() ? m_piece : m_piece.left(int(m_left));
            m_client.socket.write(piece);
            m_left -= piece.size();
        }
    }
    qint64 left() const { return m_left; }

private:
    Client &m_client;
    qint64 m_left;
    QByteArray m_piece;
};


// A client on a plain socket, so that a FIN is told from a reset.
class RawClient
{
public:
    enum End { Open, Fin, Reset };

    explicit RawClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    // Sends what the socket takes now of bytes from offset on; the new
    // offset.
    qint64 sendSome(const QByteArray &bytes, qint64 offset)
    {
        while (offset < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            offset += n;
        }
        return offset;
    }

    // Reads what has come; how the connection stands.
    End read()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.append(buffer, int(n));
                continue;
            }
            if (n == 0)
                return Fin;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN ? Open : Reset;
        }
    }

    QByteArray received;

private:
    int m_fd = -1;
};

// Takes what a socket receives without keeping it: bytes counted, the head
// kept.
class Counter
{
public:
    Counter(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = socket.readAll();
            if (head.size() < 1024)
                head += bytes.left(1024);
            received += bytes.size();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    QTcpSocket socket;
    QByteArray head;
    qint64 received = 0;
};

// A client that calls the login again as soon as it is answered, and
// connects again when an answer says the connection closes. lost counts
// the calls whose connection closed before their answer.
class Caller
{
public:
    Caller(quint16 port)
        : m_port(port)
    {
        connect();
    }

    int answered = 0;
    int lost = 0;
    int closedAfterSaying = 0;

private:
    void connect()
    {
        m_client = std::make_unique<Client>(m_port);
        m_waiting = true;
        m_client->send(post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                            envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin)));
        // Taken at the next turn, when the whole answer may be in; never
        // after the caller is gone.
        QObject::connect(&m_client->socket, &QTcpSocket::readyRead, &m_context,
                         [this] { QTimer::singleShot(0, &m_context, [this] { take(); }); });
        QObject::connect(&m_client->socket, &QTcpSocket::disconnected, &m_context,
                         [this] { QTimer::singleShot(0, &m_context, [this] { closed(); }); });
    }

    void take()
    {
        if (!m_client)
            return;
        const QByteArray head = m_client->received.left(m_client->received.indexOf("\r\n\r\n")).toLower();
        int status = 0;
        QByteArray body;
        if (!m_client->takeReply(status, body))
            return;
        m_waiting = false;
        answered += status == 200 && resultOf(body).contains(QLatin1String("<success>TRUE</success>")) ? 1 : 0;
        if (head.contains("\r\nconnection: close")) {
            ++closedAfterSaying;
            connect();
            return;
        }
        m_waiting = true;
        m_client->send(post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                            envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin)));
    }

    void closed()
    {
        take();
        if (m_waiting && m_client && m_client->closed()) {
            ++lost;
            connect();
        }
    }

    quint16 m_port;
    QObject m_context;
    std::unique_ptr<Client> m_client;
    bool m_waiting = false;
};

// The service program, run as a child on a data folder.
class ServiceProgram
{
public:
    // Under sh so that the child can be given a smaller open-file limit.
    bool start(const QString &dataDir, const QStringList &options = QStringList(), int openFiles = 0)
    {
        QStringList words{QStringLiteral(WEBSERVICE_PATH), QStringLiteral("--data"), dataDir, QStringLiteral("--port"),
                          QStringLiteral("0")};
        words += options;
        QString command = QStringLiteral("exec");
        for (const QString &word : words)
            command += QStringLiteral(" '") + word + QLatin1Char('\'');
        if (openFiles > 0)
            command = QStringLiteral("ulimit -n %1 && ").arg(openFiles) + command;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        QByteArray out;
        const QByteArray mark = "listening on http://127.0.0.1:";
        const bool listening = waitUntil(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains(mark) && out.indexOf(' ', out.indexOf(mark) + mark.size()) > 0;
            },
            10000);
        if (!listening)
            return false;
        const int at = out.indexOf(mark) + mark.size();
        port = quint16(out.mid(at, out.indexOf(' ', at) - at).toUInt());
        return port != 0;
    }

    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    ~ServiceProgram()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }

    QProcess process;
    quint16 port = 0;
};

} // namespace

class TestServiceLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentTypeIsRefusedUnexpanded_data();
    void documentTypeIsRefusedUnexpanded();
    void scanRefusalsAreFaults_data();
    void scanRefusalsAreFaults();
    void onlyAWholeEnvelopeIsACall_data();
    void onlyAWholeEnvelopeIsACall();
    void clientThatNeverReadsIsHeldBack();
    void idleConnectionIsClosed();
    void activeConnectionIsKept();
    void connectionsAreCapped();
    void fullHouseLetsANewClientIn_data();
    void fullHouseLetsANewClientIn();
    void tricklingRequestIsCut_data();
    void tricklingRequestIsCut();
    void slowReaderIsDropped();
    void partialBodiesShareABudget();
    void uploadIsAnsweredBesideHeldBodies();
    void untakenAnswersShareABudget();
    void uploadsAreNotKeptInMemory();
    void answeredBodiesLeaveNothingHeld();
    void answersAsHttpSays_data();
    void answersAsHttpSays();
    void http10KeepAliveIsToldSo();
    void headIsGetWithoutBody();
    void continueIsSentForTheBody();
    void programHoldsUnderItsFileLimit();
    void acceptWaitsForADescriptor();
    void acknowledgedWritesSurviveAKill();
    void programTakesItsDeadlines_data();
    void programTakesItsDeadlines();
    void uploadKeepsItsPlaceBesideIdleNewcomers();
    void tricklerGivesWayNotASoundUpload();
    void fullHouseOfWorkMakesANewcomerWait();
    void closingConnectionGivesItsPlaceAtOnce();
    void largeFileIsServedWhole();
    void stuckDownloadsHoldLittle();
    void refusedRequestIsToldAndClosedWithAFin_data();
    void refusedRequestIsToldAndClosedWithAFin();
    void idleConnectionIsClosedWithAFin_data();
    void idleConnectionIsClosedWithAFin();

private:
    QString freshDataDir(const QString &name) const;

    QTemporaryDir m_seeded;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;
};

// Seeded once: the seed writes each of its files through to the disk, which
// a busy disk makes slow.
void TestServiceLimits::initTestCase()
{
    QString why;
    QVERIFY2(ServiceStore::seed(m_seeded.path(), &why), qPrintable(why));
}

QString TestServiceLimits::freshDataDir(const QString &name) const
{
    const QDir to(m_dir->filePath(name));
    QDirIterator it(m_seeded.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(m_seeded.path()).relativeFilePath(it.next());
        to.mkpath(QFileInfo(relative).path());
        writeFile(to.filePath(relative), readFile(it.filePath()));
    }
    return to.path();
}

void TestServiceLimits::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<WebServiceServer>(freshDataDir(QStringLiteral("service")));
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
    m_service->operations().setRecording(true);
}

void TestServiceLimits::cleanup()
{
    m_service.reset();
    m_dir.reset();
}

void TestServiceLimits::documentTypeIsRefusedUnexpanded_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");

    const QByteArray plain = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin);
    const int userid = plain.indexOf("<userid>") + 8;
    const int prolog = plain.indexOf("?>") + 2;
    QTest::newRow("no declaration") << plain << false;

    // One entity of 4,000 characters, referenced 50,000 times inside an
    // argument: 150 KB that expand to 200 M characters.
    QByteArray bomb = plain;
    bomb.insert(userid, QByteArray("&e;").repeated(50000));
    bomb.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>");
    QTest::newRow("entity referenced 50,000 times") << bomb << true;

    // Parameter entities are expanded while the declaration is read, before
    // a reader reports that there is one.
    QByteArray parameters = plain;
    parameters.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- " + QByteArray(4000, 'x') + " -->\">"
                                  + QByteArray("%p;").repeated(50000) + "]>");
    QTest::newRow("parameter entity referenced 50,000 times") << parameters << true;

    QByteArray small = plain;
    small.insert(prolog, "<!DOCTYPE soap:Envelope [<!ENTITY e \"trial\">]>");
    QTest::newRow("a small one") << small << true;
    QByteArray lower = plain;
    lower.insert(prolog, "<!doctype soap:Envelope>");
    QTest::newRow("lower case") << lower << true;
    QByteArray inside = plain;
    inside.insert(userid, "<!DOCTYPE x>");
    QTest::newRow("inside the envelope") << inside << true;

    const QString text = QString::fromUtf8(small);
    QTest::newRow("UTF-16") << QTextCodec::codecForName("UTF-16")->fromUnicode(QString(text).replace(
                                   QLatin1String("utf-8"), QLatin1String("UTF-16")))
                            << true;
    QTest::newRow("UTF-32 with a byte order mark")
        << QTextCodec::codecForName("UTF-32")->fromUnicode(QString(text).replace(QLatin1String("utf-8"), QLatin1String("UTF-32")))
        << true;
}

void TestServiceLimits::documentTypeIsRefusedUnexpanded()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    const PeakMemory peak;
    QVERIFY(peak.isValid());
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 30000));
    const qint64 grownKb = peak.grownBytes() / 1024;
    if (!refused) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    // The request itself is at most 300 KB; its expansion would be 400 MB.
    QVERIFY2(grownKb < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(grownKb)));
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains("Document Type Declaration"),
             reply.left(600).constData());
    QVERIFY(m_service->operations().calls().isEmpty());
    QVERIFY(loginSucceeds(client));
}

void TestServiceLimits::scanRefusalsAreFaults_data()
{
    QTest::addColumn<QByteArray>("body");
    // What the fault says, or nothing where the call is answered.
    QTest::addColumn<QByteArray>("fault");

    const QByteArray plain = envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin);
    const QString text = QString::fromUtf8(plain);
    const QByteArray encoding = "The request declares an encoding other than the one its bytes are in";
    QTest::newRow("UTF-8") << plain << QByteArray();
    QTest::newRow("UTF-16 declaring UTF-16")
        << QTextCodec::codecForName("UTF-16")->fromUnicode(QString(text).replace(QLatin1String("utf-8"), QLatin1String("UTF-16")))
        << QByteArray();
    // "<" spelt "+ADw-": no byte of it reads "<!DOCTYPE".
    QByteArray utf7 = plain;
    utf7.replace("encoding=\"utf-8\"", "encoding=\"UTF-7\"");
    utf7.insert(utf7.indexOf("?>") + 2, "+ADw-!DOCTYPE soap:Envelope+AD4-");
    QTest::newRow("UTF-7") << utf7 << encoding;
    // The rest, read in the declared encoding, is a document type.
    const int prolog = plain.indexOf("?>") + 2;
    const std::unique_ptr<QTextEncoder> utf16(QTextCodec::codecForName("UTF-16LE")->makeEncoder(QTextCodec::IgnoreHeader));
    QTest::newRow("UTF-8 declaring UTF-16LE")
        << QByteArray(plain.left(prolog)).replace("utf-8", "UTF-16LE")
               + utf16->fromUnicode(QStringLiteral("<!DOCTYPE soap:Envelope [<!ENTITY % p \"<!-- x -->\">%1]>")
                                        .arg(QStringLiteral("%p;").repeated(50000))
                                    + text.mid(prolog))
        << encoding;
    const int userid = plain.indexOf("<userid>") + 8;
    // What lies between "<!--" and "-->" counts.
    QTest::newRow("comment at the limit") << QByteArray(plain).insert(userid, "<!--" + QByteArray(4096, 'x') + "-->")
                                          << QByteArray();
    QTest::newRow("comment one longer") << QByteArray(plain).insert(userid, "<!--" + QByteArray(4097, 'x') + "-->")
                                        << QByteArray("carries a comment or processing instruction longer than 4096 characters");
}

void TestServiceLimits::scanRefusalsAreFaults()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, fault);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply, 30000));
    if (fault.isEmpty()) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains(fault), reply.left(600).constData());
    QVERIFY(m_service->operations().calls().isEmpty());
}

void TestServiceLimits::onlyAWholeEnvelopeIsACall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answered");

    const QString login = QStringLiteral("CheckUserAccountIsExistedToXml");
    const QByteArray whole = envelope(login, trialLogin);
    QTest::newRow("whole") << login << whole << true;
    QTest::newRow("cut after the password") << login << whole.left(whole.indexOf("</userpwd>") + 10) << false;
    QTest::newRow("cut inside the password") << login << whole.left(whole.indexOf("</userpwd>") - 2) << false;
    QTest::newRow("cut before the envelope's end") << login << whole.left(whole.indexOf("</soap:Envelope>")) << false;
    QTest::newRow("more after the envelope") << login << whole + "<soap:Envelope/>" << false;
    QTest::newRow("end tags crossed") << login << QByteArray(whole).replace("</soap:Body></soap:Envelope>",
                                                                          "</soap:Envelope></soap:Body>")
                                    << false;

    const QString change = QStringLiteral("ChangePasswordToXml");
    const QByteArray changing = envelope(change, {{QStringLiteral("userid"), QStringLiteral("trial")},
                                                  {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                                  {QStringLiteral("newpwd"), QStringLiteral("taken999")}});
    QTest::newRow("password change cut after the new password")
        << change << changing.left(changing.indexOf("</newpwd>") + 9) << false;
}

void TestServiceLimits::onlyAWholeEnvelopeIsACall()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, answered);
    const QString accountsFile = QDir(m_service->store().dataDir()).filePath(QStringLiteral("accounts.json"));
    const QByteArray accounts = readFile(accountsFile);

    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(post(operation, body));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    if (answered) {
        QCOMPARE(status, 200);
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        return;
    }
    QCOMPARE(status, 500);
    QVERIFY2(reply.contains("<faultcode>soap:Client</faultcode>") && reply.contains("no well-formed XML"),
             reply.constData());
    QVERIFY(m_service->operations().calls().isEmpty());
    QCOMPARE(readFile(accountsFile), accounts);
    QCOMPARE(m_service->store().accounts.value(QStringLiteral("trial")).value(QStringLiteral("password")).toString(),
             QStringLiteral("trial123"));
    QVERIFY(loginSucceeds(client));
}

// Pipelined GETs of two pictures, in turn, from a client that takes none
// of the answers until the service has stopped reading: what the service
// holds stays bounded, and every answer still comes, in order.
void TestServiceLimits::clientThatNeverReadsIsHeldBack()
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

void TestServiceLimits::idleConnectionIsClosed()
{
    m_service->setIdleLimit(300);
    Client silent(m_service->port());
    Client halfway(m_service->port());
    QTRY_VERIFY(silent.connected() && halfway.connected());
    halfway.send("GET /update/list HTTP/1.1\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(silent.closed() && halfway.closed(), 5000);
    QTRY_COMPARE(m_service->load().connections, 0);
    Client next(m_service->port());
    QTRY_VERIFY(next.connected());
    QVERIFY(loginSucceeds(next));
}

// Bytes coming in keep a connection open well past the idle limit.
void TestServiceLimits::activeConnectionIsKept()
{
    m_service->setIdleLimit(400);
    Client slow(m_service->port());
    QTRY_VERIFY(slow.connected());
    const QByteArray request = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                    envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
    QElapsedTimer since;
    since.start();
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < 30)
            slow.send(request.mid(sent++, 1));
    });
    drip.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(sent == 30 || slow.closed(), 10000);
    drip.stop();
    QVERIFY(slow.connected());
    QVERIFY(since.elapsed() > 800);
    slow.send(request.mid(sent));
    int status = 0;
    QByteArray reply;
    QVERIFY(slow.waitReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

void TestServiceLimits::connectionsAreCapped()
{
    m_service->setConnectionLimits(4, 6);
    std::vector<std::unique_ptr<Client>> greedy;
    for (int i = 0; i < 10; ++i) {
        greedy.push_back(std::make_unique<Client>(m_service->port()));
        QTRY_VERIFY(greedy.back()->connected());
    }
    const auto count = [&](bool closed) {
        return int(std::count_if(greedy.begin(), greedy.end(), [closed](const std::unique_ptr<Client> &c) {
            return closed ? c->closed() : c->connected();
        }));
    };
    // Each newcomer takes the place of the oldest: the last four are kept.
    QTRY_COMPARE(count(true), 6);
    QCOMPARE(m_service->load().connections, 4);
    for (int i = 6; i < 10; ++i)
        QVERIFY(greedy[i]->connected());

    // Another address is served while they are held, and is not the one
    // that gives way when the whole is full: the address holding the most
    // is.
    Client other(m_service->port(), QStringLiteral("127.0.0.2"));
    QVERIFY(loginSucceeds(other));
    Client third(m_service->port(), QStringLiteral("127.0.0.3"));
    QTRY_VERIFY(third.connected());
    QTRY_COMPARE(m_service->load().connections, 6);
    Client late(m_service->port(), QStringLiteral("127.0.0.4"));
    QVERIFY(loginSucceeds(late));
    QTRY_VERIFY(greedy[6]->closed());
    QVERIFY(other.connected() && third.connected());
    QCOMPARE(m_service->load().connections, 6);

    // A place freed is taken again without anyone giving way.
    greedy[7]->socket.disconnectFromHost();
    QTRY_COMPARE(m_service->load().connections, 5);
    Client again(m_service->port(), QStringLiteral("127.0.0.5"));
    QVERIFY(loginSucceeds(again));
    QVERIFY(loginSucceeds(*greedy[8]));
    QVERIFY(other.connected() && third.connected() && late.connected());
}

// 500 hostile connections held at once: some silent, some trickling a
// head, some holding most of a body, some never reading a 1.5 MB answer. A login
// still gets in, at once.
void TestServiceLimits::fullHouseLetsANewClientIn_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("from");
    QTest::newRow("all from the trainer's address") << 1 << WebServiceServer::defaultMaxConnections
                                                   << QStringLiteral("127.0.0.1");
    QTest::newRow("the whole taken by eight addresses") << 8 << 500 << QStringLiteral("127.0.0.9");
}

void TestServiceLimits::fullHouseLetsANewClientIn()
{
    QFETCH(int, addresses);
    QFETCH(int, total);
    QFETCH(QString, from);
    m_service->setConnectionLimits(WebServiceServer::defaultMaxConnectionsPerPeer, total);
    // Room is made here by the places alone, not by the answers' budget.
    m_service->setOutputBudget(1024 * 1024 * 1024);
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(1500 * 1024, 'j')));
    const QByteArray login = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                  envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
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
    QTRY_COMPARE(m_service->load().connections, std::min(total, addresses * WebServiceServer::defaultMaxConnectionsPerPeer));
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
    QVERIFY(m_service->load().connections <= total);
}

// A request that comes a byte at a time keeps the idle limit off, never
// the request's own.
void TestServiceLimits::tricklingRequestIsCut_data()
{
    QTest::addColumn<int>("headBytes");
    const QByteArray request = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                    envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
    QTest::newRow("its head") << 0;
    QTest::newRow("its body") << request.indexOf("\r\n\r\n") + 4;
}

void TestServiceLimits::tricklingRequestIsCut()
{
    QFETCH(int, headBytes);
    m_service->setIdleLimit(500);
    m_service->setRequestLimit(800);
    const QByteArray request = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                    envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
    Client slow(m_service->port());
    QTRY_VERIFY(slow.connected());
    slow.send(request.left(headBytes));
    int sent = headBytes;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < request.size() - 1)
            slow.send(request.mid(sent++, 1));
    });
    drip.start(50);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY_WITH_TIMEOUT(slow.closed(), 5000);
    drip.stop();
    QVERIFY2(since.elapsed() >= 700, qPrintable(QString::number(since.elapsed())));
    QVERIFY2(slow.received.startsWith("HTTP/1.1 408 "), slow.received.constData());
    QVERIFY(m_service->operations().calls().isEmpty());

    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// A client that takes a 3.8 MB picture at a few bytes a second holds its
// place no longer than an answer may take.
void TestServiceLimits::slowReaderIsDropped()
{
    m_service->setAnswerLimit(1000);
    const int size = 3800 * 1024;
    QVERIFY(writeFile(QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/big.jpg")),
                      QByteArray(size, 'j')));
    Client reader(m_service->port(), QStringLiteral("127.0.0.1"), false, 4096);
    QTRY_VERIFY(reader.connected());
    reader.send("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTimer sip;
    QObject::connect(&sip, &QTimer::timeout, [&] { reader.received += reader.socket.read(64); });
    sip.start(20);
    QElapsedTimer since;
    since.start();
    QTRY_VERIFY_WITH_TIMEOUT(reader.closed(), 10000);
    QVERIFY(reader.received.startsWith("HTTP/1.1 200 "));
    QVERIFY(reader.received.size() < size);
    QTRY_COMPARE(m_service->load().connections, 0);
    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// Many connections each sending a 4 MB body, their sum six times what the
// requests being read may hold: the service holds its budget, not their sum; the ones past it
// wait, their clients held back by TCP, and each is answered in turn,
// none refused.
void TestServiceLimits::partialBodiesShareABudget()
{
    const qint64 budget = 32 * 1024 * 1024;
    m_service->setInputBudget(budget);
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
    for (auto &client : clients)
        faults += client->takeReply(status, reply) && status == 500 ? 1 : 0;
    const qint64 grownKb = peak.grownBytes() / 1024;
    qInfo("%d bodies of %lld bytes: at most %lld bytes held, %d waiting for room; peak grew by %lld KB", connections,
          declared, mostHeld, mostWaiting, grownKb);
    QCOMPARE(faults, connections);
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
void TestServiceLimits::uploadIsAnsweredBesideHeldBodies()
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
void TestServiceLimits::untakenAnswersShareABudget()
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
void TestServiceLimits::uploadsAreNotKeptInMemory()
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
void TestServiceLimits::answeredBodiesLeaveNothingHeld()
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

// Requests as standard clients send them, in raw bytes, and the head of
// the answer they expect.
void TestServiceLimits::answersAsHttpSays_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArrayList>("headers");
    QTest::addColumn<bool>("closed");

    QTest::newRow("other method") << QByteArray("DELETE /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                  << QByteArray("405") << QByteArrayList{"allow: get, head, post"} << false;
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /update/list HTTP/1.1\r\n\r\n") << QByteArray("400")
                                           << QByteArrayList{"connection: close"} << true;
    QTest::newRow("two Hosts")
        << QByteArray("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.com\r\n\r\n")
        << QByteArray("400") << QByteArrayList{"connection: close"} << true;
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /update/list HTTP/1.0\r\n\r\n") << QByteArray("200")
                                           << QByteArrayList{"connection: close"} << true;
    QTest::newRow("too large, waiting for 100")
        << QByteArray("POST " + ServiceEndpoint::servicePath().toLatin1()
                      + " HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 99999999\r\n\r\n")
        << QByteArray("413") << QByteArrayList{"connection: close"} << true;
}

void TestServiceLimits::answersAsHttpSays()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QByteArrayList, headers);
    QFETCH(bool, closed);
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(request);
    QByteArray head;
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    QVERIFY2(head.startsWith("http/1.1 " + status + ' '), head.constData());
    for (const QByteArray &header : headers)
        QVERIFY2(head.contains("\r\n" + header + "\r\n"), head.constData());
    if (closed) {
        QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 5000);
    } else {
        QVERIFY(!head.contains("connection: close"));
        QVERIFY(loginSucceeds(client));
    }
}

// A 1.0 client asking to keep the connection is told it stays, and it
// does: a second request on it is answered.
void TestServiceLimits::http10KeepAliveIsToldSo()
{
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    for (int i = 0; i < 2; ++i) {
        client.send("GET /update/list HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        QByteArray head;
        QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
        QVERIFY2(head.startsWith("http/1.1 200 ") && head.contains("\r\nconnection: keep-alive\r\n"), head.constData());
        const int at = head.indexOf("content-length:") + 15;
        const int length = head.mid(at, head.indexOf('\r', at) - at).trimmed().toInt();
        QTRY_VERIFY(client.received.size() >= length);
        client.received.remove(0, length);
        QVERIFY(client.connected());
    }
}

// HEAD answers what GET does, without a byte of the body: the next answer
// on the connection follows its head at once.
void TestServiceLimits::headIsGetWithoutBody()
{
    const QString picture = QDir(m_service->store().dataDir()).filePath(QStringLiteral("wsktImages/A0000000001.jpg"));
    const QByteArray size = QByteArray::number(QFileInfo(picture).size());
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send("HEAD /Webservice/wsktImages/A0000000001.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                "HEAD /Webservice/wsktImages/none.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray head;
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    QVERIFY2(head.startsWith("http/1.1 200 ") && head.contains("\r\ncontent-length: " + size + "\r\n")
                 && head.contains("\r\ncontent-type: image/jpeg\r\n"),
             head.constData());
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    QVERIFY2(head.startsWith("http/1.1 404 "), head.constData());
    QVERIFY(client.received.isEmpty());
    QVERIFY(loginSucceeds(client));
}

// A client that asks before sending its body gets a 100 for it, and then
// the answer of the call.
void TestServiceLimits::continueIsSentForTheBody()
{
    const QByteArray request = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                    envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
    const int end = request.indexOf("\r\n\r\n");
    Client client(m_service->port());
    QTRY_VERIFY(client.connected());
    client.send(request.left(end) + "\r\nExpect: 100-continue\r\n\r\n");
    QByteArray head;
    QElapsedTimer took;
    took.start();
    QVERIFY(waitUntil([&] { return takeHead(client.received, head); }, 5000));
    qInfo("100 after %lld ms", took.elapsed());
    QCOMPARE(head, QByteArray("http/1.1 100 continue\r\n\r\n"));
    client.send(request.mid(end + 4));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

// 1,100 connections from one address against the program on 1,024 open
// files, with its own limits: another client is served while they are
// held.
void TestServiceLimits::programHoldsUnderItsFileLimit()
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
        QTRY_COMPARE_WITH_TIMEOUT(closed(), std::max(0, int(greedy.size()) - held), 10000);
    }
    Client other(program.port, QStringLiteral("127.0.0.2"));
    QVERIFY(loginSucceeds(other));
    QCOMPARE(closed(), 1100 - held);
}

// Out of descriptors, the service waits for one to be given back (or a
// while) before it accepts again, where it tried again at every turn of
// the event loop; the clients waiting are taken once there are
// descriptors again.
void TestServiceLimits::acceptWaitsForADescriptor()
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

// A call answered as done is in the data folder: the program killed right
// after its answer and started again has it.
void TestServiceLimits::acknowledgedWritesSurviveAKill()
{
    const QString dataDir = freshDataDir(QStringLiteral("program"));
    {
        ServiceProgram program;
        QVERIFY(program.start(dataDir));
        Client client(program.port);
        QTRY_VERIFY(client.connected());
        client.send(post(QStringLiteral("ChangePasswordToXml"),
                         envelope(QStringLiteral("ChangePasswordToXml"), {{QStringLiteral("userid"), QStringLiteral("trial")},
                                                                          {QStringLiteral("oldpwd"), QStringLiteral("trial123")},
                                                                          {QStringLiteral("newpwd"), QStringLiteral("kept4567")}})));
        int status = 0;
        QByteArray reply;
        QVERIFY(client.waitReply(status, reply));
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        client.send(post(QStringLiteral("ReceiveUpLoadDataToXml"),
                         envelope(QStringLiteral("ReceiveUpLoadDataToXml"),
                                  {{QStringLiteral("userid"), QStringLiteral("trial")},
                                   {QStringLiteral("userpwd"), QStringLiteral("kept4567")},
                                   {QStringLiteral("dictid"), QStringLiteral("1")},
                                   {QStringLiteral("speedlevel"), QStringLiteral("uploaded-before-the-kill")}})));
        QVERIFY(client.waitReply(status, reply));
        QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
        program.kill();
        QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    }
    ServiceProgram again;
    QVERIFY(again.start(dataDir));
    Client client(again.port);
    const Args kept{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("kept4567")}};
    client.send(post(QStringLiteral("CheckUserAccountIsExistedToXml"), envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), kept)));
    int status = 0;
    QByteArray reply;
    QVERIFY(client.waitReply(status, reply));
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    const QStringList uploads = QDir(QDir(dataDir).filePath(QStringLiteral("uploads"))).entryList(QDir::Files);
    QCOMPARE(uploads.size(), 1);
    QVERIFY(readFile(QDir(dataDir).filePath(QStringLiteral("uploads/")) + uploads.first()).contains("uploaded-before-the-kill"));
}

// The program's deadlines, set by its options as tests set them in process:
// each comes well within a wait that the default (a minute, or half of
// one) would pass.
void TestServiceLimits::programTakesItsDeadlines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("sent");
    // Whether the client reads what it is sent as it comes, or 64 bytes at
    // a time, and what it is told first.
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QByteArray>("told");
    QTest::newRow("silent") << QStringList{QStringLiteral("--idle-limit"), QStringLiteral("300")} << QByteArray() << true
                            << QByteArray();
    QTest::newRow("half a head") << QStringList{QStringLiteral("--request-limit"), QStringLiteral("500")}
                                 << QByteArray("GET /update/list HTTP/1.1\r\n") << true << QByteArray("HTTP/1.1 408 ");
    QTest::newRow("a picture taken a few bytes at a time")
        << QStringList{QStringLiteral("--answer-limit"), QStringLiteral("500")}
        << QByteArray("GET /Webservice/wsktImages/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false
        << QByteArray("HTTP/1.1 200 ");
}

void TestServiceLimits::programTakesItsDeadlines()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, sent);
    QFETCH(bool, reading);
    QFETCH(QByteArray, told);
    const QString dataDir = freshDataDir(QStringLiteral("program"));
    QVERIFY(writeFile(QDir(dataDir).filePath(QStringLiteral("wsktImages/big.jpg")), QByteArray(3800 * 1024, 'j')));
    ServiceProgram program;
    QVERIFY(program.start(dataDir, options));
    Client client(program.port, QStringLiteral("127.0.0.1"), reading, 4096);
    QTRY_VERIFY(client.connected());
    client.send(sent);
    QTimer sip;
    QObject::connect(&sip, &QTimer::timeout, [&] { client.received += client.socket.read(64); });
    if (!reading)
        sip.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(client.closed(), 15000);
    QVERIFY2(client.received.startsWith(told), client.received.left(200).constData());
}

// An upload at a sound pace while clients that never send a byte keep
// coming from the same address, more than it may hold: they wait, or give
// way to each other; the upload is answered.
void TestServiceLimits::uploadKeepsItsPlaceBesideIdleNewcomers()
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
            most = std::max(most, m_service->load().connections);
            return uploader.takeReply(status, reply);
        },
        60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
    QVERIFY2(most <= 4, qPrintable(QString::number(most)));
    // The newcomers are let in as the ones idle longest give way, until
    // nobody waits: four or five of them have gone (the fifth when the
    // upload's place was still held), none for its silence alone.
    const auto gone = [&] {
        return int(std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<Client> &c) { return c->closed(); }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(m_service->load().waiting == 0 && gone() >= 4, 20000);
    QVERIFY2(gone() <= 5, qPrintable(QString::number(gone())));
    QVERIFY(m_service->load().connections <= 4);
}

// A full house: a sound upload opened first, a request trickling a byte
// at a time after it. A newcomer's place is the trickler's.
void TestServiceLimits::tricklerGivesWayNotASoundUpload()
{
    m_service->setConnectionLimits(2, 512);
    const QByteArray upload = post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(1500 * 1000));
    const QByteArray login = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                  envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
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
    QVERIFY(loginSucceeds(newcomer));
    QVERIFY(trickler.closed());
    int status = 0;
    QByteArray reply;
    QVERIFY(uploader.waitReply(status, reply, 60000));
    QCOMPARE(status, 200);
    QVERIFY(resultOf(reply).contains(QLatin1String("<success>TRUE</success>")));
}

// Clients that keep calling fill the house; a newcomer waits for a place
// and is answered, and none of them loses a call: the one that gives way
// is told so with its answer.
void TestServiceLimits::fullHouseOfWorkMakesANewcomerWait()
{
    m_service->setConnectionLimits(4, 512);
    std::vector<std::unique_ptr<Caller>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::make_unique<Caller>(m_service->port()));
    QTRY_VERIFY(std::all_of(callers.begin(), callers.end(), [](const std::unique_ptr<Caller> &c) { return c->answered >= 3; }));
    Client newcomer(m_service->port());
    QVERIFY(loginSucceeds(newcomer));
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
    QVERIFY(m_service->load().connections <= 4);
}

// A keep-alive connection told to close for a client waiting gives its
// place once its answer is out, though its own client keeps its end open:
// the newcomer is served at once, not when the lingering runs out.
void TestServiceLimits::closingConnectionGivesItsPlaceAtOnce()
{
    m_service->setConnectionLimits(1, 512);
    const QByteArray login = post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                  envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
    RawClient first(m_service->port());
    qint64 sent = 0;
    QVERIFY(QTest::qWaitFor([&] {
        sent = first.sendSome(login, sent);
        first.read();
        return first.received.contains("</soap:Envelope>");
    }, 10000));
    first.received.clear();
    Client newcomer(m_service->port());
    newcomer.send(login);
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

// A file larger than the budget of untaken answers is sent whole, from the
// disk, the service holding a piece or two of it at a time.
void TestServiceLimits::largeFileIsServedWhole()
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
void TestServiceLimits::stuckDownloadsHoldLittle()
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

// A refused request whose client goes on sending its body: the status
// arrives whole, then a FIN; what the client sent after is read and
// dropped, never left to turn the close into a reset.
void TestServiceLimits::refusedRequestIsToldAndClosedWithAFin_data()
{
    QTest::addColumn<qint64>("declared");
    QTest::addColumn<qint64>("inputBudget");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("too large") << qint64(99999999) << qint64(64 * 1024 * 1024) << QByteArray("413");
    QTest::newRow("over the budget") << qint64(3 * 1024 * 1024) << qint64(1024 * 1024) << QByteArray("503");
}

void TestServiceLimits::refusedRequestIsToldAndClosedWithAFin()
{
    QFETCH(qint64, declared);
    QFETCH(qint64, inputBudget);
    QFETCH(QByteArray, status);
    m_service->setInputBudget(inputBudget);
    // The client never closes: the service lets it go after this long.
    m_service->setLingerLimit(300);
    const QByteArray request = bodyHead(declared) + QByteArray(3 * 1024 * 1024, 'x');
    RawClient client(m_service->port());
    qint64 sent = 0;
    RawClient::End end = RawClient::Open;
    QVERIFY(waitUntil(
        [&] {
            sent = client.sendSome(request, sent);
            end = client.read();
            return end != RawClient::Open;
        },
        30000));
    QVERIFY2(client.received.startsWith("HTTP/1.1 " + status + ' '), client.received.left(200).constData());
    QVERIFY(client.received.contains("\r\nConnection: close\r\n"));
    QVERIFY2(end == RawClient::Fin, "closed with a reset");
    QTRY_COMPARE(m_service->load().connections, 0);
    Client next(m_service->port());
    QVERIFY(loginSucceeds(next));
}

// A connection closed for its silence is closed with a FIN, whatever it
// had begun.
void TestServiceLimits::idleConnectionIsClosedWithAFin_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing sent") << QByteArray();
    QTest::newRow("half a head") << QByteArray("GET /update/list HTTP/1.1\r\n");
    QTest::newRow("after an answer") << QByteArray("GET /thanks.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

void TestServiceLimits::idleConnectionIsClosedWithAFin()
{
    QFETCH(QByteArray, sent);
    m_service->setIdleLimit(300);
    RawClient client(m_service->port());
    QTRY_COMPARE(m_service->load().connections, 1);
    qint64 offset = 0;
    RawClient::End end = RawClient::Open;
    QVERIFY(waitUntil(
        [&] {
            offset = client.sendSome(sent, offset);
            end = client.read();
            return end != RawClient::Open;
        },
        10000));
    QVERIFY2(end == RawClient::Fin, "closed with a reset");
    QTRY_COMPARE(m_service->load().connections, 0);
}

QTEST_GUILESS_MAIN(TestServiceLimits)
#include "tst_servicelimits.moc"
