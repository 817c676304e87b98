#include "HoldingRelay.h"

#include <QHostAddress>
#include <QTcpSocket>

// One connection of the updater and its own to the service.
struct HoldingRelay::Link
{
    QTcpSocket *client = nullptr;
    QTcpSocket *service = nullptr;
    QByteArray request; // what the client sent, until the held request is seen
    bool heldAnswer = false; // the service's bytes from now on answer the held request
    QByteArray head;         // of the held answer, until it is whole
    qint64 bodyLeftToPass = -1; // of the held answer; -1 while its head is incomplete
    bool holding = false;
};

HoldingRelay::HoldingRelay(quint16 servicePort, const QString &heldPath)
    : m_servicePort(servicePort)
    , m_heldPath(heldPath.toUtf8())
{
    connect(&m_server, &QTcpServer::newConnection, this, &HoldingRelay::accept);
}

HoldingRelay::~HoldingRelay()
{
    for (Link *link : qAsConst(m_links)) {
        // Ended here: no signal of theirs comes back to a relay half gone.
        link->client->disconnect(this);
        link->service->disconnect(this);
        link->client->abort();
        link->service->abort();
        delete link->client;
        delete link->service;
        delete link;
    }
}

bool HoldingRelay::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

quint16 HoldingRelay::port() const
{
    return m_server.serverPort();
}

bool HoldingRelay::isHolding() const
{
    for (const Link *link : m_links) {
        if (link->holding)
            return true;
    }
    return false;
}

void HoldingRelay::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        client->setParent(nullptr);
        link->service = new QTcpSocket;
        // Bytes held are left with the service rather than read into memory.
        link->service->setReadBufferSize(256 * 1024);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { fromClient(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { close(link); });
        connect(link->service, &QTcpSocket::readyRead, this, [this, link] { fromService(link); });
        connect(link->service, &QTcpSocket::connected, this, [this, link] { fromClient(link); });
        connect(link->service, &QTcpSocket::disconnected, this, [this, link] {
            fromService(link);
            if (!link->holding)
                link->client->disconnectFromHost();
        });
        link->service->connectToHost(QHostAddress::LocalHost, m_servicePort);
    }
}

void HoldingRelay::fromClient(Link *link)
{
    if (link->service->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray bytes = link->client->readAll();
    if (!link->heldAnswer) {
        link->request += bytes;
        // Requests follow one another on a connection, each answered before
        // the next is sent: the answer after the held request's line is its.
        for (const QByteArray &line : link->request.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 3 && QByteArray::fromPercentEncoding(parts.at(1)) == m_heldPath) {
                link->heldAnswer = true;
                break;
            }
        }
        if (!link->heldAnswer && link->request.endsWith("\r\n\r\n"))
            link->request.clear();
    }
    link->service->write(bytes);
}

void HoldingRelay::fromService(Link *link)
{
    if (link->holding)
        return;
    if (!link->heldAnswer) {
        link->client->write(link->service->readAll());
        return;
    }
    if (link->bodyLeftToPass < 0) {
        link->head += link->service->readAll();
        const int end = link->head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : link->head.left(end).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        const QByteArray body = link->head.mid(end + 4);
        link->bodyLeftToPass = length / 2;
        const QByteArray passed = body.left(int(qMin<qint64>(body.size(), link->bodyLeftToPass)));
        link->client->write(link->head.left(end + 4) + passed);
        link->bodyLeftToPass -= passed.size();
        link->head = body.mid(passed.size());
    }
    if (link->bodyLeftToPass > 0) {
        const QByteArray bytes = link->service->read(link->bodyLeftToPass);
        link->client->write(bytes);
        link->bodyLeftToPass -= bytes.size();
    }
    if (link->bodyLeftToPass == 0)
        link->holding = true;
}

void HoldingRelay::close(Link *link)
{
    if (!m_links.removeOne(link))
        return;
    link->service->disconnect(this);
    link->service->abort();
    link->client->disconnect(this);
    link->client->deleteLater();
    link->service->deleteLater();
    delete link;
}
