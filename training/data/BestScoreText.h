#pragma once

#include <QString>

// The user's best scores, one entry per training item: the item id, "=" and
// the best score, entries joined by U+001E. A blank text holds no entry.
class BestScoreText
{
public:
    // Takes a newly computed best score of an item into the text. Returns the
    // score that stands for the item afterwards: the stored one when it is
    // not below best, else best. changed tells whether text was rewritten.
    static int merge(QString &text, int trainItemId, int best, bool *changed);
};
