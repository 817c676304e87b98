#pragma once

#include "HttpRequestReader.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;
class WebServiceServer;

// One client connection of the service. Everything a request needs while
// it arrives (head, body, what is left over for the next one) lives here,
// one object per socket, made when the client connects and deleted with
// its socket; so no request ever meets another connection's bytes.
// Requests are answered in the order they came, each as soon as its last
// byte is in; a refused request is answered with its status and the
// connection is closed.
//
// What one connection holds is bounded: while maxUnsentOutput bytes of
// answers wait to be sent, no further request is read (the client that
// does not read its answers is held back by TCP, not by our memory); the
// input held is the socket's buffer and one request. A connection with no
// byte in either direction for idleLimitMs is closed.
class ServiceConnection : public QObject
{
    Q_OBJECT

public:
    // Takes the socket (made a child of this) and reads it from now on.
    ServiceConnection(QTcpSocket *socket, WebServiceServer *server, int idleLimitMs, QObject *parent);

    // Bytes received and not yet answered, and answers not yet sent.
    qint64 heldInput() const;
    qint64 heldOutput() const;
    // Whether reading waits for the answers to drain.
    bool isHeldBack() const;

    // A picture is about 30 KB, the largest answer of a call a few hundred:
    // a megabyte lets a pipelining client keep the line full.
    static constexpr qint64 maxUnsentOutput = 1024 * 1024;
    static constexpr qint64 socketBufferSize = 256 * 1024;

private:
    // Bytes came in or went out: the connection is alive, and requests
    // held back may be read now.
    void stirred();
    void readRequests();
    void write(QByteArray reply, bool closeAfter);
    void acknowledgeNow();
    void closeIdle();

    QTcpSocket *m_socket;
    WebServiceServer *m_server;
    HttpRequestReader m_reader;
    QTimer m_idle;
    bool m_closing = false;
    bool m_reading = false;
};
