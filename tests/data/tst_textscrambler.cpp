#include "CharacterCount.h"
#include "TextScrambler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The stored format read one step at a time, as it is defined: separators
// back to '=' and 'a', UTF-8 bytes xored, read as UTF-8 and reversed, then
// Base64 that skips whatever is not of its alphabet, up to a zero byte.
QString decodeStepByStep(const QString &text, int xorValue)
{
    QString work = text;
    work.replace(QChar(0x1E), QLatin1Char('='));
    work.replace(QChar(0x1F), QLatin1Char('a'));
    QByteArray bytes = work.toUtf8();
    for (char &b : bytes)
        b = char(quint8(b) ^ quint8(xorValue));
    QString base64 = QString::fromUtf8(bytes);
    std::reverse(base64.begin(), base64.end());
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray plain;
    quint32 buffer = 0;
    int bits = 0;
    for (const char ch : base64.toUtf8()) {
        const int v = alphabet.indexOf(ch);
        if (ch == '\0' || v < 0)
            continue;
        buffer = (buffer << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            plain.append(char((buffer >> bits) & 0xFF));
        }
    }
    const int zero = plain.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
}

} // namespace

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
    void decodeReadsEveryByteAsStored_data();
    void decodeReadsEveryByteAsStored();
    void decodeIntReadsAsDecodedText_data();
    void decodeIntReadsAsDecodedText();
    void leadingBlanksAreKept();
    void zeroCharacterEndsDecodedText();
    void xorBytes();
    void intConstructorTakesLowByte();
    void decodeFile_data();
    void decodeFile();
    void decodeFileOfMissingSource();
    void megabytesDecodeInLinearTime_data();
    void megabytesDecodeInLinearTime();
    void charactersAsATraineeSeesThem_data();
    void charactersAsATraineeSeesThem();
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
    QCOMPARE(s.encodeWithKeyUtf8(text), text.toUtf8());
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
    QTest::newRow("beyond the basic plane") << QString::fromUcs4(U"\U0001F600\U00020000\U0010FFFD");
    QTest::newRow("beyond the basic plane among others") << QString::fromUcs4(U"密\U0001F600码 a\U00020000=");
}

void TestTextScrambler::roundTrips()
{
    QFETCH(QString, text);
    const TextScrambler s;
    QCOMPARE(s.decode(s.encode(text)), text);
    QCOMPARE(s.decodeWithKey(s.encodeWithKey(text)), text);
    // The service's answers go out as bytes, made without the text; the
    // text handed over is the caller's still.
    const QString given = text;
    QCOMPARE(s.encodeWithKeyUtf8(given), s.encodeWithKey(text).toUtf8());
    QCOMPARE(given, text);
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
    QCOMPARE(s.encodeWithKeyUtf8(QStringLiteral("a")), QByteArray("AOxMDM3kTOxxUWTnRVY=="));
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

// Stored values, and text that was never encoded, read the same whatever
// the program's byte: those whose bytes stay ASCII take a shorter road.
void TestTextScrambler::decodeReadsEveryByteAsStored_data()
{
    QTest::addColumn<int>("xorValue");
    QTest::addColumn<QString>("text");
    for (const int value : {0x00, 0x0E, 0x3F, 0x7F, 0x80, 0xC3, 0xFF}) {
        const QByteArray tag = "byte " + QByteArray::number(value, 16);
        const TextScrambler s(value);
        QTest::newRow(tag + ", stored number") << value << s.encode(QStringLiteral("10234"));
        QTest::newRow(tag + ", stored date") << value << s.encode(QStringLiteral("2015-03-02 10:00:00"));
        QTest::newRow(tag + ", stored Chinese") << value << s.encode(QStringLiteral("阅读类文章：快速阅读"));
        QTest::newRow(tag + ", stored zero inside") << value
                                                    << s.encode(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
        QTest::newRow(tag + ", foreign ASCII") << value << QStringLiteral("!!not encoded== \x1e\x1f~");
        QTest::newRow(tag + ", foreign Chinese") << value << QStringLiteral("不是编码的文字abc");
        QTest::newRow(tag + ", foreign high bytes") << value << QStringLiteral("\u00ff\u0080zz\u00c3\u00a9");
    }
}

void TestTextScrambler::decodeReadsEveryByteAsStored()
{
    QFETCH(int, xorValue);
    QFETCH(QString, text);
    QCOMPARE(TextScrambler(xorValue).decode(text), decodeStepByStep(text, xorValue));
}

// Numbers are read without the decoded string where they are plain digits;
// every other form must read as the decoded text's toInt() does.
void TestTextScrambler::decodeIntReadsAsDecodedText_data()
{
    QTest::addColumn<int>("xorValue");
    QTest::addColumn<QString>("text");
    for (const int value : {0x0E, 0x80}) {
        const QByteArray tag = "byte " + QByteArray::number(value, 16);
        const TextScrambler s(value);
        for (const char *plain : {"0", "7", "007", "10234", "999999999", "1000000000", "2147483647", "2147483648",
                                  "-5", "+5", " 12", "12 ", "1 2", "12a", "0x1F", "", " "})
            QTest::newRow(tag + ", \"" + plain + "\"") << value << s.encode(QString::fromLatin1(plain));
        QTest::newRow(tag + ", Chinese") << value << s.encode(QStringLiteral("一二"));
        QTest::newRow(tag + ", zero inside") << value << s.encode(QStringLiteral("12") + QChar(0) + QStringLiteral("3"));
        QTest::newRow(tag + ", foreign") << value << QStringLiteral("!!not encoded==");
        QTest::newRow(tag + ", empty") << value << QString();
    }
}

void TestTextScrambler::decodeIntReadsAsDecodedText()
{
    QFETCH(int, xorValue);
    QFETCH(QString, text);
    const TextScrambler s(xorValue);
    bool expectedOk = false;
    const int expected = s.decode(text).toInt(&expectedOk, 10);
    bool ok = !expectedOk;
    QCOMPARE(s.decodeInt(text, &ok), expected);
    QCOMPARE(ok, expectedOk);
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

    // Every byte, whole words and the bytes after the last one alike.
    const TextScrambler keyed(0xA5);
    for (int size = 1; size <= 27; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 37 + size);
        const QByteArray out = keyed.xorBytes(bytes);
        QCOMPARE(out.size(), size);
        for (int i = 0; i < size; ++i)
            QCOMPARE(quint8(out.at(i)), quint8(quint8(bytes.at(i)) ^ 0xA5));
    }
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

void TestTextScrambler::megabytesDecodeInLinearTime_data()
{
    QTest::addColumn<QChar>("character");

    // The stored codec's fast path and its general one.
    QTest::newRow("ASCII") << QChar(QLatin1Char('7'));
    QTest::newRow("Chinese") << QChar(0x540D);
}

void TestTextScrambler::megabytesDecodeInLinearTime()
{
    QFETCH(QChar, character);

    // A stored user row may hold values of megabytes. Each codec takes a
    // fraction of a second for 2 M characters; one that went over the text
    // again for each character would take hours, past the test's time-out.
    // bench_data prints the time beside its goal.
    const QString text(2 * 1024 * 1024, character);
    const TextScrambler scrambler;
    QCOMPARE(scrambler.decode(scrambler.encode(text)), text);
    QCOMPARE(scrambler.decodeWithKey(scrambler.encodeWithKey(text)), text);
}

// The one counter every length bound of an exchanged or stored value goes
// by (the reply's fields, the password rule, the stored user's columns).
void TestTextScrambler::charactersAsATraineeSeesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");

    const QChar high(0xd840);
    const QChar low(0xdc00);
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("basic plane") << QStringLiteral("密码abc") << 5;
    QTest::newRow("a pair is one") << QString::fromUcs4(U"a\U00020000b") << 3;
    QTest::newRow("pairs only") << QString::fromUcs4(U"\U00020000").repeated(64) << 64;
    QTest::newRow("low before high is two") << (QString(low) + high) << 2;
    QTest::newRow("high, high, low") << (QString(high) + high + low) << 2;
    QTest::newRow("high, low, low") << (QString(high) + low + low) << 2;
    QTest::newRow("lone high at the end") << (QString(QChar('a')) + high) << 2;
    QTest::newRow("lone low at the start") << (QString(low) + QChar('a')) << 2;
}

void TestTextScrambler::charactersAsATraineeSeesThem()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QCOMPARE(CharacterCount::of(text), characters);
    // At the count, one below it and (for a text of pairs) at its units.
    QVERIFY(!CharacterCount::over(text, characters));
    QVERIFY(!CharacterCount::over(text, text.size()));
    if (characters > 0)
        QVERIFY(CharacterCount::over(text, characters - 1));
}

QTEST_GUILESS_MAIN(TestTextScrambler)
#include "tst_textscrambler.moc"
