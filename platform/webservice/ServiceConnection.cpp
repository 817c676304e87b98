#include "ServiceConnection.h"

#include "WebServiceServer.h"

#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

ServiceConnection::ServiceConnection(QTcpSocket *socket, WebServiceServer *server, int idleLimitMs, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Qt stops taking bytes from the system once this much waits unread,
    // and the client's writes then wait in TCP.
    m_socket->setReadBufferSize(socketBufferSize);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleLimitMs);
    connect(&m_idle, &QTimer::timeout, this, &ServiceConnection::closeIdle);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServiceConnection::stirred);
    // Answers drained: the requests held back can be read now.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ServiceConnection::stirred);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_idle.start();
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        deleteLater();
    else if (m_socket->bytesAvailable() > 0)
        readRequests();
}

qint64 ServiceConnection::heldInput() const
{
    return m_reader.buffered() + m_socket->bytesAvailable();
}

qint64 ServiceConnection::heldOutput() const
{
    return m_socket->bytesToWrite();
}

bool ServiceConnection::isHeldBack() const
{
    return !m_closing && m_socket->bytesToWrite() >= maxUnsentOutput;
}

void ServiceConnection::stirred()
{
    m_idle.start();
    readRequests();
}

void ServiceConnection::readRequests()
{
    if (m_reading)
        return;
    m_reading = true;
    while (!m_closing) {
        HttpRequest request;
        while (!m_closing && m_socket->bytesToWrite() < maxUnsentOutput
               && m_reader.next(request) == HttpRequestReader::Ready) {
            QByteArray reply;
            if (!m_socket->peerAddress().isLoopback())
                reply = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            else
                reply = m_server->respond(request.headers, request.body);
            write(reply, !request.keepAlive);
        }
        if (m_closing)
            break;
        if (m_reader.state() == HttpRequestReader::Refused) {
            const QByteArray status = QByteArray::number(m_reader.refusalStatus()) + ' ' + m_reader.refusalReason();
            write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(status.size()) + "\r\n\r\n" + status,
                  true);
            break;
        }
        // Held back, or nothing more to read for the request in progress.
        if (m_socket->bytesToWrite() >= maxUnsentOutput || m_socket->bytesAvailable() <= 0)
            break;
        acknowledgeNow();
        m_reader.append(m_socket->read(socketBufferSize));
    }
    // After a refusal the rest of the stream means nothing; it is read
    // only so that the reply goes out before the connection closes.
    if (m_closing) {
        while (m_socket->bytesAvailable() > 0)
            m_socket->skip(m_socket->bytesAvailable());
    }
    m_reading = false;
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

// A client that neither sends nor takes anything holds a socket of a
// bounded number; its answers, if any, are given up.
void ServiceConnection::closeIdle()
{
    m_socket->abort();
    deleteLater();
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
