#pragma once

#include <QByteArray>
#include <QChar>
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
// - elements nested deeper than a small limit, an empty element counted as
//   a level as an open tag is: QDom, KDSoap and the service's readers
//   descend recursively;
// - many attributes on one element: QXmlStreamReader compares each
//   attribute with every one before it, so 60,000 of them take half a
//   minute;
// - many namespace declarations in scope: every prefixed name is looked up
//   through all of them;
// - a long comment or processing instruction: a reader given a document in
//   pieces reads such a token again from its start with every piece, so its
//   cost grows with the square of its length; no message of the service
//   needs one;
// - an XML declaration that names an encoding other than the one its bytes
//   show: readers decode again what they hold in the declared encoding and
//   go on at a character count, so that what they read next depends on how
//   the bytes were cut; SOAP messages are UTF-8 or UTF-16.
//
// It does not check that the text is well-formed; the reader that follows
// does. Bytes are decoded as every reader decodes them, in the encoding told
// by their first four bytes (UTF-8, or UTF-16 and UTF-32 by their byte
// order mark or the zeros around the first "<").
//
// Bytes may come in pieces (a reply as it arrives): each piece is looked at
// whole before the caller hands it to a reader, and once refused the scan
// stays refused. A caller that reads the pieces with a reader of its own
// takes the characters the scan decoded (addData with a text) and gives the
// reader those, so that the two read the same characters whatever the
// pieces.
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
    // The service and the trainer write no comment and no instruction but
    // the XML declaration (some forty characters).
    static constexpr int maximumCommentLength = 4096;

    struct Limits
    {
        int depth = maximumDepth;
        int attributes = maximumAttributes;
        int namespaceDeclarations = maximumNamespaceDeclarations;
        // Characters inside one comment or processing instruction.
        int commentLength = maximumCommentLength;
    };

    enum Refusal {
        NotRefused,
        DocumentType,
        TooDeep,
        TooManyAttributes,
        TooManyNamespaceDeclarations,
        TooLongComment,
        DeclaredEncoding
    };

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
    // The same, and the characters the bytes decode to appended to text, as
    // the scan read them (a character split between two pieces comes with
    // the second; a lone surrogate is U+FFFD), and the places in text right
    // behind each start tag appended to tagEnds; once the document is
    // refused, what they hold is of no use. One form is used for a whole
    // document.
    bool addData(const QByteArray &bytes, QString *text, QVector<int> *tagEnds);
    // No more bytes will come (a document shorter than four bytes is only
    // looked at here).
    bool finish();
    bool finish(QString *text, QVector<int> *tagEnds);
    // Only the start tags of one level go to tagEnds (1 for the root; 0,
    // the default, for all).
    void setTagEndLevel(int level);
    bool accepted() const;
    Result result() const;
    // The characters read so far end inside a CDATA section, the last
    // cdataEndRun() of them (0, 1 or 2) the "]" that may begin its end.
    bool inCData() const;
    int cdataEndRun() const;

    // A whole document, as bytes or as text already decoded.
    static Result check(const QByteArray &bytes);
    static Result check(const QByteArray &bytes, const Limits &limits);
    static Result check(const QString &text);
    static Result check(const QString &text, const Limits &limits);

private:
    enum State { Text, MarkupOpen, Bang, Comment, CData, Instruction, EndTag, StartTag, OtherDeclaration };

    void scan(const char *data, int size);
    void scanChars(const QChar *data, int size);
    // Decoded characters as both the scan and the caller's reader take them.
    QString wholeCharacters(const QString &decoded);
    // One character, as ASCII (anything beyond as 0x7f); false when the
    // document is refused.
    bool step(char c);
    bool stepStartTag(char c);
    bool longer();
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
    int m_length = 0;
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

    // The first markup may be the XML declaration.
    bool m_firstMarkup = true;
    bool m_inDeclaration = false;
    QByteArray m_declaration;
    // The first bytes, until there are four to tell the encoding by.
    QByteArray m_head;
    QTextCodec *m_codec = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;

    // Where the caller takes the characters read.
    QString *m_text = nullptr;
    QVector<int> *m_tagEnds = nullptr;
    int m_tagEndLevel = 0;
    QChar m_highSurrogate;
    int m_textBase = 0;
};
