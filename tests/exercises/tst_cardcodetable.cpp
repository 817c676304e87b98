/*
 * Checks CardCodeTable. build lays out 4 suits of 13 entries from a stored face-code text and a
 * NumberCodeBook. Each entry joins a card name such as "23" to its code text with the separator.
 * Number cards take the book's word and face cards take one of 12 face codes. The same entries
 * fill cardPool, from which deal and drawOne remove cards using RandomSource draws. Static helpers
 * parse entries and code texts and read stored face codes and home pegs, completing short lists
 * with defaults.
 */
#include "AppConst.h"
#include "CardCodeTable.h"
#include "NumberCodeBook.h"
#include "RandomSource.h"

#include <QSet>
#include <QtTest>

namespace {

const QChar sep(0x1E);

// All 110 number codes set: key k has "词k".
NumberCodeBook fullBook()
{
    QStringList items;
    // Key k gets the word "词k", so an entry shows directly which key its card looked up.
    for (int k = 0; k < NumberCodeBook::keyCount; ++k)
        items.append(QStringLiteral("词%1").arg(k));
    return NumberCodeBook(items.join(sep));
}

// Joins n items stem0 to stem(n-1) with the separator, the form stored lists take.
QString numberedItems(int n, const QString &stem)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items.append(stem + QString::number(i));
    return items.join(sep);
}

} // namespace

class TestCardCodeTable : public QObject
{
    Q_OBJECT

private slots:
    void tableOrderAndEntries();
    void entries_data();
    void entries();
    void codeWords_data();
    void codeWords();
    void ownCode_data();
    void ownCode();
    void faceIndex_data();
    void faceIndex();
    void faceCodes_data();
    void faceCodes();
    void faceCodeEdits();
    void homePegs_data();
    void homePegs();
    void dealsDifferentCardsFromThePool();
};

void TestCardCodeTable::tableOrderAndEntries()
{
    CardCodeTable table;
    table.build(QString(), fullBook());
    QCOMPARE(table.suitCodeTable.size(), 4);
    QStringList names;
    for (const QStringList &suit : qAsConst(table.suitCodeTable)) {
        QCOMPARE(suit.size(), 13);
        for (const QString &entry : suit)
            names.append(CardCodeTable::cardName(entry));
    }
    // Each suit runs ace to nine, then "0" for the ten, then J, Q, K, with the suit number in
    // front. The 52 distinct names show no card repeats. The pool lists the suits in table order,
    // so its second block of 13 is suit 1's row.
    QCOMPARE(names.mid(0, 13), (QStringList{"11", "12", "13", "14", "15", "16", "17", "18", "19", "10", "1J", "1Q", "1K"}));
    QCOMPARE(names.mid(39, 13), (QStringList{"41", "42", "43", "44", "45", "46", "47", "48", "49", "40", "4J", "4Q", "4K"}));
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 52);
    QCOMPARE(table.cardPool.size(), 52);
    QCOMPARE(table.cardPool.mid(13, 13), table.suitCodeTable.at(1));
    QCOMPARE(CardCodeTable::suitNames(), (QStringList{"黑桃", "红桃", "草花", "方块"}));
}

void TestCardCodeTable::entries_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("entry");

    // Key "23" is k = 33 in the book; "10" is k = 20.
    QTest::newRow("three of hearts") << "23" << QStringLiteral("23\u001E23：词33");
    QTest::newRow("ten of spades") << "10" << QStringLiteral("10\u001E10：词20");
    QTest::newRow("nine of diamonds") << "49" << QStringLiteral("49\u001E49：词59");
    QTest::newRow("queen of hearts") << "2Q" << QStringLiteral("2Q\u001E黛玉");
    QTest::newRow("king of diamonds") << "4K" << QStringLiteral("4K\u001E沙僧");
}

void TestCardCodeTable::entries()
{
    QFETCH(QString, card);
    QFETCH(QString, entry);

    CardCodeTable table;
    table.build(QString(), fullBook());
    QString found;
    // Scans the whole pool; names are unique, so at most one entry matches.
    for (const QString &candidate : qAsConst(table.cardPool)) {
        if (CardCodeTable::cardName(candidate) == card)
            found = candidate;
    }
    QCOMPARE(found, entry);
}

void TestCardCodeTable::codeWords_data()
{
    QTest::addColumn<QString>("codeText");
    QTest::addColumn<QString>("word");

    // codeWord returns the text after the colon only when there is exactly one colon, and the
    // whole text when there are none or two or more; "23：" gives an empty word. entryCodeWord
    // gives the same after the card name and separator are stripped.
    QTest::newRow("number code") << "23：耳塞" << "耳塞";
    QTest::newRow("number code holding a colon") << "23：a：b" << "23：a：b";
    QTest::newRow("person holding a colon") << "刘：备" << "备";
    QTest::newRow("three parts") << "a：b：c" << "a：b：c";
    QTest::newRow("person") << "刘备" << "刘备";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("key without word") << "23：" << "";
}

void TestCardCodeTable::codeWords()
{
    QFETCH(QString, codeText);
    QFETCH(QString, word);

    QCOMPARE(CardCodeTable::codeWord(codeText), word);
    QCOMPARE(CardCodeTable::entryCodeWord(QStringLiteral("23") + sep + codeText), word);
}

void TestCardCodeTable::ownCode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("code");

    // ownCode drops only the key before the first colon of a number card, so "a：b" keeps its
    // colon; a face card's code is kept whole, colon included.
    QTest::newRow("number card") << QStringLiteral("23\u001E23：耳塞") << "耳塞";
    QTest::newRow("number code holding a colon") << QStringLiteral("23\u001E23：a：b") << "a：b";
    QTest::newRow("person") << QStringLiteral("1J\u001E刘备") << "刘备";
    QTest::newRow("person holding a colon") << QStringLiteral("1J\u001E刘：备") << "刘：备";
    QTest::newRow("number card without code") << QStringLiteral("23\u001E") << "";
}

void TestCardCodeTable::ownCode()
{
    QFETCH(QString, entry);
    QFETCH(QString, code);

    QCOMPARE(CardCodeTable::ownCode(entry), code);
}

void TestCardCodeTable::faceIndex_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("index");

    // The index is (suit - 1) × 3 plus 0, 1 or 2 for J, Q, K: 2Q gives 3 + 1 = 4 and 4K gives 9 +
    // 2 = 11. Number cards, suit 5 and anything else give -1.
    QTest::newRow("1J") << "1J" << 0;
    QTest::newRow("2Q") << "2Q" << 4;
    QTest::newRow("3K") << "3K" << 8;
    QTest::newRow("4K") << "4K" << 11;
    QTest::newRow("number card") << "23" << -1;
    QTest::newRow("no suit") << "5J" << -1;
    QTest::newRow("blank") << "blank" << -1;
}

void TestCardCodeTable::faceIndex()
{
    QFETCH(QString, card);
    QFETCH(int, index);

    QCOMPARE(CardCodeTable::faceIndex(card), index);
}

void TestCardCodeTable::faceCodes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("codes");

    const QStringList defaults = AppConst::defaultPersonCodes;
    QStringList eleven = numberedItems(11, QStringLiteral("人")).split(sep);
    // Blank text yields the defaults, 11 items are completed with "沙僧" and 13 are cut to 12. An
    // empty item stays empty instead of taking its default, and markup and colons pass unchanged.
    QTest::newRow("blank") << " \t " << defaults;
    QTest::newRow("11 items") << eleven.join(sep) << (QStringList(eleven) << QStringLiteral("沙僧"));
    QTest::newRow("13 items") << numberedItems(13, QStringLiteral("人"))
                              << numberedItems(12, QStringLiteral("人")).split(sep);
    QStringList withEmpty = defaults;
    withEmpty[4].clear();
    QTest::newRow("one empty item stays empty") << withEmpty.join(sep) << withEmpty;
    QStringList markup = defaults;
    markup[0] = QStringLiteral("<b>刘：备</b>");
    QTest::newRow("markup and colon kept") << markup.join(sep) << markup;
}

void TestCardCodeTable::faceCodes()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, codes);

    QCOMPARE(CardCodeTable::readFaceCodes(stored), codes);
    CardCodeTable table;
    table.build(stored, fullBook());
    QCOMPARE(table.faceCodes, codes);
    // 4K, last in suit 3's row, takes face code 11, and 1J, at position 10 of suit 0, takes face
    // code 0, tying faceIndex's order to the table.
    QCOMPARE(CardCodeTable::codeText(table.suitCodeTable.at(3).at(12)), codes.at(11));
    QCOMPARE(CardCodeTable::codeText(table.suitCodeTable.at(0).at(10)), codes.at(0));
}

void TestCardCodeTable::faceCodeEdits()
{
    CardCodeTable table;
    table.build(QString(), fullBook());
    QVERIFY(table.faceCodesComplete());
    QVERIFY(table.setFaceCode(4, QStringLiteral("  林\u001E黛玉 ")));
    QVERIFY(!table.setFaceCode(12, QStringLiteral("x")));
    QVERIFY(!table.setFaceCode(-1, QStringLiteral("x")));
    const QStringList stored = table.storedFaceCodes().split(sep);
    QCOMPARE(stored.size(), 12);
    QCOMPARE(stored.at(4), QStringLiteral("林黛玉"));
    QCOMPARE(stored.at(11), QStringLiteral("沙僧"));

    // A whitespace-only code is accepted but stored empty, and the set then counts as incomplete.
    QVERIFY(table.setFaceCode(7, QStringLiteral("   ")));
    QVERIFY(!table.faceCodesComplete());
    QCOMPARE(table.storedFaceCodes().split(sep).at(7), QString());
}

void TestCardCodeTable::homePegs_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("pegs");

    const QStringList defaults = AppConst::defaultHomeCodes;
    const QStringList twenty = numberedItems(20, QStringLiteral("位")).split(sep);
    // Home pegs are completed the same way, but a longer list is kept whole. 20 stored pegs take
    // the defaults from the 21st on, and a list one longer than the defaults keeps every item.
    QTest::newRow("blank") << "" << defaults;
    QTest::newRow("20 stored") << twenty.join(sep) << (QStringList(twenty) << defaults.mid(20));
    QStringList twentySeven = defaults;
    twentySeven.append(QStringLiteral("阳台"));
    QTest::newRow("27 stored") << twentySeven.join(sep) << twentySeven;
}

void TestCardCodeTable::homePegs()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, pegs);

    QCOMPARE(CardCodeTable::readHomePegs(stored), pegs);
    QCOMPARE(CardCodeTable::bodyPegs().size(), 20);
}

void TestCardCodeTable::dealsDifferentCardsFromThePool()
{
    CardCodeTable table;
    table.build(QString(), fullBook());
    // Draws 5 and 0 choose the first two cards; releasing right after keeps later draws unfixed.
    RandomSource::fix({5, 0, 1000});
    const QStringList dealt = table.deal(12);
    RandomSource::release();
    QCOMPARE(dealt.size(), 12);
    QCOMPARE(QSet<QString>(dealt.begin(), dealt.end()).size(), 12);
    QCOMPARE(table.cardPool.size(), 40);
    for (const QString &entry : dealt)
        QVERIFY(!table.cardPool.contains(entry));
    // 5 of 52 picks the sixth card; then the first of the rest.
    QCOMPARE(CardCodeTable::cardName(dealt.at(0)), QStringLiteral("16"));
    QCOMPARE(CardCodeTable::cardName(dealt.at(1)), QStringLiteral("11"));

    CardCodeTable whole;
    whole.build(QString(), fullBook());
    // Asking for more cards than are left deals only the 52 there are; drawOne on the empty pool
    // returns an empty string.
    QCOMPARE(whole.deal(60).size(), 52);
    QVERIFY(whole.cardPool.isEmpty());
    QCOMPARE(whole.drawOne(), QString());
}

// No application object is made, as nothing here builds a widget.
QTEST_APPLESS_MAIN(TestCardCodeTable)
#include "tst_cardcodetable.moc"
