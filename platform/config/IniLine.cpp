/*
 * Reads an INI line the way QSettings does: IniLineEnd is fed one line's bytes in pieces of any
 * size and decides at its '\n' whether the line goes on, and IniLineHead tells a section header
 * from a key line. carriesOn must be called at each '\n'; it resets every flag but the open quote.
 */
#include "IniLine.h"

#include <cstring>

void IniLineEnd::feed(const char *data, int size)
{
    m_commentStart = -1;
    if (m_comment || size <= 0)
        return;
    // Most of a long line is plain text: without quotes or comments in it
    // only the backslashes and carriage returns at its end can matter, as
    // whatever stands before them ends every escape.
    if (!std::memchr(data, '"', size) && !std::memchr(data, ';', size)) {
        // With no quotes or ';', only a run of trailing '\\' and '\r' can leave state behind: for
        // "ab\\", start stops at 2, the escape flags are cleared, and only the backslash is
        // walked, at offset 2.
        int start = size;
        while (start > 0 && (data[start - 1] == '\\' || data[start - 1] == '\r'))
            --start;
        if (start > 0) {
            m_escaped = false;
            m_escapedReturn = false;
        }
        feedSlowly(data + start, size - start, start);
        return;
    }
    feedSlowly(data, size, 0);
}

void IniLineEnd::feedSlowly(const char *data, int size, int offset)
{
    for (int i = 0; i < size && !m_comment; ++i) {
        const char ch = data[i];
        if (m_escaped) {
            m_escaped = false;
            // So "\\\r" right before the '\n' still carries the line on, as "\\" alone does.
            m_escapedReturn = ch == '\r';
            continue;
        }
        m_escapedReturn = false;
        if (ch == '\\')
            m_escaped = true;
        else if (ch == '"')
            m_quoted = !m_quoted;
        else if (ch == ';' && !m_quoted) {
            m_comment = true;
            m_commentStart = offset + i;
        }
    }
}

bool IniLineEnd::carriesOn()
{
    // m_quoted is kept, as a quote left open spans lines.
    const bool carried = !m_comment && (m_escaped || m_escapedReturn || m_quoted);
    m_escaped = false;
    m_escapedReturn = false;
    m_comment = false;
    return carried;
}

IniLineHead IniLineHead::of(const QByteArray &start)
{
    IniLineHead head;
    const QByteArray trimmed = start.trimmed();
    if (trimmed.startsWith('[')) {
        head.isSection = true;
        const int close = trimmed.indexOf(']');
        // "[A]" gives close 2 and mid(1, 1), which is "A"; with no ']' the name runs to the end.
        head.section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return head;
    }
    if (trimmed.startsWith(';'))
        return head;
    const int equals = trimmed.indexOf('=');
    // A line starting with '=' has no key.
    if (equals > 0)
        head.key = trimmed.left(equals).trimmed();
    return head;
}
