#include "ResultTextReader.h"

#include "CharacterCount.h"
#include "ReplyFieldLimits.h"
#include "Workers.h"

#include <algorithm>

// QDom itself reads through this parser; QXmlStreamReader would refuse the
// character references of control characters that the service's texts
// carry (the record and unit separators).
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace {

// The text as the parser reads it, with the character data nobody reads
// passed over: the parser gathers a text whole before it hands it on, so
// that a text of 30 MB in a field the trainer skips took some 120 MB, and
// one in a kept field as much before its limit was looked at. Passed over
// are runs of plain characters of character data (or of a CDATA section)
// where the handler keeps no text, and in a kept field the blanks of a
// piece of nothing but blanks once they pass the field's limit: the parser
// drops such a piece whole, and were anything else to follow, the field is
// over its limit. Never passed over: markup, references, ']' and '>' and
// the characters on either side of a ']' (so that no "]]>" is made or
// hidden, nor the state the parser meets it in changed), and line ends;
// the parser checks nothing else in character data, so the same texts read
// and the same errors show, on the same line. A column after a run passed
// over on its line is given back by columnsPassedOver().
//
// In a kept field the source counts the characters of the piece of text
// the parser gathers, as the parser will hand them on, and hands the parser
// nothing more once the field is over its limit: a reply is refused there,
// not after the rest of a field of 30 MB was read.
//
// The source tells markup from character data by the characters it hands
// over, not by the handler's calls: the parser may take the character
// after a markup's '>' before it tells the handler of the markup.
class GatedSource : public QXmlInputSource
{
public:
    // What the handler and the source tell each other.
    struct Gate
    {
        // The handler reads the character data where the parser stands
        // (told at each start and end of an element, which the parser
        // reports before it takes the character after the tag).
        bool wanted = true;
        // A kept field's limit in characters (-1 for none), the characters
        // of its text the handler was handed and the last unit of them,
        // which a low surrogate handed on later completes.
        int limit = -1;
        qint64 characters = 0;
        QChar last;
        // Set by the source once the field's text passed its limit, with
        // `characters` counting what had come then: the parser is handed
        // nothing more.
        bool over = false;
    };

    GatedSource(const QString &xml, Gate &gate)
        : m_xml(xml)
        , m_gate(gate)
    {
        setData(xml);
    }

    QChar next() override
    {
        // The parser takes this for the end of the text and reports an
        // error, which the handler tells as the refusal.
        const QChar end = QChar(ushort(QXmlInputSource::EndOfDocument));
        if (m_gate.over)
            return end;
        while (!m_gate.over && m_at < m_xml.size() && passesOver(m_xml.at(m_at))) {
            QXmlInputSource::next();
            const QChar c = m_xml.at(m_at++);
            startsLine(c);
            ++m_columnsPassedOver;
            if (m_gate.limit >= 0)
                countText(c);
            m_beforeLast = m_last;
            m_last = c;
        }
        const bool real = m_at < m_xml.size();
        const QChar c = QXmlInputSource::next();
        // The parser begins a line at the end as well.
        if (real)
            handedOver(m_xml.at(m_at++));
        else
            startsLine(QChar());
        return m_gate.over ? end : c;
    }

    int columnsPassedOver() const
    {
        return m_columnsPassedOver;
    }

private:
    enum State { Text, Tag, Reference, Comment, Instruction, CData, Declaration };

    bool passesOver(QChar c) const
    {
        // After a '\r' the parser looks at the next character to count a
        // line end once or twice ("\r\n", "\rx\n").
        if ((m_state != Text && m_state != CData) || m_skip > 0 || m_last == QLatin1Char(']')
            || m_last == QLatin1Char('\r'))
            return false;
        if (m_gate.wanted
            && !(m_gate.limit >= 0 && m_state == Text && !m_pieceHasText && m_pieceCharacters > m_gate.limit
                 && c.isSpace()))
            return false;
        const ushort u = c.unicode();
        if (u == ']' || u == '>' || u == '\n' || u == '\r')
            return false;
        // The input's own ends of data and of the document: the parser
        // takes either for the end.
        if (u == QXmlInputSource::EndOfData || u == QXmlInputSource::EndOfDocument)
            return false;
        // The parser tells a "]]>" in character data only after a plain
        // character: the one before a ']' is handed over as it stands.
        if (m_at + 1 < m_xml.size() && m_xml.at(m_at + 1) == QLatin1Char(']'))
            return false;
        // Nor is the high half of a pair whose low half is that character:
        // a pair is counted once, handed over or passed over whole.
        if (c.isHighSurrogate() && m_at + 2 < m_xml.size() && m_xml.at(m_at + 2) == QLatin1Char(']'))
            return false;
        return m_state == CData || (u != '<' && u != '&');
    }

    bool follows(const char *opener) const
    {
        // m_at stands right behind the '<' just handed over.
        return m_xml.midRef(m_at - 1, int(qstrlen(opener))) == QLatin1String(opener);
    }

    // As the parser counts lines: a line begins with the character after a
    // '\n', or after a '\r' that no '\n' follows, not with the line end.
    void startsLine(QChar c)
    {
        if (m_last == QLatin1Char('\n') || (m_last == QLatin1Char('\r') && c != QLatin1Char('\n')))
            m_columnsPassedOver = 0;
    }

    // A unit of a kept field's text, handed over or passed over. Only a
    // piece with more than blanks is handed on by the parser.
    void countText(QChar c)
    {
        if (!m_pieceStarted) {
            m_pieceLast = m_gate.last;
            m_pieceStarted = true;
        }
        m_pieceCharacters += CharacterCount::added(m_pieceLast, QStringView(&c, 1));
        m_pieceLast = c;
        if (!c.isSpace())
            m_pieceHasText = true;
        if (m_pieceHasText && m_gate.characters + m_pieceCharacters > m_gate.limit) {
            m_gate.characters += m_pieceCharacters;
            m_gate.over = true;
        }
    }

    // The parser ends a piece of text at each markup and hands it on, or
    // drops it when it holds nothing but blanks; a CDATA section is a piece
    // handed on whatever it holds.
    void startPiece(bool handedOn)
    {
        m_pieceCharacters = 0;
        m_pieceHasText = handedOn;
        m_pieceStarted = false;
        m_brackets = 0;
    }

    // A reference read a character at a time, for the unit it stands for
    // as the parser reads it: one of the five named ones, or a number
    // (decimal, or hexadecimal after a small 'x', any number of digits) of
    // which the parser keeps the lower 16 bits and refuses one past 32.
    // Any other is none the parser counts in a text.
    class ReferenceUnit
    {
    public:
        void start()
        {
            m_kind = Named;
            m_name.clear();
            m_value = 0;
            m_digits = 0;
        }

        void add(QChar c)
        {
            const ushort u = c.unicode();
            if (m_kind == Named && m_name.isEmpty() && u == '#') {
                m_kind = Decimal;
            } else if (m_kind == Decimal && m_digits == 0 && u == 'x') {
                m_kind = Hexadecimal;
            } else if (m_kind == Named) {
                if (m_name.size() < 4)
                    m_name += c;
                else
                    m_kind = Other;
            } else if (m_kind == Decimal || m_kind == Hexadecimal) {
                const int digit = digitValue(u, m_kind == Hexadecimal);
                if (digit < 0) {
                    m_kind = Other;
                    return;
                }
                ++m_digits;
                // Past 32 bits it stays past them.
                m_value = std::min<quint64>(m_value * (m_kind == Hexadecimal ? 16 : 10) + quint64(digit),
                                            quint64(1) << 32);
            }
        }

        // The unit, or -1.
        int unit() const
        {
            switch (m_kind) {
            case Named:
                for (const auto &entity : named) {
                    if (m_name == QLatin1String(entity.name))
                        return entity.unit;
                }
                return -1;
            case Decimal:
            case Hexadecimal:
                return m_digits > 0 && m_value <= 0xFFFFFFFFu ? int(m_value & 0xFFFF) : -1;
            case Other:
                break;
            }
            return -1;
        }

    private:
        enum Kind { Named, Decimal, Hexadecimal, Other };

        static int digitValue(ushort u, bool hexadecimal)
        {
            if (u >= '0' && u <= '9')
                return u - '0';
            if (hexadecimal && u >= 'a' && u <= 'f')
                return u - 'a' + 10;
            if (hexadecimal && u >= 'A' && u <= 'F')
                return u - 'A' + 10;
            return -1;
        }

        static constexpr struct
        {
            const char *name;
            char unit;
        } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

        Kind m_kind = Other;
        QString m_name;
        quint64 m_value = 0;
        int m_digits = 0;
    };

    void handedOver(QChar c)
    {
        const ushort u = c.unicode();
        startsLine(c);
        if (m_skip > 0) {
            // The rest of a markup's opener: it closes nothing ("<!-->",
            // "<?>").
            --m_skip;
            m_last = QChar();
            m_beforeLast = QChar();
            return;
        }
        switch (m_state) {
        case Text:
            if (u == '<') {
                startPiece(false);
                if (follows("<!--")) {
                    m_state = Comment;
                    m_skip = 3;
                } else if (follows("<![CDATA[")) {
                    m_state = CData;
                    m_skip = 8;
                    startPiece(true);
                } else if (follows("<?")) {
                    m_state = Instruction;
                    m_skip = 1;
                } else {
                    m_state = follows("<!") ? Declaration : Tag;
                }
            } else if (u == '&') {
                m_state = Reference;
                m_reference.start();
            } else if (m_gate.limit >= 0) {
                countText(c);
            }
            break;
        case Tag:
            if (m_quote.isNull() && (u == '"' || u == '\''))
                m_quote = c;
            else if (c == m_quote)
                m_quote = QChar();
            else if (m_quote.isNull() && u == '>')
                m_state = Text;
            break;
        case Reference:
            if (u == ';') {
                m_state = Text;
                // The parser reports a reference it does not know as an
                // entity skipped, handing on the text before it first: a
                // piece ends there as at markup.
                const int unit = m_reference.unit();
                if (unit < 0)
                    startPiece(false);
                else if (m_gate.limit >= 0)
                    countText(QChar(ushort(unit)));
            } else {
                m_reference.add(c);
            }
            break;
        case Comment:
            if (u == '>' && m_last == QLatin1Char('-') && m_beforeLast == QLatin1Char('-'))
                m_state = Text;
            break;
        case Instruction:
            if (u == '>' && m_last == QLatin1Char('?'))
                m_state = Text;
            break;
        case CData:
            if (u == '>' && m_last == QLatin1Char(']') && m_beforeLast == QLatin1Char(']')) {
                // The brackets before it that are text the handler counts:
                // the parser hands the section on right now.
                m_state = Text;
                startPiece(false);
            } else if (m_gate.limit >= 0) {
                // A ']' is text once what follows shows it closes nothing.
                if (u == ']') {
                    ++m_brackets;
                    break;
                }
                for (; m_brackets > 0 && !m_gate.over; --m_brackets)
                    countText(QLatin1Char(']'));
                if (!m_gate.over)
                    countText(c);
            }
            break;
        case Declaration:
            if (u == '>')
                m_state = Text;
            break;
        }
        m_beforeLast = m_last;
        m_last = c;
    }

    const QString m_xml;
    Gate &m_gate;
    // The next character of m_xml the parser takes.
    int m_at = 0;
    State m_state = Text;
    // The characters of a markup's opener still to come after its '<'.
    int m_skip = 0;
    QChar m_quote;
    QChar m_last;
    QChar m_beforeLast;
    int m_columnsPassedOver = 0;
    ReferenceUnit m_reference;
    // Of a kept field: the piece of text the parser gathers, its characters
    // (with the handler's last unit before its first), whether it holds
    // more than blanks, its last unit; the ']' of a CDATA section not yet
    // known to be text.
    qint64 m_pieceCharacters = 0;
    bool m_pieceHasText = false;
    bool m_pieceStarted = false;
    QChar m_pieceLast;
    int m_brackets = 0;
};

class Handler : public QXmlDefaultHandler
{
public:
    Handler(ResultTextReader &reader, GatedSource::Gate &gate, const GatedSource &source)
        : m_reader(reader)
        , m_gate(gate)
        , m_source(source)
    {
    }

    bool startElement(const QString &, const QString &, const QString &name, const QXmlAttributes &) override
    {
        ++m_depth;
        if (m_depth == 1) {
            m_reader.rootName = name;
        } else if (m_depth == 2) {
            m_inDataSet = name == QLatin1String("NewDataSet");
            if (m_inDataSet) {
                if (m_reader.dataSetStarted)
                    m_reader.dataSetStarted();
            } else {
                startText(m_reader.rootFields, name);
            }
        } else if (m_inDataSet && m_depth == 3) {
            m_reader.dataSetContent = true;
            m_pick = pickOf(name);
            m_fields.clear();
            if (m_pick && m_pick->fields.isEmpty())
                startText(m_pick->kind);
        } else if (m_pick && m_depth == 4 && !m_pick->fields.isEmpty()) {
            startText(m_pick->fields, name);
        }
        standInText();
        return true;
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        const int depth = m_depth--;
        if (m_textDepth == depth) {
            m_textDepth = 0;
            m_gate.limit = -1;
            if (depth == 2) {
                if (m_reader.rootField)
                    m_reader.rootField(m_textName, m_text);
            } else {
                keepField();
            }
            m_text.clear();
        }
        if (m_pick && depth == 3) {
            const ResultTextReader::Pick *pick = m_pick;
            m_pick = nullptr;
            if (m_reader.recordLimit >= 0 && ++m_kept[pick->kind] > m_reader.recordLimit)
                return stop(ReplyFieldLimits::recordRefusal(pick->kind, m_reader.recordLimit));
            if (m_reader.record)
                m_reader.record(pick->kind, m_fields);
            m_fields.clear();
            // The program ends: the rest is left unread, and the text
            // counts as one that does not read.
            if (Workers::stopping()) {
                m_stopped = true;
                return false;
            }
        } else if (depth == 2) {
            m_inDataSet = false;
        }
        standInText();
        return true;
    }

    bool characters(const QString &text) override
    {
        if (m_textDepth) {
            m_text += text;
            if (m_gate.limit >= 0 && !text.isEmpty()) {
                m_gate.characters += CharacterCount::added(m_gate.last, text);
                m_gate.last = text.back();
                if (m_gate.characters > m_gate.limit)
                    return stop(ReplyFieldLimits::refusal(m_textName, m_gate.characters));
            }
        } else if (m_inDataSet && m_depth == 2)
            m_reader.dataSetContent = true;
        return true;
    }

    // A comment, an instruction or a CDATA section is a node of a tree's
    // data set as well.
    bool comment(const QString &) override
    {
        markDataSetContent();
        standInText();
        return true;
    }

    bool processingInstruction(const QString &, const QString &) override
    {
        markDataSetContent();
        standInText();
        return true;
    }

    bool startCDATA() override
    {
        markDataSetContent();
        return true;
    }

    bool endCDATA() override
    {
        standInText();
        return true;
    }

    bool fatalError(const QXmlParseException &exception) override
    {
        if (m_gate.over)
            return stop(ReplyFieldLimits::refusal(m_textName, m_gate.characters));
        if (m_stopped) {
            m_reader.errorMessage = QStringLiteral("the program ends");
            return false;
        }
        m_reader.errorMessage = exception.message();
        m_reader.errorLine = exception.lineNumber();
        m_reader.errorColumn = exception.columnNumber() + m_source.columnsPassedOver();
        return false;
    }

private:
    // The parser has ended a tag or another markup and reads character
    // data: whether anything of it is read here. Outside the root (where
    // anything but blanks is an error the parser must see), in a field
    // whose text is kept and in a data set (whose text is content), it is.
    void standInText()
    {
        m_gate.wanted = m_depth == 0 || m_textDepth != 0 || (m_inDataSet && m_depth == 2);
    }

    void markDataSetContent()
    {
        if (m_inDataSet && m_depth == 2)
            m_reader.dataSetContent = true;
    }

    const ResultTextReader::Pick *pickOf(const QString &kind) const
    {
        for (const ResultTextReader::Pick &pick : m_reader.picks) {
            if (pick.kind == kind)
                return &pick;
        }
        return nullptr;
    }

    // Gathers the text of the element just started when it is one of those
    // named; the name kept is the list's own, shared by every record.
    void startText(const QStringList &kept, const QString &name)
    {
        const int at = kept.indexOf(name);
        if (at >= 0)
            startText(kept.at(at));
    }

    void startText(const QString &name)
    {
        m_textDepth = m_depth;
        m_textName = name;
        m_text.clear();
        m_gate.limit = m_reader.fieldLimits ? ReplyFieldLimits::forField(name) : -1;
        m_gate.characters = 0;
        m_gate.last = QChar();
    }

    void keepField()
    {
        for (auto &field : m_fields) {
            if (field.first == m_textName) {
                field.second = std::move(m_text);
                return;
            }
        }
        m_fields.append({m_textName, std::move(m_text)});
    }

    bool stop(const QString &refusal)
    {
        m_reader.refusal = refusal;
        return false;
    }

    ResultTextReader &m_reader;
    GatedSource::Gate &m_gate;
    const GatedSource &m_source;
    bool m_stopped = false;
    int m_depth = 0;
    bool m_inDataSet = false;
    // The record being read, when it is of a kind picked.
    const ResultTextReader::Pick *m_pick = nullptr;
    QHash<QString, int> m_kept;
    // The element whose text (its own and its descendants') is gathered.
    int m_textDepth = 0;
    QString m_textName;
    QString m_text;
    ResultTextReader::Fields m_fields;
};

} // namespace

bool ResultTextReader::read(const QString &xml)
{
    GatedSource::Gate gate;
    GatedSource source(xml, gate);
    QXmlSimpleReader reader;
    Handler handler(*this, gate, source);
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    reader.setLexicalHandler(&handler);
    // As QDomDocument::setContent(text, false) sets it.
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
    if (reader.parse(&source, false))
        return true;
    if (errorMessage.isEmpty() && refusal.isEmpty())
        errorMessage = QStringLiteral("error occurred while parsing");
    return false;
}

QT_WARNING_POP
