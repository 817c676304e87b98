/*
 * Runs the setconfig and webservice programs, at paths fixed at build time, as child processes and
 * checks their files, output and exit codes. setconfig takes a folder and SECTION/Key=value pairs
 * and writes them to config.ini in that folder. It exits 0 when everything was stored, 1 when it
 * reports a value not stored or too long for the programs, and 2 when a pair is malformed, in
 * which case no file is written. webservice is started with --data and --port 0, and its merged
 * output is read until an expected phrase appears.
 */
#include "TestFiles.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The two command-line tools of the run command: setconfig, and the
// webservice program it points the trainer at.
class TestSetConfig : public QObject
{
    Q_OBJECT

private slots:
    void newFileGetsDefaultsAndStaysPrivate();
    void badPairsWriteNothing_data();
    void badPairsWriteNothing();
    void storedIsReported_data();
    void storedIsReported();
    void aKeySetTwiceTakesTheLater();
    void valueTheProgramsRefuseIsSaid();
    void crowdKeepsEveryKey_data();
    void crowdKeepsEveryKey();
    void lockNeverLetGoIsSaid();
    void webserviceSeedsAndNamesTheTrialAccount();
    void webserviceRefusesADataFolderNotItsOwn();

private:
    // Starts program with args and waits up to 20 seconds. Returns -1 on a timeout or a crash,
    // otherwise the exit code. When out is given, it receives all of stdout followed by all of
    // stderr, not interleaved.
    static int run(const QString &program, const QStringList &args, QByteArray *out = nullptr);
};

int TestSetConfig::run(const QString &program, const QStringList &args, QByteArray *out)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(20000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestSetConfig::newFileGetsDefaultsAndStaysPrivate()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // WEB/Host= with nothing after the equals sign is accepted and stored as an empty value.
    QCOMPARE(run(QStringLiteral(SETCONFIG_PATH), {dir.path(), QStringLiteral("WEBSERVICE/Host=127.0.0.1"),
                                                  QStringLiteral("WEBSERVICE/Port=8765"), QStringLiteral("WEB/Host=")}),
             0);
    QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("WEBSERVICE/Host")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.value(QStringLiteral("WEBSERVICE/Port")).toString(), QStringLiteral("8765"));
    QCOMPARE(settings.value(QStringLiteral("WEB/Host")).toString(), QString());
    // Keys not passed are filled in on a new file, and the database password among them must not
    // be empty.
    QVERIFY(!settings.value(QStringLiteral("DATABASE/Password")).toString().isEmpty());
    // If any group or other read or write bit is set on the file, the masked compare fails.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                          | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(ini) & others, QFileDevice::Permissions());

    // A second run on the existing file must keep it private and keep the keys from the first run.
    QCOMPARE(run(QStringLiteral(SETCONFIG_PATH), {dir.path(), QStringLiteral("PROXY/Enable=0")}), 0);
    QCOMPARE(QFile::permissions(ini) & others, QFileDevice::Permissions());
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("WEBSERVICE/Host")).toString(),
             QStringLiteral("127.0.0.1"));
}

void TestSetConfig::badPairsWriteNothing_data()
{
    QTest::addColumn<QStringList>("pairs");
    // Every row must exit 2 and leave no file. The rows are a key without a section, a pair
    // without '=', one bad pair after a good one (so the good one is not written either), and no
    // pairs at all.
    QTest::newRow("no section") << QStringList{QStringLiteral("Host=1")};
    QTest::newRow("no equals") << QStringList{QStringLiteral("WEB/Host")};
    QTest::newRow("one bad of two") << QStringList{QStringLiteral("WEB/Host=a"), QStringLiteral("=b")};
    QTest::newRow("nothing") << QStringList{};
}

void TestSetConfig::badPairsWriteNothing()
{
    QFETCH(QStringList, pairs);
    QTemporaryDir dir;
    QCOMPARE(run(QStringLiteral(SETCONFIG_PATH), QStringList{dir.path()} + pairs), 2);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("config.ini"))));
}

void TestSetConfig::storedIsReported_data()
{
    QTest::addColumn<QString>("key");
    // Where the key's line stands before the write: nowhere, in the file's
    // first megabyte, or past it.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("big");
    // Gives ten rows: two keys times five placements. NOTES/Mine is a key the programs do not read
    // themselves.
    for (const QString &key : {QStringLiteral("WEBSERVICE/Host"), QStringLiteral("NOTES/Mine")}) {
        const QString whose = key.startsWith(QLatin1String("NOTES")) ? QStringLiteral("another's key")
                                                                      : QStringLiteral("the programs' key");
        QTest::addRow("%s, new, small file", qPrintable(whose)) << key << "nowhere" << false;
        QTest::addRow("%s, there, small file", qPrintable(whose)) << key << "first" << false;
        QTest::addRow("%s, new (past 1 MB), file over 1 MB", qPrintable(whose)) << key << "nowhere" << true;
        QTest::addRow("%s, before 1 MB, file over 1 MB", qPrintable(whose)) << key << "first" << true;
        QTest::addRow("%s, past 1 MB, file over 1 MB", qPrintable(whose)) << key << "past" << true;
    }
}

// Whatever the file and wherever the key, a value stored is said to be: the
// programs read only their own keys past the first megabyte, which is no
// reason to think another's was not stored there.
void TestSetConfig::storedIsReported()
{
    QFETCH(QString, key);
    QFETCH(QString, where);
    QFETCH(bool, big);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // For example, WEBSERVICE/Host gives "[WEBSERVICE]\n" and then "Host=old\n". section(…, 1)
    // keeps everything after the first '/'.
    const QByteArray section = '[' + key.section(QLatin1Char('/'), 0, 0).toLatin1() + "]\n";
    const QByteArray line = section + key.section(QLatin1Char('/'), 1).toLatin1() + "=old\n";
    QByteArray content = "; mine\n";
    if (where == QLatin1String("first"))
        content += line;
    if (big) {
        content += "[FILLER]\n";
        // Numbered lines of 1000 'x' characters are added until the content reaches 2 MiB, well
        // past the first megabyte. A "past" row puts the key's section after this filler.
        for (int i = 0; content.size() < 2 * 1024 * 1024; ++i)
            content += "f" + QByteArray::number(i) + '=' + QByteArray(1000, 'x') + '\n';
    }
    if (where == QLatin1String("past"))
        content += line;
    QVERIFY(writeFile(ini, content));

    QByteArray out;
    const int code = run(QStringLiteral(SETCONFIG_PATH), {dir.path(), key + QStringLiteral("=new value")}, &out);
    // The output is checked before the exit code, so a failure shows what setconfig printed.
    QVERIFY2(!out.contains("not stored"), out.constData());
    QCOMPARE(code, 0);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(key).toString(), QStringLiteral("new value"));
    // The leading comment line must survive the rewrite.
    QVERIFY(readFile(ini).startsWith("; mine\n"));
}

// Two pairs of one key: the later is stored, and the earlier is said not to
// be.
void TestSetConfig::aKeySetTwiceTakesTheLater()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    QByteArray out;
    const int code = run(QStringLiteral(SETCONFIG_PATH),
                         {dir.path(), QStringLiteral("NOTES/Mine=one"), QStringLiteral("WEB/Host=w.example"),
                          QStringLiteral("NOTES/Mine=two")},
                         &out);
    // The exit code is 1 because pair 1 was not stored, even though every final value is right.
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("NOTES/Mine of pair 1 was not stored: pair 3 sets it"), out.constData());
    // Only the overridden pair is reported. Pair 3 itself and the unrelated WEB/Host get no
    // message.
    QVERIFY2(!out.contains("WEB/Host") && !out.contains("pair 3 was"), out.constData());
    const QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("NOTES/Mine")).toString(), QStringLiteral("two"));
    QCOMPARE(settings.value(QStringLiteral("WEB/Host")).toString(), QStringLiteral("w.example"));
    // A single Mine= line means the earlier value did not leave a second line behind.
    QCOMPARE(readFile(ini).count("Mine="), 1);
}

// A value of the programs' keys longer than they take is stored as asked,
// and said to be of no use to them.
void TestSetConfig::valueTheProgramsRefuseIsSaid()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // 300 characters, which is over the limit of 259 that the expected message names.
    const QString host(300, QLatin1Char('h'));
    QByteArray out;
    const int code = run(QStringLiteral(SETCONFIG_PATH), {dir.path(), QStringLiteral("WEB/Host=") + host}, &out);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("WEB/Host was stored, but its 300 characters are more than the programs take (259)"),
             out.constData());
    // The value is still stored in full, despite the exit code of 1.
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("WEB/Host")).toString(), host);
}

void TestSetConfig::crowdKeepsEveryKey_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::newRow("into a file") << false;
    QTest::newRow("into no file yet") << true;
}

// Programs of one folder setting their keys at once. Where there is no file
// yet, each that found none makes one with the defaults, among them keys
// the others set.
void TestSetConfig::crowdKeepsEveryKey()
{
    QFETCH(bool, fresh);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    if (!fresh)
        QVERIFY(writeFile(ini, "; mine\n[WEB]\nHost=web.example\n"));
    // Eight pairs in different sections, each set by its own setconfig process. All processes are
    // started before any is waited for.
    const QStringList pairs{QStringLiteral("DATABASE/Password=d1"), QStringLiteral("SCRAMBLER/Key=k2"),
                            QStringLiteral("SCRAMBLER/Byte=21"),    QStringLiteral("LOGIN/AdminCode=a4"),
                            QStringLiteral("WEBSERVICE/Port=8765"), QStringLiteral("PROXY/Host=h6"),
                            QStringLiteral("CROWD/k7=7"),           QStringLiteral("CROWD/k8=8")};
    std::vector<std::unique_ptr<QProcess>> crowd;
    for (const QString &pair : pairs) {
        crowd.push_back(std::make_unique<QProcess>());
        // Merged channels let readAll show everything a failing process printed.
        crowd.back()->setProcessChannelMode(QProcess::MergedChannels);
        crowd.back()->start(QStringLiteral(SETCONFIG_PATH), {dir.path(), pair});
    }
    for (const auto &process : crowd) {
        QVERIFY(process->waitForFinished(60000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAll().constData());
    }
    QSettings settings(ini, QSettings::IniFormat);
    // Every pair's value must survive. A process that rewrote the file from what it read before
    // another's write, or from defaults, would drop the other's key.
    for (const QString &pair : pairs)
        QCOMPARE(settings.value(pair.section(QLatin1Char('='), 0, 0)).toString(), pair.section(QLatin1Char('='), 1));
    if (!fresh)
        QVERIFY(readFile(ini).startsWith("; mine\n[WEB]\nHost=web.example\n"));
    // Only config.ini may remain, so any temporary or config.ini.lock file setconfig made must be
    // gone. Hidden also catches leftover dot files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.ini")});
}

// Another program that holds the settings' lock and never lets go: setconfig
// gives up after its bounded wait, says why, and writes nothing.
void TestSetConfig::lockNeverLetGoIsSaid()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray before("[WEB]\nHost=web.example\n");
    QVERIFY(writeFile(ini, before));
    const QString lockPath = ini + QStringLiteral(".lock");
    // The test takes an exclusive flock on config.ini.lock without blocking, so it fails at once
    // if the lock is already taken. O_CLOEXEC keeps the descriptor from being passed on to
    // setconfig.
    const int holder = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    QByteArray out;
    const int code = run(QStringLiteral(SETCONFIG_PATH), {dir.path(), QStringLiteral("WEB/Host=new.example")}, &out);
    ::close(holder);
    QCOMPARE(code, 1);
    // The message must name the key and the lock file's path.
    QVERIFY2(out.contains("WEB/Host not stored") && out.contains(QFile::encodeName(lockPath)), out.constData());
    // The file must be byte for byte what it was before the run.
    QCOMPARE(readFile(ini), before);
}

void TestSetConfig::webserviceSeedsAndNamesTheTrialAccount()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("service"));
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    // With --port 0 the system picks the port, so only the prefix of the listening line is
    // checked.
    service.start(QStringLiteral(WEBSERVICE_PATH), {QStringLiteral("--data"), data, QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray out;
    // Each retry appends new output to out until "trial account" appears or 20 seconds pass. Lines
    // printed earlier, such as the listening line, stay in out.
    QTRY_VERIFY_WITH_TIMEOUT((out += service.readAll()).contains("trial account"), 20000);
    QVERIFY2(out.contains("listening on http://127.0.0.1:"), out.constData());
    QVERIFY(out.contains("trial account trial"));
    // The account name is printed, but the string trial123 must not appear anywhere in the output.
    QVERIFY(!out.contains("trial123"));
    // A data folder that did not exist is created and seeded with accounts.json and
    // pages/feedback.html.
    QVERIFY(QFile::exists(data + QStringLiteral("/accounts.json")));
    QVERIFY(QFile::exists(data + QStringLiteral("/pages/feedback.html")));
    // On Unix, terminate sends SIGTERM, and the service must end on it with exit code 0.
    service.terminate();
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitCode(), 0);
}

void TestSetConfig::webserviceRefusesADataFolderNotItsOwn()
{
    QTemporaryDir dir;
    // The data folder already holds an unrelated file, so it is not one the service made.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "mine"));
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(QStringLiteral(WEBSERVICE_PATH), {QStringLiteral("--data"), dir.path(), QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += service.readAll()).contains("not usable"), 20000);
    service.terminate();
    QVERIFY(service.waitForFinished(10000));
    // Only notes.txt remains, so nothing was seeded into the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

QTEST_GUILESS_MAIN(TestSetConfig)
#include "tst_setconfig.moc"
