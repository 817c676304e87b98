/*
 * Holds the pronunciation drills' fixed rules as static lookups: the dot sequence for each course,
 * whether the clap rhythm varies, the word colour for each list, and how a list's text splits into
 * words.
 */
#include "PronunciationRules.h"

QVector<int> PronunciationRules::dotOrder(int course)
{
    if (course == 0)
        return {0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    return {0, 1, 2, 2, 2, 3, 0, 1, 1, 1, 2, 3, 0, 0, 0, 1, 2, 3, 3, 3};
}

bool PronunciationRules::varyingRhythm(int course)
{
    return course >= 2;
}

QString PronunciationRules::wordColour(int list)
{
    static const QStringList colours{QStringLiteral("#0000FF"), QStringLiteral("#CC0000"),
                                     QStringLiteral("#009900"), QStringLiteral("#FF9900")};
    // QStringList::value returns an empty string for a list outside 0 to 3.
    return colours.value(list);
}

QStringList PronunciationRules::splitWords(const QString &text)
{
    QStringList words;
    for (QString word : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        word.remove(QLatin1Char('\r'));
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    }
    return words;
}
