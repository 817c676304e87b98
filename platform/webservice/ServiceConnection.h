#pragma once

#include "HttpRequestReader.h"
#include "WebServiceServer.h"

#include <QFile>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>



class QTcpSocket;

// One client connection of the service. Everything a request needs while
// it arrives (head, body, what is left over for the next one) lives here,
// one object per socket, made when the client connects and deleted with
// its socket; so no request ever meets another connection's bytes.
// Requests are answered in the order they came, each as soon as its last
// byte is in; a refused request is answered with its status and the
// connection is closed: once the answer is out, our side is shut (a FIN),
// and what the client still sends is read and dropped until it closes too
// (at most the linger limit), so that the answer is not lost to a reset.
//
// What one connection holds is bounded: while maxUnsentOutput bytes of
// answers wait to be sent, no further request is read (the client that
// does not read its answers is held back by TCP, not by our memory); the
// input held is the socket's buffer and one request, and the server bounds
// the requests of all connections together (reserveInput). A file is read
// from the disk a piece at a time as the client takes what was sent, and
// no further request is read until the file is all sent.
//
// And so is how long it holds them: a connection with no byte in either
// direction for the idle limit is closed; a request must be in whole
// within the request limit of its first byte (else 408 and close), and an
// answer must be taken within the answer limit of its writing (else the
// connection is dropped). Bytes trickling in or out keep the idle limit
// off, never the other two. A connection closed for being idle, or for a
// newcomer while it has nothing in progress, is closed with a FIN, what it
// was sent read first; one dropped is reset.
class ServiceConnection : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int idleMs;
        int requestMs;
        int answerMs;
        int lingerMs = WebServiceServer::defaultLingerLimitMs;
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

    // How readily it gives its place to a newcomer: 0 closing, its last
    // answer all handed to the system,
    // 1 nothing in progress for a second, 2 its request or answers moving
    // slower than WebServiceServer::soundPace for a second, -1 never
    // (moving at a sound pace, or just begun or ended).
    int giveWayRank(qint64 at) const;
    // Closed for a newcomer: with a FIN when nothing is in progress (or
    // all it had to say is with the system), else reset. The caller deletes the object.
    void giveWay();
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
    // A file is read this much at a time, a piece whenever less than that
    // waits to go out.
    static constexpr qint64 filePiece = 64 * 1024;
    // A connection is judged for giving way no sooner than this after its
    // business began, or ended (a keep-alive client between two calls is
    // not idle).
    static constexpr qint64 judgedAfterMs = 1000;

    static qint64 now();

private:
    // Bytes came in or went out: the connection is alive, and requests
    // held back may be read now.
    void stirred();
    void taken();
    void drained();
    void readRequests();
    // An answer still being made (WebServiceServer::Answer::later) is
    // awaited, ahead of every later request: false for an answer at hand.
    bool awaitLater(WebServiceServer::Answer &answer, const HttpRequest &request);
    bool laterIsReady() const;
    WebServiceServer::Answer takeLater(HttpRequest &request);
    void send(const WebServiceServer::Answer &answer, bool closeAfter, bool http10);
    // A head whose body follows from a file (fileFollows) says a close to
    // come, which begins once the file is out.
    void write(QByteArray reply, bool closeAfter, bool http10KeepAlive = false, bool fileFollows = false);
    // The next pieces of the file being sent, as far as the socket has room.
    void pump();
    // After the last answer: our side is shut once it is out.
    void beginClose();
    void shutDownOnceWritten();
    // Reads and drops what the client sent.
    void dropInput();
    bool heldBack() const;
    bool inProgress() const;
    // Bytes of its business went in or out (for its pace).
    void moved(qint64 bytes);
    void settle();
    void writeStatus(int status, const QByteArray &reason);
    void acknowledgeNow();
    void closeIdle();
    void closeQuietly();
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
    QTimer m_linger;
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
    qint64 m_stirredAt = 0;
    QString m_peer;
    bool m_closing = false;
    bool m_evicted = false;
    bool m_reading = false;
    bool m_shutDown = false;
    // The file being sent, what is left of it, and whether the connection
    // closes after it.
    std::shared_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
    bool m_closeAfterFile = false;
    // The pace of its business: since when it has had something in
    // progress, and the bytes moved in the current second of it and the
    // one before.
    bool m_busy = false;
    qint64 m_busySince = 0;
    // The answer awaited, and the request it answers.
    std::shared_ptr<LaterReply> m_later;
    HttpRequest m_laterRequest;
    qint64 m_second = 0;
    qint64 m_secondBytes = 0;
    qint64 m_lastSecondBytes = 0;
};
