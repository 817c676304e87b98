#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondGuardFailsWhileFirstHolds();
    void releasedLockCanBeTakenAgain();
    void releaseAllFreesEveryHeldGuard();
    void lockOfDeadOwnerIsTakenOver();
    void lockNamingNoLivingTrainerIsStale_data();
    void lockNamingNoLivingTrainerIsStale();
    void folderInPlaceOfTheLockRunsUnguarded();
    void lockFileNamesTheOwnerPid();
    void lockOfAnotherMachineNamesNoPid();
    void unwritableFolderIsNoSecondInstance();
};

void TestSingleInstance::secondGuardFailsWhileFirstHolds()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(first.tryAcquire());
    QCOMPARE(first.lockFilePath(), dir.filePath(QStringLiteral("TrainingAppMutex.lock")));
    QVERIFY(QFile::exists(first.lockFilePath()));

    SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(!second.tryAcquire());
    QVERIFY(!second.isHeld());
    QVERIFY(first.isHeld());

    // Another mutex name is another lock.
    SingleInstance other(dir.path(), QStringLiteral("rarez"));
    QVERIFY(other.tryAcquire());
}

void TestSingleInstance::releasedLockCanBeTakenAgain()
{
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
        QVERIFY(first.tryAcquire());
        first.release();
        QVERIFY(!QFile::exists(first.lockFilePath()));
        SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
        QVERIFY(second.tryAcquire());
    }
    // The destructor releases as well.
    SingleInstance third(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(third.tryAcquire());
}

void TestSingleInstance::releaseAllFreesEveryHeldGuard()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(first.tryAcquire());

    SingleInstance::releaseAll();

    QVERIFY(!first.isHeld());
    SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(second.tryAcquire());
}

void TestSingleInstance::lockOfDeadOwnerIsTakenOver()
{
    QTemporaryDir dir;
    // A crashed owner leaves its lock file behind, naming a PID that no
    // longer runs (above the kernel's largest PID).
    QFile stale(dir.filePath(QStringLiteral("TrainingAppMutex.lock")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // QLockFile's format: PID, application name, host name.
    stale.write("2147483000\nRedudade\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(guard.tryAcquire());
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")),
             QCoreApplication::applicationPid());
}

namespace {

enum class Holder { None, DeadProcess, UnrelatedProcess, SameProgram, Self };

// A process that stays alive until the test kills it: another program
// ("sleep"), or this very executable, standing for a second trainer.
qint64 startHolder(QProcess &process, Holder holder)
{
    if (holder == Holder::Self)
        return QCoreApplication::applicationPid();
    if (holder == Holder::None)
        return 0;
    if (holder == Holder::UnrelatedProcess)
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    else
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stay")});
    if (!process.waitForStarted())
        return -1;
    const qint64 pid = process.processId();
    if (holder == Holder::DeadProcess) {
        process.kill();
        process.waitForFinished();
    }
    return pid;
}

} // namespace

void TestSingleInstance::lockNamingNoLivingTrainerIsStale_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("holder");
    QTest::addColumn<bool>("acquired");

    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    // "%1" stands for the holder's PID, "%2" for this program's name, as
    // QLockFile writes them, so that QLockFile's own checks see a live lock.
    QTest::newRow("empty (power cut after the file was made)") << QByteArray() << int(Holder::None) << true;
    QTest::newRow("garbage") << QByteArray("\x01\xffnot a lock\n") << int(Holder::None) << true;
    QTest::newRow("negative pid") << QByteArray("-5\n%2\n" + here + "\n") << int(Holder::None) << true;
    QTest::newRow("dead pid") << QByteArray("%1\n%2\n" + here + "\n") << int(Holder::DeadProcess) << true;
    QTest::newRow("living unrelated pid")
        << QByteArray("%1\n%2\n" + here + "\n") << int(Holder::UnrelatedProcess) << true;
    QTest::newRow("another host") << QByteArray("%1\n%2\nother-host.example\n") << int(Holder::SameProgram)
                                  << true;
    QTest::newRow("own pid left by an earlier process")
        << QByteArray("%1\n%2\n" + here + "\n") << int(Holder::Self) << true;
    QTest::newRow("living trainer") << QByteArray("%1\n%2\n" + here + "\n") << int(Holder::SameProgram)
                                    << false;
}

void TestSingleInstance::lockNamingNoLivingTrainerIsStale()
{
    QFETCH(QByteArray, content);
    QFETCH(int, holder);
    QFETCH(bool, acquired);

    QTemporaryDir dir;
    QProcess process;
    const qint64 pid = startHolder(process, Holder(holder));
    QVERIFY(pid >= 0);
    const QString path = dir.filePath(QStringLiteral("TrainingAppMutex.lock"));
    QFile lockFile(path);
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(QByteArray(content)
                       .replace("%1", QByteArray::number(pid))
                       .replace("%2", QCoreApplication::applicationName().toUtf8()));
    lockFile.close();

    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QCOMPARE(guard.tryAcquire(), acquired);
    QCOMPARE(guard.isHeld(), acquired);
    if (acquired)
        QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")),
                 QCoreApplication::applicationPid());
    else
        QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), pid);

    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

void TestSingleInstance::folderInPlaceOfTheLockRunsUnguarded()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rarez.lock")));
    SingleInstance guard(dir.path(), QStringLiteral("rarez"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^single-instance lock is a folder")));
    QVERIFY(guard.tryAcquire());
    QVERIFY(!guard.isHeld());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rarez.lock"))).isDir());
}

void TestSingleInstance::lockFileNamesTheOwnerPid()
{
    QTemporaryDir dir;
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), qint64(0));
    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(guard.tryAcquire());
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")),
             QCoreApplication::applicationPid());
}

void TestSingleInstance::lockOfAnotherMachineNamesNoPid()
{
    QTemporaryDir dir;
    QFile foreign(dir.filePath(QStringLiteral("TrainingAppMutex.lock")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nRedudade\nelsewhere-"
                  + QSysInfo::machineHostName().toUtf8() + "\n");
    foreign.close();
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), qint64(0));
}

void TestSingleInstance::unwritableFolderIsNoSecondInstance()
{
    QTemporaryDir dir;
    // A folder that does not exist stands for one where nothing can be written.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    SingleInstance guard(missing, QStringLiteral("TrainingAppMutex"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^single-instance lock not available")));
    QVERIFY(guard.tryAcquire());
    QVERIFY(!guard.isHeld());
}

int main(int argc, char *argv[])
{
    // A stand-in for a second running trainer: the same program, alive
    // until the test kills it.
    if (argc == 2 && qstrcmp(argv[1], "--stay") == 0) {
        QThread::sleep(60);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
