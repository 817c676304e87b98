#include "ServiceConnection.h"

#include "WebServiceServer.h"

#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

ServiceConnection::ServiceConnection(QTcpSocket *socket, WebServiceServer *server, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Bytes are taken from the socket as they come; a bounded buffer keeps
    // a client that floods from filling memory before they are looked at.
    m_socket->setReadBufferSize(256 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServiceConnection::readRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        deleteLater();
    else if (m_socket->bytesAvailable() > 0)
        readRequests();
}

void ServiceConnection::readRequests()
{
    while (m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(256 * 1024);
        // After a refusal the rest of the stream means nothing; it is read
        // only so that the reply goes out before the connection closes.
        if (m_closing)
            continue;
        acknowledgeNow();
        m_reader.append(bytes);
        HttpRequest request;
        while (!m_closing && m_reader.next(request) == HttpRequestReader::Ready) {
            QByteArray reply;
            if (!m_socket->peerAddress().isLoopback())
                reply = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            else
                reply = m_server->respond(request.headers, request.body);
            write(reply, !request.keepAlive);
        }
        if (!m_closing && m_reader.state() == HttpRequestReader::Refused) {
            const QByteArray status = QByteArray::number(m_reader.refusalStatus()) + ' ' + m_reader.refusalReason();
            write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(status.size()) + "\r\n\r\n" + status,
                  true);
        }
    }
}

void ServiceConnection::write(QByteArray reply, bool closeAfter)
{
    if (closeAfter) {
        const int endOfStatus = reply.indexOf("\r\n");
        if (endOfStatus >= 0)
            reply.insert(endOfStatus + 2, "Connection: close\r\n");
    }
    m_socket->write(reply);
    if (closeAfter) {
        m_closing = true;
        // Closes once every byte of the reply has gone out.
        m_socket->disconnectFromHost();
    }
}

// Clients send the head and the body of a POST in two writes; the second
// waits (Nagle) until the first is acknowledged, and a delayed ACK would
// hold every call for about 40 ms.
void ServiceConnection::acknowledgeNow()
{
#ifdef Q_OS_LINUX
    const int one = 1;
    setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
}
