#pragma once

#include <QByteArray>

// Where a line of an INI file ends as QSettings reads it. A backslash takes
// the character after it as it is, so one right before the line's end
// ("\\\n", "\\\r\n") carries the line on into the next; one inside a
// comment (";" outside double quotes, to the end of the line) does not. A
// '\n' inside double quotes is part of the value: a quote left open carries
// the line on to the closing one, however far, or to the end of the file.
// Fed the bytes of one line of the file at a time, in pieces of any size,
// it keeps no more than a few flags.
class IniLineEnd
{
public:
    // Bytes of the current line, without its '\n'.
    void feed(const char *data, int size);
    // Where in the bytes last fed the line's comment began (its ';'), or -1
    // where it did not begin in them.
    int commentStart() const { return m_commentStart; }
    // At the '\n' after what was fed: true when that '\n' is taken into
    // the line, which then goes on.
    bool carriesOn();
    // Whether what was fed leaves a double quote open.
    bool inQuotes() const { return m_quoted; }

private:
    void feedSlowly(const char *data, int size, int offset);

    bool m_escaped = false;
    bool m_escapedReturn = false;
    bool m_quoted = false;
    bool m_comment = false;
    int m_commentStart = -1;
};

// What the start of a line says of it, as QSettings reads the line.
struct IniLineHead
{
    // "[NAME]": the name inside the brackets, trimmed.
    bool isSection = false;
    QByteArray section;
    // "key=...": the key before the first '=', trimmed; empty where the line
    // has none (a comment, a blank line, text without '=').
    QByteArray key;

    static IniLineHead of(const QByteArray &start);
    // The name under which QSettings files keys that stand before any
    // section, or under "[General]".
    static bool isGeneral(const QByteArray &section) { return section.isEmpty() || section == "General"; }
};
