/*
 * Rewrites a best-score text in place. It takes the first entry whose id reads as trainItemId and
 * raises that entry's score only when best is higher. When no id matches, it appends a new entry.
 */
#include "BestScoreText.h"

#include <QStringList>

namespace {

const QChar recordSeparator(0x1E);

int decimalOrZero(const QString &text)
{
    // Unreadable ids and scores count as 0, so trainItemId 0 matches any entry whose id does not
    // read as a number.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

int BestScoreText::merge(QString &text, int trainItemId, int best, bool *changed)
{
    *changed = false;
    const QString entryForBest = QString::number(trainItemId) + QLatin1Char('=') + QString::number(best);
    // A blank text, whitespace included, is replaced by the single new entry.
    if (text.trimmed().isEmpty()) {
        text = entryForBest;
        *changed = true;
        return best;
    }
    QStringList entries = text.split(recordSeparator, Qt::KeepEmptyParts);
    // Example: "3=80", the separator, then "07=5", with id 7 and best 9, ends in "07=9". With best
    // 4 the text stays as it is and 5 is returned.
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList parts = entries.at(i).split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (decimalOrZero(parts.at(0)) != trainItemId)
            continue;
        // An entry without "=" holds no score yet.
        const int stored = parts.size() > 1 ? decimalOrZero(parts.at(1)) : 0;
        if (stored >= best)
            return stored;
        // The id keeps its stored spelling ("07" stays "07").
        entries[i] = parts.at(0) + QLatin1Char('=') + QString::number(best);
        text = entries.join(recordSeparator);
        *changed = true;
        return best;
    }
    text += recordSeparator + entryForBest;
    *changed = true;
    return best;
}
