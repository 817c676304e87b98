#pragma once

// Clients of the local web service for the tests that abuse it on real
// loopback sockets (tst_servicelimits, tst_servicedeadlines,
// tst_servicebudgets, tst_serviceanswers, tst_servicememory,
// tst_servicecrowd), and the fixture each runs on: a service of its own
// on a fresh copy of a data folder seeded once.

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

inline QString serviceNamespace()
{
    return ServiceEndpoint().serviceNamespace();
}

inline QByteArray envelope(const QString &operation, const Args &args)
{
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">")
                       .arg(operation, serviceNamespace());
    for (const auto &arg : args)
        body += QStringLiteral("<%1>%2</%1>").arg(arg.first, TextScrambler().encodeWithKey(arg.second));
    body += QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(operation);
    return body.toUtf8();
}

inline QByteArray post(const QString &operation, const QByteArray &body)
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
         + (serviceNamespace() + QLatin1Char('/') + operation).toUtf8() + "\"\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

inline const Args trialLogin{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};

// The deciphered result of a SOAP answer, or nothing.
inline QString resultOf(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (reader.readNextStartElement()) {
        if (reader.name().endsWith(QLatin1String("Result")))
            return TextScrambler().decodeWithKey(reader.readElementText());
    }
    return QString();
}

// The trainer's login: a small call, sent whole.
inline QByteArray loginCall()
{
    return post(QStringLiteral("CheckUserAccountIsExistedToXml"),
                envelope(QStringLiteral("CheckUserAccountIsExistedToXml"), trialLogin));
}

// Sends a call and waits for its answer: 200 and a success.
inline bool callSucceeds(Client &client, const QByteArray &call, int timeoutMs)
{
    client.send(call);
    int status = 0;
    QByteArray body;
    if (!client.waitReply(status, body, timeoutMs))
        return false;
    return status == 200 && resultOf(body).contains(QLatin1String("<success>TRUE</success>"));
}

inline bool loginSucceeds(Client &client, int timeoutMs = 30000)
{
    return callSucceeds(client, loginCall(), timeoutMs);
}

inline QByteArray uploadEnvelope(int dataChars)
{
    return envelope(QStringLiteral("ReceiveUpLoadDataToXml"),
                    {{QStringLiteral("userid"), QStringLiteral("trial")},
                     {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                     {QStringLiteral("dictid"), QStringLiteral("1")},
                     {QStringLiteral("speedlevel"), QStringLiteral("3")},
                     {QStringLiteral("trainDataString"), QString(dataChars, QLatin1Char('7'))}});
}

// An upload too long to be read at once from a waiting client's first
// bytes (past WebServiceServer::wholeAtOnce): it needs a place.
inline QByteArray uploadNeedingAPlace()
{
    return post(QStringLiteral("ReceiveUpLoadDataToXml"), uploadEnvelope(100 * 1000));
}

inline bool uploadSucceeds(Client &client, int timeoutMs = 30000)
{
    return callSucceeds(client, uploadNeedingAPlace(), timeoutMs);
}

// Bytes the allocator has handed out and not had back: what the process
// holds, whatever the allocator keeps of what was freed.
inline qint64 allocatedKb()
{
    return allocatedBytes() / 1024;
}

// The head of the first reply received, in lower case, taken off with
// nothing after it (a HEAD or 100 answer has no body).
inline bool takeHead(QByteArray &received, QByteArray &head)
{
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    head = received.left(end + 4).toLower();
    received.remove(0, end + 4);
    return true;
}


// The head of a call declaring a body of size bytes, no XML: refused, or
// answered with a fault once the body is read.
inline QByteArray bodyHead(qint64 size)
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
        m_client->send(loginCall());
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
        m_client->send(loginCall());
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
    // Under sh so that the child can be given a smaller open-file limit:
    // soft and hard, or (softOnly) the soft one alone.
    bool start(const QString &dataDir, const QStringList &options = QStringList(), int openFiles = 0,
               bool softOnly = false)
    {
        QStringList words{QStringLiteral(WEBSERVICE_PATH), QStringLiteral("--data"), dataDir, QStringLiteral("--port"),
                          QStringLiteral("0")};
        words += options;
        QString command = QStringLiteral("exec");
        for (const QString &word : words)
            command += QStringLiteral(" '") + word + QLatin1Char('\'');
        if (openFiles > 0)
            command = QStringLiteral("ulimit %1 %2 && ").arg(softOnly ? QStringLiteral("-S -n") : QStringLiteral("-n")).arg(openFiles) + command;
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


// A service in process for each test, on a copy of a folder seeded once
// (the seed writes each of its files through to the disk, which a busy
// disk makes slow). The test classes derive from it; QtTest runs its
// slots around theirs.
class ServiceTest : public QObject
{
    Q_OBJECT

protected:
    // The service of the test about to run was started: settings that
    // every test of a class shares.
    virtual void started() {}

    QString freshDataDir(const QString &name) const
    {
        return copyFolder(m_seeded.path(), m_dir->filePath(name));
    }

    QTemporaryDir m_seeded;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(ServiceStore::seed(m_seeded.path(), &why), qPrintable(why));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<WebServiceServer>(freshDataDir(QStringLiteral("service")));
        QVERIFY(m_service->start());
        QVERIFY(m_service->isReady());
        m_service->operations().setRecording(true);
        started();
    }

    void cleanup()
    {
        m_service.reset();
        m_dir.reset();
    }
};
