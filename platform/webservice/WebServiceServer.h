#pragma once

#include "Admission.h"
#include "DocumentQueue.h"
#include "BodySpool.h"
#include "HttpRequestReader.h"
#include "LaterReply.h"
#include "ServiceOperations.h"
#include "ServiceStore.h"

#include <QByteArray>
#include <QElapsedTimer>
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
// <OperationResult>. No call is ever logged. A call whose body came in a
// file is read from it as a document, one such call at a time, in the order
// their bodies came in whole, between turns of the event loop
// (DocumentQueue); one whose body is in memory is answered at once.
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
// Places are bounded: at most 256 requests being read (or connections idle
// between two) from one address and 512 in all unless setConnectionLimits
// says otherwise, fewer where the disk has little room for bodies; a
// request whole and waiting for its answer holds no place, only its
// socket, its body's file and its room on disk, within the descriptors,
// and neither does a small request (a login) whose client has sent it
// whole while it waited: it is read at once (wholeAtOnce). Who is served,
// who waits and who gives way is the Admission's to decide (its comment
// lists the limits); up to maxWaiting accepted clients wait for a place,
// and past them new ones wait in the system's queue of connections
// (listenBacklog), which is taken again as places free. Out of
// descriptors, accepting waits for one to free (or a while), never trying
// again and again.
//
// Every request let in is read as fast as its client sends it. A body
// longer than a piece goes, as it comes, to a file in the data folder's
// "bodies" (BodySpool), removed when its call is answered or its
// connection ends; what a run before left there is removed at start.
//
// A connection with no byte in either direction for a minute is closed, a
// request must be in whole within 30 s of its first byte (408), an answer
// taken within 30 s of its writing (else the connection is dropped), and
// answers not yet taken stay within 64 MB (past that the connection holding
// the most is dropped). A file is sent from the disk as the client takes
// it: what it holds of memory is a piece or two, whatever the file's size.
class WebServiceServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit WebServiceServer(const QString &dataDir, QObject *parent = nullptr);
    ~WebServiceServer() override;

    // Listens on 127.0.0.1 (port 0: a free one), then loads the data folder,
    // seeding it when empty. False only when it cannot listen; a folder that
    // cannot be read or seeded leaves isReady() false with error() saying
    // why, and every call answers a fault. No stored upload is read here:
    // those the index lacks are read once the event loop runs, and one
    // found damaged then turns isReady() false from that moment.
    bool start(quint16 port = 0);
    bool isReady() const;
    QString error() const;
    quint16 port() const;
    QString origin() const;
    QString serviceNamespace() const;

    ServiceStore &store();
    ServiceOperations &operations();
    class ServiceUpdateList &updateList();
    // The calls read as documents, in the order their bodies came whole.
    DocumentQueue &documents();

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

    // One HTTP exchange, as the connections run it: the request (its body
    // in memory, or in its file); the answer.
    Answer answer(const HttpRequest &request);
    // Whether its answer sends a file (and so takes a descriptor).
    bool sendsFile(const QMap<QByteArray, QByteArray> &headers) const;

    // The service's own documents need fewer than 10 levels.
    static constexpr int maxXmlDepth = 32;

    // Every local client comes from 127.0.0.1: the trainer (its web views
    // up to six to a host, a SOAP call, the updater) beside whatever else
    // runs there, standard load tools with 256 connections among them.
    // Places and those waiting share the descriptors (the soft limit is
    // raised to the hard one at start); where they are few, the Admission
    // gives fewer of both, leaving room for the files being sent, the
    // data files and Qt's own.
    static constexpr int defaultMaxConnectionsPerPeer = 256;
    static constexpr int defaultMaxConnections = 512;
    // Accepted, a client is seen: its address is given its place at once
    // where it has room, rather than wait behind another address's crowd
    // in the system's queue. As deep as the system's own queue, and at
    // most a quarter of the descriptors.
    static constexpr int maxWaiting = 4096;
    // Connections taken from the system's queue in one turn of the event
    // loop at most (a millisecond or two of work), so that a flood of them
    // does not hold the others.
    static constexpr int acceptPerTurn = 1024;
    // A waiting client whose whole request, head and body, is with the
    // system and no longer than this is seated at once without a place (a
    // login beside a crowd of uploads): read in one go, held in memory.
    static constexpr int wholeAtOnce = HttpRequestReader::memoryPiece;
    // The system's queue of connections not yet accepted: a crowd waits
    // there instead of being refused (the system may cap it lower).
    static constexpr int listenBacklog = 4096;
    // Descriptors kept out of the places' reach: a data file being saved
    // (and its temporary copy), the update list's files, Qt's own.
    static constexpr int descriptorsForOthers = 16;
    static constexpr int defaultIdleLimitMs = 60 * 1000;
    // A 4 MB body takes milliseconds on loopback; 30 s is room for a client
    // on a busy machine, and frees the place of one that trickles.
    static constexpr int defaultRequestLimitMs = 30 * 1000;
    static constexpr int defaultAnswerLimitMs = 30 * 1000;
    // How long a closing connection reads and drops what its client still
    // sends, waiting for the client to close: room for the client to read
    // the refusal and close, not for a client that never will.
    static constexpr int defaultLingerLimitMs = 2000;
    // Kept free on the data folder's disk beside the bodies being read:
    // the data files are saved there too.
    static constexpr qint64 diskMargin = qint64(256) * 1024 * 1024;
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
    // How young a connection is never judged for giving way, and the
    // window its pace is counted over (Admission::defaultJudgedAfterMs).
    void setJudgementAge(int ms);
    // Bytes of answers not yet taken, all connections together.
    void setOutputBudget(qint64 bytes);
    // Descriptors the places, the clients waiting and the files being sent
    // may take; start() sets what the process's limit leaves.
    void setDescriptorLimit(int descriptors);
    // Where bodies too large for memory go while they arrive (made by
    // start()).
    const BodySpool *bodySpool() const;
    // For tests: a body's file fails its writes past this many bytes, as
    // on a full disk.
    void setBodyWriteLimit(qint64 bytes);
    // For tests: start() finds this many bytes free on the bodies' disk.
    void setBodyDiskFree(qint64 bytes);

    // What the open connections hold, for tests and the curious.
    struct Load
    {
        int connections = 0;
        int places = 0;    // of the connections, those holding a place
        int waiting = 0;   // accepted, waiting for a place
        int heldBack = 0;  // waiting for their answers to drain
        qint64 input = 0;  // bytes received, not yet answered
        qint64 output = 0; // answers not yet sent
        int files = 0;     // files being sent
        qint64 bodies = 0; // bytes of the bodies being read
        int waitingWithRequest = 0; // of the waiting, the ones whose client has sent its request
        int acceptFailures = 0; // accepts refused for want of a descriptor
    };
    Load load() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void acceptWaiting();
    // Gives the clients waiting the places there are or can be made.
    void seatWaiting();
    // Every waiting client a place is free for (or made for) takes it.
    void seatFromWaiting();
    void scheduleSeating();
    void updateAccepting();
    // A waiting client is watched for its first bytes, then no more.
    void watchWaiting(qintptr descriptor);
    void lookAtWaiting(qintptr descriptor);
    // Whether a waiting client that has sent bytes has sent its whole
    // request, within wholeAtOnce: then it is marked whole. One part sent
    // is looked at again as more comes, for lookAgainMs.
    void judgeWaiting(qintptr descriptor);
    void judgePartlySent();
    // A waiting client is no longer watched nor judged.
    void unwatch(qintptr descriptor);
    void closeWaiting(qintptr descriptor);

    // A call whose body is in a file waits for its turn (DocumentQueue);
    // one in memory is answered at once.
    Answer answerSoap(const HttpRequest &request);
    // The answer of one call, its body read from the start of document.
    QByteArray respondSoap(const QByteArray &soapAction, QIODevice &document);
    Answer respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target);
    // The file a GET of path sends, and its type; empty for any other answer.
    QString fileFor(const QMap<QByteArray, QByteArray> &headers, const QString &path, QByteArray *type) const;
    Answer statisticsPage(const QByteArray &query);
    QByteArray statisticsPageNow(const QByteArray &query);

    ServiceStore m_store;
    std::unique_ptr<ServiceOperations> m_operations;
    std::unique_ptr<class ServiceUpdateList> m_updateList;
    QString m_namespace;
    QString m_error;
    bool m_ready = false;
    int m_idleLimitMs = defaultIdleLimitMs;
    int m_requestLimitMs = defaultRequestLimitMs;
    int m_answerLimitMs = defaultAnswerLimitMs;
    int m_lingerLimitMs = defaultLingerLimitMs;
    Admission m_admission;
    BodySpool m_spool;
    // What start() takes as free on the bodies' disk; -1: what it is.
    qint64 m_bodyDiskFree = -1;
    class QSocketNotifier *m_accepting = nullptr;
    QTimer *m_seating = nullptr;
    bool m_seatingScheduled = false;
    // Accepting failed for want of a descriptor (the Admission's to say
    // when to try again): tried again after a while all the same.
    QTimer *m_acceptRetry = nullptr;
    int m_acceptFailures = 0;
    QHash<qintptr, class QSocketNotifier *> m_watching;
    // How often the silent waiting clients' sockets are looked at again.
    static constexpr int lookAgainMs = 250;
    QElapsedTimer m_lookedAtSilent;
    // The waiting clients that have sent part of a request that may still
    // be whole: the bytes the system held at the last look, and since when
    // they are looked at.
    struct PartlySent
    {
        int bytes = 0;
        QElapsedTimer since;
    };
    QHash<qintptr, PartlySent> m_partlySent;
    DocumentQueue m_documents;
};
