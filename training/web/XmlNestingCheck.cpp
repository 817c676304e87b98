/*
 * Scans XML text for elements nested deeper than a limit, without building anything. check() takes
 * a QString or raw bytes; bytes that are not plain ASCII-compatible are decoded to a QString
 * first. Scanner walks the characters from one '<' to the next. It skips comments, CDATA,
 * processing instructions and other "<!" forms, counts each start tag that does not close itself
 * and uncounts each end tag. It refuses at the first tag past the limit or at any DOCTYPE, with a
 * one-based line and column.
 */
#include "XmlNestingCheck.h"

#include <QTextCodec>

namespace {

template<typename Char>
char ascii(Char c)
{
    const auto code = static_cast<unsigned>(c);
    // Anything beyond ASCII becomes '\x7f', which none of the characters or texts the scanner
    // looks for contains.
    return code < 0x80 ? static_cast<char>(code) : '\x7f';
}

char ascii(QChar c)
{
    return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
}

template<typename Char>
class Scanner
{
public:
    Scanner(const Char *begin, const Char *end)
        : m_begin(begin)
        , m_at(begin)
        , m_end(end)
    {
    }

    XmlNestingCheck::Result run(int limit)
    {
        int depth = 0;
        while (skipTo('<')) {
            const Char *tagStart = m_at;
            ++m_at;
            if (startsWith("!--")) {
                skipPast("-->");
            } else if (startsWith("![CDATA[")) {
                skipPast("]]>");
            } else if (startsWith("!DOCTYPE")) {
                return refused(tagStart, QStringLiteral("document type declarations are not accepted"));
            } else if (startsWith("?")) {
                skipPast("?>");
            } else if (startsWith("/")) {
                // Depth never drops below zero, so a stray end tag cannot let later nesting go
                // deeper unnoticed.
                if (depth > 0)
                    --depth;
                skipPast(">");
            } else if (startsWith("!")) {
                skipPast(">");
            } else if (!skipStartTag()) {
                ++depth;
                if (depth > limit)
                    return refused(tagStart,
                                   QStringLiteral("elements nested deeper than %1 levels").arg(limit));
            }
        }
        return XmlNestingCheck::Result();
    }

private:
    bool skipTo(char wanted)
    {
        while (m_at != m_end && ascii(*m_at) != wanted)
            ++m_at;
        return m_at != m_end;
    }

    bool startsWith(const char *text) const
    {
        const Char *at = m_at;
        for (; *text; ++text, ++at) {
            if (at == m_end || ascii(*at) != *text)
                return false;
        }
        return true;
    }

    void skipPast(const char *text)
    {
        while (m_at != m_end && !startsWith(text))
            ++m_at;
        if (m_at != m_end)
            m_at += qstrlen(text);
    }

    // Past the end of a start tag; true when it closes itself ("<a/>").
    // Quoted attribute values may hold '>' and '/'.
    bool skipStartTag()
    {
        char quote = 0;
        // previous is the last character before '>', so "<a/>" counts as self-closing while "<a
        // b='/'>" does not, because a quote comes last there.
        char previous = 0;
        for (; m_at != m_end; ++m_at) {
            const char c = ascii(*m_at);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++m_at;
                return previous == '/';
            }
            previous = c;
        }
        // A start tag cut off at the end of the text counts as not self-closing, so it adds a
        // level.
        return false;
    }

    XmlNestingCheck::Result refused(const Char *at, const QString &message) const
    {
        XmlNestingCheck::Result result;
        result.accepted = false;
        result.message = message;
        result.line = 1;
        const Char *lineStart = m_begin;
        // Lines are counted up to the refused tag; the column is its offset from the last line
        // start, plus one.
        for (const Char *c = m_begin; c != at; ++c) {
            if (ascii(*c) == '\n') {
                ++result.line;
                lineStart = c + 1;
            }
        }
        result.column = int(at - lineStart) + 1;
        return result;
    }

    const Char *m_begin;
    const Char *m_at;
    const Char *m_end;
};

} // namespace

XmlNestingCheck::Result XmlNestingCheck::check(const QString &text, int limit)
{
    return Scanner<QChar>(text.constData(), text.constData() + text.size()).run(limit);
}

XmlNestingCheck::Result XmlNestingCheck::check(const QByteArray &bytes, int limit)
{
    // Without a byte order mark, UTF-16 text starts with a zero byte next to
    // the '<'; everything else is scanned as it came.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    // A zero byte in either of the first two bytes marks UTF-16 text without a byte order mark.
    const bool wide = bytes.size() >= 2 && (bytes.at(0) == 0 || bytes.at(1) == 0);
    if ((codec && codec->mibEnum() != 106) || wide) {
        if (!codec)
            codec = QTextCodec::codecForName(bytes.at(0) == 0 ? "UTF-16BE" : "UTF-16LE");
        return check(codec->toUnicode(bytes), limit);
    }
    // Other bytes are scanned as they are, which works because only ASCII characters drive the
    // scan.
    return Scanner<char>(bytes.constData(), bytes.constData() + bytes.size()).run(limit);
}
