// The client's reading of a whole reply: the input is the body of an HTTP
// 200 answer, served on loopback to a real SoapHttp, so that it passes the
// nesting check, the envelope reader, the deciphering and the result
// document, and then the readers the server windows use: the account check
// reads its rows, the courseware download the text, so every input is
// asked for twice, once in each form. Every call must end with exactly one
// answer of the client, never a crash or a hang.

#include "AccountReply.h"
#include "CoursewarePackage.h"
#include "FuzzCheck.h"
#include "PackageCheck.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Answers every request, once it is whole, with the current body.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                acknowledgeAtOnce(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray body;

private:
    // The client writes headers and body apart; a delayed acknowledgement
    // would hold its second write back for 40 ms on every call.
    static void acknowledgeAtOnce(QTcpSocket *socket)
    {
        const int on = 1;
        setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }

    void serve(QTcpSocket *socket)
    {
        acknowledgeAtOnce(socket);
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        const int headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : request.left(headerEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (request.size() < headerEnd + 4 + length)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

struct Harness
{
    Harness()
    {
        static int argc = 1;
        static char name[] = "fuzz_soapreply";
        static char *argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
        server = std::make_unique<LoopbackServer>();
        client = std::make_unique<SoapHttp>();
        client->setup(QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("http://fuzz.example.com/WebService"),
                      QStringLiteral("/WebService/ZodidAvodService200.asmx"));
    }

    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<SoapHttp> client;
};

// One call answered with the current body; the answer read as the window
// that asks in this form reads it.
void call(Harness &harness, const SoapXmlDocument::DataSetForm &form)
{
    int answers = 0;
    QEventLoop loop;
    const auto response = QObject::connect(
        harness.client.get(), &SoapHttp::signalSoapResponse, &loop, [&](SoapXmlDocument *document) {
            ++answers;
            if (!form.text) {
                FUZZ_CHECK(document->resultText.isEmpty(), "a form of rows keeps no text");
                const AccountReply reply = AccountReply::read(document->rows, harness.client->scrambler);
                FUZZ_CHECK(!reply.hasSpeedLevel || (reply.speedLevel >= 1 && reply.speedLevel <= speedLevelCount),
                           "a level is one of the table's");
                FUZZ_CHECK(!reply.hasPassword || !reply.password.isEmpty(),
                           "an empty password never replaces the stored one");
            } else {
                FUZZ_CHECK(document->rows.isEmpty(), "the text form keeps no rows");
                if (!document->resultText.isEmpty()) {
                    CoursewarePackage package;
                    readPackageChecked(package, document->resultText, harness.client->scrambler);
                }
            }
            loop.quit();
        });
    const auto fault = QObject::connect(harness.client.get(), &SoapHttp::signalFault, &loop, [&](const QString &) {
        ++answers;
        loop.quit();
    });
    harness.client->setDataSetForm(form);
    harness.client->sendRequest(QStringLiteral("CheckUserAccountIsExistedToXml"),
                                {{QStringLiteral("userid"), QStringLiteral("fuzz")}});
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] { FUZZ_CHECK(false, "every call is answered"); });
    hang.start(20000);
    loop.exec();
    hang.stop();
    // A second answer to the same call would be a fault of its own: the
    // answers are queued, so one more would come with the next events.
    QCoreApplication::processEvents();
    QObject::disconnect(response);
    QObject::disconnect(fault);
    FUZZ_CHECK(answers == 1, "exactly one answer to a call");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    harness.server->body = QByteArray(reinterpret_cast<const char *>(data), int(size));
    call(harness, AccountReply::form());
    call(harness, SoapXmlDocument::DataSetForm::wholeText());
    return 0;
}
