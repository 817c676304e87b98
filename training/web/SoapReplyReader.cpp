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
    // The reader stops behind the tags where a result may start, and
    // takes everything else in as few pieces as come.
    m_scan.setTagEndLevel(4);
}

void SoapReplyReader::addData(const QByteArray &bytes)
{
    if (m_finished || !m_error.isEmpty() || bytes.isEmpty())
        return;
    // What follows the envelope is not looked at.
    if (m_ended)
        return;
    QString text;
    QVector<int> tagEnds;
    if (!m_scan.addData(bytes, &text, &tagEnds)) {
        failScan();
        return;
    }
    readText(text, tagEnds, false);
}

void SoapReplyReader::readText(const QString &text, const QVector<int> &tagEnds, bool last)
{
    if (text.isEmpty() && (last || m_keptBack.isEmpty()))
        return;
    m_anyData = true;
    int from = 0;
    int to = text.size();
    QString start;
    if (m_reopenCData) {
        m_reopenCData = false;
        shiftColumns(-9);
        start = QStringLiteral("<![CDATA[") + m_keptBack;
        m_keptBack.clear();
    }
    // Inside a CDATA section the "]" that may begin its end waits for the
    // rest of it.
    const bool closeCData = !last && m_scan.inCData();
    int keep = closeCData ? m_scan.cdataEndRun() : 0;
    if (!start.isEmpty()) {
        const int fromStart = qMax(0, keep - to);
        give(start.left(start.size() - fromStart));
        m_keptBack = start.right(fromStart);
        keep -= fromStart;
    }
    to -= keep;
    for (const int end : tagEnds) {
        if (end > to || !m_error.isEmpty() || m_ended || m_hasResult)
            break;
        readPiece(text, from, end);
        from = end;
    }
    if (from < to && m_error.isEmpty() && !m_ended)
        readPiece(text, from, to);
    if (closeCData && m_error.isEmpty() && !m_ended) {
        m_keptBack += text.mid(to);
        give(QStringLiteral("]]>"));
        shiftColumns(-3);
        m_reopenCData = true;
    }
}

void SoapReplyReader::readPiece(const QString &text, int from, int to)
{
    int at = from;
    while (at < to && m_error.isEmpty() && !m_ended) {
        if (m_plainRun) {
            // Inside the result: a run of plain characters is taken as it
            // stands; the first that is not (markup, a reference, a line
            // end, anything beyond ASCII) goes back to the reader.
            const QChar *data = text.constData();
            int end = at;
            while (end < to && plainCharacter(data[end]))
                ++end;
            const int start = m_result.size();
            m_result.resize(start + end - at);
            char *into = m_result.data() + start;
            for (int i = at; i < end; ++i)
                *into++ = char(data[i].unicode());
            shiftColumns(end - at);
            at = end;
            if (at < to)
                m_plainRun = false;
            continue;
        }
        // Pieces end behind the start tags of the result's level: the
        // reader stops right behind the result's.
        const QString piece = text.mid(at, to - at);
        m_emptyTagClosed = piece.endsWith(QLatin1String("/>")) || (piece == QLatin1String(">") && m_lastChar == QLatin1Char('/'));
        m_lastChar = piece.at(piece.size() - 1);
        give(piece);
        at = to;
    }
}

void SoapReplyReader::give(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!m_readerStarted) {
        // Text handed over as such is read as it stands, whatever encoding
        // a declaration names; the byte order mark makes the reader take
        // it as UTF-8 whatever its first characters are.
        m_readerStarted = true;
        m_reader.addData(QChar(QChar::ByteOrderMark) + text);
    } else {
        m_reader.addData(text);
    }
    read();
}

void SoapReplyReader::shiftColumns(int columns)
{
    const qint64 line = m_reader.lineNumber();
    if (line != m_shiftLine) {
        m_shiftLine = line;
        m_columnShift = 0;
    }
    m_columnShift += columns;
}

bool SoapReplyReader::plainCharacter(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x20 && u < 0x7f && u != '<' && u != '&' && u != ']';
}

void SoapReplyReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_error.isEmpty())
        return;
    QString text;
    QVector<int> tagEnds;
    if (!m_scan.finish(&text, &tagEnds)) {
        failScan();
        return;
    }
    if (!m_ended)
        readText(text, tagEnds, true);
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
    qint64 column = m_reader.columnNumber();
    if (m_reader.lineNumber() == m_shiftLine)
        column += m_columnShift;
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
                m_plainRun = !m_emptyTagClosed;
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
