#pragma once

#include "NumberCodePair.h"

#include <QList>
#include <QString>
#include <QStringList>

// The trainee's 110 number codes and the built-in reference words.
//
// Keys come in one fixed order, and every index k of this class follows it:
// k 0 to 9 are the one-digit keys "0" … "9", k 10 to 109 the two-digit keys
// "00" … "99" (key value n at k = 10 + n). The user record stores the codes
// in that order as one text, items joined by U+001E, an empty item meaning
// "no code yet".
//
// A stored text is read as exactly 110 items: a blank text gives 110 empty
// codes, a shorter list is padded with empty codes and items beyond the
// 110th are ignored, so a value that arrived from elsewhere can never shift
// or drop a key. Items are kept as they are stored; only an edit cleans its
// own item (cleanItem). storedText() always writes all 110 items.
//
// Readers outside the code-positioning window (the playing-card training)
// use it as: NumberCodeBook book(user->numberCodes()); if
// (!book.isComplete()) refuse; book.codeForKey("37").
class NumberCodeBook
{
public:
    static constexpr int keyCount = 110;
    static constexpr int groupCount = 11;
    static constexpr int groupSize = 10;

    // The reference table: 110 texts "key：word、word…" in key order.
    static const QStringList &referenceTexts();
    // The same texts in 11 groups of 10: group 0 the one-digit keys, group g
    // (1 to 10) the keys whose first digit is g - 1.
    static QList<QStringList> referenceGroups();
    // Part 0 of reference text k split at "：" (an empty text for k outside
    // 0..109).
    static QString keyAt(int k);
    // Part 1 of reference text k split at "：", shown to the trainee as it
    // stands, "、" included; empty when the text has none.
    static QString referenceWords(int k);
    // k of a key text, or -1 when it is none of the 110 keys.
    static int indexOfKey(const QString &key);

    // An item as it may be stored: the record separator U+001E removed
    // (a pasted one would split the item in two and shift every later key),
    // then blanks trimmed at both ends.
    static QString cleanItem(const QString &text);

    // The rule of a complete stored text, without building a book.
    static bool isCompleteText(const QString &stored);

    explicit NumberCodeBook(const QString &stored = QString());

    // Replaces every code by those of a stored text (see above).
    void load(const QString &stored);

    // The 110 pairs in key order, as values.
    QList<NumberCodePair> pairs() const;
    NumberCodePair pair(int k) const;
    QString code(int k) const;
    // The code of a key text; empty for an unknown key.
    QString codeForKey(const QString &key) const;

    // Sets code k from an editor's text, cleaned by cleanItem. An index
    // outside 0..109 changes nothing. Returns the code as set.
    QString setCode(int k, const QString &editorText);

    // All 110 codes in key order joined by U+001E (109 separators).
    QString storedText() const;

    // True when every key has a code that is not blank.
    bool isComplete() const;
    // The key of the first code (in key order) that is blank; empty when
    // complete.
    QString firstMissingKey() const;

private:
    QStringList m_codes;
};
