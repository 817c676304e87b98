#pragma once

#include "Admission.h"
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
// one object per socket, made when the client is given its place and
// deleted with its socket; so no request ever meets another connection's
// bytes. Requests are answered in the order they came, each as soon as its
// last byte is in; a refused request is answered with its status and the
// connection is closed: once the answer is out, our side is shut (a FIN),
// and what the client still sends is read and dropped until it closes too
// (at most the linger limit), so that the answer is not lost to a reset.
//
// Who is served, who waits and who gives way is the Admission's to
// decide: a connection reports to it what it holds and how its business
// moves, asks it before it holds more answers or opens a file, and does
// what it is told (give way, go on).
//
// What one connection holds is bounded: while maxUnsentOutput bytes of
// answers wait to be sent, no further request is read (the client that
// does not read its answers is held back by TCP, not by our memory); the
// input held is the socket's buffer (socketBufferSize), a head and a piece
// of body (HttpRequestReader::memoryPiece), a longer body going to its
// file as it comes. A request is read as fast as its client sends it. A
// file is read from the disk a piece at a time as the client takes what
// was sent, and no further request is read until the file is all sent.
//
// And so is how long it holds them: a connection with no byte in either
// direction for the idle limit is closed; a request must be in whole
// within the request limit of its first byte (else 408 and close), and an
// answer must be taken within the answer limit of its writing (else the
// connection is dropped). Bytes trickling in or out keep the idle limit
// off, never the other two. A connection closed for being idle, or for a
// newcomer while nothing of it is lost, is closed with a FIN, what it was
// sent read first; one dropped is reset.
class ServiceConnection : public QObject, public Admission::Occupant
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

    // Takes the socket (made a child of this) and reads it from now on;
    // admission has given it its place, or seated it whole (its whole
    // request with the system, read at once here).
    ServiceConnection(QTcpSocket *socket, WebServiceServer *server, Admission &admission, const Limits &limits,
                      QObject *parent, bool whole = false);
    ~ServiceConnection() override;

    // Bytes received and not yet answered (its socket's buffer too), and
    // answers not yet sent.
    qint64 heldInput() const;
    qint64 heldOutput() const;
    // Whether reading waits for the answers to drain.
    bool isHeldBack() const;
    QString peer() const;

    qint64 unread() const override;
    qint64 untaken() const override;
    void giveWay(bool quietly) override;
    void drop() override;
    void resume() override;

    // A picture is about 30 KB, the largest answer of a call a few hundred:
    // a megabyte lets a pipelining client keep the line full.
    static constexpr qint64 maxUnsentOutput = 1024 * 1024;
    // What Qt takes from the system at a time: a piece of every place's
    // fixed memory, so small (16 KB for each of 512 places is 8 MB), and a
    // loopback client still sends at full speed.
    static constexpr qint64 socketBufferSize = 16 * 1024;
    // A head is read so much at a time: an idle keep-alive place holds a
    // few bytes, not a whole buffer of them for each of hundreds.
    static constexpr qint64 headPiece = 4 * 1024;
    // What a request in progress reads in one turn of the event loop at
    // most, its socket's buffer filled again from the system meanwhile:
    // the others are served between, and a large body still comes fast.
    static constexpr qint64 readPerTurn = 256 * 1024;
    // What the system may take of our answers beyond what Qt holds: so
    // that a client that does not read is seen not to take its answer,
    // and loopback still runs at full speed.
    static constexpr int systemSendBuffer = 256 * 1024;
    // A file is read this much at a time, a piece whenever less than that
    // waits to go out.
    static constexpr qint64 filePiece = 64 * 1024;

private:
    // Bytes came in or went out: the connection is alive, and requests
    // held back may be read now.
    void stirred();
    void taken();
    void drained();
    void readRequests();
    // Answers a whole request; false when reading stops after it (its
    // answer is awaited or waits for a descriptor, or the connection
    // closes).
    bool answerRequest(HttpRequest &request);
    bool sendAnswer(WebServiceServer::Answer &answer, HttpRequest &request);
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
    void releaseFile();
    // After the last answer: our side is shut once it is out.
    void beginClose();
    void shutDownOnceWritten();
    // Reads and drops what the client sent.
    void dropInput();
    bool heldBack() const;
    bool inProgress() const;
    // Tells the Admission where it stands.
    void report();
    void writeStatus(int status, const QByteArray &reason);
    void acknowledgeNow();
    void closeIdle();
    void closeQuietly();
    void evict();
    void reset();
    void requestTimedOut();
    void answerTimedOut();
    void watchRequest();
    void watchAnswers();

    QTcpSocket *m_socket;
    WebServiceServer *m_server;
    Admission &m_admission;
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
    qint64 m_stirredAt = 0;
    QString m_peer;
    bool m_closing = false;
    bool m_evicted = false;
    bool m_reading = false;
    bool m_shutDown = false;
    bool m_resuming = false;
    // The file being sent, what is left of it, and whether the connection
    // closes after it.
    std::shared_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
    bool m_closeAfterFile = false;
    // The answer awaited, and the request it answers.
    std::shared_ptr<LaterReply> m_later;
    HttpRequest m_laterRequest;
    // A request that may be answered with a file, waiting for a
    // descriptor to open it.
    std::unique_ptr<HttpRequest> m_parked;
};
