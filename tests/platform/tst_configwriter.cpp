#include "ConfigFileLock.h"
#include "ConfigFileWriter.h"
#include "ConfigTable.h"
#include "PeakMemory.h"
#include "ProgramConfig.h"
#include "StandIn.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// Holds the lock beside a settings file as another writer would: a program
// of ours (a kernel lock on a file it opened), or one that writes through
// QSettings (QLockFile).
class LockHolder
{
public:
    enum Kind { OurWriter, QSettingsWriter };

    LockHolder(Kind kind, const QString &lockPath)
        : m_qlock(lockPath)
    {
        if (kind == QSettingsWriter) {
            m_held = m_qlock.tryLock(0);
            return;
        }
        m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~LockHolder() { release(); }
    bool isHeld() const { return m_held; }
    // As a writer ends: the kernel lock goes with the handle, the file stays.
    void release()
    {
        m_qlock.unlock();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_held = false;
    }

private:
    QLockFile m_qlock;
    int m_fd = -1;
    bool m_held = false;
};

// Puts a new file in the settings' place, as a writer's turn does.
bool replaceFile(const QString &path, const QByteArray &content)
{
    const QString next = path + QStringLiteral(".next");
    return writeFile(next, content) && ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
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
    void newSectionsTakeTheirKeysTogether();
    void valuesReadBackAsSet_data();
    void valuesReadBackAsSet();
    void everyKeyOfTheTableReadsBack();
    void scanMadeWhileWritingIsTheFiles_data();
    void scanMadeWhileWritingIsTheFiles();
    void modeAndLinksAreKept();
    void whatIsNoFileIsRefused_data();
    void whatIsNoFileIsRefused();
    void writeBesideLongLineStaysSmall_data();
    void writeBesideLongLineStaysSmall();
    void crowdOfWritersKeepsEveryKey_data();
    void crowdOfWritersKeepsEveryKey();
    void lockOfAnotherWriter_data();
    void lockOfAnotherWriter();
    void creationAfterAnotherMadeTheFile();
    void whatIsNoLockIsLeftAlone_data();
    void whatIsNoLockIsLeftAlone();
    void cleanup();
};

void TestConfigWriter::cleanup()
{
    ConfigFileLock::setWait(ConfigFileLock::defaultWait());
}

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
    // A line written ends as the file's first line does.
    QTest::newRow("CRLF lines")
        << QByteArray("[PROXY]\r\nHost=old\r\nUser=u\r\n\r\n[WEB]\r\n")
        << QByteArray("[PROXY]\r\nHost=new.example\r\nUser=u\r\nPort=3128\r\n\r\n[WEB]\r\n");
    QTest::newRow("CRLF lines, a new section")
        << QByteArray("[WEB]\r\nHost=w\r\n") << QByteArray("[WEB]\r\nHost=w\r\n\r\n[PROXY]\r\nHost=new.example\r\nPort=3128\r\n");
    QTest::newRow("CRLF lines, no line end at the end")
        << QByteArray("[PROXY]\r\nUser=u") << QByteArray("[PROXY]\r\nUser=u\r\nHost=new.example\r\nPort=3128\r\n");
    QTest::newRow("mixed line ends, CRLF first")
        << QByteArray("[PROXY]\r\nHost=old\nUser=u\n") << QByteArray("[PROXY]\r\nHost=new.example\r\nUser=u\nPort=3128\r\n");
    QTest::newRow("mixed line ends, LF first")
        << QByteArray("; c\n[PROXY]\r\nHost=old\r\n") << QByteArray("; c\n[PROXY]\r\nHost=new.example\nPort=3128\n");
    // A comment after the value stays after the new one, with the spaces
    // before it; QSettings reads none of it as the value.
    QTest::newRow("a comment after the value")
        << QByteArray("[PROXY]\nHost=127.0.0.1 ; the local service\n")
        << QByteArray("[PROXY]\nHost=new.example ; the local service\nPort=3128\n");
    QTest::newRow("a comment after the value, CRLF, a tab before it")
        << QByteArray("[PROXY]\r\nHost=127.0.0.1\t;local\r\nUser=u\r\n")
        << QByteArray("[PROXY]\r\nHost=new.example\t;local\r\nUser=u\r\nPort=3128\r\n");
    QTest::newRow("a comment right after the value")
        << QByteArray("[PROXY]\nHost=old;c\n") << QByteArray("[PROXY]\nHost=new.example;c\nPort=3128\n");
    QTest::newRow("a ';' in quotes is the value's")
        << QByteArray("[PROXY]\nHost=\"a;b\"  ; c\n") << QByteArray("[PROXY]\nHost=new.example  ; c\nPort=3128\n");
    QTest::newRow("an escaped ';' is the value's")
        << QByteArray("[PROXY]\nHost=a\\;b\n") << QByteArray("[PROXY]\nHost=new.example\nPort=3128\n");
    QTest::newRow("a comment after a continued value")
        << QByteArray("[PROXY]\r\nHost=a\\\r\n b ; c\r\n") << QByteArray("[PROXY]\r\nHost=new.example ; c\r\nPort=3128\r\n");
    QTest::newRow("a later line of the key keeps its comment alone")
        << QByteArray("[PROXY]\nHost=a ; first\nUser=u\nHost=b ; second\n")
        << QByteArray("[PROXY]\nHost=new.example ; first\nUser=u\n; second\nPort=3128\n");
    QTest::newRow("a comment to the end of the file")
        << QByteArray("[PROXY]\r\nHost=a ; c") << QByteArray("[PROXY]\r\nHost=new.example ; c\r\nPort=3128\r\n");
    QTest::newRow("a quote left open carries the line on")
        << QByteArray("[PROXY]\nUser=\"a\nHost=x\"\nNote=1\n")
        << QByteArray("[PROXY]\nUser=\"a\nHost=x\"\nNote=1\nHost=new.example\nPort=3128\n");
    // The file is read in slices of 64 KB: a backslash at the end of one
    // takes the first byte of the next.
    const QByteArray filler = "User=" + QByteArray(64 * 1024 - int(sizeof("[PROXY]\nUser=\\")) + 1, 'u') + "\\x\n";
    QTest::newRow("a backslash at the end of a slice")
        << "[PROXY]\n" + filler + "Host=old\n" << "[PROXY]\n" + filler + "Host=new.example\nPort=3128\n";
    // A comment's '\r' as the last byte of a slice: the line's end, or the
    // comment's own.
    const QByteArray commented = "[PROXY]\r\nHost=old ;";
    const QByteArray comment(64 * 1024 - commented.size() - 1, 'c');
    QTest::newRow("a CRLF split between slices after a comment")
        << commented + comment + "\r\nUser=u\r\n"
        << "[PROXY]\r\nHost=new.example ;" + comment + "\r\nUser=u\r\nPort=3128\r\n";
    // The first line's end, split between slices, decides for the lines
    // written.
    const QByteArray firstLine = ';' + QByteArray(64 * 1024 - 2, 'c') + "\r\n";
    QTest::newRow("the first line's CRLF split between slices")
        << firstLine + "[PROXY]\r\nHost=old\r\n" << firstLine + "[PROXY]\r\nHost=new.example\r\nPort=3128\r\n";
    QTest::newRow("a comment's '\\r' at the end of a slice")
        << commented + comment + "\rx\r\n" << "[PROXY]\r\nHost=new.example ;" + comment + "\rx\r\nPort=3128\r\n";
    // Another encoding than the one written is kept byte for byte; QSettings
    // finds a section after a UTF-8 byte order mark, and so does the writer.
    QTest::newRow("a UTF-8 byte order mark before the section, GBK in a comment")
        << QByteArray("\xEF\xBB\xBF[PROXY]\r\nHost=old\r\n; \xC4\xE3\xBA\xC3\r\n")
        << QByteArray("\xEF\xBB\xBF[PROXY]\r\nHost=new.example\r\n; \xC4\xE3\xBA\xC3\r\nPort=3128\r\n");
    QTest::newRow("a byte order mark in the middle is no mark")
        << QByteArray("; c\n\xEF\xBB\xBF[PROXY]\nHost=old\n")
        << QByteArray("; c\n\xEF\xBB\xBF[PROXY]\nHost=old\n\n[PROXY]\nHost=new.example\nPort=3128\n");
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
    // QSettings takes the mark into that key's name.
    QTest::newRow("a byte order mark before a key of no section")
        << QByteArray("\xEF\xBB\xBFTop=old\n[PROXY]\nHost=x\n") << QStringLiteral("Top")
        << QByteArray("\xEF\xBB\xBFTop=old\nTop=new\n[PROXY]\nHost=x\n");
    // Longer than the head of a line that tells other lines' keys: each
    // write would add the key again.
    const QByteArray longKey(6000, 'K');
    QTest::newRow("a key longer than any of ours")
        << "[PROXY]\n" + longKey + "=old\nUser=u\n" << QString::fromLatin1("PROXY/" + longKey)
        << "[PROXY]\n" + longKey + "=new\nUser=u\n";
    QTest::newRow("a long key as the start of another")
        << "[PROXY]\n" + longKey + "X=old\n" << QString::fromLatin1("PROXY/" + longKey)
        << "[PROXY]\n" + longKey + "X=old\n" + longKey + "=new\n";
    QTest::newRow("no '\\n' at the end, nothing to add there")
        << QByteArray("[PROXY]\nHost=old\nUser=u") << QStringLiteral("PROXY/Host")
        << QByteArray("[PROXY]\nHost=new\nUser=u");
}

// Keys of new sections, given in any order: each section once, its keys in
// the order given.
void TestConfigWriter::newSectionsTakeTheirKeysTogether()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(path, "[WEB]\r\nHost=w\r\n"));
    QString error;
    QVERIFY2(ConfigFileWriter::write(path, {{QStringLiteral("PROXY/Port"), 3128}, {QStringLiteral("NOTES/b"), 2},
                                            {QStringLiteral("PROXY/Host"), QStringLiteral("p")},
                                            {QStringLiteral("NOTES/a"), 1}},
                                     &error),
             qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("[WEB]\r\nHost=w\r\n\r\n[PROXY]\r\nPort=3128\r\nHost=p\r\n\r\n[NOTES]\r\nb=2\r\n"
                                        "a=1\r\n"));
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
        // Nor is what was written left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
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

void TestConfigWriter::scanMadeWhileWritingIsTheFiles_data()
{
    QTest::addColumn<QByteArray>("before");
    QByteArray filler = "[FILLER]\n";
    for (int i = 0; filler.size() < 2 * 1024 * 1024; ++i)
        filler += "f" + QByteArray::number(i) + '=' + QByteArray(1000, 'x') + '\n';
    QTest::newRow("a small file") << QByteArray("; c\n[PROXY]\nHost=old\nUser=u\n");
    QTest::newRow("over 1 MB, the programs' keys past it")
        << "[WEB]\nHost=w\n" + filler + "[PROXY]\nHost=old\nUser=u\n[NOTES]\nMine=1\n";
    QTest::newRow("a long line, the key set after it")
        << "[NOTES]\nBig=" + QByteArray(100 * 1024, 'n') + "\n[PROXY]\nHost=old\n";
    QTest::newRow("a byte order mark, CRLF lines")
        << QByteArray("\xEF\xBB\xBF[PROXY]\r\nHost=old ; c\r\n[WEB]\r\nHost=w\r\n");
    QTest::newRow("no file yet") << QByteArray();
}

// What the write tells of the new file is what a read of it finds.
void TestConfigWriter::scanMadeWhileWritingIsTheFiles()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    if (!before.isEmpty())
        QVERIFY(writeFile(path, before));
    const Values values{{QStringLiteral("PROXY/Host"), QStringLiteral("new.example")},
                        {QStringLiteral("PROXY/Port"), 3128}};
    ConfigFileWriter::Outcome outcome;
    QString error;
    QVERIFY2(ConfigFileWriter::write(path, values, &error, &outcome), qPrintable(error));
    QCOMPARE(outcome.stored, (QList<bool>{true, true}));
    QVERIFY(outcome.stamp == ConfigFileStamp::of(path));
    ConfigFileScan read;
    QVERIFY(read.read(path));
    const ConfigFileScan &written = outcome.scan;
    QCOMPARE(written.isSound(), read.isSound());
    QCOMPARE(written.pastFile, read.pastFile);
    QCOMPARE(written.longLineCount, read.longLineCount);
    QCOMPARE(written.longestLineBytes, read.longestLineBytes);
    QCOMPARE(written.longLines.size(), read.longLines.size());
    for (int i = 0; i < read.longLines.size(); ++i) {
        QCOMPARE(written.longLines.at(i).key, read.longLines.at(i).key);
        QCOMPARE(written.longLines.at(i).bytes, read.longLines.at(i).bytes);
    }
    QCOMPARE(written.droppedLines, read.droppedLines);
    QCOMPARE(written.lateLines, read.lateLines);
    QCOMPARE(written.soundLines, read.soundLines);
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
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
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

void TestConfigWriter::crowdOfWritersKeepsEveryKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("fresh");
    // Half the writers reach the folder through a link to it.
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("into a file of others") << QByteArray("; mine\n[PROXY]\nHost=h\n") << false << false;
    QTest::newRow("into no file yet") << QByteArray() << true << false;
    // The longer each write takes, the more of them overlap.
    QTest::newRow("beside a long line")
        << "[NOTES]\nBig=" + QByteArray(4 * 1024 * 1024, 'n') + '\n' << false << false;
    QTest::newRow("the folder reached two ways") << QByteArray("; mine\n") << false << true;
}

// Writers of one file at once, each of its own keys: each reads, edits and
// replaces the file, and one that read before another replaced it would
// put back the file without the other's keys.
void TestConfigWriter::crowdOfWritersKeepsEveryKey()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, fresh);
    QFETCH(bool, throughLink);
    constexpr int writers = 12;
    constexpr int rounds = 4;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString link = elsewhere.filePath(QStringLiteral("folder"));
    QVERIFY(QFile::link(dir.path(), link));
    if (!fresh)
        QVERIFY(writeFile(path, before));

    QAtomicInt waiting(writers);
    QAtomicInt failed;
    QList<QThread *> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads << QThread::create([&, writer] {
            // All start their first write together.
            waiting.fetchAndAddOrdered(-1);
            while (waiting.loadAcquire() > 0)
                QThread::yieldCurrentThread();
            for (int round = 0; round < rounds; ++round) {
                const QString key = QStringLiteral("W%1/k%2").arg(writer).arg(round);
                const QString at = throughLink && writer % 2 ? link + QStringLiteral("/config.ini") : path;
                QString error;
                if (!ConfigFileWriter::write(at, {{key, writer * 100 + round}}, &error)) {
                    qWarning("%s: %s", qPrintable(key), qPrintable(error));
                    failed.ref();
                }
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : qAsConst(threads)) {
        thread->wait();
        delete thread;
    }
    QCOMPARE(failed.loadAcquire(), 0);

    const QMap<QString, QVariant> after = readBack(path);
    QStringList lost;
    for (int writer = 0; writer < writers; ++writer) {
        for (int round = 0; round < rounds; ++round) {
            const QString key = QStringLiteral("W%1/k%2").arg(writer).arg(round);
            if (after.value(key).toInt() != writer * 100 + round || !after.contains(key))
                lost << key;
        }
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("lost: ") + lost.join(QLatin1Char(' '))));
    if (!fresh)
        QVERIFY(readFile(path).startsWith(before));
    // Nothing of the writers left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
}

void TestConfigWriter::lockOfAnotherWriter_data()
{
    QTest::addColumn<int>("holder");
    // At which busy attempt the holder lets go; -1: never.
    QTest::addColumn<int>("letGoAt");
    // The holder puts a new file in place at each busy attempt, as a queue
    // of writers each having its turn does.
    QTest::addColumn<bool>("writing");
    QTest::addColumn<bool>("written");

    QTest::newRow("ours, never let go") << int(LockHolder::OurWriter) << -1 << false << false;
    QTest::newRow("QSettings', never let go") << int(LockHolder::QSettingsWriter) << -1 << false << false;
    QTest::newRow("ours, let go at the third attempt") << int(LockHolder::OurWriter) << 3 << false << true;
    QTest::newRow("QSettings', let go at the third attempt")
        << int(LockHolder::QSettingsWriter) << 3 << false << true;
    QTest::newRow("writers in turn, longer than the bound") << int(LockHolder::OurWriter) << 12 << true << true;
    QTest::newRow("left by a writer that ended") << int(LockHolder::OurWriter) << 0 << false << true;
}

// A writer waits its turn for a bounded number of attempts while the lock is
// held and the file not written meanwhile; then it writes nothing, and says
// so, and the holder's lock is left to it.
void TestConfigWriter::lockOfAnotherWriter()
{
    QFETCH(int, holder);
    QFETCH(int, letGoAt);
    QFETCH(bool, writing);
    QFETCH(bool, written);
    constexpr int attempts = 4;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString lockPath = path + QStringLiteral(".lock");
    QByteArray before("; mine\n[PROXY]\nHost=old\n");
    QVERIFY(writeFile(path, before));

    LockHolder lock(LockHolder::Kind(holder), lockPath);
    QVERIFY(lock.isHeld());
    if (letGoAt == 0)
        lock.release();
    const QByteArray lockBefore = readFile(lockPath);
    int busy = 0;
    ConfigFileLock::setWait({attempts, 0, [&](int) {
                                 ++busy;
                                 if (writing && lock.isHeld()) {
                                     before += "N" + QByteArray::number(busy) + "=1\n";
                                     replaceFile(path, before);
                                 }
                                 // Past the bound, a wait that never ends is ended here.
                                 if (busy == letGoAt || busy > 10 * attempts)
                                     lock.release();
                             }});

    QString error;
    const bool stored = ConfigFileWriter::write(path, {{QStringLiteral("PROXY/Host"), QStringLiteral("new")}}, &error);
    QCOMPARE(stored, written);
    if (!written) {
        QCOMPARE(busy, attempts);
        QCOMPARE(readFile(path), before);
        QVERIFY2(error.contains(lockPath) && error.contains(QStringLiteral("nothing is written")), qPrintable(error));
        QVERIFY(lock.isHeld());
        QCOMPARE(readFile(lockPath), lockBefore);
        return;
    }
    QVERIFY2(stored, qPrintable(error));
    QCOMPARE(busy, qMax(letGoAt, 0));
    QMap<QString, QVariant> expected = readBack(path);
    QCOMPARE(expected.value(QStringLiteral("PROXY/Host")).toString(), QStringLiteral("new"));
    // What the holders wrote in their turns is kept.
    for (int turn = 1; writing && turn < letGoAt; ++turn)
        QVERIFY(expected.contains(QStringLiteral("PROXY/N%1").arg(turn)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
}

// The programs make a missing file with their defaults; one that another
// program made while this one waited for its turn holds newer values.
void TestConfigWriter::creationAfterAnotherMadeTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(ProgramConfig::fileName));
    LockHolder lock(LockHolder::OurWriter, path + QStringLiteral(".lock"));
    QVERIFY(lock.isHeld());
    ConfigFileLock::setWait({4, 0, [&](int) {
                                 if (lock.isHeld())
                                     QVERIFY(writeFile(path, "[SCRAMBLER]\nKey=theirs\n"));
                                 lock.release();
                             }});
    QVERIFY(ProgramConfig::load(dir.path()));
    QCOMPARE(readFile(path), QByteArray("[SCRAMBLER]\nKey=theirs\n"));
    QCOMPARE(ProgramConfig::scramblerKey(), QStringLiteral("theirs"));

    // With no file there, it is made with them.
    QTemporaryDir fresh;
    QVERIFY(ProgramConfig::load(fresh.path()));
    const QSettings made(ProgramConfig::filePath(), QSettings::IniFormat);
    QCOMPARE(made.value(QStringLiteral("SCRAMBLER/Key")).toString(),
             ConfigTable::row(Config::ScramblerKey).defaultVariant().toString());
}

void TestConfigWriter::whatIsNoLockIsLeftAlone_data()
{
    QTest::addColumn<int>("standIn");
    for (const StandIn kind :
         {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder, StandIn::LinkOutside})
        QTest::newRow(standInName(kind)) << int(kind);
}

// Something else in the lock's place is neither opened in a way that waits,
// nor followed, nor taken away: the write is refused with the reason.
void TestConfigWriter::whatIsNoLockIsLeftAlone()
{
    QFETCH(int, standIn);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QString lockPath = path + QStringLiteral(".lock");
    QVERIFY(writeFile(path, "[PROXY]\nHost=old\n"));
    QVERIFY(putStandIn(lockPath, StandIn(standIn), elsewhere.path()));
    // Only a link's regular target is read: opened, a FIFO would wait.
    const bool outside = StandIn(standIn) == StandIn::LinkOutside;
    const QString target = standInTarget(lockPath, elsewhere.path());
    const QByteArray targetBefore = outside ? readFile(target) : QByteArray();

    QString error;
    QVERIFY(!ConfigFileWriter::write(path, {{QStringLiteral("PROXY/Host"), QStringLiteral("new")}}, &error));
    QVERIFY2(error.contains(QStringLiteral("not a regular file")) && error.contains(lockPath), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("[PROXY]\nHost=old\n"));
    QVERIFY(QFileInfo(lockPath).exists() || QFileInfo(lockPath).isSymLink());
    if (outside)
        QCOMPARE(readFile(target), targetBefore);
}

QTEST_GUILESS_MAIN(TestConfigWriter)
#include "tst_configwriter.moc"
