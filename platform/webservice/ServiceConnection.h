#pragma once

#include "HttpRequestReader.h"

#include <QObject>

class QTcpSocket;
class WebServiceServer;

// One client connection of the service. Everything a request needs while
// it arrives (head, body, what is left over for the next one) lives here,
// one object per socket, made when the client connects and deleted with
// its socket; so no request ever meets another connection's bytes.
// Requests are answered in the order they came, each as soon as its last
// byte is in; a refused request is answered with its status and the
// connection is closed.
class ServiceConnection : public QObject
{
    Q_OBJECT

public:
    // Takes the socket (made a child of this) and reads it from now on.
    ServiceConnection(QTcpSocket *socket, WebServiceServer *server, QObject *parent);

private:
    void readRequests();
    void write(QByteArray reply, bool closeAfter);
    void acknowledgeNow();

    QTcpSocket *m_socket;
    WebServiceServer *m_server;
    HttpRequestReader m_reader;
    bool m_closing = false;
};
