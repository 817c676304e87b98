#include "ConfigFileWriter.h"
#include "ConfigTable.h"
#include "PeakMemory.h"
#include "ProgramConfig.h"
#include "StandIn.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

using Values = ConfigFileWriter::Values;

// Every key QSettings reads from the file, with its value.
QMap<QString, QVariant> readBack(const QString &path)
{
    QMap<QString, QVariant> all;
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        all.insert(key, settings.value(key));
    return all;
}

} // namespace

// Settings written into a file others wrote too: only the lines of the keys
// set change, each value reads back as it was set, the file is replaced whole
// with its mode, and the cost does not grow with the file.
class TestConfigWriter : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheKeysSetChange_data();
    void onlyTheKeysSetChange();
    void oneKey_data();
    void oneKey();
    void valuesReadBackAsSet_data();
    void valuesReadBackAsSet();
    void everyKeyOfTheTableReadsBack();
    void modeAndLinksAreKept();
    void whatIsNoFileIsRefused_data();
    void whatIsNoFileIsRefused();
    void writeBesideLongLineStaysSmall_data();
    void writeBesideLongLineStaysSmall();
};

void TestConfigWriter::onlyTheKeysSetChange_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Every row sets PROXY/Host=new.example and PROXY/Port=3128.
    QTest::newRow("comments, blank lines, unknown keys and odd lines stay")
        << QByteArray("; made by hand\n[PROXY]\nEnable=0\nHost=old.example\nUser=keep\nnot a setting line\n\n"
                      "[WEBSERVICE]\n  Port = 80  \n; closing note\n")
        << QByteArray("; made by hand\n[PROXY]\nEnable=0\nHost=new.example\nUser=keep\nnot a setting line\n"
                      "Port=3128\n\n[WEBSERVICE]\n  Port = 80  \n; closing note\n");
    QTest::newRow("a new section at the end")
        << QByteArray("[WEBSERVICE]\nPort=80\n")
        << QByteArray("[WEBSERVICE]\nPort=80\n\n[PROXY]\nHost=new.example\nPort=3128\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("[PROXY]\nHost=new.example\nPort=3128\n");
    QTest::newRow("spaces around the section and key")
        << QByteArray("[ PROXY ]\n Host = old \n") << QByteArray("[ PROXY ]\nHost=new.example\nPort=3128\n");
    QTest::newRow("the key twice, in a section given twice: the later would win, and goes")
        << QByteArray("[PROXY]\nHost=first\n[WEBSERVICE]\nPort=80\n[PROXY]\nHost=second\nPort=1\n")
        << QByteArray("[PROXY]\nHost=new.example\nPort=3128\n[WEBSERVICE]\nPort=80\n[PROXY]\n");
    QTest::newRow("a continued value goes whole")
        << QByteArray("[PROXY]\nHost=old\\\n  .example\\\r\nstill\nUser=u\n")
        << QByteArray("[PROXY]\nHost=new.example\nUser=u\nPort=3128\n");
    QTest::newRow("a key inside another's continued value is no key")
        << QByteArray("[PROXY]\nUser=a\\\nHost=x\n")
        << QByteArray("[PROXY]\nUser=a\\\nHost=x\nHost=new.example\nPort=3128\n");
    QTest::newRow("a quoted value carried on keeps its ';'")
        << QByteArray("[PROXY]\nUser=\"a;\\\nHost=x\"\n")
        << QByteArray("[PROXY]\nUser=\"a;\\\nHost=x\"\nHost=new.example\nPort=3128\n");
    QTest::newRow("an escaped backslash ends its line")
        << QByteArray("[PROXY]\nUser=a\\\\\nHost=x\n")
        << QByteArray("[PROXY]\nUser=a\\\\\nHost=new.example\nPort=3128\n");
    QTest::newRow("a backslash in a comment ends its line")
        << QByteArray("[PROXY]\nUser=a ;note\\\nHost=x\n")
        << QByteArray("[PROXY]\nUser=a ;note\\\nHost=new.example\nPort=3128\n");
    QTest::newRow("no '\\n' at the end") << QByteArray("[PROXY]\nUser=u")
                                         << QByteArray("[PROXY]\nUser=u\nHost=new.example\nPort=3128\n");
    QTest::newRow("the last line carried on past the end")
        << QByteArray("[PROXY]\nUser=u\\\n") << QByteArray("[PROXY]\nUser=u\\\n\nHost=new.example\nPort=3128\n");
    QTest::newRow("the last line carried on, without '\\n'")
        << QByteArray("[PROXY]\nUser=u\\") << QByteArray("[PROXY]\nUser=u\\\n\nHost=new.example\nPort=3128\n");
    QTest::newRow("the key at the end, without '\\n'")
        << QByteArray("[PROXY]\nHost=old") << QByteArray("[PROXY]\nHost=new.example\nPort=3128\n");
    QTest::newRow("CRLF lines")
        << QByteArray("[PROXY]\r\nHost=old\r\nUser=u\r\n\r\n[WEB]\r\n")
        << QByteArray("[PROXY]\r\nHost=new.example\nUser=u\r\nPort=3128\n\r\n[WEB]\r\n");
    QTest::newRow("a quote left open carries the line on")
        << QByteArray("[PROXY]\nUser=\"a\nHost=x\"\nNote=1\n")
        << QByteArray("[PROXY]\nUser=\"a\nHost=x\"\nNote=1\nHost=new.example\nPort=3128\n");
    // The file is read in slices of 64 KB: a backslash at the end of one
    // takes the first byte of the next.
    const QByteArray filler = "User=" + QByteArray(64 * 1024 - int(sizeof("[PROXY]\nUser=\\")) + 1, 'u') + "\\x\n";
    QTest::newRow("a backslash at the end of a slice")
        << "[PROXY]\n" + filler + "Host=old\n" << "[PROXY]\n" + filler + "Host=new.example\nPort=3128\n";
    const QByteArray longComment = ';' + QByteArray(10000, 'c') + "Host=x\n";
    QTest::newRow("a line longer than a key's head")
        << "[PROXY]\n" + longComment + "Host=old\n" << "[PROXY]\n" + longComment + "Host=new.example\nPort=3128\n";
}

void TestConfigWriter::onlyTheKeysSetChange()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(path, before));
    QMap<QString, QVariant> expected = readBack(path);
    expected.insert(QStringLiteral("PROXY/Host"), QStringLiteral("new.example"));
    expected.insert(QStringLiteral("PROXY/Port"), QStringLiteral("3128"));

    QString error;
    QVERIFY2(ConfigFileWriter::write(path, {{QStringLiteral("PROXY/Host"), QStringLiteral("new.example")},
                                            {QStringLiteral("PROXY/Port"), 3128}},
                                     &error),
             qPrintable(error));
    const QByteArray written = readFile(path);
    QVERIFY2(written == after, written.constData());
    // As QSettings reads it: the two values set, every other as it was.
    QCOMPARE(readBack(path), expected);
    // Replaced, not left beside.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
}

void TestConfigWriter::oneKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    // Empty where the write is refused and the file left as it was.
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("a key of no section, before the first")
        << QByteArray("Top=old\n[PROXY]\nHost=x\n") << QStringLiteral("Top")
        << QByteArray("Top=new\n[PROXY]\nHost=x\n");
    // Such keys stand before the first section, where a new one goes.
    QTest::newRow("a key of no section, under [General]")
        << QByteArray("[PROXY]\nHost=x\n[General]\nTop=old\n") << QStringLiteral("Top")
        << QByteArray("Top=new\n[PROXY]\nHost=x\n[General]\n");
    QTest::newRow("a new key of no section goes before the first")
        << QByteArray("; c\n[PROXY]\nHost=x\n") << QStringLiteral("Top")
        << QByteArray("; c\nTop=new\n[PROXY]\nHost=x\n");
    QTest::newRow("a quote open to the end, with a key to add")
        << QByteArray("[PROXY]\nUser=\"a\n") << QStringLiteral("PROXY/Host") << QByteArray();
    QTest::newRow("a quote open to the end, after the key")
        << QByteArray("[PROXY]\nHost=old\nUser=\"a\n") << QStringLiteral("PROXY/Host")
        << QByteArray("[PROXY]\nHost=new\nUser=\"a\n");
    QTest::newRow("no '\\n' at the end, nothing to add there")
        << QByteArray("[PROXY]\nHost=old\nUser=u") << QStringLiteral("PROXY/Host")
        << QByteArray("[PROXY]\nHost=new\nUser=u");
}

void TestConfigWriter::oneKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(path, before));
    QString error;
    const bool written = ConfigFileWriter::write(path, {{key, QStringLiteral("new")}}, &error);
    if (after.isEmpty()) {
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("never closed")), qPrintable(error));
        QCOMPARE(readFile(path), before);
        return;
    }
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(readFile(path), after);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(key).toString(), QStringLiteral("new"));
}

void TestConfigWriter::valuesReadBackAsSet_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("proxy.example.com");
    QTest::newRow("empty") << QString();
    QTest::newRow("Chinese") << QStringLiteral("代理服务器：八号楼");
    QTest::newRow("Latin-1 beyond ASCII") << QStringLiteral("café ÿ");
    QTest::newRow("semicolon, equals and comma") << QStringLiteral("a;b=c,d");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\ there");
    QTest::newRow("ends in a backslash") << QStringLiteral("C:\\folder\\");
    QTest::newRow("newlines and tab") << QStringLiteral("one\ntwo\r\nthree\tfour");
    QTest::newRow("at sign first") << QStringLiteral("@Invalid()");
    QTest::newRow("spaces at the ends") << QStringLiteral("  padded  ");
    QTest::newRow("control character before hex digits") << QStringLiteral("a\x01" "bc");
    QTest::newRow("all of it") << QStringLiteral("\"x;y\"=\\\n中 @ ,é\\");
}

void TestConfigWriter::valuesReadBackAsSet()
{
    QFETCH(QString, value);
    // Set where the key is already, and where it is not yet; read through
    // the programs' own read.
    TempProgramFolder folder;
    const QString path = ProgramConfig::filePath();
    QVERIFY(writeFile(path, readFile(path) + "[PROXY]\nUser=old\n; note\n"));
    QVERIFY(ProgramConfig::setValues({{QStringLiteral("PROXY/User"), value}, {QStringLiteral("PROXY/Pwd"), value}}));
    QCOMPARE(ProgramConfig::value(QStringLiteral("PROXY/User")).toString(), value);
    QCOMPARE(ProgramConfig::value(QStringLiteral("PROXY/Pwd")).toString(), value);
    // Written as QSettings itself writes it.
    QTemporaryDir dir;
    const QString reference = dir.filePath(QStringLiteral("reference.ini"));
    {
        QSettings settings(reference, QSettings::IniFormat);
        settings.setValue(QStringLiteral("PROXY/User"), value);
    }
    const QByteArray line = readFile(reference).split('\n').at(1) + '\n';
    QVERIFY2(readFile(path).contains("\n" + line), line.constData());
    QVERIFY(readFile(path).contains("\n; note\n"));
}

void TestConfigWriter::everyKeyOfTheTableReadsBack()
{
    TempProgramFolder folder;
    Values values;
    // A value each row takes as it is, of the characters a writer could
    // get wrong.
    for (const ConfigRow *row : ConfigTable::rows()) {
        if (row->type == ConfigRow::Integer)
            values.append({row->name(), row->id == Config::ScramblerByte ? 0x7F : -12});
        else if (row->type == ConfigRow::Host)
            values.append({row->name(), QStringLiteral("h%1.example:81").arg(int(row->id))});
        else
            values.append({row->name(), QStringLiteral("v%1 ;=\"\\ 中é\\").arg(int(row->id))});
    }
    QVERIFY(ProgramConfig::setValues(values));
    for (const auto &value : values)
        QCOMPARE(ProgramConfig::value(ConfigTable::find(value.first)->id), value.second);
}

void TestConfigWriter::modeAndLinksAreKept()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // A new file is owner-only from its first byte.
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    QVERIFY(ConfigFileWriter::write(fresh, {{QStringLiteral("A/b"), 1}}, nullptr));
    QCOMPARE(QFile::permissions(fresh),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // An old one keeps its mode, whatever it was.
    const QString shared = dir.filePath(QStringLiteral("shared.ini"));
    QVERIFY(writeFile(shared, "[A]\nb=0\n"));
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                          | QFileDevice::WriteUser | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(shared, mode));
    QVERIFY(ConfigFileWriter::write(shared, {{QStringLiteral("A/b"), 1}}, nullptr));
    QCOMPARE(QFile::permissions(shared), mode);
    // A link: the file it leads to is replaced, the link stays a link.
    const QString target = elsewhere.filePath(QStringLiteral("real.ini"));
    QVERIFY(writeFile(target, "; elsewhere\n[A]\nb=0\n"));
    const QString link = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(ConfigFileWriter::write(link, {{QStringLiteral("A/b"), 2}}, nullptr));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("; elsewhere\n[A]\nb=2\n"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("real.ini")});
}

void TestConfigWriter::whatIsNoFileIsRefused_data()
{
    QTest::addColumn<int>("standIn");
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder})
        QTest::newRow(standInName(kind)) << int(kind);
}

void TestConfigWriter::whatIsNoFileIsRefused()
{
    QFETCH(int, standIn);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(putStandIn(path, StandIn(standIn), elsewhere.path()));
    const QFileInfo before(path);
    QString error;
    // Opened, a FIFO would keep the write waiting for ever.
    QVERIFY(!ConfigFileWriter::write(path, {{QStringLiteral("A/b"), 1}}, &error));
    QVERIFY2(error.contains(QStringLiteral("not a regular file")), qPrintable(error));
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), false);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("config.ini")});
}

void TestConfigWriter::writeBesideLongLineStaysSmall_data()
{
    QTest::addColumn<QByteArray>("longLine");
    QTest::addColumn<bool>("kept");
    const QByteArray value = QByteArray(32 * 1024 * 1024, 'h');
    QTest::newRow("another key's") << "Note=" + value + '\n' << true;
    QTest::newRow("a comment") << ";" + value + '\n' << true;
    QTest::newRow("the key set") << "Host=" + value + '\n' << false;
    QTest::newRow("the key set, carried on") << "Host=" + value + "\\\n" + value + '\n' << false;
}

void TestConfigWriter::writeBesideLongLineStaysSmall()
{
    QFETCH(QByteArray, longLine);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(path, "[PROXY]\n" + longLine + "User=u\n"));
    const qint64 size = QFileInfo(path).size();
    longLine.clear();

    // Read whole, the file would cost its size at least.
    PeakMemory peak;
    QVERIFY(peak.isValid());
    QVERIFY(ConfigFileWriter::write(path, {{QStringLiteral("PROXY/Host"), QStringLiteral("new.example")}}, nullptr));
    QVERIFY2(peak.grownBytes() < 8 * 1024 * 1024, qPrintable(QString::number(peak.grownBytes())));

    const qint64 expected = kept ? size + qint64(sizeof("Host=new.example\n") - 1)
                                 : qint64(sizeof("[PROXY]\nHost=new.example\nUser=u\n") - 1);
    QCOMPARE(QFileInfo(path).size(), expected);
    if (!kept)
        QCOMPARE(readFile(path), QByteArray("[PROXY]\nHost=new.example\nUser=u\n"));
}

QTEST_GUILESS_MAIN(TestConfigWriter)
#include "tst_configwriter.moc"
