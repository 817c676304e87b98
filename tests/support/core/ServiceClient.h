#pragma once

#include <QByteArray>
#include <QTcpSocket>

// A client of the local web service on a bare loopback socket: a test
// decides what goes out when, and takes the answers off whole, in the
// order they came.
//
//   ServiceClient client(service.port());
//   client.send("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + ServiceClient::login());
//   QVERIFY(client.waitAnswer(head, body));   // the list's, then the login's
class ServiceClient
{
public:
    explicit ServiceClient(quint16 port);

    void send(const QByteArray &bytes);
    // The first whole answer received (its length given), taken off; its
    // head without the blank line.
    bool takeAnswer(QByteArray &head, QByteArray &body);
    bool waitAnswer(QByteArray &head, QByteArray &body, int timeoutMs = 10000);
    bool closed() const;

    // The whole request of the trial account's login, and whether a body
    // answers it with success.
    static QByteArray login();
    static bool loggedIn(const QByteArray &body);

    QTcpSocket socket;
    QByteArray received;
};
