/*
 * Checks the pure helpers behind paced reading and own-article import, with no window: where a
 * glance of five characters ends, which punctuation counts as a closing mark, which characters are
 * blanks and line breaks, how a file path becomes a title, and how raw file bytes become text.
 * Each test is data-driven: QtTest feeds the rows of a _data slot one at a time into the slot of
 * the same name.
 */
#include "GlanceRules.h"
#include "SelfArticleImport.h"

#include <QTextCodec>
#include <QtTest>

// The rules of the paced reading and of the own-article import that need
// no window.
class TestGlanceRules : public QObject
{
    Q_OBJECT

private slots:
    void groupEnd_data();
    void groupEnd();
    void marks_data();
    void marks();
    void blanks();
    void title_data();
    void title();
    void decode_data();
    void decode();
};

void TestGlanceRules::groupEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("guard");
    QTest::addColumn<int>("end");

    // Five characters, so with a glance of 5 the plain end is index 5; each row appends what
    // follows the glance.
    const QString line = QStringLiteral("一二三四五");
    // Indices 5 and 6 hold a two-char closing mark, so the end moves past both to 7, well inside
    // the guard of 100.
    QTest::newRow("two-char mark at 6-7") << line + QStringLiteral("”，七八") << 0 << 100 << 7;
    QTest::newRow("one-char mark at 6") << line + QStringLiteral("。六七") << 0 << 100 << 6;
    QTest::newRow("one-char mark, 6-7 no pair") << line + QStringLiteral("，a七") << 0 << 100 << 6;
    QTest::newRow("no mark") << line + QStringLiteral("六七") << 0 << 100 << 5;
    // The end may not pass the guard: taking the pair would end at 7, beyond 6, so the end is 6.
    QTest::newRow("two-char mark past the line") << line + QStringLiteral("”，七") << 0 << 6 << 6;
    // The single mark would end the glance at 6, past the guard of 5, so it is left out and the
    // end stays 5.
    QTest::newRow("one-char mark past the line") << line + QStringLiteral("。六") << 0 << 5 << 5;
    QTest::newRow("ascii marks") << QStringLiteral("abcde!?fg") << 0 << 100 << 7;
    // Starting at 2, the glance covers indices 2 to 6, and the two-char ellipsis at 7 and 8 takes
    // the end to 9.
    QTest::newRow("from the middle") << QStringLiteral("xx") + line + QStringLiteral("……") << 2 << 100 << 9;
    // The end is held to the text's length, so two characters give 2.
    QTest::newRow("text shorter than a glance") << QStringLiteral("一二") << 0 << 100 << 2;
    QTest::newRow("mark at the very end") << line + QStringLiteral("。") << 0 << 6 << 6;
    QTest::newRow("empty") << QString() << 0 << 0 << 0;
}

void TestGlanceRules::groupEnd()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, guard);
    QFETCH(int, end);
    // The last argument is the glance length, 5 in every row.
    QCOMPARE(GlanceRules::groupEnd(text, start, guard, 5), end);
}

void TestGlanceRules::marks_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("closing");

    // Each pair here, full-width or ASCII, is a closing two-char mark.
    for (const char *two : {"”，", "！”", "？”", "，”", "。”", "！？", "？！", "！！", "——", "……", "\",", "!\"", "?\"",
                            ",\"", ".\"", "!?", "?!", "!!", "--"})
        QTest::newRow(two) << QString::fromUtf8(two) << true;
    for (const char *one : {"…", "；", "、", "）", "”", "：", "》", "—", "－", "！", "？", "。", "，", ";", ")", ":",
                            "-", "!", "?", ".", ",", "\""})
        QTest::newRow(one) << QString::fromUtf8(one) << true;
    // Opening marks, letters and unlisted pairs of marks are refused; the two-character rows among
    // them go through isTwoCharMark.
    for (const char *none : {"“", "（", "《", "a", "字", "(", "。。", "”“", "，。"})
        QTest::newRow(none) << QString::fromUtf8(none) << false;
}

void TestGlanceRules::marks()
{
    QFETCH(QString, mark);
    QFETCH(bool, closing);
    // The row's length picks the check: two characters test the pair rule, one character tests the
    // single-char rule.
    if (mark.size() == 2)
        QCOMPARE(GlanceRules::isTwoCharMark(mark), closing);
    else
        QCOMPARE(GlanceRules::isOneCharMark(mark.at(0)), closing);
}

void TestGlanceRules::blanks()
{
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)}) {
        QVERIFY(GlanceRules::isBlank(c));
        QVERIFY(GlanceRules::isLineBreak(c));
    }
    for (QChar c : {QChar(u'\t'), QChar(u' ')}) {
        QVERIFY(GlanceRules::isBlank(c));
        QVERIFY(!GlanceRules::isLineBreak(c));
    }
    // Neither the full-width space nor the no-break space counts as blank.
    for (QChar c : {QChar(0x3000), QChar(u'a'), QChar(0x00A0)})
        QVERIFY(!GlanceRules::isBlank(c));
}

void TestGlanceRules::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("/tmp/x/小河.txt") << QStringLiteral("小河");
    // The title stops at the first dot, so a.b.txt gives a.
    QTest::newRow("two dots") << QStringLiteral("/tmp/x/a.b.txt") << QStringLiteral("a");
    // A name that is nothing but the extension gives an empty title.
    QTest::newRow("only the extension") << QStringLiteral("/tmp/x/.txt") << QString();
    QTest::newRow("upper case") << QStringLiteral("/tmp/x/B.TXT") << QStringLiteral("B");
    // Dots in folder names do not count, because only the file name is cut.
    QTest::newRow("dot in the folder") << QStringLiteral("/tmp/x.y/c.txt") << QStringLiteral("c");
}

void TestGlanceRules::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(SelfArticleImport::titleOf(path), title);
}

void TestGlanceRules::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString chinese = QStringLiteral("河边的柳树发芽了，孩子们在桥上玩。");
    QTest::newRow("utf-8") << chinese.toUtf8() << chinese;
    // The leading mark bytes are dropped, and the rest reads as UTF-8.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + chinese.toUtf8() << chinese;
    QTest::newRow("gb18030") << QTextCodec::codecForName("GB18030")->fromUnicode(chinese) << chinese;
    // The UTF-16 row is the string's own code units placed after a two-byte mark.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(chinese.utf16()), chinese.size() * 2);
    QTest::newRow("utf-16 with mark") << utf16 << chinese;
    // CR LF becomes LF, while a lone CR and a lone LF stay as they are.
    QTest::newRow("crlf") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\nb\rc\n");
    QTest::newRow("empty") << QByteArray() << QString();
    // Neither: read as GB18030 all the same, nothing refused.
    QTest::newRow("neither") << QByteArray("\x81\x30") << QTextCodec::codecForName("GB18030")->toUnicode("\x81\x30");
}

void TestGlanceRules::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(SelfArticleImport::decode(bytes), text);
}

QTEST_APPLESS_MAIN(TestGlanceRules)
#include "tst_glancerules.moc"
