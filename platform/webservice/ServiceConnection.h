#pragma once

#include "HttpRequestReader.h"

#include <QObject>
#include <QTimer>

#include <deque>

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
// input held is the socket's buffer and one request, and the server bounds
// the requests of all connections together (reserveInput).
//
// And so is how long it holds them: a connection with no byte in either
// direction for the idle limit is closed; a request must be in whole
// within the request limit of its first byte (else 408 and close), and an
// answer must be taken within the answer limit of its writing (else the
// connection is dropped). Bytes trickling in or out keep the idle limit
// off, never the other two.
class ServiceConnection : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int idleMs;
        int requestMs;
        int answerMs;
    };

    // Takes the socket (made a child of this) and reads it from now on.
    ServiceConnection(QTcpSocket *socket, WebServiceServer *server, const Limits &limits, QObject *parent);

    // Bytes received and not yet answered, and answers not yet sent.
    qint64 heldInput() const;
    qint64 heldOutput() const;
    // Bytes of the request being read, held by its reader.
    qint64 heldRequest() const;
    // Whether reading waits for the answers to drain.
    bool isHeldBack() const;
    QString peer() const;
    // When the connection last finished something: was accepted, read a
    // whole request or had its answers taken (steady clock, ms). The one
    // whose business is oldest gives way first when the house is full.
    qint64 since() const;
    // Closing already: it holds its place only until its socket is gone.
    bool isClosing() const;

    // Dropped at once, nothing more said: its place goes to a newer
    // client, or its answers to other clients' budget. The caller deletes
    // the object.
    void evict();
    // Its request is given up to keep the requests of all connections
    // within their budget: 503 and close.
    void refuseForBudget();

    // A picture is about 30 KB, the largest answer of a call a few hundred:
    // a megabyte lets a pipelining client keep the line full.
    static constexpr qint64 maxUnsentOutput = 1024 * 1024;
    static constexpr qint64 socketBufferSize = 256 * 1024;
    // What the system may take of our answers beyond what Qt holds: so
    // that a client that does not read is seen not to take its answer,
    // and loopback still runs at full speed.
    static constexpr int systemSendBuffer = 256 * 1024;

    static qint64 now();

private:
    // Bytes came in or went out: the connection is alive, and requests
    // held back may be read now.
    void stirred();
    void taken(qint64 bytes);
    void readRequests();
    void write(QByteArray reply, bool closeAfter, bool http10KeepAlive = false);
    void writeStatus(int status, const QByteArray &reason);
    void acknowledgeNow();
    void closeIdle();
    void reset();
    void requestTimedOut();
    void answerTimedOut();
    void watchRequest();
    void watchAnswers();

    QTcpSocket *m_socket;
    WebServiceServer *m_server;
    HttpRequestReader m_reader;
    Limits m_limits;
    QTimer m_idle;
    QTimer m_requestDeadline;
    QTimer m_answerDeadline;
    // The end of each answer not yet taken, counted in bytes written since
    // the connection opened, with when it was written.
    struct Pending
    {
        qint64 end;
        qint64 writtenAt;
    };
    std::deque<Pending> m_pending;
    qint64 m_queued = 0;
    qint64 m_taken = 0;
    qint64 m_since;
    QString m_peer;
    bool m_closing = false;
    bool m_evicted = false;
    bool m_reading = false;
};
