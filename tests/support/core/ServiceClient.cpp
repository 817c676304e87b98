/*
 * Talks to the service over one loopback socket. Every byte that arrives is appended to received,
 * and takeAnswer cuts whole answers off its front, so several answers on one connection come out
 * in order. login() builds a SOAP POST with scrambled credentials, and loggedIn() reads the
 * reply's Result element back through the same scrambler.
 */
#include "ServiceClient.h"

#include "LoopWait.h"
#include "ServiceEndpoint.h"
#include "TextScrambler.h"

#include <QHostAddress>
#include <QXmlStreamReader>

ServiceClient::ServiceClient(quint16 port)
{
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
}

void ServiceClient::send(const QByteArray &bytes)
{
    // The system completes the connection, whether or not the service has
    // taken it yet.
    if (socket.state() != QAbstractSocket::ConnectedState)
        socket.waitForConnected(10000);
    socket.write(bytes);
    socket.flush();
}

bool ServiceClient::takeAnswer(QByteArray &head, QByteArray &body)
{
    // An answer counts only with a Content-Length header; one without it never comes out here.
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    qint64 length = -1;
    for (const QByteArray &line : received.left(end).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // A head ending at 100 with a length of 20 needs 124 bytes received, and those 124 are cut.
    if (length < 0 || received.size() < end + 4 + length)
        return false;
    head = received.left(end);
    body = received.mid(end + 4, int(length));
    received.remove(0, end + 4 + int(length));
    return true;
}

bool ServiceClient::waitAnswer(QByteArray &head, QByteArray &body, int timeoutMs)
{
    // takeAnswer takes bytes from received only on success, so each pass of the loop tries again
    // with whatever has come in since.
    return waitUntil([&] { return takeAnswer(head, body); }, timeoutMs);
}

bool ServiceClient::closed() const
{
    return socket.state() == QAbstractSocket::UnconnectedState;
}

QByteArray ServiceClient::login()
{
    const QString operation = QStringLiteral("CheckUserAccountIsExistedToXml");
    const QString space = ServiceEndpoint().serviceNamespace();
    const TextScrambler scrambler;
    const QByteArray body
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">"
                         "<userid>%3</userid><userpwd>%4</userpwd></%1></soap:Body></soap:Envelope>")
              .arg(operation, space, scrambler.encodeWithKey(QStringLiteral("trial")),
                   scrambler.encodeWithKey(QStringLiteral("trial123")))
              .toUtf8();
    // Content-Length is the byte size of the UTF-8 body, not its count of characters.
    return "POST " + ServiceEndpoint::servicePath().toLatin1()
         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
         + (space + QLatin1Char('/') + operation).toUtf8() + "\"\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\n\r\n" + body;
}

bool ServiceClient::loggedIn(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    while (reader.readNextStartElement()) {
        // Only the first element whose name ends in Result is decoded and checked; later ones are
        // not looked at.
        if (reader.name().endsWith(QLatin1String("Result")))
            return TextScrambler().decodeWithKey(reader.readElementText()).contains(QLatin1String("<success>TRUE</success>"));
    }
    return false;
}
