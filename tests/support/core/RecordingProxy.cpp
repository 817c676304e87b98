/*
 * Accepts loopback connections and collects each one's bytes in m_buffers until takeHttpRequest
 * yields a request, which is recorded, signalled and forwarded. Forwarding turns the whole-URL
 * target into a path, drops proxy and connection headers, and adds "connection: close". It then
 * opens an upstream socket that is the client's child. Whatever upstream sends is copied to the
 * client, and upstream closing closes the client. Client sockets delete themselves on disconnect,
 * and their buffers go with them.
 */
#include "RecordingProxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

RecordingProxy::RecordingProxy(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Keyed by the pointer, so the entry must go before a later socket can take the same
            // address.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

bool RecordingProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingProxy::port() const
{
    return m_server.serverPort();
}

QList<RecordedRequest> RecordingProxy::requests() const
{
    return m_requests;
}

void RecordingProxy::clearRequests()
{
    m_requests.clear();
}

void RecordingProxy::readFrom(QTcpSocket *client)
{
    QByteArray &buffer = m_buffers[client];
    buffer += client->readAll();
    RecordedRequest request;
    if (!takeHttpRequest(buffer, request))
        return;
    // Only the first request of a connection is carried.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    m_requests.append(request);
    emit requestReceived();
    forward(client, request);
}

void RecordingProxy::forward(QTcpSocket *client, const RecordedRequest &request)
{
    const QUrl url(QString::fromLatin1(request.target));
    if (request.method == "CONNECT" || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    QByteArray head = request.method + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
    if (!head.contains(" /"))
        head = request.method + " /" + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        if (it.key().startsWith("proxy-") || it.key() == "connection" || it.key() == "keep-alive")
            continue;
        head += it.key() + ": " + it.value() + "\r\n";
    }
    head += "connection: close\r\n\r\n";

    auto *upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, upstream, [upstream, head, request] {
        upstream->write(head + request.body);
    });
    // These run in the client's context, so they stop once the client is deleted.
    connect(upstream, &QTcpSocket::readyRead, client, [upstream, client] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [upstream, client] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    });
    connect(upstream, &QAbstractSocket::errorOccurred, client, [upstream, client](QAbstractSocket::SocketError error) {
        // A closing peer is left to disconnected. A 502 goes out only while upstream is not
        // connected, as when the host refuses or cannot be reached.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        if (upstream->state() != QAbstractSocket::ConnectedState) {
            client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
        }
    });
    upstream->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}
