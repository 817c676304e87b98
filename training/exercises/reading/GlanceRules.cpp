/*
 * Answers whether characters are closing marks or blanks by scanning two small tables of UTF-16
 * code units, and uses those answers in groupEnd to decide how far a horizontal glance group
 * reaches.
 */
#include "GlanceRules.h"

namespace GlanceRules {

namespace {

// 19 ordered pairs, matched code unit by code unit.
const char16_t twoCharMarks[][2] = {
    {0x201D, 0xFF0C}, {0xFF01, 0x201D}, {0xFF1F, 0x201D}, {0xFF0C, 0x201D}, {0x3002, 0x201D},
    {0xFF01, 0xFF1F}, {0xFF1F, 0xFF01}, {0xFF01, 0xFF01}, {0x2014, 0x2014}, {0x2026, 0x2026},
    {0x0022, 0x002C}, {0x0021, 0x0022}, {0x003F, 0x0022}, {0x002C, 0x0022}, {0x002E, 0x0022},
    {0x0021, 0x003F}, {0x003F, 0x0021}, {0x0021, 0x0021}, {0x002D, 0x002D},
};

// 22 single code units.
const char16_t oneCharMarks[] = {
    0x2026, 0xFF1B, 0x3001, 0xFF09, 0x201D, 0xFF1A, 0x300B, 0x2014, 0xFF0D, 0xFF01, 0xFF1F,
    0x3002, 0xFF0C, 0x003B, 0x0029, 0x003A, 0x002D, 0x0021, 0x003F, 0x002E, 0x002C, 0x0022,
};

} // namespace

bool isTwoCharMark(const QString &twoChars)
{
    // Any other length never matches, so a short mid() at the text's end simply fails.
    if (twoChars.size() != 2)
        return false;
    for (const auto &mark : twoCharMarks) {
        if (twoChars.at(0).unicode() == mark[0] && twoChars.at(1).unicode() == mark[1])
            return true;
    }
    return false;
}

bool isOneCharMark(QChar c)
{
    for (const char16_t mark : oneCharMarks) {
        if (c.unicode() == mark)
            return true;
    }
    return false;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

bool isBlank(QChar c)
{
    return isLineBreak(c) || c == QLatin1Char('\t') || c == QLatin1Char(' ');
}

int groupEnd(const QString &text, int start, int guard, int charsPerLine)
{
    const int end = text.size();
    // The two-character mark is tried first, so a pair wins over its first character alone. With
    // start 0 and charsPerLine 10, characters 10 and 11 are tested as a pair, then character 10
    // alone, else the group ends at 10. The end checks keep mid() and at() inside the text.
    const int two = start + charsPerLine + 2;
    if (two <= end && two <= guard && isTwoCharMark(text.mid(two - 2, 2)))
        return two;
    const int one = start + charsPerLine + 1;
    if (one <= end && one <= guard && isOneCharMark(text.at(one - 1)))
        return one;
    return qMin(start + charsPerLine, end);
}

} // namespace GlanceRules
