#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMap>

#include <memory>

class BodySpool;

// One HTTP/1.x request as the service answers it. Header names are in
// lower case; "_requestType" holds the method and "_path" the target in
// origin form ("/path?query"), so that the whole request travels as one
// map.
struct HttpRequest
{
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    // A body too large to hold in memory is in this file instead (whole,
    // flushed, read from its start) and body is empty; the file is removed
    // when the last copy of the request lets it go.
    std::shared_ptr<QFile> bodyFile;
    // False when the client asked to close after this request (or spoke
    // HTTP/1.0 without asking to keep the connection).
    bool keepAlive = true;
    // An HTTP/1.0 client keeps the connection only when the answer says so.
    bool http10 = false;
};

// The moment as the Date header of an answer gives it:
// "Sun, 06 Nov 1994 08:49:37 GMT", in English whatever the locale.
QByteArray httpDate(const QDateTime &when);

// Cuts the bytes of one connection into requests, in the order they came.
// It never holds more than one request's head and body: a head over
// maxHeadSize or a body claimed over maxBodySize is refused as soon as it
// is seen, before its bytes are read, and the connection is then closed.
//
// A body comes with its length, or chunked (what clients send for a body
// streamed from a file or a generator): chunks are taken off as they
// arrive, and their decoded bytes are held to maxBodySize too, refused at
// the size line that would pass it. Their framing (the size lines with
// any extensions, the line ends, the trailer fields, which are read and
// dropped) is bounded as well: a line to maxChunkLine, all of it to
// maxChunkFraming.
//
// A body longer than memoryPiece goes, as it arrives, to a file of the
// spool (when one is set), and the request carries that file: what the
// reader holds in memory is a piece, whatever the body. A write that fails
// (the disk is full) refuses the request with 507, its file removed.
//
// A target in absolute form ("http://host:port/path") is taken as its
// path, and the host it names stands for the Host header's.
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
    // Clients send a few hex digits and no extension; a chunk of one byte
    // costs five bytes of framing, so a body in chunks of 26 bytes or more
    // stays within the whole allowance.
    static constexpr int maxChunkLine = 4096;
    static constexpr int maxChunkFraming = 1024 * 1024;
    // A body up to this is held in memory.
    static constexpr int memoryPiece = 64 * 1024;

    HttpRequestReader() = default;

    // Where bodies longer than memoryPiece go; none: they are held in
    // memory.
    void setSpool(const BodySpool *spool);

    void append(const QByteArray &bytes);
    // Ready: request holds the next whole request. NeedMore: wait for more
    // bytes. Refused: the stream cannot go on; answer refusalStatus() and
    // close.
    State next(HttpRequest &request);
    State state() const;
    int refusalStatus() const;
    QByteArray refusalReason() const;
    // Bytes held in memory for the request still being read.
    int buffered() const;
    // Bytes of the body being read taken so far, in memory or in its file.
    qint64 bodyTaken() const;
    // Whether part of a request is here and the rest is awaited.
    bool inRequest() const;
    // Bytes of the body being read still to come (for a chunked one, as
    // many as it may still have); -1 while no body is begun.
    qint64 bodyToCome() const;
    // Whether the body being read came with its length (not chunked).
    bool bodyLengthKnown() const;
    // The most bytes the body being read may have: its length, or
    // maxBodySize for a chunked one; -1 while no body is begun.
    qint64 bodyBound() const;
    // The body of a known length is let in: its whole length is taken at
    // once, so that it is not moved to a larger buffer again and again as
    // it grows (each move a copy, and a hole the size of the last left
    // behind in the heap).
    void makeRoomForBody();
    // True once for a head that asked "Expect: 100-continue" while its
    // body is still to come: the client waits for a 100 before sending it.
    bool takeContinue();
    // Gives up the request being read (the connection could not wait for
    // it): what it held is let go, and nothing more is read.
    State refuse(int status, const QByteArray &reason);
    // The connection closes: what is held of later requests is let go.
    void release();

private:
    // Where a chunked body stands.
    enum ChunkStep { SizeLine, Data, DataEnd, TrailerLine };

    bool parseHead(const QByteArray &head);
    // Takes the chunks held off the buffer; true once the body is whole.
    bool readChunks();
    bool chunkLine(const char *line, int size);
    // Moves the body's bytes held in memory to its file once it is longer
    // than memoryPiece; false when the file cannot be made or written.
    bool spool(const char *data, qint64 size);
    // The room a large request left in the buffer is let go once it is
    // taken off: a keep-alive connection would hold it, uncounted, until
    // it closes.
    void trim();

    QByteArray m_buffer;
    HttpRequest m_current;
    const BodySpool *m_spool = nullptr;
    std::shared_ptr<QFile> m_bodyFile;
    qint64 m_bodySize = -1; // -1: the head is not read yet
    qint64 m_bodyTaken = 0; // bytes of the body taken off the buffer (decoded, for chunks)
    int m_scanned = 0;      // bytes of the head (or chunk line) already searched for its end
    bool m_chunked = false;
    ChunkStep m_step = SizeLine;
    qint64 m_chunkLeft = 0; // bytes of the current chunk still to come
    qint64 m_framing = 0;   // bytes of chunk framing taken so far
    bool m_continue = false;
    State m_state = NeedMore;
    int m_status = 0;
    QByteArray m_reason;
};
