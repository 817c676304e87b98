#include "ServiceConnection.h"

#include "WebServiceServer.h"

#include <QTcpSocket>

#include <chrono>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

ServiceConnection::ServiceConnection(QTcpSocket *socket, WebServiceServer *server, const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
    , m_limits(limits)
    , m_since(now())
    , m_peer(socket->peerAddress().toString())
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, systemSendBuffer);
    // Qt stops taking bytes from the system once this much waits unread,
    // and the client's writes then wait in TCP.
    m_socket->setReadBufferSize(socketBufferSize);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleMs);
    m_requestDeadline.setSingleShot(true);
    m_answerDeadline.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ServiceConnection::closeIdle);
    connect(&m_requestDeadline, &QTimer::timeout, this, &ServiceConnection::requestTimedOut);
    connect(&m_answerDeadline, &QTimer::timeout, this, &ServiceConnection::answerTimedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServiceConnection::stirred);
    // Answers drained: the requests held back can be read now.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ServiceConnection::taken);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_idle.start();
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        deleteLater();
    else if (m_socket->bytesAvailable() > 0)
        readRequests();
}

qint64 ServiceConnection::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 ServiceConnection::heldInput() const
{
    return m_reader.buffered() + m_socket->bytesAvailable();
}

qint64 ServiceConnection::heldOutput() const
{
    return m_evicted ? 0 : m_socket->bytesToWrite();
}

qint64 ServiceConnection::heldRequest() const
{
    return m_reader.buffered();
}

bool ServiceConnection::isHeldBack() const
{
    return !m_closing && m_socket->bytesToWrite() >= maxUnsentOutput;
}

QString ServiceConnection::peer() const
{
    return m_peer;
}

qint64 ServiceConnection::since() const
{
    return m_since;
}

bool ServiceConnection::isClosing() const
{
    return m_closing;
}

void ServiceConnection::stirred()
{
    m_idle.start();
    readRequests();
}

void ServiceConnection::taken(qint64 bytes)
{
    m_taken += bytes;
    bool done = false;
    while (!m_pending.empty() && m_pending.front().end <= m_taken) {
        m_pending.pop_front();
        done = true;
    }
    if (done && m_pending.empty())
        m_since = now();
    watchAnswers();
    stirred();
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
            m_since = now();
            m_requestDeadline.stop();
            QByteArray reply;
            if (!m_socket->peerAddress().isLoopback())
                reply = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            else
                reply = m_server->respond(request.headers, request.body);
            if (!m_server->reserveOutput(this, reply.size())) {
                writeStatus(503, "Service Unavailable");
                break;
            }
            write(reply, !request.keepAlive, request.http10);
        }
        if (m_closing)
            break;
        if (m_reader.state() == HttpRequestReader::Refused) {
            writeStatus(m_reader.refusalStatus(), m_reader.refusalReason());
            break;
        }
        // The head is in and asked to be let go on with its body.
        if (m_reader.takeContinue())
            write("HTTP/1.1 100 Continue\r\n\r\n", false);
        // Held back, or nothing more to read for the request in progress.
        if (m_socket->bytesToWrite() >= maxUnsentOutput || m_socket->bytesAvailable() <= 0)
            break;
        acknowledgeNow();
        const qint64 size = qMin(m_socket->bytesAvailable(), socketBufferSize);
        if (!m_server->reserveInput(this, size)) {
            refuseForBudget();
            break;
        }
        m_reader.append(m_socket->read(size));
    }
    // After a refusal the rest of the stream means nothing; it is read
    // only so that the reply goes out before the connection closes.
    if (m_closing) {
        while (m_socket->bytesAvailable() > 0)
            m_socket->skip(m_socket->bytesAvailable());
    }
    watchRequest();
    m_reading = false;
}

// The clock of a request runs from its first byte to its last, except
// while the connection waits for its own answers to drain: that wait is
// the answers' deadline.
void ServiceConnection::watchRequest()
{
    if (m_closing || !m_reader.inRequest() || m_socket->bytesToWrite() >= maxUnsentOutput)
        m_requestDeadline.stop();
    else if (!m_requestDeadline.isActive())
        m_requestDeadline.start(m_limits.requestMs);
}

void ServiceConnection::watchAnswers()
{
    if (m_pending.empty()) {
        m_answerDeadline.stop();
        return;
    }
    m_answerDeadline.start(int(qBound<qint64>(0, m_pending.front().writtenAt + m_limits.answerMs - now(), m_limits.answerMs)));
}

void ServiceConnection::write(QByteArray reply, bool closeAfter, bool http10)
{
    const int endOfStatus = reply.indexOf("\r\n");
    if (endOfStatus >= 0 && !reply.startsWith("HTTP/1.1 1")) {
        // Every final answer says when it was made (clients and caches
        // date what they keep by it).
        QByteArray fields = "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
        // A 1.0 client that asked to keep the connection is told it stays;
        // otherwise it waits for a close that never comes.
        if (closeAfter || http10)
            fields += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        reply.insert(endOfStatus + 2, fields);
    }
    m_socket->write(reply);
    m_queued += reply.size();
    m_pending.push_back({m_queued, now()});
    watchAnswers();
    if (closeAfter) {
        m_closing = true;
        m_reader.release();
        m_requestDeadline.stop();
        // Closes once every byte of the reply has gone out.
        m_socket->disconnectFromHost();
    }
}

void ServiceConnection::writeStatus(int status, const QByteArray &reason)
{
    const QByteArray text = QByteArray::number(status) + ' ' + reason;
    write("HTTP/1.1 " + text + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
              + QByteArray::number(text.size()) + "\r\n\r\n" + text,
          true);
}

// Dropped with a reset: what the system still holds for the client is let
// go too, where a plain close would go on sending it to a client that
// takes it a byte at a time.
void ServiceConnection::reset()
{
#ifdef Q_OS_LINUX
    const struct linger now = {1, 0};
    if (m_socket->socketDescriptor() >= 0)
        setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
#endif
    m_socket->abort();
}

void ServiceConnection::evict()
{
    m_closing = true;
    m_evicted = true;
    m_reader.release();
    m_idle.stop();
    m_requestDeadline.stop();
    m_answerDeadline.stop();
    reset();
}

void ServiceConnection::refuseForBudget()
{
    if (m_closing)
        return;
    m_reader.refuse(503, "Service Unavailable");
    writeStatus(503, "Service Unavailable");
}

// The client trickles its request, or never sends its end: told so, and
// closed.
void ServiceConnection::requestTimedOut()
{
    if (m_closing || !m_reader.inRequest())
        return;
    m_reader.refuse(408, "Request Timeout");
    writeStatus(408, "Request Timeout");
}

// The client does not take its answers: nothing more can be said to it.
void ServiceConnection::answerTimedOut()
{
    closeIdle();
}

// A client that neither sends nor takes anything holds a socket of a
// bounded number; its answers, if any, are given up.
void ServiceConnection::closeIdle()
{
    m_closing = true;
    m_reader.release();
    reset();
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
