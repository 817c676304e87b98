/*
 * Checks NumberCodeBook, which holds one code for each of 110 keys ("0" to "9", then "00" to "99")
 * and reads and writes them as one stored string whose items are split by U+001E. The joined and
 * allSetBut helpers build such strings. load feeds varied strings to the constructor and checks
 * padding, cutting and completeness. setCode checks the cleaning an edit applies. The remaining
 * tests show that reading keeps items verbatim, that edits outside the keys change nothing, and
 * that pairs() hands out independent values.
 */
#include "NumberCodeBook.h"

#include <QtTest>

namespace {

// The item separator. A full book of 110 items holds 109 of them.
const QChar sep(0x1E);

// n items, item i = words.value(i) (empty when the list is shorter).
QString joined(int n, const QMap<int, QString> &words)
{
    // Indexes absent from the map become empty items, so joined(3, {{1, "a"}}) gives empty, sep,
    // "a", sep, empty.
    QStringList items;
    for (int i = 0; i < n; ++i)
        items.append(words.value(i));
    return items.join(sep);
}

QString allSetBut(int missing)
{
    // Fills every index except missing; -1 leaves none out. The argument is an index, not a key:
    // index 47 is key "37".
    QMap<int, QString> words;
    for (int i = 0; i < NumberCodeBook::keyCount; ++i) {
        if (i != missing)
            words.insert(i, QStringLiteral("词%1").arg(i));
    }
    return joined(NumberCodeBook::keyCount, words);
}

} // namespace

class TestNumberCodeBook : public QObject
{
    Q_OBJECT

private slots:
    void referenceTable();
    void keys_data();
    void keys();
    void load_data();
    void load();
    void storedItemsKeptAsStored();
    void setCode_data();
    void setCode();
    void setCodeOutsideKeys();
    void pairsAreValues();
};

void TestNumberCodeBook::referenceTable()
{
    const QStringList &texts = NumberCodeBook::referenceTexts();
    // 110 reference texts in 11 groups of ten; flattened, the groups give the texts in the same
    // order.
    QCOMPARE(texts.size(), 110);
    const QList<QStringList> groups = NumberCodeBook::referenceGroups();
    QCOMPARE(groups.size(), 11);
    QStringList flat;
    for (const QStringList &group : groups) {
        QCOMPARE(group.size(), 10);
        flat += group;
    }
    QCOMPARE(flat, texts);
    // Every text is its key, a full-width colon and words.
    for (int k = 0; k < 110; ++k) {
        // Indexes 0 to 9 map to one digit; the rest subtract 10 and pad to two digits, so k = 10
        // gives "00" and k = 47 gives "37".
        const QString expectedKey = k < 10 ? QString::number(k) : QStringLiteral("%1").arg(k - 10, 2, 10, QLatin1Char('0'));
        QCOMPARE(NumberCodeBook::keyAt(k), expectedKey);
        QVERIFY2(!NumberCodeBook::referenceWords(k).isEmpty(), qPrintable(texts.at(k)));
    }
    // Group 0 holds "0" to "9" and group 1 holds "00" to "09", so group 2 starts at key "10".
    QCOMPARE(groups.at(2).first(), QStringLiteral("10：棒球"));
    QCOMPARE(groups.at(10).last(), QStringLiteral("99：乘法口诀"));
}

void TestNumberCodeBook::keys_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("words");

    QTest::newRow("first") << 0 << "0" << "鸭蛋、鸡蛋、足球、洞";
    QTest::newRow("one-digit last") << 9 << "9" << "气球、豆芽";
    QTest::newRow("00") << 10 << "00" << "眼镜";
    QTest::newRow("05") << 15 << "05" << "领舞、跳舞";
    QTest::newRow("hint in parentheses") << 13 << "03" << "大佛（灵山、乐山）";
    QTest::newRow("16") << 26 << "16" << "石榴";
    QTest::newRow("37") << 47 << "37" << "升旗";
    QTest::newRow("99") << 109 << "99" << "乘法口诀";
    // Indexes outside 0 to 109 give an empty key and empty words. keys() skips the reverse lookup
    // for them.
    QTest::newRow("below") << -1 << "" << "";
    QTest::newRow("beyond") << 110 << "" << "";
}

void TestNumberCodeBook::keys()
{
    QFETCH(int, k);
    QFETCH(QString, key);
    QFETCH(QString, words);
    QCOMPARE(NumberCodeBook::keyAt(k), key);
    QCOMPARE(NumberCodeBook::referenceWords(k), words);
    if (!key.isEmpty())
        QCOMPARE(NumberCodeBook::indexOfKey(key), k);
}

void TestNumberCodeBook::load_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("filledCount");
    QTest::addColumn<QString>("code0");
    QTest::addColumn<QString>("code109");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("firstMissing");

    // Empty and blank text both give a book with nothing filled; the first missing key is then
    // "0".
    QTest::newRow("empty") << QString() << 0 << "" << "" << false << "0";
    QTest::newRow("blank") << "   " << 0 << "" << "" << false << "0";
    // A lone item and the same item followed by 109 separators read alike: one code, with key "1"
    // first missing.
    QTest::newRow("one word and 109 separators") << joined(110, {{0, "鸡蛋"}}) << 1 << "鸡蛋" << "" << false << "1";
    QTest::newRow("a single item") << "鸡蛋" << 1 << "鸡蛋" << "" << false << "1";
    QMap<int, QString> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.insert(i, QStringLiteral("词%1").arg(i));
    // 100 items are padded to 110. The first empty index is 100, whose key is "90".
    QTest::newRow("100 items, padded") << joined(100, hundred) << 100 << "词0" << "" << false << "90";
    QMap<int, QString> many;
    for (int i = 0; i < 120; ++i)
        many.insert(i, QStringLiteral("词%1").arg(i));
    // Items past the 110th are dropped; the 110 kept make the book complete.
    QTest::newRow("120 items, cut") << joined(120, many) << 110 << "词0" << "词109" << true << "";
    QTest::newRow("all set but 37") << allSetBut(47) << 109 << "词0" << "词109" << false << "37";
    QTest::newRow("all set but 0") << allSetBut(0) << 109 << "" << "词109" << false << "0";
    QTest::newRow("all set") << allSetBut(-1) << 110 << "词0" << "词109" << true << "";
    // Copying the 120-entry map and writing two blanks at index 20 gives a book where every item
    // is non-empty, so 110 count as filled. The book is still incomplete, with key "10" first
    // missing, so a blank item counts as missing without being rewritten.
    QMap<int, QString> blankItem = many;
    blankItem.insert(20, QStringLiteral("  "));
    QTest::newRow("a blank item is missing") << joined(110, blankItem) << 110 << "词0" << "词109" << false << "10";
}

void TestNumberCodeBook::load()
{
    QFETCH(QString, stored);
    QFETCH(int, filledCount);
    QFETCH(QString, code0);
    QFETCH(QString, code109);
    QFETCH(bool, complete);
    QFETCH(QString, firstMissing);

    // Whatever the input, pairs() has 110 entries keyed by keyAt, and the static isCompleteText
    // agrees with the constructed book.
    const NumberCodeBook book(stored);
    const QList<NumberCodePair> pairs = book.pairs();
    QCOMPARE(pairs.size(), 110);
    int filled = 0;
    for (int k = 0; k < pairs.size(); ++k) {
        QCOMPARE(pairs.at(k).key, NumberCodeBook::keyAt(k));
        if (!pairs.at(k).code.isEmpty())
            ++filled;
    }
    QCOMPARE(filled, filledCount);
    QCOMPARE(book.code(0), code0);
    QCOMPARE(book.code(109), code109);
    QCOMPARE(book.isComplete(), complete);
    QCOMPARE(book.firstMissingKey(), firstMissing);
    // Written back whole: 110 items and 109 separators, even when the input was empty or longer.
    QCOMPARE(NumberCodeBook::isCompleteText(stored), complete);
    // Whatever was read, it is written back whole: 110 items.
    QCOMPARE(book.storedText().count(sep), 109);
}

void TestNumberCodeBook::storedItemsKeptAsStored()
{
    // Reading never rewrites an item; only an edit cleans its own.
    const QString stored = joined(110, {{0, " 鸡蛋 "}, {1, "铅笔"}});
    // Surrounding blanks in a stored item survive both code() and storedText(). An edit is the
    // only place cleaning happens.
    NumberCodeBook book(stored);
    QCOMPARE(book.code(0), QStringLiteral(" 鸡蛋 "));
    QCOMPARE(book.storedText(), stored);
    QCOMPARE(book.codeForKey(QStringLiteral("1")), QStringLiteral("铅笔"));
    // "100" is not a key, so the lookup gives an empty string.
    QCOMPARE(book.codeForKey(QStringLiteral("100")), QString());
}

void TestNumberCodeBook::setCode_data()
{
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QString>("code");

    // Cleaning trims ASCII and full-width (U+3000) blanks at both ends, keeps inner blanks, and
    // never lets a separator through, since it would split the item.
    QTest::newRow("word") << "领舞" << "领舞";
    QTest::newRow("blanks around") << " 领舞 " << "领舞";
    QTest::newRow("blanks inside kept") << "领 舞" << "领 舞";
    QTest::newRow("full-width blank") << QStringLiteral("\u3000领舞\u3000") << "领舞";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("separator inside") << QStringLiteral("领\u001E舞") << "领舞";
    QTest::newRow("separator at the end") << QStringLiteral("领舞\u001E") << "领舞";
    QTest::newRow("separator between blanks") << QStringLiteral(" \u001E 领舞") << "领舞";
    QTest::newRow("only a separator") << QStringLiteral("\u001E") << "";
}

void TestNumberCodeBook::setCode()
{
    QFETCH(QString, editorText);
    QFETCH(QString, code);

    NumberCodeBook book(allSetBut(-1));
    // setCode returns the cleaned text it stored, the same as the static cleanItem.
    QCOMPARE(book.setCode(15, editorText), code);
    QCOMPARE(book.code(15), code);
    QCOMPARE(NumberCodeBook::cleanItem(editorText), code);

    // The edit lands as item 15 and no other item moves.
    const QStringList items = book.storedText().split(sep);
    // Index 15 is key "05". The edit replaces only that item, and emptying it makes "05" the first
    // missing key.
    QCOMPARE(items.size(), 110);
    QCOMPARE(items.at(15), code);
    QCOMPARE(items.at(14), QStringLiteral("词14"));
    QCOMPARE(items.at(16), QStringLiteral("词16"));
    QCOMPARE(items.at(109), QStringLiteral("词109"));
    QCOMPARE(book.isComplete(), !code.isEmpty());
    QCOMPARE(book.firstMissingKey(), code.isEmpty() ? QStringLiteral("05") : QString());
}

void TestNumberCodeBook::setCodeOutsideKeys()
{
    // Edits at -1 and 110 return empty and leave the default book's stored text unchanged.
    NumberCodeBook book;
    const QString before = book.storedText();
    QCOMPARE(book.setCode(-1, QStringLiteral("词")), QString());
    QCOMPARE(book.setCode(110, QStringLiteral("词")), QString());
    QCOMPARE(book.storedText(), before);
}

void TestNumberCodeBook::pairsAreValues()
{
    NumberCodeBook book;
    QList<NumberCodePair> pairs = book.pairs();
    // The returned list is a copy: changing it leaves the book alone, and a later setCode leaves
    // the copy alone.
    pairs[0].code = QStringLiteral("改过");
    QCOMPARE(book.code(0), QString());
    book.setCode(0, QStringLiteral("鸡蛋"));
    QCOMPARE(pairs.at(0).code, QStringLiteral("改过"));
    QCOMPARE(book.pair(0), (NumberCodePair{QStringLiteral("0"), QStringLiteral("鸡蛋")}));
}

QTEST_GUILESS_MAIN(TestNumberCodeBook)
#include "tst_numbercodebook.moc"
