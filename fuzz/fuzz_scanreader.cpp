// The scan against the reader it guards: the same bytes are read whole, as
// the service reads a request (the scan over the bytes, then a reader over
// the same bytes), and in pieces, as the trainer reads a reply (the scan
// over each piece, the reader given the characters the scan read). Whenever
// the scan lets a text through, the reader must meet in it no document
// type, no element with more attributes than the scan allows, no more
// namespace declarations in scope and no deeper nesting. The pieces are
// cut at places drawn from the input itself, so that a finding replays.

#include "FuzzCheck.h"
#include "XmlScan.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>

namespace {

const int depthLimit = 32;
const int attributeLimit = 64;
const int declarationLimit = 32;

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

void readWhole(const QByteArray &bytes)
{
    if (!XmlScan::check(bytes).accepted)
        return;
    QXmlStreamReader reader(bytes);
    LimitedReading(reader).readOn();
}

void readInPieces(const QByteArray &bytes)
{
    XmlScan scan;
    QXmlStreamReader reader;
    LimitedReading reading(reader);
    Cuts cuts(bytes);
    bool started = false;
    const auto give = [&](const QString &text) {
        if (text.isEmpty())
            return;
        // As the trainer gives it: read as it stands, never guessed anew.
        reader.addData(started ? text : QChar(QChar::ByteOrderMark) + text);
        started = true;
        reading.readOn();
    };
    for (int at = 0; at < bytes.size();) {
        const int length = cuts.next();
        QString text;
        QVector<int> tagEnds;
        if (!scan.addData(bytes.mid(at, length), &text, &tagEnds))
            return;
        give(text);
        at += length;
    }
    QString text;
    QVector<int> tagEnds;
    if (scan.finish(&text, &tagEnds))
        give(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    readWhole(bytes);
    readInPieces(bytes);
    return 0;
}
