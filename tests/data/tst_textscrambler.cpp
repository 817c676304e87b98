#include "TextScrambler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestTextScrambler : public QObject
{
    Q_OBJECT

private slots:
    void blankPassesThrough_data();
    void blankPassesThrough();
    void roundTrips_data();
    void roundTrips();
    void encodeOutputHasNoEqualsOrA();
    void keyedOutputShape_data();
    void keyedOutputShape();
    void knownValues();
    void decodeWithKeyOfXIsEmpty();
    void decodeToleratesForeignText();
    void leadingBlanksAreKept();
    void zeroCharacterEndsDecodedText();
    void xorBytes();
    void intConstructorTakesLowByte();
    void decodeFile_data();
    void decodeFile();
    void decodeFileOfMissingSource();
};

void TestTextScrambler::blankPassesThrough_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("tabs and newlines") << QStringLiteral("\t\n\r ");
    QTest::newRow("no-break and ideographic space") << QStringLiteral("\u00A0\u3000");
}

void TestTextScrambler::blankPassesThrough()
{
    QFETCH(QString, text);
    const TextScrambler s;
    QCOMPARE(s.encode(text), text);
    QCOMPARE(s.decode(text), text);
    QCOMPARE(s.encodeWithKey(text), text);
    QCOMPARE(s.decodeWithKey(text), text);
}

void TestTextScrambler::roundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QStringLiteral("hello world");
    QTest::newRow("one char") << QStringLiteral("a");
    QTest::newRow("two chars") << QStringLiteral("ab");
    QTest::newRow("number") << QStringLiteral("15");
    QTest::newRow("flag") << QStringLiteral("true");
    QTest::newRow("chinese") << QStringLiteral("阅读类文章：快速阅读训练");
    QTest::newRow("mixed with separators") << QStringLiteral("一\u001E二\u001Fthree=a");
    QTest::newRow("padding one") << QStringLiteral("abcd");
    QTest::newRow("padding two") << QStringLiteral("abcde");
    QTest::newRow("blanks around") << QStringLiteral("  中文 text \n");
    QTest::newRow("long") << QString(QStringLiteral("长文本")).repeated(500);
}

void TestTextScrambler::roundTrips()
{
    QFETCH(QString, text);
    const TextScrambler s;
    QCOMPARE(s.decode(s.encode(text)), text);
    QCOMPARE(s.decodeWithKey(s.encodeWithKey(text)), text);
    // Deterministic: the data layer compares encoded criteria with stored text.
    QCOMPARE(s.encode(text), s.encode(text));
}

void TestTextScrambler::encodeOutputHasNoEqualsOrA()
{
    const TextScrambler s;
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("阅读类"),
                                QStringLiteral("aaaaaaaaaaaaaaa"), QStringLiteral("=")}) {
        const QString encoded = s.encode(text);
        QVERIFY2(!encoded.contains(QLatin1Char('=')), qPrintable(text));
        QVERIFY2(!encoded.contains(QLatin1Char('a')), qPrintable(text));
        QVERIFY(encoded != text);
    }
}

void TestTextScrambler::keyedOutputShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no padding") << QStringLiteral("abc");
    QTest::newRow("one pad") << QStringLiteral("abcd");
    QTest::newRow("two pads") << QStringLiteral("abcde");
    QTest::newRow("chinese") << QStringLiteral("张三");
}

void TestTextScrambler::keyedOutputShape()
{
    QFETCH(QString, text);
    const QString out = TextScrambler().encodeWithKey(text);
    QCOMPARE(out.size() % 2, 1);
    QCOMPARE(out.at((out.size() - 1) / 2), QLatin1Char('x'));
    const int firstPad = out.indexOf(QLatin1Char('='));
    if (firstPad >= 0)
        QVERIFY(firstPad >= out.size() - 2);
}

void TestTextScrambler::knownValues()
{
    // Worked by hand from the codec's steps, so that a change of the stored
    // or transmitted format cannot pass unnoticed.
    const TextScrambler s;
    // "a" -> Base64 "YQ==" -> reversed "==QY" -> XOR 0x0E "33_W" -> no "=" or "a" to replace.
    QCOMPARE(s.encode(QStringLiteral("a")), QStringLiteral("33_W"));
    // "a" + key -> Base64 "YVRnTWUxOTk3MDMxOA==" reversed "==AOxMDM3kTOxUWTnRVY",
    // the two "=" moved to the end, "x" inserted in the middle.
    QCOMPARE(s.encodeWithKey(QStringLiteral("a")), QStringLiteral("AOxMDM3kTOxxUWTnRVY=="));
}

void TestTextScrambler::decodeWithKeyOfXIsEmpty()
{
    QCOMPARE(TextScrambler().decodeWithKey(QStringLiteral("x")), QString());
}

void TestTextScrambler::decodeToleratesForeignText()
{
    const TextScrambler s;
    // Never fails: some text comes back, and a short one keeps what it has.
    s.decode(QStringLiteral("!!not encoded!!"));
    const QString shortKeyed = s.decodeWithKey(QStringLiteral("jJxWY"));
    QCOMPARE(shortKeyed, QStringLiteral("cba"));
}

void TestTextScrambler::leadingBlanksAreKept()
{
    const TextScrambler s;
    QVERIFY(s.encode(QStringLiteral(" x")) != s.encode(QStringLiteral("x")));
    QCOMPARE(s.decode(s.encode(QStringLiteral(" x "))), QStringLiteral(" x "));
}

void TestTextScrambler::zeroCharacterEndsDecodedText()
{
    const TextScrambler s;
    const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    QCOMPARE(s.decode(s.encode(text)), QStringLiteral("ab"));
}

void TestTextScrambler::xorBytes()
{
    const TextScrambler s;
    QVERIFY(s.xorBytes(QByteArray()).isEmpty());
    const QByteArray data("\x00\x0E\xFFpicture", 10);
    const QByteArray once = s.xorBytes(data);
    QCOMPARE(once.at(0), char(0x0E));
    QCOMPARE(once.at(1), char(0x00));
    QCOMPARE(s.xorBytes(once), data);
}

void TestTextScrambler::intConstructorTakesLowByte()
{
    QCOMPARE(TextScrambler(0x13B).xorBytes(QByteArray(1, '\0')), QByteArray(1, char(0x3B)));
    QCOMPARE(TextScrambler().xorBytes(QByteArray(1, '\0')), QByteArray(1, char(0x0E)));
}

void TestTextScrambler::decodeFile_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::newRow("folder part") << true;
    QTest::newRow("bare name") << false;
}

void TestTextScrambler::decodeFile()
{
    QFETCH(bool, withFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());

    const TextScrambler s;
    const QByteArray picture("PNG-picture-bytes");
    QDir().mkpath(QStringLiteral("resource/wskt"));
    const QString source = withFolder ? QStringLiteral("resource/wskt/p1.png") : QStringLiteral("p1.png");
    const QString expected = withFolder ? QStringLiteral("resource/wskt/temp_p1.png") : QStringLiteral("temp_p1.png");
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(s.xorBytes(picture));
    }
    {
        QFile old(expected);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer copy that must be replaced");
    }
    QCOMPARE(s.decodeFile(source), expected);
    QFile copy(expected);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), picture);
    QDir::setCurrent(previous);
}

void TestTextScrambler::decodeFileOfMissingSource()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.png"));
    const QString copy = TextScrambler().decodeFile(path);
    QCOMPARE(copy, dir.filePath(QStringLiteral("temp_missing.png")));
    QVERIFY(QFile::exists(copy));
    QCOMPARE(QFileInfo(copy).size(), 0);
}

QTEST_GUILESS_MAIN(TestTextScrambler)
#include "tst_textscrambler.moc"
