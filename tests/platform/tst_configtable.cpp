/*
 * Tests the table of settings and how ProgramConfig reads config.ini through it: defaults, how
 * stored text becomes typed values, refusal of unusable or overlong values, secrets kept out of
 * the log, the file's mode, bounded memory beside huge lines, noticing a replaced file, and never
 * opening a non-regular file in the file's place. Most tests make a fresh program folder with
 * TempProgramFolder, write or edit the file by hand, and then read back through ProgramConfig. A
 * MessageRecorder captures what is logged so the tests can check it. main doubles as a child
 * program: given "--load <folder>" it loads, reads, stores one value and prints one result line,
 * which configThatIsNoFileIsNeverOpened runs under a time bound.
 */
#include "ChildRun.h"
#include "ConfigTable.h"
#include "PeakMemory.h"
#include "ProgramConfig.h"
#include "StandIn.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QtTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The messages logged since the latest MessageRecorder was made; recordMessage fills it and the
// tests search it.
QStringList s_messages;

// Keeps only the message text, dropping its type and context, so checks search plain strings.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages << message;
}

// Everything the process logs while it lives.
class MessageRecorder
{
public:
    // Installs recordMessage and keeps the handler it replaces; clearing after the install means
    // only messages from this point on are seen.
    MessageRecorder()
        : m_previous(qInstallMessageHandler(recordMessage))
    {
        s_messages.clear();
    }
    // Puts the earlier handler back when the scope ends; s_messages keeps its content until the
    // next recorder clears it.
    ~MessageRecorder() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous;
};

} // namespace

// The table of "config.ini": every key read through it, its default when the
// file has none or one the key's type cannot use, and no secret in the log.
class TestConfigTable : public QObject
{
    Q_OBJECT

private slots:
    void everyDefaultReadsBack();
    void newFileHoldsOnlyWhatStoredDataDependsOn();
    void storedValues_data();
    void storedValues();
    void secretIsNeverLogged();
    void scramblerByteOutsideItsRangeIsRefused_data();
    void scramblerByteOutsideItsRangeIsRefused();
    void emptyDatabasePasswordIsNeverWritten();
    void looseFileIsMadeOwnerOnly();
    void hostsDefaultToReservedNames();
    void valueLongerThanAnySoundOneIsRefused_data();
    void valueLongerThanAnySoundOneIsRefused();
    void longLineIsNeverReadWhole();
    void keysPastTheFileBoundAreRead();
    void manyLongLinesAreToldOnce();
    void continuedLines_data();
    void continuedLines();
    void storeIsSeenAtOnce();
    void fileReplacedAlikeIsReadAgain();
    void readmeListsEveryKey();
    void configThatIsNoFileIsNeverOpened_data();
    void configThatIsNoFileIsNeverOpened();
};

// The first loop runs before any file is loaded, the second inside a fresh folder.
void TestConfigTable::everyDefaultReadsBack()
{
    // Before any file is loaded, and from a new file, alike.
    for (const ConfigRow *row : ConfigTable::rows())
        QCOMPARE(ProgramConfig::value(row->id), row->defaultVariant());

    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QSet<QString> keys;
    for (const ConfigRow *row : ConfigTable::rows()) {
        // A duplicate name would make find return one row for two entries, so names must be
        // unique.
        QVERIFY2(!keys.contains(row->name()), row->key);
        keys << row->name();
        // Both lookups, by id and by name, must lead back to the same row.
        QCOMPARE(ConfigTable::row(row->id).key, row->key);
        QCOMPARE(ConfigTable::find(row->name()), row);
        const QVariant value = ProgramConfig::value(row->id);
        QCOMPARE(value, row->defaultVariant());
        // Integer rows read as Int and rows of every other type as String.
        QCOMPARE(value.type(), row->type == ConfigRow::Integer ? QVariant::Int : QVariant::String);
    }
    // The three values written on creation; the password is checked only for its length of 256.
    QCOMPARE(ProgramConfig::scramblerKey(), QStringLiteral("TgMe19970318"));
    QCOMPARE(ProgramConfig::scramblerByte(), 0x0E);
    QCOMPARE(ProgramConfig::databasePassword().size(), 256);
    // A key no row names gives a null row.
    QVERIFY(!ConfigTable::find(QStringLiteral("NO/SuchKey")));
}

// A new file holds exactly the rows marked writtenOnCreate, each as its raw default text.
void TestConfigTable::newFileHoldsOnlyWhatStoredDataDependsOn()
{
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QSettings file(ProgramConfig::filePath(), QSettings::IniFormat);
    QStringList expected;
    for (const ConfigRow *row : ConfigTable::rows()) {
        if (row->writtenOnCreate) {
            expected << row->name();
            QCOMPARE(file.value(row->name()).toString(), QString::fromLatin1(row->defaultValue));
        }
    }
    // allKeys need not follow the table's order, so both lists are sorted before they are
    // compared.
    expected.sort();
    QStringList stored = file.allKeys();
    stored.sort();
    QCOMPARE(stored, expected);
    // Pins the set to the three keys themselves, so a table change that marks more rows fails
    // here.
    QCOMPARE(stored, (QStringList{"DATABASE/Password", "SCRAMBLER/Byte", "SCRAMBLER/Key"}));
}

// Each row stores raw text under one setting and gives the typed value it must read back as.
void TestConfigTable::storedValues_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");

    const QString webDefault = QString::fromLatin1(ConfigTable::row(Config::WebHost).defaultValue);
    QTest::newRow("host trimmed") << int(Config::WebHost) << " 127.0.0.1:8088 " << QVariant("127.0.0.1:8088");
    // A host of only spaces trims to empty and reads as the row's default.
    QTest::newRow("blank host") << int(Config::WebHost) << "   " << QVariant(webDefault);
    // The scrambler key is required text: empty reads as its default, while any other text is
    // kept.
    QTest::newRow("empty required text") << int(Config::ScramblerKey) << "" << QVariant("TgMe19970318");
    QTest::newRow("required text kept") << int(Config::ScramblerKey) << "OtherKey" << QVariant("OtherKey");
    // Unlike required text, an empty admin code stays empty.
    QTest::newRow("empty text stays empty") << int(Config::AdminCode) << "" << QVariant(QString(""));
    // Plain text is not trimmed; only host values are.
    QTest::newRow("text kept as is") << int(Config::ProxyUser) << " zhang " << QVariant(" zhang ");
    QTest::newRow("decimal") << int(Config::ProxyPort) << "8080" << QVariant(8080);
    // A "0x" prefix is read as hexadecimal, so "0x3B" gives 59.
    QTest::newRow("hexadecimal") << int(Config::ScramblerByte) << "0x3B" << QVariant(0x3B);
    // Text that is no number reads as the default, here 80.
    QTest::newRow("not a number") << int(Config::ServicePort) << "eighty" << QVariant(80);
    QTest::newRow("empty number") << int(Config::ProxyEnable) << "" << QVariant(0);
}

void TestConfigTable::storedValues()
{
    QFETCH(int, id);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);

    TempProgramFolder folder;
    const Config setting = static_cast<Config>(id);
    ProgramConfig::setValue(setting, stored);
    // Read by name, the raw stored text comes back unchanged; only the read by id applies the
    // row's type and default.
    QCOMPARE(ProgramConfig::value(ConfigTable::row(setting).name()).toString(), stored);
    QCOMPARE(ProgramConfig::value(setting), expected);
}

void TestConfigTable::secretIsNeverLogged()
{
    TempProgramFolder folder;
    // Values no type can use, so that every reading has a reason to complain.
    QStringList secrets;
    for (const ConfigRow *row : ConfigTable::rows()) {
        // Each value carries its own key with '/' turned into '-', so "PROXY/Port" stores
        // "unusable-PROXY-Port-value" and any leak can be traced to its row.
        const QString value = QStringLiteral("unusable-%1-value").arg(QString::fromLatin1(row->key).replace(QLatin1Char('/'), QLatin1Char('-')));
        ProgramConfig::setValue(row->id, value);
        if (row->secret)
            secrets << value;
    }
    // Guards against a table with too few secret rows for the check to mean anything.
    QVERIFY(secrets.size() >= 5);

    // Recording starts only after the stores, so only the messages of reading are searched.
    MessageRecorder recorder;
    for (const ConfigRow *row : ConfigTable::rows()) {
        ProgramConfig::value(row->id);
        ProgramConfig::text(row->id);
        ProgramConfig::integer(row->id);
    }
    ProgramConfig::databasePassword();
    ProgramConfig::scramblerKey();
    ProgramConfig::scramblerByte();
    // Loading the folder again adds load's own messages to those searched.
    ProgramConfig::load(folder.path());

    // The unusable secret number is reported by its key alone; a plain one
    // with its value, which shows the recorder hears the reports.
    const QString all = s_messages.join(QLatin1Char('\n'));
    // The scrambler byte is a secret number: its key must appear in the log though its value must
    // not.
    QVERIFY2(all.contains(QStringLiteral("SCRAMBLER/Byte")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("unusable-PROXY-Port-value")), qPrintable(all));
    for (const QString &secret : secrets)
        QVERIFY2(!all.contains(secret), qPrintable(secret));
}

// Each row pairs stored text with the byte that must be read; 0x0E is the default, returned for
// anything outside 1..127.
void TestConfigTable::scramblerByteOutsideItsRangeIsRefused_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("byte");

    // Above 0x7F the text codec loses what it stores; 0 scrambles nothing.
    QTest::newRow("-1") << "-1" << 0x0E;
    QTest::newRow("0") << "0" << 0x0E;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("127") << "127" << 127;
    // 128 and 0x80 are the same number in decimal and hexadecimal, one past the top of the range.
    QTest::newRow("128") << "128" << 0x0E;
    QTest::newRow("0x80") << "0x80" << 0x0E;
    QTest::newRow("999") << "999" << 0x0E;
}

void TestConfigTable::scramblerByteOutsideItsRangeIsRefused()
{
    QFETCH(QString, stored);
    QFETCH(int, byte);
    TempProgramFolder folder;
    ProgramConfig::setValue(Config::ScramblerByte, stored);

    MessageRecorder recorder;
    QCOMPARE(ProgramConfig::scramblerByte(), byte);
    // Refusal is inferred from getting the default, so a stored value of 14 would be expected to
    // warn as well.
    const bool refused = byte == 0x0E;
    // Exactly one warning when the value is refused, none when it is taken.
    QCOMPARE(s_messages.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY2(s_messages.first().contains(QStringLiteral("SCRAMBLER/Byte is outside 1..127")),
                 qPrintable(s_messages.first()));
        // A secret: its value is not logged.
        QVERIFY(!s_messages.first().contains(QStringLiteral("(") + stored));
    }
}

// A store of an empty password is refused with one warning and the stored password is kept; an
// empty value written around ProgramConfig reads as empty.
void TestConfigTable::emptyDatabasePasswordIsNeverWritten()
{
    TempProgramFolder folder;
    const QString password = ProgramConfig::databasePassword();
    {
        MessageRecorder recorder;
        ProgramConfig::setValue(Config::DatabasePassword, QString());
        QCOMPARE(s_messages.size(), 1);
        QVERIFY(s_messages.first().contains(QStringLiteral("DATABASE/Password")));
    }
    // The password read before the refused store is still the one read after it.
    QCOMPARE(ProgramConfig::databasePassword(), password);

    // Emptied by hand, it reads as empty (no silent stand-in), and the
    // database refuses to open on it.
    QSettings(ProgramConfig::filePath(), QSettings::IniFormat).setValue(QStringLiteral("DATABASE/Password"), QString());
    QCOMPARE(ProgramConfig::databasePassword(), QString());
}

// A file also readable by group and others is narrowed by load to owner read and write, and its
// bytes stay the same.
void TestConfigTable::looseFileIsMadeOwnerOnly()
{
    TempProgramFolder folder;
    const QString path = ProgramConfig::filePath();
    const QFileDevice::Permissions loose = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                         | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, loose));
    const QByteArray content = readFile(path);

    // load must succeed on the loose file rather than refuse it.
    QVERIFY(ProgramConfig::load(folder.path()));
    QCOMPARE(QFile::permissions(path),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(readFile(path), content);
}

// Every Host row's default ends in ".example.com"; the last two checks make sure at least two Host
// rows exist, so the loop cannot pass with none.
void TestConfigTable::hostsDefaultToReservedNames()
{
    for (const ConfigRow *row : ConfigTable::rows()) {
        if (row->type == ConfigRow::Host)
            QVERIFY2(QString::fromLatin1(row->defaultValue).endsWith(QLatin1String(".example.com")), row->key);
    }
    QCOMPARE(ConfigTable::row(Config::WebHost).type, ConfigRow::Host);
    QCOMPARE(ConfigTable::row(Config::ForumHost).type, ConfigRow::Host);
}

// Each row gives the bytes written after "Key=" for one setting, what it must read as, and the
// warning to expect.
void TestConfigTable::valueLongerThanAnySoundOneIsRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("written");
    // What the setting reads as: the default where the value is refused.
    QTest::addColumn<QString>("expected");
    // What the warning names; none where the value is taken.
    QTest::addColumn<QString>("warning");

    const QString serviceDefault = QString::fromLatin1(ConfigTable::row(Config::ServiceHost).defaultValue);
    // 253 bytes plus ":65535" (6 bytes) make 259, the host bound, which is taken; 260 is refused.
    const QByteArray host259 = QByteArray(253, 'h') + ":65535";
    QTest::newRow("host at its bound") << int(Config::ServiceHost) << host259 << QString::fromLatin1(host259)
                                       << QString();
    QTest::newRow("host past it") << int(Config::ServiceHost) << QByteArray(260, 'h') << serviceDefault
                                  << QStringLiteral("WEBSERVICE/Host holds 260 characters, more than any sound value (259)");
    // A folder path of "/" plus 4999 bytes is 5000 characters, past the 4096 bound of ordinary
    // text; an empty expected text means no default is given back.
    QTest::newRow("folder of 5,000 characters")
        << int(Config::DeveloperRenameDir) << "/" + QByteArray(4999, 'd') << QString()
        << QStringLiteral("DEVELOPER/RenameDir holds 5000 characters, more than any sound value (4096)");
    QTest::newRow("secret of 5,000 characters")
        << int(Config::ProxyPassword) << QByteArray(5000, 's') << QString()
        << QStringLiteral("PROXY/Pwd holds 5000 characters, more than any sound value (4096)");
    // The 1 MB value plus "Host=" (5 bytes) and its newline (1 byte) makes 1048582 bytes, past the
    // 65536 line bound, so it is reported by line length and not by value length.
    QTest::newRow("host of 1 MB")
        << int(Config::ServiceHost) << QByteArray(1024 * 1024, 'h') << serviceDefault
        << QStringLiteral("the line of WEBSERVICE/Host is 1048582 bytes long, more than any sound setting (65536)");
    // Named by a key longer than a few bytes.
    QTest::newRow("namespace host of 1 MB")
        << int(Config::ServiceNamespaceHost) << QByteArray(1024 * 1024, 'h')
        << QString::fromLatin1(ConfigTable::row(Config::ServiceNamespaceHost).defaultValue)
        << QStringLiteral("the line of WEBSERVICE/NamespaceHost is 1048591 bytes long");
    // An empty value makes the test write a 1 MB line of 'x' with no '=' plus its newline, 1048577
    // bytes in all, reported as the line of no key.
    QTest::newRow("line of 1 MB with no key") << int(Config::ServiceHost) << QByteArray() << serviceDefault
                                              << QStringLiteral("the line of no key is 1048577 bytes long");
}

void TestConfigTable::valueLongerThanAnySoundOneIsRefused()
{
    QFETCH(int, id);
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);
    QFETCH(QString, warning);

    // Written by hand around the keys a store needs, with more keys after
    // it, in the form QSettings writes.
    TempProgramFolder folder;
    const ConfigRow &row = ConfigTable::row(Config(id));
    // The name is split at its first '/', so "WEBSERVICE/Host" gives the section WEBSERVICE and
    // the key Host.
    const QString section = row.name().section(QLatin1Char('/'), 0, 0);
    const QByteArray key = row.name().section(QLatin1Char('/'), 1).toLatin1();
    QByteArray content = readFile(ProgramConfig::filePath());
    // A PROXY line before the long one and a WEBSERVICE Port after it check that lines on both
    // sides are still read.
    content += "\n[PROXY]\nHost=proxy.example.com\n";
    if (written.isEmpty())
        content += QByteArray(1024 * 1024, 'x') + "\n";
    else
        content += "[" + section.toLatin1() + "]\n" + key + "=" + written + "\n";
    content += "[WEBSERVICE]\nPort=8765\n";
    QVERIFY(writeFile(ProgramConfig::filePath(), content));

    MessageRecorder recorder;
    // Compared against the default where the value is refused, or the value itself where it is
    // taken.
    QCOMPARE(ProgramConfig::text(Config(id)), expected);
    // The rest of the file reads as written.
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 8765);
    QCOMPARE(ProgramConfig::text(Config::ProxyHost), QStringLiteral("proxy.example.com"));
    // The keys the file was created with still read, whatever stands after them.
    QCOMPARE(ProgramConfig::scramblerKey(), QStringLiteral("TgMe19970318"));
    const QString all = s_messages.join(QLatin1Char('\n'));
    if (warning.isEmpty()) {
        QVERIFY2(all.isEmpty(), qPrintable(all));
    } else {
        // Needs both the size warning and the note that the file is kept; only 500 characters are
        // printed on failure because the messages can be long.
        QVERIFY2(all.contains(warning) && all.contains(QStringLiteral("file is left as it is")), qPrintable(all.left(500)));
        // Never the value itself.
        QVERIFY(!all.contains(QStringLiteral("hhhhhhhh")) && !all.contains(QStringLiteral("ssssssss")));
    }
    // Nothing of the file is cut or written.
    QVERIFY(readFile(ProgramConfig::filePath()) == content);
}

void TestConfigTable::longLineIsNeverReadWhole()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    TempProgramFolder folder;
    // A 32 MB host line sits between the created keys and a Port and an OTHER key after it.
    const QByteArray content = readFile(ProgramConfig::filePath()) + "[WEBSERVICE]\nHost="
                             + QByteArray(32 * 1024 * 1024, 'h') + ".example.com\nPort=8765\n[OTHER]\nAfter=1\n";
    QVERIFY(writeFile(ProgramConfig::filePath(), content));

    // Read whole, as QSettings reads a file, the line would cost its size
    // several times over; read as it is, it costs a slice.
    MessageRecorder recorder;
    PeakMemory peak;
    QVERIFY(peak.isValid());
    // Three rounds of reads check that the warning is not repeated and that memory does not grow
    // with each read.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ProgramConfig::text(Config::ServiceHost),
                 QString::fromLatin1(ConfigTable::row(Config::ServiceHost).defaultValue));
        QCOMPARE(ProgramConfig::integer(Config::ServicePort), 8765);
        // The long line counts for no file bound: a key of nobody's after
        // it is read too.
        QCOMPARE(ProgramConfig::value(QStringLiteral("OTHER/After")).toString(), QStringLiteral("1"));
    }
    // 8 MB is a quarter of the 32 MB line.
    QVERIFY2(peak.grownBytes() < 8 * 1024 * 1024, qPrintable(QString::number(peak.grownBytes())));
    // Said once, at the read that found it.
    QCOMPARE(s_messages.filter(QStringLiteral("WEBSERVICE/Host")).size(), 1);

    // Another value stored beside it keeps it whole.
    ProgramConfig::setValue(Config::ProxyHost, QStringLiteral("proxy.example.com"));
    // Storing another value rewrites the file, yet the 32 MB line must be copied through whole.
    QCOMPARE(ProgramConfig::text(Config::ProxyHost), QStringLiteral("proxy.example.com"));
    QVERIFY(readFile(ProgramConfig::filePath()).contains("Host=" + QByteArray(32 * 1024 * 1024, 'h') + ".example.com\n"));
}

void TestConfigTable::keysPastTheFileBoundAreRead()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    TempProgramFolder folder;
    // 2 MB of ordinary lines, then the programs' keys and one of nobody's.
    QByteArray content = readFile(ProgramConfig::filePath()) + "[WEBSERVICE]\nPort=1111\n[FILLER]\n";
    // Lines of about 110 bytes are added until the file reaches 2 MB, past the 1 MB file bound
    // named in the warning.
    for (int i = 0; content.size() < 2 * 1024 * 1024; ++i)
        content += "Line" + QByteArray::number(i) + '=' + QByteArray(100, 'f') + '\n';
    // Past the bound, Port is given twice; the later, 8765, must win, as QSettings would read it,
    // over both 2222 and the early 1111.
    content += "[WEBSERVICE]\nPort=2222\n[PROXY]\nHost=late.example\n[WEBSERVICE]\nPort=8765\n[OTHER]\nUnknown=1\n";
    QVERIFY(writeFile(ProgramConfig::filePath(), content));

    MessageRecorder recorder;
    PeakMemory peak;
    QVERIFY(peak.isValid());
    // The later of the two, as QSettings reads them; never the default.
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 8765);
    QCOMPARE(ProgramConfig::text(Config::ProxyHost), QStringLiteral("late.example"));
    // A key of no row before the bound is read, while one past it is not.
    QCOMPARE(ProgramConfig::value(QStringLiteral("FILLER/Line0")).toString(), QString(QString(100, QLatin1Char('f'))));
    QVERIFY(!ProgramConfig::value(QStringLiteral("OTHER/Unknown")).isValid());
    QCOMPARE(ProgramConfig::scramblerKey(), QStringLiteral("TgMe19970318"));
    // One warning, however many lines.
    QCOMPARE(s_messages.size(), 1);
    QVERIFY2(s_messages.first().contains(QStringLiteral("longer than any sound file (1048576 bytes)"))
                 && s_messages.first().contains(QStringLiteral("(2 of them)")),
             qPrintable(s_messages.first()));
    // The 2 MB file must cost less than 16 MB to read.
    QVERIFY2(peak.grownBytes() < 16 * 1024 * 1024, qPrintable(QString::number(peak.grownBytes())));
}

void TestConfigTable::manyLongLinesAreToldOnce()
{
    TempProgramFolder folder;
    QByteArray content = readFile(ProgramConfig::filePath()) + "[OTHER]\n";
    // 100 lines of 70 KB, each past the 65536 line bound, then the program's Host line, 101 long
    // lines in all.
    for (int i = 0; i < 100; ++i)
        content += "Key" + QByteArray::number(i) + '=' + QByteArray(70 * 1024, 'v') + '\n';
    content += "[WEBSERVICE]\nHost=" + QByteArray(70 * 1024, 'h') + "\nPort=8765\n";
    QVERIFY(writeFile(ProgramConfig::filePath(), content));

    MessageRecorder recorder;
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 8765);
    QCOMPARE(ProgramConfig::text(Config::ServiceHost),
             QString::fromLatin1(ConfigTable::row(Config::ServiceHost).defaultValue));
    // All 101 are told in one message, which still names WEBSERVICE/Host though it comes after
    // many other keys.
    QCOMPARE(s_messages.size(), 1);
    // The programs' key is named, past the first names.
    QVERIFY2(s_messages.first().contains(QStringLiteral("101 lines are longer than any sound setting (65536)"))
                 && s_messages.first().contains(QStringLiteral("WEBSERVICE/Host")),
             qPrintable(s_messages.first().left(300)));
}

void TestConfigTable::continuedLines_data()
{
    QTest::addColumn<QByteArray>("lines");
    // What the scan is to say of them: the key whose line is too long, or
    // nothing.
    QTest::addColumn<QString>("longKey");

    // Two make a line past the bound.
    const QByteArray piece(40 * 1024, 'h');
    // Three pieces joined by backslash-newline, one of them with CRLF, make one logical Host line
    // of about 120 KB.
    QTest::newRow("short pieces of one long line")
        << "Host=" + piece + "\\\n" + piece + "\\\r\n" + piece + "\nPort=8765\n" << QStringLiteral("WEBSERVICE/Host");
    // The 70 KB line is already past the bound; its one-byte continuation still belongs to that
    // line, and Port after it must still read.
    QTest::newRow("a long line carried on ends where it ends")
        << "Host=" + QByteArray(70 * 1024, 'h') + "\\\nh\nPort=8765\n" << QStringLiteral("WEBSERVICE/Host");
    // "\\\\" is two backslashes, an escaped one, so each line ends at 40 KB and nothing is
    // reported.
    QTest::newRow("an escaped backslash ends its line")
        << "Note=" + piece + "\\\\\nOther=" + piece + "\\\\\nPort=8765\n" << QString();
    // A backslash after ';' belongs to the comment and does not carry the line on.
    QTest::newRow("a comment ends its line")
        << "Note=" + piece + ";\\\nOther=" + piece + "\nPort=8765\n" << QString();
}

void TestConfigTable::continuedLines()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, longKey);
    TempProgramFolder folder;
    QVERIFY(writeFile(ProgramConfig::filePath(), readFile(ProgramConfig::filePath()) + "[WEBSERVICE]\n" + lines));

    MessageRecorder recorder;
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 8765);
    // With nothing too long, only the absence of messages is checked.
    if (longKey.isEmpty()) {
        QVERIFY2(s_messages.isEmpty(), qPrintable(s_messages.join(QLatin1Char('\n')).left(300)));
        return;
    }
    QCOMPARE(ProgramConfig::text(Config::ServiceHost),
             QString::fromLatin1(ConfigTable::row(Config::ServiceHost).defaultValue));
    QCOMPARE(s_messages.size(), 1);
    QVERIFY2(s_messages.first().contains(QStringLiteral("the line of ") + longKey),
             qPrintable(s_messages.first().left(300)));
}

// Both stored ports are four digits, so the file keeps its size; its modification time is then set
// back to that of the first store, so change cannot be judged by size and time alone.
void TestConfigTable::storeIsSeenAtOnce()
{
    TempProgramFolder folder;
    const QString path = ProgramConfig::filePath();
    QVERIFY(writeFile(path, readFile(path) + "[OTHER]\nNote=" + QByteArray(70 * 1024, 'n') + "\n"));
    ProgramConfig::setValue(Config::ServicePort, 1111);
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 1111);
    const QDateTime stamp = QFileInfo(path).lastModified();
    // A second store of the same size within the clock's step.
    ProgramConfig::setValue(Config::ServicePort, 2222);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file is opened only to set its time; its content is not touched.
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 2222);
}

// Another program puts a file of the same size in its place, within the
// clock's step: what this one stored is not what it then reads.
void TestConfigTable::fileReplacedAlikeIsReadAgain()
{
    // The new file keeps the size (1111 and 2222 are the same length) and gets the old file's
    // access and modification times before rename puts it in place.
    TempProgramFolder folder;
    const QString path = ProgramConfig::filePath();
    QVERIFY(writeFile(path, readFile(path) + "[OTHER]\nNote=" + QByteArray(70 * 1024, 'n') + "\n"));
    ProgramConfig::setValue(Config::ServicePort, 1111);
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 1111);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QString next = path + QStringLiteral(".next");
    QVERIFY(writeFile(next, readFile(path).replace("Port=1111", "Port=2222")));
    // utimensat takes the access time first and the modification time second.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0), 0);
    QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
    QCOMPARE(ProgramConfig::integer(Config::ServicePort), 2222);
}

void TestConfigTable::readmeListsEveryKey()
{
    // The README's list of settings: "- `SECTION/Key` ..." lines under
    // "## Settings", up to the next heading.
    const QString readme = QString::fromUtf8(readFile(QStringLiteral(SOURCE_DIR "/README.md")));
    // The search includes the newline before the heading, so "## Settings" only matches at the
    // start of a line.
    const int start = readme.indexOf(QStringLiteral("\n## Settings\n"));
    QVERIFY(start >= 0);
    // Searching from start + 1 skips the heading's own "\n## "; with no later heading, the section
    // runs to the end of the README.
    const int end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = readme.mid(start, end < 0 ? -1 : end - start);
    QSet<QString> listed;
    // MultilineOption lets '^' match at each line's start; the capture is SECTION/Key, with an
    // upper-case section and a key of letters only.
    const QRegularExpression item(QStringLiteral("^- `([A-Z]+/[A-Za-z]+)`"), QRegularExpression::MultilineOption);
    for (auto match = item.globalMatch(section); match.hasNext();)
        listed << match.next().captured(1);
    QSet<QString> keys;
    for (const ConfigRow *row : ConfigTable::rows())
        keys << row->name();
    // Comparing sets checks both ways: every key is listed, and nothing is listed that the table
    // lacks.
    QCOMPARE(listed, keys);
}

// One row for each kind of thing put where config.ini goes, including a link to a file outside the
// folder.
void TestConfigTable::configThatIsNoFileIsNeverOpened_data()
{
    QTest::addColumn<int>("standIn");
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder, StandIn::LinkOutside})
        QTest::newRow(standInName(kind)) << int(kind);
}

void TestConfigTable::configThatIsNoFileIsNeverOpened()
{
    QFETCH(int, standIn);
    const StandIn kind = StandIn(standIn);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(QString::fromLatin1(ProgramConfig::fileName));
    QVERIFY(putStandIn(path, kind, elsewhere.path()));
    const QString target = standInTarget(path, elsewhere.path());
    // Both modes are taken before the child runs, so any change it makes can be seen.
    const QFileDevice::Permissions folderMode = QFile::permissions(path);
    const QFileDevice::Permissions targetMode = QFile::permissions(target);

    // In a child with a bound: QSettings would wait on a FIFO for ever.
    const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--load"), dir.path()}, 20000);
    QVERIFY2(run.ended, "reading config.ini hung");
    QCOMPARE(run.exitCode, 0);
    const QString password = QString::fromLatin1(ConfigTable::row(Config::DatabasePassword).defaultValue);
    if (kind == StandIn::LinkOutside) {
        // A link to a file is read through; the file elsewhere keeps its
        // mode, even after a value was stored.
        QCOMPARE(run.output, QByteArray("LOAD|1|HOST|outside.example|DEFAULT_PASSWORD|1\n"));
        QCOMPARE(QFile::permissions(target), targetMode);
        return;
    }
    // Refused: the defaults, and what stands there is left as it is.
    QCOMPARE(run.output, QByteArray("LOAD|0|HOST||DEFAULT_PASSWORD|1\n"));
    if (kind == StandIn::Folder) {
        QCOMPARE(QFile::permissions(path), folderMode);
        QVERIFY(QDir(path).isEmpty());
    }
    QVERIFY(QFileInfo(path).isSymLink() == (kind == StandIn::LinkToFifo));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Loads the config.ini of the folder argv[2], reads two values and
    // stores one.
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0) {
        const bool loaded = ProgramConfig::load(QString::fromLocal8Bit(argv[2]));
        const QString host = ProgramConfig::text(Config::ProxyHost);
        const bool defaultPassword = ProgramConfig::databasePassword()
                                     == QString::fromLatin1(ConfigTable::row(Config::DatabasePassword).defaultValue);
        ProgramConfig::setValue(Config::ProxyPort, 8080);
        // The single line the parent compares byte for byte.
        std::printf("LOAD|%d|HOST|%s|DEFAULT_PASSWORD|%d\n", loaded ? 1 : 0, qUtf8Printable(host), defaultPassword ? 1 : 0);
        return 0;
    }
    // Without the child arguments, the tests themselves run.
    TestConfigTable test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_configtable.moc"
