/*
 * Reads HTTP/1.0 and 1.1 requests out of the bytes handed to append, one request per call to next,
 * which answers NeedMore, Ready or Refused. next finds the head by its blank line, parseHead
 * checks it and turns it into lower-case headers plus the pseudo-headers _requestType and _path,
 * and the body is then taken by Content-Length or by chunked framing. A body past memoryPiece goes
 * piece by piece to a BodySpool file when a spool is set. Fields such as m_scanned, m_bodySize,
 * m_step and m_framing carry a half-read request from one call to the next. Once refused, the
 * reader holds nothing and takes no more bytes, keeping only the status and reason for the answer.
 */
#include "HttpRequestReader.h"

#include "BodySpool.h"

namespace {

// A method or header name: at least one printable ASCII byte, none a space or a separator;
// "Content-Type" passes, "Host " fails on its space.
bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c <= ' ' || c >= 127 || QByteArray("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

// -1 for anything not a hex digit, so chunkLine's digit loop stops at the first such byte.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Always in UTC with English names, whatever the locale; dayOfWeek runs from 1 (Monday) to 7,
// hence the minus one.
QByteArray httpDate(const QDateTime &when)
{
    static const char days[7][4] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = when.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    char text[40];
    qsnprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[date.dayOfWeek() - 1], date.day(),
              months[date.month() - 1], date.year(), time.hour(), time.minute(), time.second());
    return QByteArray(text);
}

void HttpRequestReader::append(const QByteArray &bytes)
{
    // Bytes after a refusal are dropped, so a refused connection holds nothing more in memory.
    if (m_state != Refused)
        m_buffer += bytes;
}

void HttpRequestReader::setSpool(const BodySpool *spool)
{
    m_spool = spool;
}

// The file is made on the first piece; false when there is no spool, no file can be made, or the
// write fails (full disk or write limit).
bool HttpRequestReader::spool(const char *data, qint64 size)
{
    if (!m_bodyFile)
        m_bodyFile = m_spool ? m_spool->create() : nullptr;
    return m_bodyFile && m_spool->write(*m_bodyFile, data, size);
}

// The whole body is reserved up front only when it will stay in memory (a known length, not headed
// for the spool), so the buffer does not grow again and again as it comes.
void HttpRequestReader::makeRoomForBody()
{
    if (m_state != Refused && !m_chunked && m_bodySize > 0 && !(m_spool && m_bodySize > memoryPiece)
        && m_buffer.capacity() < m_bodySize)
        m_buffer.reserve(int(m_bodySize));
}

HttpRequestReader::State HttpRequestReader::state() const
{
    return m_state;
}

int HttpRequestReader::refusalStatus() const
{
    return m_status;
}

QByteArray HttpRequestReader::refusalReason() const
{
    return m_reason;
}

int HttpRequestReader::buffered() const
{
    // What the reader keeps in memory: unparsed bytes plus the chunked body gathered so far.
    return m_buffer.size() + m_current.body.size();
}

qint64 HttpRequestReader::bodyTaken() const
{
    if (m_state == Refused || m_bodySize < 0)
        return 0;
    if (m_chunked)
        return m_bodyTaken;
    // Spooled bytes plus the part of the buffer that belongs to this body: body 100, taken 40,
    // buffer 80 gives 40 + min(80, 60) = 100.
    return m_bodyTaken + qMin<qint64>(m_buffer.size(), m_bodySize - m_bodyTaken);
}

bool HttpRequestReader::inRequest() const
{
    // Between requests this is true only while unparsed bytes wait.
    return m_state != Refused && (m_bodySize >= 0 || !m_buffer.isEmpty());
}

qint64 HttpRequestReader::bodyToCome() const
{
    if (m_state == Refused || m_bodySize < 0)
        return -1;
    // A chunked body's length is not known, so the most it may still be is the room left under
    // maxBodySize.
    if (m_chunked)
        return qMax<qint64>(0, maxBodySize - m_bodyTaken);
    // Body 100, taken 40, buffer 30 gives 30 to come; a buffer reaching past the body (a pipelined
    // request) gives 0 through qMax.
    return qMax<qint64>(0, m_bodySize - m_bodyTaken - m_buffer.size());
}

bool HttpRequestReader::bodyLengthKnown() const
{
    return m_state != Refused && m_bodySize >= 0 && !m_chunked;
}

qint64 HttpRequestReader::bodyBound() const
{
    if (m_state == Refused || m_bodySize < 0)
        return -1;
    return m_chunked ? maxBodySize : m_bodySize;
}

void HttpRequestReader::trim()
{
    // Gives back capacity once more than 64 KiB sits unused, as after a large body has been taken
    // out.
    if (m_buffer.capacity() - m_buffer.size() > 64 * 1024)
        m_buffer.squeeze();
}

bool HttpRequestReader::takeContinue()
{
    // True once, and only if the client asked and the body is not already here: a length of 10
    // with 10 bytes buffered needs no interim answer.
    const bool asked = m_continue && (m_chunked || m_bodySize > m_buffer.size());
    m_continue = false;
    return asked;
}

void HttpRequestReader::release()
{
    // Status 0: everything is let go, with no answer to send.
    if (m_state != Refused)
        refuse(0, QByteArray());
}

HttpRequestReader::State HttpRequestReader::refuse(int status, const QByteArray &reason)
{
    m_state = Refused;
    m_continue = false;
    m_status = status;
    m_reason = reason;
    m_buffer.clear();
    m_buffer.squeeze();
    m_current = HttpRequest();
    // The file is only let go here; it is removed when its last holder lets go too.
    m_bodyFile.reset();
    return m_state;
}

HttpRequestReader::State HttpRequestReader::next(HttpRequest &request)
{
    if (m_state == Refused)
        return m_state;
    // A negative body size means no head is parsed yet; otherwise this call goes straight on with
    // the body.
    if (m_bodySize < 0) {
        // Empty lines before a request line are allowed (and sent by some
        // clients after a body).
        if (m_scanned == 0) {
            int start = 0;
            while (start < m_buffer.size() && (m_buffer.at(start) == '\r' || m_buffer.at(start) == '\n'))
                ++start;
            if (start)
                m_buffer.remove(0, start);
        }
        // end is the first newline of the blank line and separator the bytes to cut after it:
        // "\n\n" is 2, "\n\r\n" is 3; a trailing '\r' left in the head is chopped by parseHead.
        int end = -1;
        int separator = 0;
        // A head that arrives byte by byte is scanned once, not once per byte.
        for (int i = qMax(0, m_scanned - 3); i < m_buffer.size() && i <= maxHeadSize; ++i) {
            if (m_buffer.at(i) != '\n')
                continue;
            if (i + 1 < m_buffer.size() && m_buffer.at(i + 1) == '\n') {
                end = i;
                separator = 2;
                break;
            }
            if (i + 2 < m_buffer.size() && m_buffer.at(i + 1) == '\r' && m_buffer.at(i + 2) == '\n') {
                end = i;
                separator = 3;
                break;
            }
        }
        if (end < 0) {
            // Remembered so the next call scans only what is new.
            m_scanned = m_buffer.size();
            if (m_buffer.size() > maxHeadSize)
                return refuse(431, "Request Header Fields Too Large");
            m_state = NeedMore;
            return m_state;
        }
        if (end > maxHeadSize)
            return refuse(431, "Request Header Fields Too Large");
        m_scanned = 0;
        const QByteArray head = m_buffer.left(end);
        // What follows the head is body, or the next pipelined request.
        m_buffer.remove(0, end + separator);
        m_current = HttpRequest();
        // On success m_bodySize is set, so a body left for later resumes past this block.
        if (!parseHead(head))
            return m_state;
    }
    if (m_chunked) {
        if (!readChunks())
            return m_state;
        m_chunked = false;
    } else if (m_bodyFile || (m_spool && m_bodySize > memoryPiece)) {
        // Each piece goes to the body's file as it comes.
        const qint64 take = qMin<qint64>(m_buffer.size(), m_bodySize - m_bodyTaken);
        if (!spool(m_buffer.constData(), take)) {
            refuse(507, "Insufficient Storage");
            return m_state;
        }
        m_buffer.remove(0, int(take));
        m_bodyTaken += take;
        if (m_bodyTaken < m_bodySize) {
            m_state = NeedMore;
            return m_state;
        }
    } else {
        if (m_buffer.size() < m_bodySize) {
            m_state = NeedMore;
            return m_state;
        }
        // A body that is all the buffer holds is taken as it is, not
        // copied: a 4 MB body would be held twice.
        if (m_buffer.size() == m_bodySize) {
            m_current.body.swap(m_buffer);
            m_buffer.clear();
        } else {
            m_current.body = m_buffer.left(int(m_bodySize));
            m_buffer.remove(0, int(m_bodySize));
        }
    }
    if (m_bodyFile) {
        // Back to the start, so whoever reads the request reads the body from its first byte.
        m_bodyFile->seek(0);
        m_current.bodyFile = std::move(m_bodyFile);
    }
    trim();
    // A negative size makes the next call look for a head; a pipelined request already buffered is
    // parsed then.
    m_bodySize = -1;
    m_bodyTaken = 0;
    m_continue = false;
    request = m_current;
    m_current = HttpRequest();
    m_state = Ready;
    return m_state;
}

// Steps go SizeLine, Data, DataEnd, SizeLine and so on; a size of zero leads to TrailerLine until
// an empty line ends the body. at counts the bytes consumed in this call.
bool HttpRequestReader::readChunks()
{
    // What is taken is cut off the buffer once, at the end: a body of many
    // small chunks costs its length, not its length times their number.
    int at = 0;
    bool whole = false;
    while (!whole && m_state != Refused) {
        if (m_step == Data) {
            const int take = int(qMin<qint64>(m_chunkLeft, m_buffer.size() - at));
            if (take == 0)
                break;
            // When the body crosses memoryPiece, what was gathered in memory goes to the file
            // first, so the file keeps the bytes in order.
            if (m_bodyFile || (m_spool && m_bodyTaken + take > memoryPiece)) {
                const bool moved = m_current.body.isEmpty()
                    || spool(m_current.body.constData(), m_current.body.size());
                m_current.body = QByteArray();
                if (!moved || !spool(m_buffer.constData() + at, take)) {
                    refuse(507, "Insufficient Storage");
                    break;
                }
            } else {
                m_current.body.append(m_buffer.constData() + at, take);
            }
            m_bodyTaken += take;
            at += take;
            m_chunkLeft -= take;
            if (m_chunkLeft == 0)
                m_step = DataEnd;
        } else if (m_step == DataEnd) {
            // Each chunk's data must be followed by exactly "\r\n".
            if (m_buffer.size() - at < 2)
                break;
            if (m_buffer.at(at) != '\r' || m_buffer.at(at + 1) != '\n') {
                refuse(400, "Bad Request");
                break;
            }
            at += 2;
            m_framing += 2;
            m_step = SizeLine;
        } else {
            // A size line or a trailer field, searched once however it
            // trickles in.
            const int end = m_buffer.indexOf('\n', at + m_scanned);
            if (end < 0) {
                // m_scanned is how far into the unfinished line the search has been; the +1 leaves
                // room for its '\r'. m_framing counts every size line, trailer and line end of the
                // body, bounding framing overhead.
                m_scanned = m_buffer.size() - at;
                if (m_scanned > maxChunkLine + 1 || m_framing + m_scanned > maxChunkFraming)
                    refuse(413, "Payload Too Large");
                break;
            }
            m_scanned = 0;
            // The line with its "\r\n", so its content may be up to maxChunkLine.
            const int size = end - at + 1;
            m_framing += size;
            if (size > maxChunkLine + 2 || m_framing > maxChunkFraming) {
                refuse(413, "Payload Too Large");
                break;
            }
            // Every line must end in "\r\n", never a bare '\n'.
            if (size < 2 || m_buffer.at(end - 1) != '\r') {
                refuse(400, "Bad Request");
                break;
            }
            const char *line = m_buffer.constData() + at;
            at = end + 1;
            // The empty line after the trailers ends the body.
            if (m_step == TrailerLine && size == 2)
                whole = true;
            else if (!chunkLine(line, size - 2))
                break;
        }
    }
    if (m_state == Refused)
        return false;
    // The buffer is cut once, after the loop, as the comment above says.
    m_buffer.remove(0, at);
    if (!whole)
        m_state = NeedMore;
    return whole;
}

// One line of framing without its line end: a chunk's size (hex digits,
// perhaps extensions after a ";", which mean nothing here) or a trailer
// field, read only to see that it is one.
bool HttpRequestReader::chunkLine(const char *line, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = line[i];
        // Control bytes other than tab are refused.
        if ((c < ' ' && c != '\t') || c == 127) {
            refuse(400, "Bad Request");
            return false;
        }
    }
    if (m_step == TrailerLine) {
        const QByteArray field = QByteArray::fromRawData(line, size);
        const int colon = field.indexOf(':');
        if (colon <= 0 || !isToken(field.left(colon))) {
            refuse(400, "Bad Request");
            return false;
        }
        return true;
    }
    // Each digit is checked against the room left before the next is
    // taken: no size, however many digits it has, can wrap around.
    const qint64 room = maxBodySize - m_bodyTaken;
    // With room 1000, "3e9" goes 3, 62, then 1001, and is refused at its third digit.
    qint64 chunk = 0;
    int i = 0;
    for (; i < size && hexValue(line[i]) >= 0; ++i) {
        chunk = chunk * 16 + hexValue(line[i]);
        if (chunk > room) {
            refuse(413, "Payload Too Large");
            return false;
        }
    }
    int rest = i;
    while (rest < size && (line[rest] == ' ' || line[rest] == '\t'))
        ++rest;
    // No digits, something other than ';' after the blanks, or blanks with nothing after them are
    // refused: "1a ;x" passes, "1a " and "1ag" do not.
    if (i == 0 || (rest < size && line[rest] != ';') || (rest == size && rest != i)) {
        refuse(400, "Bad Request");
        return false;
    }
    m_chunkLeft = chunk;
    // A zero size is the last chunk; trailer lines follow.
    m_step = chunk == 0 ? TrailerLine : Data;
    return true;
}

bool HttpRequestReader::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Exactly three parts split on single spaces: "GET /x HTTP/1.1"; two spaces in a row make four
    // parts and a refusal.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || requestLine.at(1).isEmpty()) {
        refuse(400, "Bad Request");
        return false;
    }
    const QByteArray version = requestLine.at(2);
    // "HTTP/2.0" is refused as unsupported (505); anything not starting "HTTP/" is malformed
    // (400).
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        refuse(version.startsWith("HTTP/") ? 505 : 400,
               version.startsWith("HTTP/") ? "HTTP Version Not Supported" : "Bad Request");
        return false;
    }
    for (const char c : requestLine.at(1)) {
        if (c <= ' ' || c >= 127) {
            refuse(400, "Bad Request");
            return false;
        }
    }
    // A target in absolute form names the host itself, and that host is the
    // one meant, whatever the Host header says (which 1.1 still requires).
    QByteArray target = requestLine.at(1);
    QByteArray targetHost;
    if (!target.startsWith('/') && target != "*") {
        // Without "://", colon is -1 and the scheme empty, so the target is refused.
        const int colon = target.indexOf("://");
        const QByteArray scheme = target.left(qMax(colon, 0)).toLower();
        if (scheme != "http" && scheme != "https") {
            refuse(400, "Bad Request");
            return false;
        }
        int end = colon + 3;
        while (end < target.size() && target.at(end) != '/' && target.at(end) != '?' && target.at(end) != '#')
            ++end;
        targetHost = target.mid(colon + 3, end - colon - 3);
        targetHost = targetHost.mid(targetHost.lastIndexOf('@') + 1);
        if (targetHost.isEmpty() || targetHost.startsWith(':') || (end < target.size() && target.at(end) == '#')) {
            refuse(400, "Bad Request");
            return false;
        }
        target = target.mid(end);
        if (!target.startsWith('/'))
            target.prepend('/');
    }

    QMap<QByteArray, QByteArray> headers;
    QByteArray length;
    int hosts = 0;
    for (const QByteArray &line : qAsConst(lines)) {
        const int colon = line.indexOf(':');
        // A folded line continues the one before; no client of ours sends
        // one and it hides one header inside another.
        if (colon <= 0 || !isToken(line.left(colon))) {
            refuse(400, "Bad Request");
            return false;
        }
        // Names are lower-cased, so every lookup below ignores case.
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // A repeated Content-Length is allowed only with the same value.
            if (!length.isNull() && length != value) {
                refuse(400, "Bad Request");
                return false;
            }
            length = value;
        }
        if (name == "host")
            ++hosts;
        // Repeated headers are joined with ", ", as one list.
        if (headers.contains(name))
            headers[name] += ", " + value;
        else
            headers.insert(name, value);
    }
    // HTTP/1.1 names the host in every request, once; what a proxy or a
    // virtual host would make of a second one is anybody's guess.
    if (hosts > 1 || (hosts == 0 && version == "HTTP/1.1")) {
        refuse(400, "Bad Request");
        return false;
    }
    // The absolute form's host replaces any Host header.
    if (!targetHost.isNull())
        headers.insert("host", targetHost);
    // Chunked is the one coding read. It must come last, or the body's end
    // cannot be told; with a length beside it, or from a 1.0 client (which
    // knows no codings), the framing is in doubt: which of the two a proxy
    // in between believed is anybody's guess.
    bool chunked = false;
    if (headers.contains("transfer-encoding")) {
        const QList<QByteArray> codings = headers.value("transfer-encoding").toLower().split(',');
        int chunks = 0;
        for (const QByteArray &coding : codings)
            chunks += coding.trimmed() == "chunked" ? 1 : 0;
        // "chunked, gzip" or chunked beside a length is refused as malformed; "gzip, chunked"
        // passes here but is refused below as a coding not read (501).
        if (version == "HTTP/1.0" || !length.isNull() || codings.last().trimmed() != "chunked" || chunks != 1) {
            refuse(400, "Bad Request");
            return false;
        }
        if (codings.size() != 1) {
            refuse(501, "Not Implemented");
            return false;
        }
        chunked = true;
    }
    qint64 size = 0;
    if (!length.isNull()) {
        // At most 18 digits, so toLongLong cannot overflow; an empty value is refused.
        bool ok = !length.isEmpty() && length.size() <= 18;
        for (const char c : length)
            ok = ok && c >= '0' && c <= '9';
        if (!ok) {
            refuse(400, "Bad Request");
            return false;
        }
        size = length.toLongLong();
        if (size > maxBodySize) {
            refuse(413, "Payload Too Large");
            return false;
        }
    }

    const QList<QByteArray> connection = headers.value("connection").toLower().split(',');
    bool close = false;
    bool keepAlive = false;
    for (const QByteArray &token : connection) {
        close = close || token.trimmed() == "close";
        keepAlive = keepAlive || token.trimmed() == "keep-alive";
    }
    // 1.1 keeps the connection unless told "close"; 1.0 keeps it only with "keep-alive".
    m_current.keepAlive = !close && (version == "HTTP/1.1" || keepAlive);
    m_current.http10 = version == "HTTP/1.0";
    // A 1.0 client does not know the interim answer.
    m_continue = version == "HTTP/1.1" && headers.value("expect").toLower() == "100-continue";
    // Inserted last, these replace any header of the same name that a client sent.
    headers.insert("_requestType", requestLine.at(0));
    headers.insert("_path", target);
    m_current.headers = headers;
    m_bodySize = size;
    m_bodyTaken = 0;
    m_chunked = chunked;
    // The chunk state starts over for each request's body.
    m_step = SizeLine;
    m_chunkLeft = 0;
    m_framing = 0;
    return true;
}
