/*
 * build turns the stored face codes and the NumberCodeBook into fifty-two entries: forty number
 * cards keyed by their two-digit numbers and twelve face cards. It keeps them by suit and also in
 * one pool, which deal and drawOne empty at random until build refills it. The static helpers
 * split entries at U+001E and at "：", map face names to the twelve-item list, and pad short stored
 * lists from the AppConst defaults.
 */
#include "CardCodeTable.h"

#include "AppConst.h"
#include "NumberCodeBook.h"
#include "RandomSource.h"

namespace {

const QChar recordSeparator(0x1E);
const QChar fullWidthColon(0xFF1A);
const QString faceRanks = QStringLiteral("JQK");

} // namespace

const QStringList &CardCodeTable::suitNames()
{
    static const QStringList names{QStringLiteral("黑桃"), QStringLiteral("红桃"), QStringLiteral("草花"),
                                   QStringLiteral("方块")};
    return names;
}

QString CardCodeTable::picturePath(const QString &cardName)
{
    return QStringLiteral(":/jyxl/poke/") + cardName;
}

QString CardCodeTable::blankPicture()
{
    return picturePath(QStringLiteral("blank"));
}

QString CardCodeTable::selectPicture()
{
    return picturePath(QStringLiteral("select"));
}

QString CardCodeTable::cardName(const QString &entry)
{
    // section gives the whole text when there is no separator, so a bare name passes through
    // unchanged.
    return entry.section(recordSeparator, 0, 0);
}

QString CardCodeTable::codeText(const QString &entry)
{
    const int at = entry.indexOf(recordSeparator);
    // An entry with no separator has an empty code text.
    return at < 0 ? QString() : entry.mid(at + 1);
}

QString CardCodeTable::codeWord(const QString &codeText)
{
    const QStringList parts = codeText.split(fullWidthColon, Qt::KeepEmptyParts);
    // KeepEmptyParts keeps "23：" as two parts, giving an empty word rather than the whole text. A
    // text with two colons has three parts and is returned whole.
    return parts.size() == 2 ? parts.at(1) : codeText;
}

QString CardCodeTable::entryCodeWord(const QString &entry)
{
    return codeWord(codeText(entry));
}

QString CardCodeTable::ownCode(const QString &entry)
{
    const QString name = cardName(entry);
    const QString text = codeText(entry);
    // A face entry's text is the person alone, with no key in front.
    if (faceIndex(name) >= 0)
        return text;
    // A number card's code text starts with its own key and "：".
    const QString prefix = name + fullWidthColon;
    // Entry "23", U+001E, "23：耳塞" gives "耳塞". An empty code text, as build writes for a number
    // without a key, is returned as it is.
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

int CardCodeTable::faceIndex(const QString &cardName)
{
    if (cardName.size() != 2)
        return -1;
    // digitValue is -1 for a non-digit, which the range check below rejects.
    const int suit = cardName.at(0).digitValue();
    const int rank = faceRanks.indexOf(cardName.at(1));
    if (suit < 1 || suit > suitCount || rank < 0)
        return -1;
    // "2Q": suit 2 and rank 1 give 3·1+1 = 4. "1J" gives 0 and "4K" gives 11.
    return 3 * (suit - 1) + rank;
}

QStringList CardCodeTable::readFaceCodes(const QString &stored)
{
    const QStringList &defaults = AppConst::defaultPersonCodes;
    // Only a blank text gives the defaults. A text made only of separators keeps its empty items.
    if (stored.trimmed().isEmpty())
        return defaults.mid(0, faceCodeCount);
    QStringList codes = stored.split(recordSeparator, Qt::KeepEmptyParts).mid(0, faceCodeCount);
    // A stored text of five items keeps them and takes default items 5 to 11. value() gives an
    // empty string past the end of the defaults.
    while (codes.size() < faceCodeCount)
        codes.append(defaults.value(codes.size()));
    return codes;
}

QStringList CardCodeTable::bodyPegs()
{
    return AppConst::defaultBodyCodes;
}

QStringList CardCodeTable::readHomePegs(const QString &stored)
{
    const QStringList &defaults = AppConst::defaultHomeCodes;
    if (stored.trimmed().isEmpty())
        return defaults;
    QStringList pegs = stored.split(recordSeparator, Qt::KeepEmptyParts);
    // Padded up to 26, but unlike readFaceCodes nothing past the 26th item is cut.
    while (pegs.size() < homePegCount)
        pegs.append(defaults.value(pegs.size()));
    return pegs;
}

void CardCodeTable::build(const QString &storedFaceCodes, const NumberCodeBook &numbers)
{
    faceCodes = readFaceCodes(storedFaceCodes);
    suitCodeTable.clear();
    cardPool.clear();
    for (int s = 1; s <= suitCount; ++s) {
        QStringList suit;
        for (int r = 1; r <= 10; ++r) {
            // r % 10 turns the ten into rank 0, so suit 2 gives 21 … 29 and then 20.
            const QString number = QString::number(10 * s + r % 10);
            QString text;
            // A number with no key in the book still gets an entry, with an empty code text.
            if (NumberCodeBook::indexOfKey(number) >= 0)
                text = number + fullWidthColon + numbers.codeForKey(number);
            suit.append(number + recordSeparator + text);
        }
        for (int f = 0; f < faceRanks.size(); ++f)
            suit.append(QString::number(s) + faceRanks.at(f) + recordSeparator + faceCodes.at(3 * (s - 1) + f));
        suitCodeTable.append(suit);
        cardPool += suit;
    }
}

bool CardCodeTable::setFaceCode(int index, const QString &editorText)
{
    // Before any build faceCodes is empty, so every index fails.
    if (index < 0 || index >= faceCodes.size())
        return false;
    faceCodes[index] = NumberCodeBook::cleanItem(editorText);
    return true;
}

QString CardCodeTable::storedFaceCodes() const
{
    return faceCodes.join(recordSeparator);
}

bool CardCodeTable::faceCodesComplete() const
{
    if (faceCodes.size() < faceCodeCount)
        return false;
    for (const QString &code : faceCodes) {
        // A code of blanks only counts as unset.
        if (code.trimmed().isEmpty())
            return false;
    }
    return true;
}

QStringList CardCodeTable::deal(int count)
{
    QStringList dealt;
    // Stops when the pool empties: asking for 60 from a full pool gives 52.
    for (int i = 0; i < count && !cardPool.isEmpty(); ++i)
        dealt.append(drawOne());
    return dealt;
}

QString CardCodeTable::drawOne()
{
    if (cardPool.isEmpty())
        return QString();
    // takeAt removes the entry, so no card comes twice until build refills the pool.
    return cardPool.takeAt(RandomSource::pickIndex(cardPool.size()));
}
