/*
 * Checks the family name that FontFile::familyName reads from a font's naming table. Test fonts
 * are built byte by byte with a single naming table and written to numbered files in a temporary
 * folder, then read back. An installed collection serves as a real case, matched against the font
 * database, and as the source of cut and altered copies. Every damaged file must give an empty
 * name.
 */
#include "FontFile.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The first test and the damaged-file rows both read this installed collection.
const char collection[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct NameRecord
{
    quint16 platform;
    quint16 encoding;
    quint16 language;
    quint16 nameId;
    QByteArray text;
};

// Font files store their numbers big-endian: 0x0804 becomes the bytes 0x08, 0x04.
void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value & 0xFF));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value >> 16));
    put16(bytes, quint16(value & 0xFFFF));
}

// A field's bytes, to write over one in place.
QByteArray field16(quint16 value)
{
    QByteArray bytes;
    put16(bytes, value);
    return bytes;
}

QByteArray field32(quint32 value)
{
    QByteArray bytes;
    put32(bytes, value);
    return bytes;
}

// One big-endian UTF-16 unit per QChar, as Unicode and Windows name records hold their text.
QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        put16(bytes, c.unicode());
    return bytes;
}

// A font of one table, its naming table, with these records.
QByteArray fontWithNames(const QList<NameRecord> &records)
{
    // The strings are gathered separately and appended after all the records. Each record's offset
    // is the size of the string area before its own text.
    QByteArray strings;
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(records.size()));
    // The header is three 16-bit fields and each record is six, so with two records the strings
    // start 6 + 24 = 30 bytes in.
    put16(table, quint16(6 + 12 * records.size()));
    for (const NameRecord &record : records) {
        put16(table, record.platform);
        put16(table, record.encoding);
        put16(table, record.language);
        put16(table, record.nameId);
        put16(table, quint16(record.text.size()));
        put16(table, quint16(strings.size()));
        strings += record.text;
    }
    table += strings;

    QByteArray font;
    // A 12-byte header for one table, followed by that table's 16-byte record. The checksum is
    // left at 0.
    put32(font, 0x00010000);
    put16(font, 1);
    put16(font, 16);
    put16(font, 0);
    put16(font, 0);
    font += "name";
    put32(font, 0);
    // The naming table starts right after these, at byte 28. The damaged rows below rely on that
    // offset.
    put32(font, 12 + 16);
    put32(font, quint32(table.size()));
    return font + table;
}

} // namespace

class TestFontFile : public QObject
{
    Q_OBJECT

private slots:
    void collectionNamesWhatRegisteringNames();
    void bestRecordIsTaken_data();
    void bestRecordIsTaken();
    void damagedFileHasNoName_data();
    void damagedFileHasNoName();

private:
    QString write(const QByteArray &bytes);

    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestFontFile::write(const QByteArray &bytes)
{
    // Each call writes its own file. An empty path comes back when the bytes cannot all be
    // written.
    const QString path = m_dir.filePath(QStringLiteral("font%1").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The family read from the naming table alone is the one the font database
// gives the same file once it has read all of it.
void TestFontFile::collectionNamesWhatRegisteringNames()
{
    const QString family = FontFile::familyName(QString::fromLatin1(collection));
    QCOMPARE(family, QStringLiteral("WenQuanYi Micro Hei"));
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(collection));
    QVERIFY(id >= 0);
    // The name must match the database's first family for the same file. The font is then removed
    // again.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id).value(0), family);
    QFontDatabase::removeApplicationFont(id);
}

void TestFontFile::bestRecordIsTaken_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QString>("family");
    // The fields are platform, encoding, language, name ID and text. Name ID 1 holds the family
    // and 4 the full name, which is never taken in its place.
    const NameRecord macintosh{1, 0, 0, 1, "Mac Family"};
    const NameRecord windowsChinese{3, 1, 0x0804, 1, utf16(QStringLiteral("中文字体"))};
    const NameRecord windowsEnglish{3, 1, 0x0409, 1, utf16(QStringLiteral("Plain Sans"))};
    const NameRecord fullName{3, 1, 0x0409, 4, utf16(QStringLiteral("Plain Sans Bold"))};
    const NameRecord unicode{0, 3, 0, 1, utf16(QStringLiteral("Unicode Family"))};
    // In order of preference: a Windows record in English, then one in any Windows language, then
    // Unicode, then Macintosh.
    QTest::newRow("English on Windows first") << fontWithNames({macintosh, windowsChinese, windowsEnglish, fullName})
                                              << QStringLiteral("Plain Sans");
    QTest::newRow("any Windows language") << fontWithNames({macintosh, windowsChinese}) << QStringLiteral("中文字体");
    QTest::newRow("Unicode before Macintosh") << fontWithNames({macintosh, unicode})
                                              << QStringLiteral("Unicode Family");
    QTest::newRow("Macintosh alone") << fontWithNames({macintosh}) << QStringLiteral("Mac Family");
    QTest::newRow("only a full name") << fontWithNames({fullName}) << QString();
}

void TestFontFile::bestRecordIsTaken()
{
    QFETCH(QByteArray, font);
    QFETCH(QString, family);
    QCOMPARE(FontFile::familyName(write(font)), family);
}

void TestFontFile::damagedFileHasNoName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QFile real(QString::fromLatin1(collection));
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray whole = real.readAll();
    const QByteArray plain = fontWithNames({{3, 1, 0x0409, 1, utf16(QStringLiteral("Plain Sans"))}});

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a font") << QByteArray("<html>not a font at all</html>");
    // A collection header is 12 bytes followed by its face offsets. At 64 bytes the faces are cut
    // off; at 400 the file ends inside the first face.
    QTest::newRow("collection cut after its header") << whole.left(64);
    QTest::newRow("collection cut inside its first face") << whole.left(400);
    QByteArray noFaces = whole.left(64);
    // Bytes 8–11 hold the face count and bytes 12–15 the first face's offset.
    noFaces.replace(8, 4, field32(0));
    QTest::newRow("collection of no faces") << noFaces;
    QByteArray faceOutside = whole.left(64);
    faceOutside.replace(12, 4, field32(0x7FFFFFF0));
    QTest::newRow("collection face past the end") << faceOutside;
    QTest::newRow("font cut inside its naming table") << plain.left(plain.size() - 4);
    QByteArray tableOutside = plain;
    // The table record's offset field comes after its tag and checksum.
    tableOutside.replace(12 + 8, 4, field32(0xFFFFFF00));
    QTest::newRow("naming table past the end") << tableOutside;
    QByteArray tooManyRecords = plain;
    // The record count sits 2 bytes into the naming table.
    tooManyRecords.replace(28 + 2, 2, field16(0xFFFF));
    QTest::newRow("more records than the table holds") << tooManyRecords;
    QByteArray stringOutside = plain;
    // The first record starts at byte 28 + 6; its string offset is 10 bytes into it.
    stringOutside.replace(28 + 6 + 10, 2, field16(0xFFF0));
    QTest::newRow("name string past the end") << stringOutside;
}

void TestFontFile::damagedFileHasNoName()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(FontFile::familyName(write(bytes)), QString());
}

QTEST_MAIN(TestFontFile)
#include "tst_fontfile.moc"
