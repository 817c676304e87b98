#pragma once

#include <QString>

// One number code: the key ("0" … "9", "00" … "99") and the trainee's word
// for it, empty while the key has none. A plain value: copies are
// independent of the book they came from.
struct NumberCodePair
{
    QString key;
    QString code;

    bool operator==(const NumberCodePair &other) const { return key == other.key && code == other.code; }
    bool operator!=(const NumberCodePair &other) const { return !(*this == other); }
};
