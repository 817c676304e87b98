#pragma once

#include <QChar>
#include <QString>

// The rules of a horizontal glance group that need no window: which
// characters end a group as closing marks, which are skipped between
// groups, and how far a group reaches.
namespace GlanceRules {

// The 19 two-character closing marks ("”，", "！”", "——", "!?", ...).
bool isTwoCharMark(const QString &twoChars);
// The 22 one-character closing marks ("。", "，", "”", ".", ...).
bool isOneCharMark(QChar c);
// Line feed, carriage return, tab, space and the paragraph separator.
bool isBlank(QChar c);
// The blanks that end a line: line feed, carriage return and the
// paragraph separator.
bool isLineBreak(QChar c);

// Where a horizontal group that starts at `start` of `text` ends (one past
// its last character), before it is cut at the line's end: stretched by
// two characters when they are a two-character mark, else by one when it
// is a one-character mark, either only while the group stays at or before
// `guard` (the start of the next line); else charsPerLine characters, or
// up to the end of the text.
int groupEnd(const QString &text, int start, int guard, int charsPerLine);

} // namespace GlanceRules
