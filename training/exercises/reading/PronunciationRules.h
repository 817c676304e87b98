#pragma once

#include <QStringList>
#include <QVector>

// The rules of the pronunciation-suppression drills apart from any window.
class PronunciationRules
{
public:
    // The order in which the dots light: A B A A A B A B B B with two dots
    // (course 0), a twenty-step order over four dots (courses 1 and 2).
    static QVector<int> dotOrder(int course);
    // The clap walks from list to list in courses 2 to 4.
    static bool varyingRhythm(int course);
    // The colour of the words of list 0 to 3.
    static QString wordColour(int list);
    // The words of a decoded list: one a line, blank lines and "\r" dropped.
    static QStringList splitWords(const QString &text);
};
