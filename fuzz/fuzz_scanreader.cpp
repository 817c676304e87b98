// The scan against the reader it guards: the same bytes are read whole, as
// the service reads a request (the scan over the bytes, then a reader over
// the same bytes), and in pieces, as the trainer reads a reply (the scan
// over each piece, the reader given the characters the scan read). Whenever
// the scan lets a text through, the reader must meet in it no document
// type, no element with more attributes than the scan allows, no more
// namespace declarations in scope, no deeper nesting and no comment or
// processing instruction longer than the scan allows. The scan must say the
// same of the pieces as of the whole, and hand over the same characters
// and the same tag ends; each piece it hands over holds whole characters
// (a surrogate without its other half would reach the reader as "?", which
// is markup). The pieces are cut at places drawn from the input itself, so
// that a finding replays.

#include "FuzzCheck.h"
#include "XmlScan.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

const int depthLimit = 32;
const int attributeLimit = 64;
const int declarationLimit = 32;
// Characters between "<!--" and "-->", or "<?" and "?>".
const int commentLimit = 4096;

// Reads what the reader holds, checking each token against the limits;
// keeps its place between pieces.
class LimitedReading
{
public:
    explicit LimitedReading(QXmlStreamReader &reader)
        : m_reader(reader)
    {
    }

    void readOn()
    {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::DTD:
                FUZZ_CHECK(false, "the reader met a document type the scan let through");
                break;
            case QXmlStreamReader::StartElement: {
                const int declarations = m_reader.namespaceDeclarations().size();
                m_declarations.append(declarations);
                m_inScope += declarations;
                FUZZ_CHECK(m_declarations.size() <= depthLimit, "the reader went deeper than the scan allows");
                FUZZ_CHECK(m_reader.attributes().size() <= attributeLimit,
                           "the reader met more attributes than the scan allows");
                FUZZ_CHECK(m_inScope <= declarationLimit,
                           "the reader met more namespace declarations than the scan allows");
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!m_declarations.isEmpty())
                    m_inScope -= m_declarations.takeLast();
                break;
            case QXmlStreamReader::Comment:
                // Line ends come as "\n" alone: never longer than written.
                FUZZ_CHECK(m_reader.text().size() <= commentLimit, "the reader met a longer comment than the scan allows");
                break;
            case QXmlStreamReader::ProcessingInstruction: {
                // The blanks between target and data are dropped: one at least.
                const int data = m_reader.processingInstructionData().size();
                FUZZ_CHECK(m_reader.processingInstructionTarget().size() + (data > 0 ? data + 1 : 0) <= commentLimit,
                           "the reader met a longer processing instruction than the scan allows");
                break;
            }
            default:
                break;
            }
        }
    }

private:
    QXmlStreamReader &m_reader;
    QVector<int> m_declarations;
    int m_inScope = 0;
};

// Piece lengths drawn from the input: mostly short, now and then long.
class Cuts
{
public:
    explicit Cuts(const QByteArray &bytes)
        : m_state(qHash(bytes) | 1u)
    {
    }

    int next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return (m_state & 7) == 0 ? int(m_state >> 20) % 4096 + 1 : int(m_state >> 8) % 8 + 1;
    }

private:
    quint32 m_state;
};

// No surrogate without its other half.
bool wholeCharacters(const QChar *text, int size)
{
    for (int i = 0; i < size; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// The text as any cut decodes it alike (see readInPieces).
QString decodedAlike(const QString &text)
{
    static const QRegularExpression runs(QStringLiteral("\\x{fffd}+"));
    return QString(text).remove(QChar(QChar::ByteOrderMark)).replace(runs, QString(QChar(QChar::ReplacementCharacter)));
}

// What the scan made of a text: its verdict, the characters it handed over
// and the places behind the start tags.
struct Scanned
{
    XmlScan::Result result;
    QString text;
    QVector<int> tagEnds;
};

Scanned scanWhole(const QByteArray &bytes)
{
    XmlScan scan;
    Scanned whole;
    scan.addData(bytes, &whole.text, &whole.tagEnds);
    scan.finish(&whole.text, &whole.tagEnds);
    whole.result = scan.result();
    return whole;
}

void readWhole(const QByteArray &bytes, const Scanned &whole)
{
    FUZZ_CHECK(XmlScan::check(bytes).accepted == whole.result.accepted, "the scan's two forms disagree");
    if (!whole.result.accepted)
        return;
    FUZZ_CHECK(wholeCharacters(whole.text.constData(), whole.text.size()), "the scan handed over half a character");
    QXmlStreamReader reader(bytes);
    LimitedReading(reader).readOn();
}

void readInPieces(const QByteArray &bytes, const Scanned &whole)
{
    XmlScan scan;
    QXmlStreamReader reader;
    LimitedReading reading(reader);
    Cuts cuts(bytes);
    QString text;
    QVector<int> tagEnds;
    const auto give = [&](int from) {
        if (from == text.size())
            return;
        // Each piece is given to the reader on its own.
        FUZZ_CHECK(wholeCharacters(text.constData() + from, text.size() - from), "the scan handed over half a character");
        // As the trainer gives it: read as it stands, never guessed anew.
        reader.addData(from > 0 ? text.mid(from) : QChar(QChar::ByteOrderMark) + text);
        reading.readOn();
    };
    bool accepted = true;
    for (int at = 0; accepted && at < bytes.size();) {
        const int length = cuts.next();
        const int from = text.size();
        accepted = scan.addData(bytes.mid(at, length), &text, &tagEnds);
        if (accepted)
            give(from);
        at += length;
    }
    if (accepted) {
        const int from = text.size();
        if (scan.finish(&text, &tagEnds))
            give(from);
    }

    // Two things in Qt's UTF-8 decoder depend on where the bytes were cut:
    // how many replacement characters it gives for bytes that are no
    // character, and whether it drops a U+FEFF cut at the end of the first
    // piece (as though it began the text). Where the whole holds neither,
    // everything must agree; otherwise the characters do, leaving out each
    // U+FEFF and taking each run of replacement characters for one, and so
    // does the verdict, but for a comment's length (which counts them).
    const XmlScan::Result pieces = scan.result();
    const bool exact = !whole.text.contains(QChar(QChar::ReplacementCharacter))
                    && !whole.text.contains(QChar(QChar::ByteOrderMark));
    const bool counted = pieces.refusal == XmlScan::TooLongComment || whole.result.refusal == XmlScan::TooLongComment;
    if (exact || !counted) {
        FUZZ_CHECK(pieces.accepted == whole.result.accepted && pieces.refusal == whole.result.refusal,
                   "the scan refused the pieces otherwise than the whole");
    }
    if (exact) {
        FUZZ_CHECK(pieces.line == whole.result.line && pieces.column == whole.result.column,
                   "the scan placed its refusal of the pieces otherwise than of the whole");
    }
    if (!pieces.accepted || !whole.result.accepted)
        return;
    if (exact) {
        FUZZ_CHECK(text == whole.text, "the scan handed over other characters in pieces than whole");
        FUZZ_CHECK(tagEnds == whole.tagEnds, "the scan found other tag ends in pieces than whole");
    } else {
        FUZZ_CHECK(decodedAlike(text) == decodedAlike(whole.text),
                   "the scan handed over other characters in pieces than whole");
        FUZZ_CHECK(tagEnds.size() == whole.tagEnds.size(), "the scan found other tag ends in pieces than whole");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const Scanned whole = scanWhole(bytes);
    readWhole(bytes, whole);
    readInPieces(bytes, whole);
    return 0;
}
