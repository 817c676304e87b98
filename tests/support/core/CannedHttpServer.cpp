/*
 * Scripted HTTP answers on loopback. Bytes from each socket collect in a per-socket buffer until
 * takeHttpRequest cuts off a whole request, which is recorded and answered before requestReceived
 * is emitted. answer() closes after a full reply, aborts for Drop, or for Hold keeps the unsent
 * body in m_held until releaseHeld or dropHeld.
 */
#include "CannedHttpServer.h"

#include <QTcpSocket>

CannedReply CannedReply::ok(const QByteArray &body, const QByteArray &contentType)
{
    CannedReply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

CannedReply CannedReply::error(int status, const QByteArray &reason, const QByteArray &body,
                               const QByteArray &contentType)
{
    CannedReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

CannedReply CannedReply::dropped()
{
    CannedReply reply;
    reply.mode = Drop;
    return reply;
}

bool takeHttpRequest(QByteArray &buffer, RecordedRequest &request)
{
    // Nothing is parsed until the blank line ending the headers has arrived.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting on bare newlines and then trimming removes the carriage returns.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    RecordedRequest parsed;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    parsed.method = first.value(0);
    parsed.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines with no colon, or a colon first, are skipped, and a repeated header keeps its last
        // value.
        if (colon > 0)
            parsed.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or non-numeric Content-Length reads as 0, giving no body. With headers ending at
    // index 34 and Content-Length 3, the request is complete only once the buffer holds 41 bytes.
    const int length = parsed.headers.value("content-length").toInt();
    if (buffer.size() < end + 4 + length)
        return false;
    parsed.body = buffer.mid(end + 4, length);
    // Only this request's bytes leave the buffer, and anything after them stays.
    buffer.remove(0, end + 4 + length);
    request = parsed;
    return true;
}

CannedHttpServer::CannedHttpServer(QObject *parent)
    : QObject(parent)
{
    m_fallback = CannedReply::error(404, "Not Found");
    // Sockets delete themselves on disconnect, and each buffer is dropped when its socket is
    // destroyed, so m_buffers keeps no stale keys.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

CannedHttpServer::~CannedHttpServer()
{
    dropHeld();
}

bool CannedHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 CannedHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl CannedHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void CannedHttpServer::enqueue(const CannedReply &reply)
{
    m_queue.enqueue(reply);
}

void CannedHttpServer::setRoute(const QByteArray &path, const CannedReply &reply)
{
    m_routes.insert(path, reply);
}

void CannedHttpServer::setFallback(const CannedReply &reply)
{
    m_fallback = reply;
}

QList<RecordedRequest> CannedHttpServer::requests() const
{
    return m_requests;
}

void CannedHttpServer::clearRequests()
{
    m_requests.clear();
}

int CannedHttpServer::heldCount() const
{
    int count = 0;
    // QPointer turns null once a held socket is deleted, so only live connections count.
    for (const Held &held : m_held)
        count += held.socket ? 1 : 0;
    return count;
}

void CannedHttpServer::releaseHeld()
{
    // The list is copied and emptied before any socket is touched, so a second call finds nothing.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &entry : held) {
        if (!entry.socket)
            continue;
        entry.socket->write(entry.rest);
        entry.socket->disconnectFromHost();
    }
}

void CannedHttpServer::dropHeld()
{
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &entry : held) {
        if (entry.socket)
            entry.socket->abort();
    }
}

void CannedHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    if (!takeHttpRequest(buffer, request))
        return;
    m_requests.append(request);
    answer(socket, request);
    // Emitted after recording and answering, so a handler already sees the request in requests().
    emit requestReceived();
}

void CannedHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    QByteArray path = request.target;
    const int query = path.indexOf('?');
    // The query is cut only for the lookup: "/update/list?a=1" takes the "/update/list" route,
    // while the recorded target keeps the query.
    if (query >= 0)
        path.truncate(query);
    CannedReply reply = m_fallback;
    // A matching route leaves the queue untouched, so only a request without a route consumes a
    // queued reply.
    if (m_routes.contains(path))
        reply = m_routes.value(path);
    else if (!m_queue.isEmpty())
        reply = m_queue.dequeue();

    if (reply.mode == CannedReply::Drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // -2 sends no Content-Length, -1 sends the body's size, and any other value is sent as given.
    if (reply.contentLength != -2) {
        const qint64 length = reply.contentLength >= 0 ? reply.contentLength : reply.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: close\r\n\r\n";

    if (reply.mode == CannedReply::Hold) {
        // With heldBytes 10 and a 25-byte body, 10 bytes go now and 15 wait while the connection
        // stays open.
        socket->write(head + reply.body.left(reply.heldBytes));
        m_held.append({socket, reply.body.mid(reply.heldBytes)});
        return;
    }
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}
