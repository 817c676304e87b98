#pragma once

#include "LaterReply.h"
#include "ServiceOperations.h"
#include "ServiceStore.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTcpServer>
#include <QTimer>

#include <memory>

// The local stand-in of the maker's web service, on loopback only.
//
// POST to the service path: one SOAP 1.1 call, read as strictly as the
// maker's ASMX service reads it: the SOAPAction header must be the
// namespace + "/" + the body element's name, the body element and every
// argument must be in the service namespace; otherwise, or for an unknown
// operation, a SOAP fault with HTTP 500 (VersionMismatch for an envelope of
// another SOAP version, MustUnderstand for a header block it must
// understand: SoapCallReader). Arguments are deciphered, the
// operation answers its "resultXml", which goes back enciphered in
// <OperationResult>. No call is ever logged.
//
// GET: "/Webservice/wsktImages/NAME" (pictures), the statistics page
// "/ZidudUzuDede/UserInfo/trainStatistic.html?userid=..&userpwd=..",
// "/feedback.html", "/thanks.html", "/" (the site; the forum when asked for
// by the host name "localhost"), "/forum.html", "/update/list"
// (ServiceUpdateList: made off the loop, the connection asking waits for
// it while the others are served) and "/update/PATH". A path that leaves
// its folder, or names nothing or a folder, gets 404; one naming a FIFO, a
// socket or a device 403 at once (ServedFile: only regular files are
// served).
//
// HTTP is served here, one ServiceConnection per client: requests are
// answered in order, a body over HttpRequestReader::maxBodySize gets 413
// and the connection is closed, and a SOAP document nested deeper than
// maxXmlDepth, one with a document type declaration, with more attributes
// on one element or namespace declarations in scope than XmlScan allows, a
// longer comment or instruction, an encoding declared other than its bytes'
// own, or one that is not a whole, well-formed XML document gets a fault
// before anything reads it.
//
// Connections are bounded: at most 256 from one address and 512 in all
// unless setConnectionLimits says otherwise. A client over either waits
// for a place, and is given one where nothing is lost: first a connection
// that is closing or has nothing in progress (idle longest first), then
// one whose request or answers have moved slower than soundPace for a
// second (of its own address when that is full, else of the address
// holding the most); a request or answer moving at a sound pace never
// gives way. While clients wait for a place of one that is busy, the next
// answer it sends says "Connection: close" and it closes after it, so
// that keep-alive clients take turns. Up to maxWaiting accepted clients
// wait so; past them, new ones wait in the system's queue of connections
// (listenBacklog), which is taken again as places free.
//
// A connection with no byte in either direction for a minute is closed, a
// request must be in whole within 30 s of its first byte (408), an answer
// taken within 30 s of its writing (else the connection is dropped), and
// the requests being read by all connections together hold at most
// 64 MB (past that the largest is refused with 503), their answers not yet
// taken another 64 MB (past that the connection holding the most is
// dropped). A file is sent from the disk as the client takes it: what it
// holds of memory is a piece or two, whatever the file's size.
class WebServiceServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit WebServiceServer(const QString &dataDir, QObject *parent = nullptr);
    ~WebServiceServer() override;

    // Listens on 127.0.0.1 (port 0: a free one), then loads the data folder,
    // seeding it when empty. False only when it cannot listen; a folder that
    // cannot be read or seeded leaves isReady() false with error() saying
    // why, and every call answers a fault.
    bool start(quint16 port = 0);
    bool isReady() const;
    QString error() const;
    quint16 port() const;
    QString origin() const;
    QString serviceNamespace() const;

    ServiceStore &store();
    ServiceOperations &operations();
    class ServiceUpdateList &updateList();

    // An answer: its bytes, then (when file is set) the file's fileSize
    // bytes, read from the disk as the client takes them: the file opened
    // when the answer was made, so that what is sent is what its head
    // describes. Or, when later is set, a reply still being made, which
    // stands for the bytes.
    struct Answer
    {
        Answer(const QByteArray &bytes = QByteArray())
            : bytes(bytes)
        {
        }
        QByteArray bytes;
        std::shared_ptr<QFile> file;
        qint64 fileSize = 0;
        std::shared_ptr<LaterReply> later;
    };

    // One HTTP exchange, as the connections run it: the headers as
    // HttpRequest holds them, the body; the answer.
    Answer answer(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);
    // The same, its file read into it: the whole reply.
    QByteArray respond(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);

    // A connection is about to take size more bytes of its request. Room
    // is made by refusing the largest requests being read (the oldest of
    // equals); false when that would be this one's own.
    bool reserveInput(class ServiceConnection *connection, qint64 size);
    // A connection is about to hold an answer of size bytes. Room is made
    // by dropping the connections holding the most answers untaken; false
    // when that would be this one.
    bool reserveOutput(class ServiceConnection *connection, qint64 size);

    // The service's own documents need fewer than 10 levels.
    static constexpr int maxXmlDepth = 32;

    // Every local client comes from 127.0.0.1: the trainer (its web views
    // up to six to a host, a SOAP call, the updater) beside whatever else
    // runs there, standard load tools with 256 connections among them.
    // The whole, with those waiting, stays well under the 1,024 open files
    // a process commonly gets, leaving room for the files being sent, the
    // data files and Qt's own.
    static constexpr int defaultMaxConnectionsPerPeer = 256;
    static constexpr int defaultMaxConnections = 512;
    static constexpr int maxWaiting = 64;
    // The system's queue of connections not yet accepted: a crowd waits
    // there instead of being refused (the system may cap it lower).
    static constexpr int listenBacklog = 1024;
    // A request or answer that moves fewer bytes a second than this, a
    // second after it began, may give way to a newcomer: the trainer's
    // largest call, 1.5 MB, would take six minutes at this pace.
    static constexpr qint64 soundPace = 4096;
    static constexpr int defaultIdleLimitMs = 60 * 1000;
    // A 4 MB body takes milliseconds on loopback; 30 s is room for a client
    // on a busy machine, and frees the place of one that trickles.
    static constexpr int defaultRequestLimitMs = 30 * 1000;
    static constexpr int defaultAnswerLimitMs = 30 * 1000;
    // How long a closing connection reads and drops what its client still
    // sends, waiting for the client to close: room for the client to read
    // the refusal and close, not for a client that never will.
    static constexpr int defaultLingerLimitMs = 2000;
    // The trainer's largest call, an upload, is under 1.5 MB: sixteen
    // bodies of the largest size taken at once.
    static constexpr qint64 defaultInputBudget = 64 * 1024 * 1024;
    // Answers are a few hundred bytes to a few megabytes (a picture); a
    // client that does not take them must not make us hold one per place.
    static constexpr qint64 defaultOutputBudget = 64 * 1024 * 1024;

    // Each applies to connections made from now on.
    void setConnectionLimits(int perPeer, int total);
    void setIdleLimit(int ms);
    void setRequestLimit(int ms);
    void setAnswerLimit(int ms);
    // How long a closing connection waits for its client to close.
    void setLingerLimit(int ms);
    // Bytes of the requests being read by all connections together.
    void setInputBudget(qint64 bytes);
    // Bytes of answers not yet taken, all connections together.
    void setOutputBudget(qint64 bytes);

    // Whether a client waits for a place this connection could give: it
    // then closes after its answer.
    bool wanted(const class ServiceConnection *connection);
    // A connection has nothing in progress any more.
    void placeMayBeFree();

    // What the open connections hold, for tests and the curious.
    struct Load
    {
        int connections = 0;
        int waiting = 0;   // accepted, waiting for a place
        int heldBack = 0;  // waiting for their answers to drain
        qint64 input = 0;  // bytes received, not yet answered
        qint64 output = 0; // answers not yet sent
    };
    Load load() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void acceptWaiting();
    // Gives the clients waiting the places there are or can be made.
    void seatWaiting();
    void scheduleSeating();
    // A place for a client of peer, made if need be by closing a connection
    // that gives way; false when none does.
    bool placeFor(const QString &peer);
    class ServiceConnection *giver(const QString &peer) const;
    void recount();

    QByteArray respondSoap(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);
    Answer respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target);
    QByteArray statisticsPage(const QByteArray &query);

    ServiceStore m_store;
    std::unique_ptr<ServiceOperations> m_operations;
    std::unique_ptr<class ServiceUpdateList> m_updateList;
    QString m_namespace;
    QString m_error;
    bool m_ready = false;
    int m_maxPerPeer = defaultMaxConnectionsPerPeer;
    int m_maxConnections = defaultMaxConnections;
    int m_idleLimitMs = defaultIdleLimitMs;
    int m_requestLimitMs = defaultRequestLimitMs;
    int m_answerLimitMs = defaultAnswerLimitMs;
    int m_lingerLimitMs = defaultLingerLimitMs;
    qint64 m_inputBudget = defaultInputBudget;
    qint64 m_outputBudget = defaultOutputBudget;
    int m_connections = 0;
    QHash<QString, int> m_perPeer;
    QList<class ServiceConnection *> m_open;
    struct Accounted
    {
        qint64 input = 0;
        qint64 output = 0;
    };
    QHash<const class ServiceConnection *, Accounted> m_accounted;
    qint64 m_inputAccounted = 0;
    qint64 m_outputAccounted = 0;
    struct Waiting
    {
        qintptr descriptor;
        QString peer;
    };
    QList<Waiting> m_waiting;
    class QSocketNotifier *m_accepting = nullptr;
    QTimer *m_seating = nullptr;
    bool m_seatingScheduled = false;
};
