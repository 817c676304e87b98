#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

class QTextCodec;
class QTextDecoder;

// Looks at an XML text before any reader does and refuses what would make
// a reader slow, huge or crash, by a plain pass over its characters that
// builds nothing:
// - a document type declaration: readers expand its parameter entities
//   before they report the declaration, and a few hundred kilobytes of
//   them grow to gigabytes; no message of the service carries one (SOAP
//   1.1 forbids it);
// - elements nested deeper than a small limit: QDom, KDSoap and the
//   service's readers descend recursively;
// - many attributes on one element: QXmlStreamReader compares each
//   attribute with every one before it, so 60,000 of them take half a
//   minute;
// - many namespace declarations in scope: every prefixed name is looked up
//   through all of them.
//
// It does not check that the text is well-formed; the reader that follows
// does. Bytes are read in the encoding the reader will use: UTF-16 and
// UTF-32 told by their first four bytes, and the encoding the XML
// declaration names from there on (UTF-7 spells "<" otherwise).
//
// Bytes may come in pieces (a reply as it arrives): each piece is looked at
// whole before the caller hands it to a reader, and once refused the scan
// stays refused.
class XmlScan
{
public:
    // The service's messages and result texts nest fewer than ten levels.
    static constexpr int maximumDepth = 32;
    // The service's envelopes carry three attributes on one element (their
    // namespace declarations), its result texts none.
    static constexpr int maximumAttributes = 64;
    // Its envelopes declare four namespaces, the trainer's five. Below the
    // attribute limit, so that a flood of declarations is told as such.
    static constexpr int maximumNamespaceDeclarations = 32;

    struct Limits
    {
        int depth = maximumDepth;
        int attributes = maximumAttributes;
        int namespaceDeclarations = maximumNamespaceDeclarations;
    };

    enum Refusal { NotRefused, DocumentType, TooDeep, TooManyAttributes, TooManyNamespaceDeclarations };

    struct Result
    {
        bool accepted = true;
        Refusal refusal = NotRefused;
        // The start of the markup refused, counted from 1 as XML readers
        // count (columns in UTF-16 units).
        int line = 0;
        int column = 0;
        QString message;
    };

    XmlScan();
    explicit XmlScan(const Limits &limits);
    ~XmlScan();
    XmlScan(const XmlScan &) = delete;
    XmlScan &operator=(const XmlScan &) = delete;

    // The next bytes of the document; false once it is refused.
    bool addData(const QByteArray &bytes);
    // No more bytes will come (a document shorter than four bytes is only
    // looked at here).
    bool finish();
    bool accepted() const;
    Result result() const;

    // A whole document, as bytes or as text already decoded.
    static Result check(const QByteArray &bytes);
    static Result check(const QByteArray &bytes, const Limits &limits);
    static Result check(const QString &text);
    static Result check(const QString &text, const Limits &limits);

private:
    enum State { Text, MarkupOpen, Bang, Comment, CData, Instruction, EndTag, StartTag, OtherDeclaration };

    void scan(const char *data, int size);
    void scanBytes(const char *data, int size);
    void scanChars(const QChar *data, int size);
    void switchEncoding(qint64 units);
    // One character, as ASCII (anything beyond as 0x7f); false when the
    // document is refused or the declaration changed the encoding.
    bool step(char c);
    bool stepStartTag(char c);
    void endOfDeclaration();
    bool refuse(Refusal refusal, const QString &message);

    Limits m_limits;
    Result m_result;
    State m_state = Text;
    int m_line = 1;
    int m_column = 0;
    int m_markupLine = 0;
    int m_markupColumn = 0;

    // Within markup.
    QByteArray m_word;
    int m_run = 0;
    bool m_previousQuestion = false;
    char m_quote = 0;
    char m_previous = 0;
    bool m_inToken = false;
    char m_token[6] = {};
    int m_tokenLength = 0;
    int m_attributes = 0;
    int m_elementDeclarations = 0;

    int m_depth = 0;
    // Namespace declarations of each open element, and of all of them.
    QVector<int> m_declarationsAt;
    int m_declarationsInScope = 0;

    // Until the first markup is known not to be the XML declaration, every
    // byte is kept: a declared encoding decodes the document again from its
    // first byte (as QXmlStreamReader does).
    bool m_decided = false;
    bool m_firstMarkup = true;
    bool m_inDeclaration = false;
    bool m_switchEncoding = false;
    QString m_declaration;
    QByteArray m_head;
    int m_headScanned = 0;
    // Characters of the current decoding read so far, and those of the new
    // one still to pass over.
    qint64 m_units = 0;
    qint64 m_skipUnits = 0;
    QTextCodec *m_codec = nullptr;
    QTextCodec *m_declaredCodec = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;
};
