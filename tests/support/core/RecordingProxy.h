#pragma once

#include "CannedHttpServer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A plain HTTP proxy on a free loopback port that records every request it
// carries (target as a whole URL, headers such as "proxy-authorization")
// and forwards it to its host, so tests can tell whether a client went
// through the proxy and with which credentials.
//
//   RecordingProxy proxy;
//   QVERIFY(proxy.listen());
//   ProgramConfig::setValue("PROXY/Enable", 1);
//   ProgramConfig::setValue("PROXY/Host", "127.0.0.1");
//   ProgramConfig::setValue("PROXY/Port", proxy.port());
//   ... make the call ...
//   QTRY_COMPARE(proxy.requests().size(), 1);
//
// CONNECT (tunnels) is refused with 405; every connection carries one request.
class RecordingProxy : public QObject
{
    Q_OBJECT

public:
    explicit RecordingProxy(QObject *parent = nullptr);

    bool listen();
    quint16 port() const;
    QList<RecordedRequest> requests() const;
    void clearRequests();

signals:
    void requestReceived();

private:
    void readFrom(QTcpSocket *client);
    void forward(QTcpSocket *client, const RecordedRequest &request);

    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    // Last, so it goes first: its open connections die with it and their
    // clean-up still finds the members above.
    QTcpServer m_server;
};
