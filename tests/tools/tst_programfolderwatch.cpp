#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// The run command's watcher, which ends the local web service once no
// program has worked in the program folder for 3 seconds, run as the
// command runs it, with a "sleep" standing in for the service.
class TestProgramFolderWatch : public QObject
{
    Q_OBJECT

private slots:
    void serviceEndsSoonAfterTheLastProgram_data();
    void serviceEndsSoonAfterTheLastProgram();
    void endsWithTheService();
    void returnsOnceTheServiceHasEnded();
    void serviceThatStaysIsReported();
    void programHoldingItsLockCostsNoProcessPerPass();
    void lockFileIsReadNoFurtherThanAProcessId();

private:
    static void startSleep(QProcess &process, int seconds, const QString &dir = QString());
    static void startWatch(QProcess &watch, const QString &dir, const QProcess &service);
};

namespace {

// The lock file the trainer holds while it runs.
const char *const trainerLock = "TrainingAppMutex.lock";

// A stand-in of the trainer: works in DIR and holds its lock there, made
// by QLockFile as the trainer makes it, for SECONDS; says "locked" once it
// holds it.
int holdLockInChild(const QString &dir, int seconds)
{
    if (!QDir::setCurrent(dir))
        return 1;
    QLockFile lock(QDir(dir).filePath(QLatin1String(trainerLock)));
    if (!lock.tryLock(0))
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    QThread::sleep(static_cast<unsigned long>(seconds));
    return 0;
}

// The commands a script may start, each standing in front of the real one
// and writing its name to a list first.
bool writeCountingCommands(const QString &binDir, const QString &list)
{
    const QStringList names{QStringLiteral("sleep"), QStringLiteral("flock"), QStringLiteral("head"),
                            QStringLiteral("cat"),   QStringLiteral("readlink"), QStringLiteral("mktemp"),
                            QStringLiteral("mkfifo"), QStringLiteral("rm"),   QStringLiteral("rmdir"),
                            QStringLiteral("date"),  QStringLiteral("seq"),    QStringLiteral("grep"),
                            QStringLiteral("sed"),   QStringLiteral("awk"),    QStringLiteral("tr"),
                            QStringLiteral("cut"),   QStringLiteral("find"),   QStringLiteral("ps"),
                            QStringLiteral("pgrep"), QStringLiteral("stat"),   QStringLiteral("timeout"),
                            QStringLiteral("env"),   QStringLiteral("ls"),     QStringLiteral("dd")};
    const QString path = qEnvironmentVariable("PATH");
    for (const QString &name : names) {
        const QString real = QStandardPaths::findExecutable(name);
        if (real.isEmpty())
            continue;
        QFile script(QDir(binDir).filePath(name));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nPATH='%3' exec '%4' \"$@\"\n")
                         .arg(name, list, path, real)
                         .toUtf8());
        script.close();
        if (!script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
    }
    return true;
}

// The bytes a process has read so far, or -1 once it is gone.
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

void TestProgramFolderWatch::startSleep(QProcess &process, int seconds, const QString &dir)
{
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    process.start(QStringLiteral("sleep"), {QString::number(seconds)});
    QVERIFY(process.waitForStarted());
}

void TestProgramFolderWatch::startWatch(QProcess &watch, const QString &dir, const QProcess &service)
{
    watch.setProcessChannelMode(QProcess::ForwardedChannels);
    watch.start(QStringLiteral("bash"), {QStringLiteral(WATCH_SCRIPT), dir, QString::number(service.processId())});
    QVERIFY(watch.waitForStarted());
}

void TestProgramFolderWatch::serviceEndsSoonAfterTheLastProgram_data()
{
    QTest::addColumn<int>("otherProcesses");
    QTest::newRow("quiet machine") << 0;
    // A busy machine runs many processes; a watcher that starts a program
    // for each of them on every pass fell minutes behind.
    QTest::newRow("many processes") << 200;
}

namespace {

// The processes a test started, killed when it ends, however it ends.
struct EndAll
{
    QList<QProcess *> processes;
    ~EndAll()
    {
        for (QProcess *process : processes) {
            process->kill();
            process->waitForFinished();
        }
    }
};

// Sleeping processes outside the program folder, ended with the test.
struct Crowd
{
    QProcess shell;
    QList<qint64> pids;

    bool start(int count)
    {
        if (count == 0)
            return true;
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("for i in $(seq %1); do sleep 60 & done; jobs -p; exec 1>&-; wait").arg(count)});
        if (!shell.waitForStarted())
            return false;
        QByteArray text;
        while (text.count('\n') < count && shell.waitForReadyRead(60000))
            text += shell.readAllStandardOutput();
        for (const QByteArray &line : text.split('\n')) {
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
        }
        return pids.size() == count;
    }

    ~Crowd()
    {
        for (qint64 pid : pids)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (shell.state() != QProcess::NotRunning) {
            shell.kill();
            shell.waitForFinished();
        }
    }
};

} // namespace

void TestProgramFolderWatch::serviceEndsSoonAfterTheLastProgram()
{
    QFETCH(int, otherProcesses);
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    Crowd crowd;
    QVERIFY(crowd.start(otherProcesses));

    QProcess service;
    startSleep(service, 300);
    // A program working in the folder for longer than the quiet time: the
    // service must outlive it.
    QProcess program;
    startSleep(program, 4, programDir.path());
    QProcess watch;
    startWatch(watch, programDir.path(), service);
    const EndAll endAll{{&service, &watch}};

    QVERIFY(program.waitForFinished(20000));
    QElapsedTimer sinceLastProgram;
    sinceLastProgram.start();
    QCOMPARE(service.state(), QProcess::Running);

    // 3 s of quiet, a pass or two more: not before the quiet time. How
    // soon after it is no matter for a busy machine to judge; the wait is
    // a time-out only (the slow watcher took a minute at a load of 15).
    service.waitForFinished(30000);
    const qint64 elapsed = sinceLastProgram.elapsed();
    QVERIFY2(service.state() == QProcess::NotRunning && elapsed >= 2800,
             qPrintable(QStringLiteral("the service ran on for %1 ms").arg(elapsed)));
    QVERIFY(watch.waitForFinished(5000));
}

void TestProgramFolderWatch::endsWithTheService()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    QProcess service;
    startSleep(service, 60);
    QProcess program;
    startSleep(program, 60, programDir.path());
    QProcess watch;
    startWatch(watch, programDir.path(), service);

    // Ctrl-C in the run command ends the service with the program still
    // there: the watcher goes too.
    service.kill();
    QVERIFY(service.waitForFinished());
    QVERIFY(watch.waitForFinished(5000));
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

namespace {

// A stand-in of the service, working in DIR, that ends only some time after
// it is asked to: on SIGTERM it writes "ending" and waits for a file "go".
// With ignoreTerm it is not ended by SIGTERM at all.
void startSlowService(QProcess &service, const QString &dir, bool ignoreTerm)
{
    service.setWorkingDirectory(dir);
    const QString onTerm = ignoreTerm ? QStringLiteral("''")
                                      : QStringLiteral("'echo > ending; until [ -e go ]; do sleep 0.1; done; exit 0'");
    service.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("trap %1 TERM; while :; do sleep 1 & wait $!; done").arg(onTerm)});
}

} // namespace

void TestProgramFolderWatch::returnsOnceTheServiceHasEnded()
{
    QTemporaryDir programDir;
    QTemporaryDir serviceDir;
    QVERIFY(programDir.isValid() && serviceDir.isValid());
    QProcess service;
    startSlowService(service, serviceDir.path(), false);
    QVERIFY(service.waitForStarted());
    QProcess watch;
    startWatch(watch, programDir.path(), service);
    const EndAll endAll{{&service, &watch}};

    // Nothing runs in the folder: after the quiet time the service is asked
    // to end, and it takes its time.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(serviceDir.path()).filePath(QStringLiteral("ending"))), 30000);
    // The watcher waits for it.
    watch.waitForFinished(2000);
    QCOMPARE(watch.state(), QProcess::Running);
    QCOMPARE(service.state(), QProcess::Running);

    // Ended, but not yet reaped by this test, its parent: the watcher
    // returns all the same, with success.
    QFile go(QDir(serviceDir.path()).filePath(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();
    QVERIFY(watch.waitForFinished(30000));
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    QVERIFY(service.waitForFinished(5000));
    QCOMPARE(service.exitCode(), 0);
}

void TestProgramFolderWatch::serviceThatStaysIsReported()
{
    QTemporaryDir programDir;
    QTemporaryDir serviceDir;
    QVERIFY(programDir.isValid() && serviceDir.isValid());
    QProcess service;
    startSlowService(service, serviceDir.path(), true);
    QVERIFY(service.waitForStarted());
    QProcess watch;
    watch.start(QStringLiteral("bash"),
                {QStringLiteral(WATCH_SCRIPT), programDir.path(), QString::number(service.processId())});
    QVERIFY(watch.waitForStarted());
    const EndAll endAll{{&service, &watch}};

    // The quiet time, then the wait for the service: the watcher gives up
    // on it and says so.
    QVERIFY(watch.waitForFinished(60000));
    QCOMPARE(watch.exitCode(), 1);
    const QByteArray said = watch.readAllStandardError();
    QVERIFY2(said.contains("still runs"), said.constData());
    QCOMPARE(service.state(), QProcess::Running);
}

void TestProgramFolderWatch::programHoldingItsLockCostsNoProcessPerPass()
{
    QTemporaryDir programDir;
    QTemporaryDir binDir;
    QVERIFY(programDir.isValid() && binDir.isValid());
    const QString started = binDir.filePath(QStringLiteral("started.txt"));
    QVERIFY(writeCountingCommands(binDir.path(), started));

    QProcess service;
    startSleep(service, 300);
    // The trainer runs for 8 s: a watcher that starts a process every pass
    // started 32 in that time, and 12 more in the quiet time after.
    QProcess trainer;
    trainer.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--hold-lock"), programDir.path(), QStringLiteral("8")});
    QVERIFY(trainer.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += trainer.readAllStandardOutput()).contains("locked"), 20000);

    QProcess watch;
    watch.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), binDir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    watch.setProcessEnvironment(env);
    watch.start(QStringLiteral("bash"),
                {QStringLiteral(WATCH_SCRIPT), programDir.path(), QString::number(service.processId())});
    QVERIFY(watch.waitForStarted());
    const EndAll endAll{{&service, &watch, &trainer}};

    QVERIFY(trainer.waitForFinished(60000));
    QCOMPARE(trainer.exitCode(), 0);
    // The service outlived the trainer, and ends once the folder is quiet.
    QCOMPARE(service.state(), QProcess::Running);
    QVERIFY(service.waitForFinished(60000));
    QVERIFY(watch.waitForFinished(10000));

    QFile list(started);
    const QByteArray names = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    QVERIFY2(names.count('\n') <= 15, names.constData());
}

void TestProgramFolderWatch::lockFileIsReadNoFurtherThanAProcessId()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    // 20 MB without a line end, where a process id takes a few characters.
    {
        QFile lock(QDir(programDir.path()).filePath(QLatin1String(trainerLock)));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        const QByteArray megabyte(1024 * 1024, '1');
        for (int i = 0; i < 20; ++i)
            QCOMPARE(lock.write(megabyte), qint64(megabyte.size()));
    }
    QProcess service;
    startSleep(service, 300);
    QProcess watch;
    startWatch(watch, programDir.path(), service);
    const EndAll endAll{{&service, &watch}};

    // Nothing runs: the service ends after the quiet time, and the watcher
    // has read a few pages (its own script) meanwhile, never the lock file.
    qint64 mostRead = 0;
    QElapsedTimer cap;
    cap.start();
    while (service.state() != QProcess::NotRunning && mostRead < 1024 * 1024 && cap.elapsed() < 60000) {
        mostRead = qMax(mostRead, bytesRead(watch.processId()));
        service.waitForFinished(50);
    }
    QVERIFY2(mostRead < 1024 * 1024, qPrintable(QString::number(mostRead)));
    QCOMPARE(service.state(), QProcess::NotRunning);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLockInChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestProgramFolderWatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programfolderwatch.moc"
