#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A relay on a free loopback port between the updater and the local web
// service that passes everything through but the answer for one path: of
// that it passes the head and half the body, then holds the rest for as
// long as the relay lives. The picture of a download halfway is then taken
// however fast the machine or the service would have finished it.
class HoldingRelay : public QObject
{
public:
    // heldPath: the request's path, decoded ("/update/资料/训练素材.dat").
    HoldingRelay(quint16 servicePort, const QString &heldPath);
    ~HoldingRelay() override;

    bool listen();
    quint16 port() const;
    // Whether the held answer stands at its halfway point.
    bool isHolding() const;

private:
    struct Link;
    void accept();
    void fromClient(Link *link);
    void fromService(Link *link);
    void close(Link *link);

    quint16 m_servicePort;
    QByteArray m_heldPath;
    QTcpServer m_server;
    QList<Link *> m_links;
};
