#include "HttpRequestReader.h"

namespace {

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

} // namespace

void HttpRequestReader::append(const QByteArray &bytes)
{
    if (m_state != Refused)
        m_buffer += bytes;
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
    return m_buffer.size();
}

bool HttpRequestReader::inRequest() const
{
    return m_state != Refused && (m_bodySize >= 0 || !m_buffer.isEmpty());
}

bool HttpRequestReader::takeContinue()
{
    const bool asked = m_continue && m_bodySize > m_buffer.size();
    m_continue = false;
    return asked;
}

void HttpRequestReader::release()
{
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
    return m_state;
}

HttpRequestReader::State HttpRequestReader::next(HttpRequest &request)
{
    if (m_state == Refused)
        return m_state;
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
        m_buffer.remove(0, end + separator);
        m_current = HttpRequest();
        if (!parseHead(head))
            return m_state;
    }
    if (m_buffer.size() < m_bodySize) {
        m_state = NeedMore;
        return m_state;
    }
    m_current.body = m_buffer.left(int(m_bodySize));
    m_buffer.remove(0, int(m_bodySize));
    m_bodySize = -1;
    m_continue = false;
    request = m_current;
    m_current = HttpRequest();
    m_state = Ready;
    return m_state;
}

bool HttpRequestReader::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || requestLine.at(1).isEmpty()) {
        refuse(400, "Bad Request");
        return false;
    }
    const QByteArray version = requestLine.at(2);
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
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            if (!length.isNull() && length != value) {
                refuse(400, "Bad Request");
                return false;
            }
            length = value;
        }
        if (name == "host")
            ++hosts;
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
    if (headers.contains("transfer-encoding")) {
        refuse(501, "Not Implemented");
        return false;
    }
    qint64 size = 0;
    if (!length.isNull()) {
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
    m_current.keepAlive = !close && (version == "HTTP/1.1" || keepAlive);
    m_current.http10 = version == "HTTP/1.0";
    // A 1.0 client does not know the interim answer.
    m_continue = version == "HTTP/1.1" && headers.value("expect").toLower() == "100-continue";
    headers.insert("_requestType", requestLine.at(0));
    headers.insert("_path", requestLine.at(1));
    m_current.headers = headers;
    m_bodySize = size;
    return true;
}
