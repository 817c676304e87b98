#pragma once

#include <QStringView>

// Characters as a trainee sees them and as the service's limits count them:
// a high surrogate with a low one right behind it is one character (one
// beyond the basic plane), any other UTF-16 unit one of its own. Every
// length bound on a value the programs exchange or store is counted so.
namespace CharacterCount {

inline int of(QStringView text)
{
    int count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// The characters a piece adds to a text that ends with `before` (a null
// QChar when there is none): a low surrogate that opens the piece completes
// a pair that `before` began.
inline int added(QChar before, QStringView piece)
{
    const bool completesPair = !piece.isEmpty() && piece.front().isLowSurrogate() && before.isHighSurrogate();
    return of(piece) - (completesPair ? 1 : 0);
}

// Whether text holds more than limit characters. No text holds more
// characters than units: a text of no more units is not looked at.
inline bool over(QStringView text, int limit)
{
    return text.size() > limit && of(text) > limit;
}

} // namespace CharacterCount
