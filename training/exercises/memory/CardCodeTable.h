#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class NumberCodeBook;

// The card codes of the playing-card training, without a window.
//
// A card name is the suit digit ("1" spades, "2" hearts, "3" clubs,
// "4" diamonds) followed by the rank code ("1" ace, "2" … "9", "0" ten,
// "J", "Q", "K"); it is also the picture ":/jyxl/poke/" + name. A number
// card's name is its code number, the key of the trainee's number code.
// Face cards take one of twelve persons: suit s uses item 3(s-1) for J,
// 3(s-1)+1 for Q and 3(s-1)+2 for K.
//
// A card entry is the card name, U+001E and the code text: for a number
// card its key, "：" and the trainee's word ("23：耳塞"), for a face card its
// person. The table holds the entries by suit (ace … nine, ten, J, Q, K)
// and as one pool that deals remove cards from.
class CardCodeTable
{
public:
    static constexpr int suitCount = 4;
    static constexpr int cardsPerSuit = 13;
    static constexpr int deckSize = 52;
    static constexpr int faceCodeCount = 12;
    static constexpr int homePegCount = 26;

    // "黑桃", "红桃", "草花", "方块": suit digits 1 to 4.
    static const QStringList &suitNames();
    // ":/jyxl/poke/" + card name; "blank" and "select" name the empty and
    // the choosing card.
    static QString picturePath(const QString &cardName);
    static QString blankPicture();
    static QString selectPicture();

    // The parts of an entry split at U+001E.
    static QString cardName(const QString &entry);
    static QString codeText(const QString &entry);
    // What the trainee memorises of a code text: split at "：", the second
    // part when there are exactly two, otherwise the whole text.
    static QString codeWord(const QString &codeText);
    static QString entryCodeWord(const QString &entry);
    // The card's own code, whole: the trainee's number code of a number card
    // (the code text after its key and "："), the person of a face card.
    static QString ownCode(const QString &entry);
    // The item of the face codes a face card uses; -1 for any other name.
    static int faceIndex(const QString &cardName);

    // The stored face codes read as 12 persons: a blank text gives the
    // defaults; a position the text lacks takes its default person and
    // items after the twelfth are cut. Empty items stay empty (not set).
    static QStringList readFaceCodes(const QString &stored);
    // The pegs of the drill: the 20 body parts, and the stored home codes
    // (the 26 defaults for a blank text; a position up to 26 that the text
    // lacks takes its default; items beyond are kept).
    static QStringList bodyPegs();
    static QStringList readHomePegs(const QString &stored);

    CardCodeTable() = default;

    // Rebuilds faceCodes, suitCodeTable and cardPool from the stored face
    // codes and the trainee's number codes.
    void build(const QString &storedFaceCodes, const NumberCodeBook &numbers);

    // Sets face code `index` from an editor's text (U+001E removed,
    // trimmed). Returns false for an index outside 0..11.
    bool setFaceCode(int index, const QString &editorText);
    // The twelve persons joined by U+001E, as the user record stores them.
    QString storedFaceCodes() const;
    // Every face code is set (not blank).
    bool faceCodesComplete() const;

    // Takes `count` different entries from the pool in random order
    // (RandomSource); fewer when the pool runs out.
    QStringList deal(int count);
    // Takes one entry at random from the pool; empty when it is empty.
    QString drawOne();

    QStringList faceCodes;
    QList<QStringList> suitCodeTable;
    QStringList cardPool;
};
