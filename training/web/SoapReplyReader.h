#pragma once

#include "XmlScan.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

// Reads the envelope of one SOAP 1.1 reply as its bytes arrive and keeps
// only what the client needs of it: the text of the result (the first
// element inside the body's first element), or the code and string of a
// fault. The envelope itself is never held whole: a courseware package
// runs to tens of megabytes, and every copy of it counts.
//
// The result is kept one byte a character (TextScrambler::decodeWithKeyLatin1
// reads it): the service's results are ASCII; any other character is kept
// as a byte beyond ASCII, which the keyed codec skips.
//
// Every piece of the reply passes XmlScan before the reader sees a byte of
// it: a document type declaration, elements nested deeper than the depth
// limit, floods of attributes or namespace declarations, long comments and
// a declared encoding that is not the bytes' own are refused as soon as
// their bytes arrive, and nothing of that piece or after it is read.
// QXmlStreamReader reports a document type only after it has expanded the
// parameter entities inside it, and checks each attribute against all the
// ones before it: left to the reader, a hostile reply of a few hundred
// kilobytes takes gigabytes or minutes.
//
// The bytes are decoded once, by the scan, and the reader is given the
// characters the scan read, so that no declaration or cut between pieces
// makes the two read different texts. The reader takes them up to the end
// of each start tag where the result may begin at a time, and never stops
// inside a CDATA section: it would read the section again from its start
// with every piece.
class SoapReplyReader
{
public:
    enum Outcome {
        // A result element, its text in result().
        Result,
        // A SOAP fault: faultCode() and faultString().
        Fault,
        // Readable, but neither a result nor a fault (an empty reply, a
        // body without elements, no envelope).
        NoResult,
        // Refused (nesting, a document type) or no well-formed XML:
        // error() tells why and where.
        Unreadable
    };

    explicit SoapReplyReader(int depthLimit = XmlScan::maximumDepth);

    void addData(const QByteArray &bytes);
    // No more bytes will come.
    void finish();

    // Final once finish() was called.
    Outcome outcome() const;
    // True when the reply was refused by the scan (its nesting, a document
    // type, an attribute flood), which counts whatever the HTTP status said.
    bool refused() const;
    // "Parse error at line L, column C: MESSAGE" for an unreadable reply.
    QString error() const;
    QString faultCode() const;
    QString faultString() const;
    // Hands the result text over, leaving none here.
    QByteArray takeResult();

private:
    void read();
    void readText(const QString &text, const QVector<int> &tagEnds, bool last);
    void readPiece(const QString &text, int from, int to);
    void give(const QString &text);
    void shiftColumns(int columns);
    static bool plainCharacter(QChar c);
    void fail(const QString &message, bool refusal);
    void failScan();

    XmlScan m_scan;
    QXmlStreamReader m_reader;
    bool m_readerStarted = false;
    // A CDATA section open at the end of the last piece was closed for the
    // reader, the "]" that may begin its end kept back; it opens again with
    // the next piece.
    bool m_reopenCData = false;
    QString m_keptBack;
    int m_limit;
    int m_depth = 0;
    bool m_anyData = false;
    bool m_finished = false;
    // The root element has closed.
    bool m_ended = false;
    bool m_refused = false;
    QString m_error;

    // Where the reader stands in the envelope.
    bool m_inEnvelope = false;
    bool m_inBody = false;
    // The body's first element was seen (later ones are skipped).
    bool m_bodyElementSeen = false;
    bool m_inFault = false;
    bool m_inResponse = false;
    // The depth of the element whose text is gathered, 0 for none.
    int m_gatherDepth = 0;
    QString *m_gatherInto = nullptr;
    bool m_gatherResult = false;
    bool m_hasResult = false;

    // QXmlStreamReader gathers the text of an element whole, in UTF-16,
    // with room to grow: three to five times the result. The result is
    // ASCII, so its plain runs are taken past the reader.
    bool m_plainRun = false;
    bool m_emptyTagClosed = false;
    QChar m_lastChar;
    // Characters taken past the reader, less those it was given besides,
    // on the line it stands on: its column count is that much off.
    qint64 m_shiftLine = 0;
    qint64 m_columnShift = 0;

    QByteArray m_result;
    QString m_faultCode;
    QString m_faultString;
    bool m_isFault = false;
};
