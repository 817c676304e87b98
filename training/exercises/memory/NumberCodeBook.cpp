/*
 * Holds a user's code word for each number key, next to a fixed reference list of suggested words.
 * Keys are read from the reference texts by index. The user's codes are kept as one string of
 * fields joined by recordSeparator. load() parses that string, padding or cutting it to keyCount,
 * and storedText() writes it back. setCode() strips separators from typed input, so storing and
 * reloading keeps each code at its key.
 */
#include "NumberCodeBook.h"

namespace {

const QChar recordSeparator(0x1E);
const QChar fullWidthColon(0xFF1A);

// The order gives the index. Entries 0–9 are keys "0"…"9", 10–19 are "00"…"09", and from 20 on
// they run "10"…"99", 110 entries in all. So index 10 has key "00" and index 25 has key "15".
QStringList buildReferenceTexts()
{
    // Each text: the key, "：", suggested words joined by "、".
    return QStringList{
        // 0 … 9
        QStringLiteral("0：鸭蛋、鸡蛋、足球、洞"), QStringLiteral("1：铅笔、大树、电线杆"), QStringLiteral("2：鸭子"),
        QStringLiteral("3：耳朵"), QStringLiteral("4：红旗"), QStringLiteral("5：秤钩"), QStringLiteral("6：勺子"),
        QStringLiteral("7：拐杖、镰刀"), QStringLiteral("8：麻花、葫芦"), QStringLiteral("9：气球、豆芽"),
        // 00 … 09
        QStringLiteral("00：眼镜"), QStringLiteral("01：淋雨、下雨"), QStringLiteral("02：铃儿"),
        QStringLiteral("03：大佛（灵山、乐山）"), QStringLiteral("04：零食"), QStringLiteral("05：领舞、跳舞"),
        QStringLiteral("06：领路、带路、路牌"), QStringLiteral("07：特工（007）"), QStringLiteral("08：篱笆"),
        QStringLiteral("09：灵鹫"),
        // 10 … 19
        QStringLiteral("10：棒球"), QStringLiteral("11：筷子"), QStringLiteral("12：育儿、婴儿"), QStringLiteral("13：雨伞"),
        QStringLiteral("14：玉石"), QStringLiteral("15：鹦鹉"), QStringLiteral("16：石榴"), QStringLiteral("17：仪器"),
        QStringLiteral("18：尾巴"), QStringLiteral("19：药酒"),
        // 20 … 29
        QStringLiteral("20：恶灵"), QStringLiteral("21：鳄鱼"), QStringLiteral("22：鸳鸯"), QStringLiteral("23：耳塞"),
        QStringLiteral("24：钟表"), QStringLiteral("25：二胡"), QStringLiteral("26：河流"),
        QStringLiteral("27：青蛙（两栖动物）"), QStringLiteral("28：恶霸"), QStringLiteral("29：酒鬼（爱酒）"),
        // 30 … 39
        QStringLiteral("30：树林、森林、山林"), QStringLiteral("31：鲨鱼"), QStringLiteral("32：扇儿"),
        QStringLiteral("33：双耳"), QStringLiteral("34：绅士"), QStringLiteral("35：山虎、老虎"), QStringLiteral("36：山路"),
        QStringLiteral("37：升旗"), QStringLiteral("38：妈妈（三八妇女节）"), QStringLiteral("39：三角尺"),
        // 40 … 49
        QStringLiteral("40：司令"), QStringLiteral("41：死鱼"), QStringLiteral("42：死鹅"), QStringLiteral("43：石山"),
        QStringLiteral("44：石狮"), QStringLiteral("45：石虎"), QStringLiteral("46：饲料"), QStringLiteral("47：司机"),
        QStringLiteral("48：石坝"), QStringLiteral("49：中国（49年成立）"),
        // 50 … 59
        QStringLiteral("50：武林"), QStringLiteral("51：工人（劳动节）"), QStringLiteral("52：木耳"), QStringLiteral("53：巫山"),
        QStringLiteral("54：武士、巫师"), QStringLiteral("55：呜呜（哭）、眼泪"), QStringLiteral("56：物流、快递"),
        QStringLiteral("57：武器、枪炮"), QStringLiteral("58：舞吧、舞伴"), QStringLiteral("59：午觉、五角星"),
        // 60 … 69
        QStringLiteral("60：柳林"), QStringLiteral("61：儿童（儿童节）"), QStringLiteral("62：牛耳"), QStringLiteral("63：硫酸"),
        QStringLiteral("64：律师、老师、螺丝"), QStringLiteral("65：礼物"), QStringLiteral("66：噜噜（鼾声）"),
        QStringLiteral("67：卤鸡"), QStringLiteral("68：喇叭"), QStringLiteral("69：鹿角、牛角"),
        // 70 … 79
        QStringLiteral("70：冰淇淋"), QStringLiteral("71：党员（建党节）"), QStringLiteral("72：企鹅、妻儿"),
        QStringLiteral("73：奇山"), QStringLiteral("74：骑士"), QStringLiteral("75：积木"), QStringLiteral("76：气流"),
        QStringLiteral("77：卢沟桥（七七事变）、七夕"), QStringLiteral("78：气泡、奇葩"), QStringLiteral("79：曲酒、汽酒"),
        // 80 … 89
        QStringLiteral("80：百灵鸟"), QStringLiteral("81：军队（建军节）"), QStringLiteral("82：白鹅"), QStringLiteral("83：爬山"),
        QStringLiteral("84：巴士（公共汽车）"), QStringLiteral("85：巴乌"), QStringLiteral("86：小八路"),
        QStringLiteral("87：白旗"), QStringLiteral("88：爸爸"), QStringLiteral("89：芭蕉、八角"),
        // 90 … 99
        QStringLiteral("90：精灵"), QStringLiteral("91：球衣"), QStringLiteral("92：酒小二"),
        QStringLiteral("93：救生圈、救生衣"), QStringLiteral("94：教室"), QStringLiteral("95：救护车、街舞"),
        QStringLiteral("96：酒楼"), QStringLiteral("97：香港（97年回归）、酒气"), QStringLiteral("98：酒吧"),
        QStringLiteral("99：乘法口诀"),
    };
}

// Splits an entry at the full-width colon: part 0 is the key, part 1 the words joined by "、". An
// index outside the list, or a missing part, gives an empty string.
QString referencePart(int k, int part)
{
    const QStringList &texts = NumberCodeBook::referenceTexts();
    if (k < 0 || k >= texts.size())
        return QString();
    return texts.at(k).split(fullWidthColon).value(part);
}

} // namespace

const QStringList &NumberCodeBook::referenceTexts()
{
    // Built once, on the first call, and shared by every later call.
    static const QStringList texts = buildReferenceTexts();
    return texts;
}

QList<QStringList> NumberCodeBook::referenceGroups()
{
    QList<QStringList> groups;
    const QStringList &texts = referenceTexts();
    // Each group is a slice of groupSize texts in order. mid() stops at the end of the list, so a
    // group reaching past it comes out short or empty.
    for (int g = 0; g < groupCount; ++g)
        groups.append(texts.mid(g * groupSize, groupSize));
    return groups;
}

QString NumberCodeBook::keyAt(int k)
{
    return referencePart(k, 0);
}

QString NumberCodeBook::referenceWords(int k)
{
    return referencePart(k, 1);
}

int NumberCodeBook::indexOfKey(const QString &key)
{
    // A linear search by exact text over the first keyCount keys, so "5" and "05" are different
    // keys. It returns -1 when none matches. codeForKey() then gets an empty code, since value()
    // returns an empty string for a bad index.
    for (int k = 0; k < keyCount; ++k) {
        if (keyAt(k) == key)
            return k;
    }
    return -1;
}

QString NumberCodeBook::cleanItem(const QString &text)
{
    QString item = text;
    // Removing separators keeps a typed code from splitting into two fields once the book is
    // stored.
    item.remove(recordSeparator);
    return item.trimmed();
}

bool NumberCodeBook::isCompleteText(const QString &stored)
{
    return NumberCodeBook(stored).isComplete();
}

NumberCodeBook::NumberCodeBook(const QString &stored)
{
    load(stored);
}

void NumberCodeBook::load(const QString &stored)
{
    // Blank text gives keyCount empty codes. Otherwise empty fields are kept so each code stays at
    // its position: two separators in a row leave that key empty. Fields past keyCount are dropped
    // and a short text is padded with empty codes, so m_codes ends with exactly keyCount entries.
    if (stored.trimmed().isEmpty())
        m_codes.clear();
    else
        m_codes = stored.split(recordSeparator, Qt::KeepEmptyParts).mid(0, keyCount);
    while (m_codes.size() < keyCount)
        m_codes.append(QString());
}

QList<NumberCodePair> NumberCodeBook::pairs() const
{
    QList<NumberCodePair> result;
    result.reserve(keyCount);
    for (int k = 0; k < keyCount; ++k)
        result.append(pair(k));
    return result;
}

NumberCodePair NumberCodeBook::pair(int k) const
{
    return NumberCodePair{keyAt(k), code(k)};
}

QString NumberCodeBook::code(int k) const
{
    return m_codes.value(k);
}

QString NumberCodeBook::codeForKey(const QString &key) const
{
    return code(indexOfKey(key));
}

QString NumberCodeBook::setCode(int k, const QString &editorText)
{
    // An index out of range changes nothing and returns empty. Otherwise the cleaned, trimmed text
    // is kept and returned as stored.
    if (k < 0 || k >= keyCount)
        return QString();
    m_codes[k] = cleanItem(editorText);
    return m_codes.at(k);
}

QString NumberCodeBook::storedText() const
{
    return m_codes.join(recordSeparator);
}

bool NumberCodeBook::isComplete() const
{
    return firstMissingKey().isEmpty();
}

QString NumberCodeBook::firstMissingKey() const
{
    // Finds the first key, in index order, whose code is blank after trimming. It returns an empty
    // string when every key has a code, which is what isComplete() tests.
    for (int k = 0; k < keyCount; ++k) {
        if (m_codes.at(k).trimmed().isEmpty())
            return keyAt(k);
    }
    return QString();
}
