#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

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

private:
    static void startSleep(QProcess &process, int seconds, const QString &dir = QString());
    static void startWatch(QProcess &watch, const QString &dir, const QProcess &service);
};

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
    struct EndAll
    {
        QProcess &service, &watch;
        ~EndAll()
        {
            for (QProcess *p : {&service, &watch}) {
                p->kill();
                p->waitForFinished();
            }
        }
    } endAll{service, watch};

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

QTEST_GUILESS_MAIN(TestProgramFolderWatch)
#include "tst_programfolderwatch.moc"
