#include "SoapReplyReader.h"

#include "SoapXmlDocument.h"

namespace {

const QString envelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

} // namespace

namespace {

XmlScan::Limits scanLimits(int depthLimit)
{
    XmlScan::Limits limits;
    limits.depth = depthLimit;
    return limits;
}

} // namespace

SoapReplyReader::SoapReplyReader(int depthLimit)
    : m_scan(scanLimits(depthLimit))
    , m_limit(depthLimit)
{
}

void SoapReplyReader::addData(const QByteArray &bytes)
{
    if (m_finished || !m_error.isEmpty() || bytes.isEmpty())
        return;
    // What follows the envelope is not looked at.
    if (m_ended)
        return;
    if (!m_scan.addData(bytes)) {
        failScan();
        return;
    }
    if (!m_anyData && m_head.size() + bytes.size() < 4) {
        m_head += bytes;
        return;
    }
    if (!m_head.isEmpty()) {
        const QByteArray head = m_head + bytes;
        m_head = QByteArray();
        readPiece(head);
    } else {
        readPiece(bytes);
    }
}

void SoapReplyReader::readPiece(const QByteArray &bytes)
{
    if (!m_anyData) {
        // Text with a UTF-16 or UTF-32 byte order has no plain ASCII runs.
        const bool wide = bytes.startsWith("\xfe\xff") || bytes.startsWith("\xff\xfe")
                       || bytes.left(4).contains('\0');
        m_plainRunsAllowed = !wide;
    }
    m_anyData = true;
    int at = 0;
    while (at < bytes.size() && m_error.isEmpty() && !m_ended) {
        if (m_plainRun) {
            // Inside the result: a run of plain characters is taken as it
            // stands; the first byte that is not (markup, a reference, a
            // line end, anything beyond ASCII) goes back to the reader.
            const char *data = bytes.constData();
            int end = at;
            while (end < bytes.size() && plainCharacter(data[end]))
                ++end;
            m_result.append(data + at, end - at);
            m_skippedColumns += end - at;
            at = end;
            if (at < bytes.size())
                m_plainRun = false;
            continue;
        }
        // The reader gets the bytes up to each '>' on their own, so that it
        // stops right behind the result's start tag.
        const int close = bytes.indexOf('>', at);
        const int end = close < 0 ? bytes.size() : close + 1;
        const QByteArray piece = bytes.mid(at, end - at);
        m_emptyTagClosed = piece.endsWith("/>") || (piece == ">" && m_lastByte == '/');
        m_lastByte = piece.at(piece.size() - 1);
        m_reader.addData(piece);
        read();
        at = end;
    }
}

bool SoapReplyReader::plainCharacter(char c)
{
    return c >= 0x20 && c < 0x7f && c != '<' && c != '&' && c != ']';
}

void SoapReplyReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_error.isEmpty())
        return;
    if (!m_scan.finish()) {
        failScan();
        return;
    }
    if (!m_head.isEmpty()) {
        const QByteArray head = m_head;
        m_head = QByteArray();
        readPiece(head);
    }
    if (!m_anyData || !m_error.isEmpty())
        return;
    // Whatever is still open when the bytes end is a cut-off document.
    if (m_error.isEmpty() && !m_ended)
        fail(m_reader.hasError() ? m_reader.errorString() : QStringLiteral("Premature end of document."), false);
}

SoapReplyReader::Outcome SoapReplyReader::outcome() const
{
    if (!m_error.isEmpty())
        return Unreadable;
    if (m_isFault)
        return Fault;
    if (m_hasResult)
        return Result;
    return NoResult;
}

bool SoapReplyReader::refused() const
{
    return m_refused;
}

QString SoapReplyReader::error() const
{
    return m_error;
}

QString SoapReplyReader::faultCode() const
{
    return m_faultCode;
}

QString SoapReplyReader::faultString() const
{
    return m_faultString;
}

QByteArray SoapReplyReader::takeResult()
{
    QByteArray result;
    result.swap(m_result);
    return result;
}

void SoapReplyReader::fail(const QString &message, bool refusal)
{
    m_refused = refusal;
    // Characters taken past the reader are not in its column count.
    qint64 column = m_reader.columnNumber();
    if (m_skippedColumns && m_reader.lineNumber() == m_skippedLine)
        column += m_skippedColumns;
    m_error = SoapXmlDocument::parseErrorText(int(m_reader.lineNumber()), int(column), message);
    m_plainRun = false;
    // Nothing of the reply is wanted any more.
    m_result = QByteArray();
    m_hasResult = false;
    m_isFault = false;
    m_faultCode.clear();
    m_faultString.clear();
    m_reader.clear();
}

void SoapReplyReader::failScan()
{
    const XmlScan::Result scan = m_scan.result();
    fail(scan.message, true);
    // Where the scan stopped: the reader never got that far.
    m_error = SoapXmlDocument::parseErrorText(scan.line, scan.column, scan.message);
}

void SoapReplyReader::read()
{
    while (m_error.isEmpty() && !m_ended) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::Invalid:
            // More bytes may complete the document; finish() decides.
            if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                fail(m_reader.errorString(), false);
            return;
        case QXmlStreamReader::EndDocument:
            m_ended = true;
            return;
        case QXmlStreamReader::StartDocument: {
            const QString encoding = m_reader.documentEncoding().toString().toLower();
            if (!encoding.isEmpty() && encoding != QLatin1String("utf-8") && encoding != QLatin1String("us-ascii"))
                m_plainRunsAllowed = false;
            break;
        }
        case QXmlStreamReader::DTD:
            // The scan refuses both of these before the reader meets them;
            // this is a second line, should the two ever read a text apart.
            fail(QStringLiteral("document type declarations are not accepted"), true);
            return;
        case QXmlStreamReader::StartElement: {
            if (++m_depth > m_limit) {
                fail(QStringLiteral("elements nested deeper than %1 levels").arg(m_limit), true);
                return;
            }
            const QStringRef name = m_reader.name();
            const bool soap = m_reader.namespaceUri() == envelopeNamespace;
            if (m_depth == 1) {
                m_inEnvelope = soap && name == QLatin1String("Envelope");
            } else if (m_depth == 2 && m_inEnvelope) {
                m_inBody = soap && name == QLatin1String("Body");
            } else if (m_depth == 3 && m_inBody && !m_bodyElementSeen) {
                m_bodyElementSeen = true;
                m_inFault = soap && name == QLatin1String("Fault");
                m_isFault = m_inFault;
                m_inResponse = !m_inFault;
            } else if (m_depth == 4 && m_inFault) {
                if (name == QLatin1String("faultcode")) {
                    m_gatherDepth = m_depth;
                    m_faultCode.clear();
                    m_gatherInto = &m_faultCode;
                } else if (name == QLatin1String("faultstring")) {
                    m_gatherDepth = m_depth;
                    m_faultString.clear();
                    m_gatherInto = &m_faultString;
                }
            } else if (m_depth == 4 && m_inResponse && !m_hasResult) {
                // The first element of the response is its result.
                m_hasResult = true;
                m_gatherResult = true;
                m_gatherDepth = m_depth;
                // The reader has read no further than this start tag.
                m_plainRun = m_plainRunsAllowed && !m_emptyTagClosed;
                m_skippedLine = m_reader.lineNumber();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (m_depth == m_gatherDepth) {
                m_gatherDepth = 0;
                m_gatherInto = nullptr;
                m_gatherResult = false;
            }
            if (m_depth == 3) {
                m_inFault = false;
                m_inResponse = false;
            }
            else if (m_depth == 2)
                m_inBody = false;
            --m_depth;
            break;
        case QXmlStreamReader::Characters:
            if (m_depth != m_gatherDepth)
                break;
            if (m_gatherInto) {
                m_gatherInto->append(m_reader.text());
            } else if (m_gatherResult) {
                const QStringRef text = m_reader.text();
                const int at = m_result.size();
                m_result.resize(at + text.size());
                char *to = m_result.data() + at;
                for (const QChar c : text)
                    *to++ = c.unicode() < 0x80 ? char(c.unicode()) : char(0x80);
            }
            break;
        default:
            break;
        }
    }
}
