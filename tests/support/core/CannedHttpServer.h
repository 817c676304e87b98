#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// One scripted HTTP answer of CannedHttpServer.
struct CannedReply
{
    enum Mode {
        Answer, // status line, headers and the whole body
        Drop,   // the connection is closed without a byte of answer
        Hold    // headers and the first heldBytes of the body; the rest waits for releaseHeld()
    };

    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    Mode mode = Answer;
    // Announced Content-Length; -1 announces the body's real size, -2 sends none.
    qint64 contentLength = -1;
    qint64 heldBytes = 0;
    QList<QPair<QByteArray, QByteArray>> headers;

    static CannedReply ok(const QByteArray &body, const QByteArray &contentType = "text/xml; charset=utf-8");
    static CannedReply error(int status, const QByteArray &reason, const QByteArray &body = QByteArray(),
                             const QByteArray &contentType = "text/html");
    static CannedReply dropped();
};
Q_DECLARE_METATYPE(CannedReply)

// One request as CannedHttpServer (or RecordingProxy) received it. Header
// names are lower-cased.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // as on the request line: a path, or a whole URL through a proxy
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

// A tiny HTTP/1.1 server on a free loopback port that answers from a script,
// for tests of the programs' HTTP and SOAP clients.
//
//   CannedHttpServer server;
//   QVERIFY(server.listen());
//   server.enqueue(CannedReply::ok(soapEnvelope));       // next request, any path
//   server.setRoute("/update/list", CannedReply::ok(list, "text/plain"));  // every request for that path
//   ... point the client at server.url("/path") ...
//   QTRY_COMPARE(server.requests().size(), 1);
//
// A request takes its path's route first, then the next queued reply, then
// the fallback (404 unless set). Every connection is closed after its answer.
class CannedHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit CannedHttpServer(QObject *parent = nullptr);
    ~CannedHttpServer() override;

    bool listen();
    quint16 port() const;
    QUrl url(const QString &path = QString()) const;

    void enqueue(const CannedReply &reply);
    void setRoute(const QByteArray &path, const CannedReply &reply);
    void setFallback(const CannedReply &reply);

    QList<RecordedRequest> requests() const;
    void clearRequests();

    // Answers held with CannedReply::Hold still waiting.
    int heldCount() const;
    // Sends the rest of every held body and closes those connections.
    void releaseHeld();
    // Closes every held connection without the rest of its body.
    void dropHeld();

signals:
    void requestReceived();

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);

    QHash<QTcpSocket *, QByteArray> m_buffers;
    QQueue<CannedReply> m_queue;
    QMap<QByteArray, CannedReply> m_routes;
    CannedReply m_fallback;
    QList<RecordedRequest> m_requests;
    QList<Held> m_held;
    // Last, so it goes first: its open connections die with it and their
    // clean-up still finds the members above.
    QTcpServer m_server;
};

// Splits one complete HTTP request off the front of buffer; false while it is
// still incomplete. Shared by the canned server and the recording proxy.
bool takeHttpRequest(QByteArray &buffer, RecordedRequest &request);
