/*
 * Checks where a program's messages end up once ProgramLog is installed. The test binary doubles
 * as the child: started with "--talk <log file>", main skips the tests and runs talkInChild, which
 * installs the handler and sends a fixed mix of progress lines and repeated warnings. runChild
 * starts that child through QProcess and captures its standard error and log file. The tests then
 * count lines on each side and check how the log file is opened: links in its place, hard links,
 * oversize rotation to ".1" and owner-only permissions.
 */
#include "ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Where a program's messages end up, read as bytes from a child process that
// installed the handler: its standard error (the terminal) and its log file.
class TestProgramLog : public QObject
{
    Q_OBJECT

private slots:
    void routing_data();
    void routing();
    void linkInPlaceOfTheLogIsNotFollowed();
    void oversizedLogIsMovedAside();
    void hardLinkedLogIsNotWritten();
    void oversizedLogRotatesPastWhatStandsInItsPlace_data();
    void oversizedLogRotatesPastWhatStandsInItsPlace();
    void existingLogIsNarrowedToTheOwner();

private:
    // ok holds only when the child exited normally with code 0; terminal is its standard error,
    // and log is the log file as read after it ended.
    struct Run
    {
        bool ok = false;
        QByteArray terminal;
        QByteArray log;
    };
    Run runChild(const QString &logFile, bool askTerminal);
};

namespace {

const char *const progressLine = "数据库打开成功！1";
const char *const nullDevice = "using null output device, none available";
const char *const refused = "Failed to connect: Connection refused";
const char *const lonelyWarning = "数据库语句失败：select 1 — disk I/O error";
// Every repeat count above one lets the counts show that many copies of a warning shrink to one
// line.
constexpr int nullDeviceRepeats = 185;
constexpr int refusedRepeats = 177;
constexpr int progressRepeats = 3;

// Succeeds only if the file opened and every byte was written; a short write counts as failure.
bool writeTo(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return writeTo(path, bytes, QIODevice::WriteOnly);
}

bool appendTo(const QString &path, const QByteArray &bytes)
{
    return writeTo(path, bytes, QIODevice::WriteOnly | QIODevice::Append);
}

// What a session without a sound device printed: the programs' own progress
// lines between Qt Multimedia's warnings, repeated for every sound.
int talkInChild(const QString &logFile)
{
    // Installed before any message so every line below goes through the handler.
    ProgramLog::install(logFile);
    qDebug().noquote() << QString::fromUtf8(progressLine);
    for (int i = 0; i < progressRepeats; ++i)
        qInfo("添加训练历史记录");
    for (int i = 0; i < nullDeviceRepeats; ++i)
        qWarning("%s", nullDevice);
    // This is the streaming form without noquote, so the text arrives quoted. It must still fold
    // into one line, and counting by substring still finds it inside the quotes.
    for (int i = 0; i < refusedRepeats; ++i)
        qWarning() << QString::fromLatin1(refused);
    qWarning().noquote() << QString::fromUtf8(lonelyWarning);
    return 0;
}

} // namespace

TestProgramLog::Run TestProgramLog::runChild(const QString &logFile, bool askTerminal)
{
    Run run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited environment might already hold the variable, so it is removed first and only
    // askTerminal decides whether it is set.
    env.remove(QString::fromLatin1(ProgramLog::terminalVariable));
    if (askTerminal)
        env.insert(QString::fromLatin1(ProgramLog::terminalVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The child is this test binary itself, sent to talkInChild by main.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--talk"), logFile});
    // A child still running after 20 seconds is killed and waited for, so none is left behind; ok
    // stays false.
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.terminal = child.readAllStandardError();
    QFile log(logFile);
    // An empty path means the child had no log file, so log stays empty.
    if (!logFile.isEmpty() && log.open(QIODevice::ReadOnly))
        run.log = log.readAll();
    return run;
}

void TestProgramLog::routing_data()
{
    QTest::addColumn<bool>("withLogFile");
    QTest::addColumn<bool>("askTerminal");
    QTest::addColumn<int>("progressOnTerminal");
    QTest::addColumn<int>("progressInLog");

    // A program with its log: progress lines there, the terminal quiet.
    QTest::newRow("program") << true << false << 0 << 1;
    // Asked for, progress lines show on the terminal too.
    QTest::newRow("program asked for the terminal") << true << true << 1 << 1;
    // The web service's log is its standard error.
    QTest::newRow("standard error is the log") << false << false << 1 << 0;
}

void TestProgramLog::routing()
{
    QFETCH(bool, withLogFile);
    QFETCH(bool, askTerminal);
    QFETCH(int, progressOnTerminal);
    QFETCH(int, progressInLog);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logFile = withLogFile ? dir.filePath(QStringLiteral("Redudade.log")) : QString();
    const Run run = runChild(logFile, askTerminal);
    QVERIFY(run.ok);

    QCOMPARE(run.terminal.count(progressLine), progressOnTerminal);
    QCOMPARE(run.terminal.count("添加训练历史记录"), progressOnTerminal * progressRepeats);
    // A repeated warning is shown once, whichever way it was written.
    QCOMPARE(run.terminal.count(nullDevice), 1);
    QCOMPARE(run.terminal.count(refused), 1);
    // A warning that matters still reaches the user.
    QCOMPARE(run.terminal.count(lonelyWarning), 1);

    QCOMPARE(run.log.count(progressLine), progressInLog);
    QCOMPARE(run.log.count("添加训练历史记录"), progressInLog * progressRepeats);
    if (withLogFile) {
        // A repeated warning is written once, as on the terminal; progress
        // lines every time.
        QCOMPARE(run.log.count(nullDevice), 1);
        QCOMPARE(run.log.count(refused), 1);
        QCOMPARE(run.log.count(lonelyWarning), 1);
        // The log file must not be readable by its group or by others.
        QCOMPARE(QFileInfo(logFile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    } else {
        // Without a log path, not even a hidden file may appear in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void TestProgramLog::linkInPlaceOfTheLogIsNotFollowed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(target, "untouched\n"));
    const QString logFile = dir.filePath(QStringLiteral("Update.log"));
    // A symbolic link stands where the log would go; the handler must not write through it to the
    // target.
    QVERIFY(QFile::link(target, logFile));

    const Run run = runChild(logFile, false);
    QVERIFY(run.ok);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("untouched\n"));
    QCOMPARE(run.terminal.count(lonelyWarning), 1);
    QCOMPARE(run.terminal.count(nullDevice), 1);
}

void TestProgramLog::oversizedLogIsMovedAside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logFile = dir.filePath(QStringLiteral("Doder.log"));
    // One byte over the limit is enough to trigger moving the old log aside.
    QVERIFY(writeFile(logFile, QByteArray(ProgramLog::maxLogBytes + 1, 'x')));
    const Run run = runChild(logFile, false);
    QVERIFY(run.ok);
    QVERIFY(!run.log.contains('x'));
    QCOMPARE(run.log.count(progressLine), 1);
    // The old log moves to ".1" whole, byte for byte, and the new log starts fresh.
    QCOMPARE(QFileInfo(logFile + QStringLiteral(".1")).size(), ProgramLog::maxLogBytes + 1);
}

void TestProgramLog::hardLinkedLogIsNotWritten()
{
    // A file outside, and the log a second name of it.
    QTemporaryDir outside;
    QTemporaryDir dir;
    QVERIFY(outside.isValid() && dir.isValid());
    const QString target = outside.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(target, "outside\n"));
    const QString logFile = dir.filePath(QStringLiteral("Redudade.log"));
    // link(2) returns 0 on success; afterwards the log is a second name of the outside file.
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(logFile).constData()), 0);

    const Run run = runChild(logFile, false);
    QVERIFY(run.ok);
    // The log is left exactly as it was, and the terminal gets a message saying the file has 2
    // links.
    QCOMPARE(run.log, QByteArray("outside\n"));
    QVERIFY2(run.terminal.contains("has 2 links"), run.terminal.constData());
    // The warnings still reach the terminal.
    QCOMPARE(run.terminal.count(lonelyWarning), 1);
}

void TestProgramLog::oversizedLogRotatesPastWhatStandsInItsPlace_data()
{
    QTest::addColumn<QString>("inPlace");
    // Whether the oversized log could be moved there; otherwise it starts
    // empty where it is.
    QTest::addColumn<bool>("movedAside");

    QTest::newRow("link to a file outside") << "link" << true;
    QTest::newRow("link to nothing") << "dangling" << true;
    QTest::newRow("empty folder") << "empty folder" << true;
    QTest::newRow("folder with a file") << "full folder" << false;
}

// Something already stands at ".1" before rotation. It may be a link out of the folder, a link to
// nothing, an empty folder or a folder holding a file.
void TestProgramLog::oversizedLogRotatesPastWhatStandsInItsPlace()
{
    QFETCH(QString, inPlace);
    QFETCH(bool, movedAside);

    QTemporaryDir outside;
    QTemporaryDir dir;
    QVERIFY(outside.isValid() && dir.isValid());
    const QString target = outside.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(target, "outside\n"));
    const QString logFile = dir.filePath(QStringLiteral("Redudade.log"));
    const QString previous = logFile + QStringLiteral(".1");
    if (inPlace == QLatin1String("link"))
        QVERIFY(QFile::link(target, previous));
    else if (inPlace == QLatin1String("dangling"))
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone")), previous));
    else
        QVERIFY(QDir().mkdir(previous));
    if (inPlace == QLatin1String("full folder")) {
        QFile kept(previous + QStringLiteral("/kept"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
    }

    // Two runs: the second meets a log grown past 1 MB again.
    for (int round = 0; round < 2; ++round) {
        // Each round adds just over 1 MB, so every run meets an oversized log, the second one
        // included.
        QVERIFY(appendTo(logFile, QByteArray(1024 * 1024 + 1, 'x')));
        const Run run = runChild(logFile, false);
        QVERIFY(run.ok);
        QVERIFY(!run.log.contains('x'));
        QCOMPARE(run.log.count(progressLine), 1);
        // After every run the live log is small again, whether it was moved aside or restarted
        // where it was.
        QVERIFY(QFileInfo(logFile).size() < 1024 * 1024);
    }

    // What stood outside is untouched.
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("outside\n"));
    // The dangling link's target must not be created by the rotation.
    QCOMPARE(QFileInfo(outside.filePath(QStringLiteral("gone"))).exists(), false);
    const QFileInfo moved(previous);
    if (movedAside) {
        QVERIFY(moved.isFile() && !moved.isSymLink());
        // The second run's log, moved aside after the first's.
        QVERIFY(moved.size() > 1024 * 1024);
    } else {
        // A folder holding a file cannot be replaced by a rename, so it stays with its file.
        QVERIFY(moved.isDir());
        QVERIFY(QFileInfo::exists(previous + QStringLiteral("/kept")));
    }
}

void TestProgramLog::existingLogIsNarrowedToTheOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logFile = dir.filePath(QStringLiteral("Update.log"));
    QVERIFY(writeFile(logFile, "earlier\n"));
    // The file starts readable by everyone, to show that the handler narrows the mode rather than
    // only setting it on new files.
    QCOMPARE(::chmod(QFile::encodeName(logFile).constData(), 0644), 0);

    const Run run = runChild(logFile, false);
    QVERIFY(run.ok);
    // The earlier text is kept, so the log is appended to rather than cut short.
    QVERIFY(run.log.startsWith("earlier\n"));
    QCOMPARE(run.log.count(progressLine), 1);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(logFile).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

// The child path comes before the test run: "--talk" plus a log path makes this process the child
// that runStarts.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly three arguments are needed; any other command line runs the tests.
    if (argc == 3 && qstrcmp(argv[1], "--talk") == 0)
        return talkInChild(QString::fromLocal8Bit(argv[2]));
    TestProgramLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programlog.moc"
