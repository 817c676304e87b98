#include "XmlScan.h"

#include <QTextCodec>

#include <cstring>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding QXmlStreamReader starts with, told by the first four bytes.
int firstEncoding(const QByteArray &head)
{
    const auto b = [&head](int i) { return static_cast<unsigned char>(head.at(i)); };
    if ((b(0) == 0 && b(1) == 0 && b(2) == 0xfe && b(3) == 0xff) || (b(0) == 0xff && b(1) == 0xfe && b(2) == 0 && b(3) == 0))
        return 1017; // UTF-32 with a byte order mark
    if (b(0) == 0x3c && b(1) == 0 && b(2) == 0 && b(3) == 0)
        return 1019; // UTF-32LE
    if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == 0x3c)
        return 1018; // UTF-32BE
    if ((b(0) == 0xfe && b(1) == 0xff) || (b(0) == 0xff && b(1) == 0xfe))
        return 1015; // UTF-16 with a byte order mark
    if (b(0) == 0x3c && b(1) == 0)
        return 1014; // UTF-16LE
    if (b(0) == 0 && b(1) == 0x3c)
        return 1013; // UTF-16BE
    return 106;      // UTF-8
}

// The markup told after "<!". Plain character arrays: the scan runs on
// workers, which may still read them while exit() tears down the statics
// that have destructors.
constexpr char comment[] = "--";
constexpr char cdata[] = "[CDATA[";
constexpr char doctype[] = "DOCTYPE";

bool startsWith(const char *literal, const QByteArray &word)
{
    return word.size() <= int(qstrlen(literal)) && memcmp(literal, word.constData(), size_t(word.size())) == 0;
}

// A blank as a pattern's \s takes it.
bool space(char c)
{
    return blank(c) || c == '\v' || c == '\f';
}

// What follows "<?" is the XML declaration: "xml" and a blank or nothing.
bool isDeclaration(const QByteArray &text)
{
    return text.startsWith("xml") && (text.size() == 3 || space(text.at(3)));
}

// The next encoding="name" or encoding='name' in text from `from` on (any
// blanks around the '='): the place right behind it, the name in *name; -1
// when there is none.
int nextEncoding(const QByteArray &text, int from, QByteArray *name)
{
    static constexpr char word[] = "encoding";
    for (int at = text.indexOf(word, from); at >= 0; at = text.indexOf(word, at + 1)) {
        int i = at + int(sizeof word) - 1;
        while (i < text.size() && space(text.at(i)))
            ++i;
        if (i == text.size() || text.at(i) != '=')
            continue;
        ++i;
        while (i < text.size() && space(text.at(i)))
            ++i;
        if (i == text.size() || (text.at(i) != '"' && text.at(i) != '\''))
            continue;
        const int close = text.indexOf(text.at(i), i + 1);
        if (close < 0)
            continue;
        *name = text.mid(i + 1, close - i - 1);
        return close + 1;
    }
    return -1;
}

// A name as an encoding is written: a letter, then letters, digits, '.',
// '_' and '-'.
bool isEncodingName(const QByteArray &name)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.isEmpty() || !letter(name.at(0)))
        return false;
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

} // namespace

XmlScan::XmlScan()
    : XmlScan(Limits())
{
}

XmlScan::XmlScan(const Limits &limits)
    : m_limits(limits)
    , m_declarationsAt(qMax(0, limits.depth) + 2, 0)
{
}

XmlScan::~XmlScan() = default;

bool XmlScan::accepted() const
{
    return m_result.accepted;
}

XmlScan::Result XmlScan::result() const
{
    return m_result;
}

XmlScan::Result XmlScan::check(const QByteArray &bytes)
{
    return check(bytes, Limits());
}

XmlScan::Result XmlScan::check(const QString &text)
{
    return check(text, Limits());
}

XmlScan::Result XmlScan::check(const QByteArray &bytes, const Limits &limits)
{
    XmlScan scan(limits);
    scan.addData(bytes);
    scan.finish();
    return scan.result();
}

XmlScan::Result XmlScan::check(const QString &text, const Limits &limits)
{
    XmlScan scan(limits);
    // Text is read as it stands: no declaration changes its decoding.
    scan.m_firstMarkup = false;
    scan.m_codec = QTextCodec::codecForMib(1015);
    scan.scanChars(text.constData(), text.size());
    return scan.result();
}

bool XmlScan::addData(const QByteArray &bytes)
{
    if (!m_result.accepted || bytes.isEmpty())
        return m_result.accepted;
    if (!m_codec) {
        m_head += bytes;
        if (m_head.size() < 4)
            return true;
        m_codec = QTextCodec::codecForMib(firstEncoding(m_head));
        m_decoder.reset(m_codec->makeDecoder());
        const QByteArray head = m_head;
        m_head = QByteArray();
        scan(head.constData(), head.size());
        return m_result.accepted;
    }
    scan(bytes.constData(), bytes.size());
    return m_result.accepted;
}

bool XmlScan::addData(const QByteArray &bytes, QString *text, QVector<int> *tagEnds)
{
    m_text = text;
    m_tagEnds = tagEnds;
    m_textBase = text->size();
    const bool accepted = addData(bytes);
    m_text = nullptr;
    m_tagEnds = nullptr;
    return accepted;
}

bool XmlScan::finish()
{
    if (m_result.accepted && !m_codec && !m_head.isEmpty()) {
        // Too short for a reader to begin; looked at as it is.
        m_codec = QTextCodec::codecForMib(106);
        m_decoder.reset(m_codec->makeDecoder());
        const QByteArray head = m_head;
        scan(head.constData(), head.size());
    }
    m_head = QByteArray();
    if (m_result.accepted && !m_highSurrogate.isNull()) {
        // A surrogate that no other one follows.
        m_highSurrogate = QChar();
        const QString rest(1, QChar(QChar::ReplacementCharacter));
        m_textBase = m_text ? m_text->size() : 0;
        if (m_text)
            m_text->append(rest);
        scanChars(rest.constData(), rest.size());
    }
    return m_result.accepted;
}

bool XmlScan::finish(QString *text, QVector<int> *tagEnds)
{
    m_text = text;
    m_tagEnds = tagEnds;
    m_textBase = text->size();
    const bool accepted = finish();
    m_text = nullptr;
    m_tagEnds = nullptr;
    return accepted;
}

void XmlScan::setTagEndLevel(int level)
{
    m_tagEndLevel = level;
}

bool XmlScan::inCData() const
{
    return m_result.accepted && m_state == CData;
}

int XmlScan::cdataEndRun() const
{
    return inCData() ? qMin(m_run, 2) : 0;
}

// Every byte is decoded as a reader decodes it, by the same decoder: a byte
// that is no character of its own (a lone continuation byte, say) becomes
// what it becomes for the reader.
void XmlScan::scan(const char *data, int size)
{
    const QString text = wholeCharacters(m_decoder->toUnicode(data, size));
    const int at = m_text ? m_text->size() : 0;
    if (m_text)
        m_text->append(text);
    m_textBase = at;
    scanChars(text.constData(), text.size());
}

// A surrogate pair may be cut between two pieces: the first half waits for
// the second. A surrogate without its other half is no character; a reader
// given it as text would write it as "?", which is markup.
QString XmlScan::wholeCharacters(const QString &decoded)
{
    QString text;
    text.reserve(decoded.size() + 1);
    if (!m_highSurrogate.isNull()) {
        text += m_highSurrogate;
        m_highSurrogate = QChar();
    }
    text += decoded;
    QChar *data = text.data();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (data[i].isHighSurrogate()) {
            if (i + 1 < size && data[i + 1].isLowSurrogate()) {
                ++i;
            } else if (i + 1 == size) {
                m_highSurrogate = data[i];
                text.chop(1);
                break;
            } else {
                data[i] = QChar(QChar::ReplacementCharacter);
            }
        } else if (data[i].isLowSurrogate()) {
            data[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

void XmlScan::scanChars(const QChar *data, int size)
{
    for (int i = 0; i < size; ++i) {
        const ushort unit = data[i].unicode();
        ++m_column;
        if (m_state == Text && unit != '<') {
            if (unit == '\n') {
                ++m_line;
                m_column = 0;
            }
            continue;
        }
        const char c = unit < 0x80 ? char(unit) : '\x7f';
        const State before = m_state;
        const bool goOn = step(c);
        if (c == '\n') {
            ++m_line;
            m_column = 0;
        }
        if (!goOn)
            return;
        if (m_tagEnds && before == StartTag && m_state == Text) {
            // An empty element's tag opens no level.
            const int level = m_previous == '/' ? m_depth + 1 : m_depth;
            if (m_tagEndLevel == 0 || level == m_tagEndLevel)
                m_tagEnds->append(m_textBase + i + 1);
        }
    }
}

void XmlScan::endOfDeclaration()
{
    m_inDeclaration = false;
    const QByteArray declaration = m_declaration;
    m_declaration.clear();
    if (!isDeclaration(declaration))
        return;
    // Any spelling of an encoding that is not the one the bytes show is
    // refused, even one a reader would not take for a declaration.
    QByteArray name;
    for (int from = nextEncoding(declaration, 0, &name); from >= 0; from = nextEncoding(declaration, from, &name)) {
        QTextCodec *codec = isEncodingName(name) ? QTextCodec::codecForName(name) : nullptr;
        if (codec != m_codec) {
            refuse(DeclaredEncoding, QStringLiteral("the declared encoding %1 is not the encoding of the document's bytes (%2)")
                                         .arg(QString::fromLatin1(name), QString::fromLatin1(m_codec->name())));
            return;
        }
    }
}

bool XmlScan::refuse(Refusal refusal, const QString &message)
{
    m_result.accepted = false;
    m_result.refusal = refusal;
    m_result.line = m_markupLine;
    m_result.column = m_markupColumn;
    m_result.message = message;
    m_head = QByteArray();
    m_declaration.clear();
    m_highSurrogate = QChar();
    return false;
}

bool XmlScan::step(char c)
{
    switch (m_state) {
    case Text:
        if (c == '<') {
            m_state = MarkupOpen;
            m_markupLine = m_line;
            m_markupColumn = m_column;
        }
        return true;
    case MarkupOpen: {
        const bool first = m_firstMarkup;
        m_firstMarkup = false;
        if (c == '?') {
            m_state = Instruction;
            m_previousQuestion = false;
            m_length = 0;
            m_inDeclaration = first;
            return true;
        }
        if (c == '!') {
            m_state = Bang;
            m_word.clear();
        } else if (c == '/') {
            m_state = EndTag;
        } else {
            m_state = StartTag;
            m_quote = 0;
            m_previous = 0;
            m_inToken = false;
            m_tokenLength = 0;
            m_attributes = 0;
            m_elementDeclarations = 0;
            return stepStartTag(c);
        }
        return true;
    }
    case Bang: {
        m_word += c;
        if (m_word == comment) {
            m_state = Comment;
            m_run = 0;
            m_length = 0;
        } else if (m_word == cdata) {
            m_state = CData;
            m_run = 0;
        } else if (m_word.compare(QByteArray::fromRawData(doctype, sizeof doctype - 1), Qt::CaseInsensitive) == 0) {
            return refuse(DocumentType, QStringLiteral("document type declarations are not accepted"));
        } else if (!startsWith(comment, m_word) && !startsWith(cdata, m_word) && !startsWith(doctype, m_word.toUpper())) {
            m_state = c == '>' ? Text : OtherDeclaration;
        }
        return true;
    }
    case Comment:
        if (c == '>' && m_run >= 2) {
            m_state = Text;
            return true;
        }
        m_run = c == '-' ? m_run + 1 : 0;
        return longer();
    case CData:
        if (c == '>' && m_run >= 2)
            m_state = Text;
        m_run = c == ']' ? m_run + 1 : 0;
        return true;
    case Instruction:
        if (c == '>' && m_previousQuestion) {
            m_state = Text;
            if (m_inDeclaration)
                endOfDeclaration();
            return m_result.accepted;
        }
        m_previousQuestion = c == '?';
        if (m_inDeclaration)
            m_declaration += c;
        return longer();
    case EndTag:
        if (c == '>') {
            m_state = Text;
            if (m_depth > 0) {
                m_declarationsInScope -= m_declarationsAt[m_depth];
                m_declarationsAt[m_depth] = 0;
                --m_depth;
            }
        }
        return true;
    case StartTag:
        return stepStartTag(c);
    case OtherDeclaration:
        if (c == '>')
            m_state = Text;
        return true;
    }
    return true;
}

// One more character inside a comment or an instruction. What lies between
// "<!--" and "-->", or "<?" and "?>", counts: the last "--" or "?" read may
// be the start of the close, and counts only once a character shows it is
// not.
bool XmlScan::longer()
{
    ++m_length;
    const int closing = m_state == Comment ? qMin(m_run, 2) : (m_previousQuestion ? 1 : 0);
    if (m_length - closing <= m_limits.commentLength)
        return true;
    if (m_state == Comment)
        return refuse(TooLongComment, QStringLiteral("a comment longer than %1 characters").arg(m_limits.commentLength));
    return refuse(TooLongComment,
                  QStringLiteral("a processing instruction longer than %1 characters").arg(m_limits.commentLength));
}

// Attributes are counted by their '=' outside quoted values (a value must
// be quoted, a name holds no '='); a namespace declaration is an attribute
// named "xmlns" or "xmlns:...".
bool XmlScan::stepStartTag(char c)
{
    if (m_quote) {
        if (c == m_quote) {
            m_quote = 0;
            m_inToken = false;
            m_tokenLength = 0;
        }
        m_previous = c;
        return true;
    }
    if (c == '"' || c == '\'') {
        m_quote = c;
    } else if (c == '>') {
        m_state = Text;
        // An empty element is a level of its own for the reader below, as
        // deep as an open tag, though it opens none that lasts.
        if (m_depth >= m_limits.depth)
            return refuse(TooDeep, QStringLiteral("elements nested deeper than %1 levels").arg(m_limits.depth));
        if (m_previous == '/')
            return true;
        ++m_depth;
        m_declarationsAt[m_depth] = m_elementDeclarations;
        m_declarationsInScope += m_elementDeclarations;
    } else if (c == '=') {
        // A flood of declarations is told as such, though each is an
        // attribute as well.
        const bool declaration = memcmp(m_token, "xmlns", 5) == 0
                              && (m_tokenLength == 5 || (m_tokenLength > 5 && m_token[5] == ':'));
        if (declaration && m_declarationsInScope + ++m_elementDeclarations > m_limits.namespaceDeclarations)
            return refuse(TooManyNamespaceDeclarations,
                          QStringLiteral("more than %1 namespace declarations in scope").arg(m_limits.namespaceDeclarations));
        if (++m_attributes > m_limits.attributes)
            return refuse(TooManyAttributes, QStringLiteral("more than %1 attributes on one element").arg(m_limits.attributes));
        m_inToken = false;
        m_tokenLength = 0;
    } else if (blank(c)) {
        m_inToken = false;
    } else {
        if (!m_inToken) {
            m_inToken = true;
            m_tokenLength = 0;
        }
        if (m_tokenLength < int(sizeof m_token))
            m_token[m_tokenLength] = c;
        ++m_tokenLength;
    }
    m_previous = c;
    return true;
}
