#pragma once

#include <QByteArray>
#include <QMap>

// One HTTP/1.x request as the service answers it. Header names are in
// lower case; "_requestType" holds the method and "_path" the target, so
// that the whole request travels as one map.
struct HttpRequest
{
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    // False when the client asked to close after this request (or spoke
    // HTTP/1.0 without asking to keep the connection).
    bool keepAlive = true;
    // An HTTP/1.0 client keeps the connection only when the answer says so.
    bool http10 = false;
};

// Cuts the bytes of one connection into requests, in the order they came.
// It never holds more than one request's head and body: a head over
// maxHeadSize or a body claimed over maxBodySize is refused as soon as it
// is seen, before its bytes are read, and the connection is then closed.
//
//   reader.append(socket->readAll());
//   HttpRequest request;
//   while (reader.next(request) == HttpRequestReader::Ready) ... answer ...
//   if (reader.state() == HttpRequestReader::Refused) ... refusalStatus() ...
class HttpRequestReader
{
public:
    enum State { NeedMore, Ready, Refused };

    // The largest legitimate call is an upload of training data, well
    // under a megabyte.
    static constexpr int maxBodySize = 4 * 1024 * 1024;
    static constexpr int maxHeadSize = 64 * 1024;

    HttpRequestReader() = default;

    void append(const QByteArray &bytes);
    // Ready: request holds the next whole request. NeedMore: wait for more
    // bytes. Refused: the stream cannot go on; answer refusalStatus() and
    // close.
    State next(HttpRequest &request);
    State state() const;
    int refusalStatus() const;
    QByteArray refusalReason() const;
    // Bytes held for the request still being read.
    int buffered() const;
    // Whether part of a request is here and the rest is awaited.
    bool inRequest() const;
    // True once for a head that asked "Expect: 100-continue" while its
    // body is still to come: the client waits for a 100 before sending it.
    bool takeContinue();
    // Gives up the request being read (the connection could not wait for
    // it): what it held is let go, and nothing more is read.
    State refuse(int status, const QByteArray &reason);
    // The connection closes: what is held of later requests is let go.
    void release();

private:
    bool parseHead(const QByteArray &head);

    QByteArray m_buffer;
    HttpRequest m_current;
    qint64 m_bodySize = -1; // -1: the head is not read yet
    int m_scanned = 0;      // bytes of the head already searched for its end
    bool m_continue = false;
    State m_state = NeedMore;
    int m_status = 0;
    QByteArray m_reason;
};
