/*
 * Accepts loopback connections and reads each socket's bytes until takeHttpRequest finds a whole
 * request. It then either writes the answer set for that target and closes, or writes the head and
 * starts a timer on the socket that adds one piece every pause. A request's unfinished bytes live
 * in the socket's "buffer" property, so no map of sockets is kept. Sockets are children of the
 * server, and those children are what openConnections() counts.
 */
#include "EndlessHttpServer.h"

#include "CannedHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

EndlessHttpServer::EndlessHttpServer(const QByteArray &head, const QByteArray &piece, int pause, QObject *parent)
    : QObject(parent)
    , m_head(head)
    , m_piece(piece)
    , m_pause(pause)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Made a child so that openConnections() finds it through findChildren and it goes
            // away with the server.
            socket->setParent(this);
            socket->setProperty("buffer", QByteArray());
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
}

bool EndlessHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

quint16 EndlessHttpServer::port() const
{
    return m_server.serverPort();
}

void EndlessHttpServer::setAnswer(const QByteArray &path, const QByteArray &answer)
{
    m_answers.insert(path, answer);
}

qint64 EndlessHttpServer::written() const
{
    return m_written;
}

int EndlessHttpServer::openConnections() const
{
    int open = 0;
    for (const QTcpSocket *socket : findChildren<QTcpSocket *>()) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void EndlessHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    RecordedRequest request;
    const bool whole = takeHttpRequest(buffer, request);
    socket->setProperty("buffer", buffer);
    if (!whole)
        return;
    // Nothing more from this client is read, not even a second request: each connection gets one
    // answer.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (m_answers.contains(request.target)) {
        socket->write(m_answers.value(request.target));
        socket->disconnectFromHost();
        return;
    }
    sendEndlessly(socket);
}

void EndlessHttpServer::sendEndlessly(QTcpSocket *socket)
{
    socket->write(m_head);
    m_written += m_head.size();
    // The timer is the socket's child, so it stops only when the socket is deleted. It keeps
    // ticking on a socket that is closed but still alive, and the state check below makes those
    // ticks do nothing.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket] {
        // A client that reads no more gets no more: the socket's own buffer
        // stays small.
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 4 * m_piece.size())
            return;
        socket->write(m_piece);
        m_written += m_piece.size();
    });
    timer->start(m_pause);
}
