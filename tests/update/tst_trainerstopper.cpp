// The trainer is this executable started again (FakeTrainer), as a copy
// named "Redudade" in a temporary program folder.
#include "ChildRun.h"
#include "FakeTrainer.h"
#include "ProgramNames.h"
#include "SingleInstance.h"
#include "StandIn.h"
#include "TrainerStopper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

// Each slot builds its own temporary folder and child processes, so no lock or trainer carries
// over between cases. TrainerStopper is judged by its return value and by whether the child
// survives.
class TestTrainerStopper : public QObject
{
    Q_OBJECT

private slots:
    void sigtermEndsTheTrainer();
    void sigkillFollowsWhenSigtermIsIgnored();
    void nothingSignalled_data();
    void nothingSignalled();
    void ownProcessIsNeverStopped();
    void pidNotHoldingTheLockIsNeverSignalled_data();
    void pidNotHoldingTheLockIsNeverSignalled();
    void staleOrMissingLockStopsNothing_data();
    void staleOrMissingLockStopsNothing();
    void lockThatIsNoFileStopsNothing_data();
    void lockThatIsNoFileStopsNothing();
};

void TestTrainerStopper::sigtermEndsTheTrainer()
{
    QTemporaryDir dir;
    // The copy bears the name passed to stop, so the lock holder's executable is the named file in
    // the folder.
    const QString program = FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    QVERIFY(!program.isEmpty());
    FakeTrainer trainer;
    QVERIFY(trainer.start(program, dir.path()));

    QCOMPARE(TrainerStopper(dir.path()).stop(QStringLiteral("Redudade")), TrainerStopper::Stopped);
    QVERIFY(trainer.process().waitForFinished(10000));
    // A process killed by a signal ends with CrashExit, and its exit code then holds the signal
    // number, which shows that SIGTERM alone ended it.
    QCOMPARE(trainer.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(trainer.process().exitCode(), int(SIGTERM));
}

void TestTrainerStopper::sigkillFollowsWhenSigtermIsIgnored()
{
    QTemporaryDir dir;
    const QString program = FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    FakeTrainer trainer;
    QVERIFY(trainer.start(program, dir.path(), true));

    TrainerStopper stopper(dir.path());
    // The trainer ignores SIGTERM, so only the SIGKILL expected below can end it. The 200 ms grace
    // keeps the test short.
    stopper.setGracePeriod(200);
    QCOMPARE(stopper.stop(QStringLiteral("Redudade")), TrainerStopper::Stopped);
    QVERIFY(trainer.process().waitForFinished(10000));
    QCOMPARE(trainer.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(trainer.process().exitCode(), int(SIGKILL));
}

void TestTrainerStopper::nothingSignalled_data()
{
    QTest::addColumn<bool>("runCopy");
    QTest::addColumn<QString>("processName");

    // The lock holder runs another program than the one named.
    QTest::newRow("other program") << false << QStringLiteral("Redudade");
    // The lock holder runs the copy, but the folder has no file with this name.
    QTest::newRow("named file missing") << true << QStringLiteral("Trainer");
    QTest::newRow("empty name") << true << QString();
    // Names with a separator or dots are refused even where they would reach the running copy, as
    // './Redudade' does.
    QTest::newRow("slash") << true << QStringLiteral("./Redudade");
    QTest::newRow("backslash") << true << QStringLiteral("sub\\Redudade");
    QTest::newRow("dot dot") << true << QStringLiteral("..");
    QTest::newRow("dot dot inside") << true << QStringLiteral("..Redudade");
}

void TestTrainerStopper::nothingSignalled()
{
    QFETCH(bool, runCopy);
    QFETCH(QString, processName);
    QTemporaryDir dir;
    const QString copy = FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    QVERIFY(!copy.isEmpty());
    FakeTrainer trainer;
    // With runCopy false, the holder runs the test executable from its build location, not the
    // folder's Redudade file.
    QVERIFY(trainer.start(runCopy ? copy : QCoreApplication::applicationFilePath(), dir.path()));

    QCOMPARE(TrainerStopper(dir.path()).stop(processName), TrainerStopper::Refused);
    // The wait must time out: the child outlives its 300 ms, so no signal reached it.
    QVERIFY(!trainer.process().waitForFinished(300));
    QVERIFY(trainer.isRunning());
}

void TestTrainerStopper::ownProcessIsNeverStopped()
{
    QTemporaryDir dir;
    // The named file is this very program, and this process holds the lock.
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), dir.filePath(QStringLiteral("Redudade"))));
    SingleInstance guard(dir.path(), ProgramNames::trainerMutex);
    // This process now owns the lock, so the stopper finds its own PID as owner and must return
    // Refused instead of signalling itself.
    QVERIFY(guard.tryAcquire());
    QCOMPARE(TrainerStopper(dir.path()).stop(QStringLiteral("Redudade")), TrainerStopper::Refused);
}

void TestTrainerStopper::pidNotHoldingTheLockIsNeverSignalled_data()
{
    QTest::addColumn<bool>("heldHere");
    // The lock file names a process that runs this folder's trainer file
    // but holds the lock of another folder: a PID used again, or a file
    // copied over. Nothing holds this folder's lock, or something else does.
    QTest::newRow("nobody holds it") << false;
    QTest::newRow("another process holds it") << true;
}

void TestTrainerStopper::pidNotHoldingTheLockIsNeverSignalled()
{
    QFETCH(bool, heldHere);
    QTemporaryDir dir;
    QTemporaryDir otherFolder;
    const QString copy = FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    QVERIFY(!copy.isEmpty());
    FakeTrainer named;
    // named runs this folder's Redudade file, but it holds the lock of otherFolder, so its PID is
    // live yet not this folder's owner.
    QVERIFY(named.start(copy, otherFolder.path()));
    FakeTrainer holder;
    if (heldHere)
        QVERIFY(holder.start(QCoreApplication::applicationFilePath(), dir.path()));
    QFile lock(dir.filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex)));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The lock is written by hand, with that PID, 'Redudade' and this host's name, each on its own
    // line.
    lock.write(QByteArray::number(named.process().processId()) + "\nRedudade\n" + QSysInfo::machineHostName().toUtf8()
               + "\n");
    lock.close();

    // The expected result depends only on heldHere. In both rows the process named in the file
    // must survive.
    QCOMPARE(TrainerStopper(dir.path()).stop(QStringLiteral("Redudade")),
             heldHere ? TrainerStopper::Refused : TrainerStopper::NotRunning);
    QVERIFY(!named.process().waitForFinished(300));
    QVERIFY(named.isRunning());
    // The real holder is not signalled either: it runs exactly when it was started.
    QCOMPARE(holder.isRunning(), heldHere);
}

void TestTrainerStopper::staleOrMissingLockStopsNothing_data()
{
    QTest::addColumn<QByteArray>("lock");
    // An empty array means no lock file is written at all.
    QTest::newRow("missing") << QByteArray();
    // A PID above the kernel's largest: its owner is long gone.
    QTest::newRow("stale") << QByteArray("2147483000\nRedudade\n") + QSysInfo::machineHostName().toUtf8() + "\n";
    QTest::newRow("garbled") << QByteArray("not a lock\n");
}

void TestTrainerStopper::staleOrMissingLockStopsNothing()
{
    QFETCH(QByteArray, lock);
    QTemporaryDir dir;
    const QString copy = FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    // The copy exists in every row, so NotRunning comes from the lock's state, not from a missing
    // program file.
    if (!lock.isEmpty()) {
        QFile file(dir.filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lock);
    }
    QCOMPARE(TrainerStopper(dir.path()).stop(QStringLiteral("Redudade")), TrainerStopper::NotRunning);
}

void TestTrainerStopper::lockThatIsNoFileStopsNothing_data()
{
    QTest::addColumn<int>("standIn");
    // The kinds are stored as int to match the column's type, and the test casts them back to
    // StandIn.
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket, StandIn::Folder})
        QTest::newRow(standInName(kind)) << int(kind);
}

void TestTrainerStopper::lockThatIsNoFileStopsNothing()
{
    QFETCH(int, standIn);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    FakeTrainer::install(dir.path(), QStringLiteral("Redudade"));
    const QString lock = dir.filePath(SingleInstance::lockFileName(ProgramNames::trainerMutex));
    QVERIFY(putStandIn(lock, StandIn(standIn), elsewhere.path()));
    // What "确认更新" runs, in a child with a bound: a FIFO read waits for a
    // writer for ever.
    const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--stop"), dir.path()}, 20000);
    // If ended is false, the 20 s bound was hit, meaning the stop call blocked in the child.
    QVERIFY2(run.ended, "reading the trainer's lock hung");
    // The child prints the enum as an integer, so the expected line is built the same way, from
    // 'STOP|' and int(NotRunning).
    QCOMPARE(run.output, QByteArray("STOP|") + QByteArray::number(int(TrainerStopper::NotRunning)) + '\n');
    // The updater only reads the lock; it stays as it was.
    QVERIFY(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());
}

int main(int argc, char *argv[])
{
    // This must come before this QCoreApplication. A child started as the trainer builds its own
    // application inside playIfAsked and never returns here.
    FakeTrainer::playIfAsked(argc, argv);
    QCoreApplication app(argc, argv);
    // '--stop <folder>' makes this executable the bounded child that lockThatIsNoFileStopsNothing
    // runs. It performs one stop, prints the result, and exits without running the tests.
    if (argc == 3 && qstrcmp(argv[1], "--stop") == 0) {
        std::printf("STOP|%d\n", int(TrainerStopper(QString::fromLocal8Bit(argv[2])).stop(QStringLiteral("Redudade"))));
        return 0;
    }
    TestTrainerStopper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trainerstopper.moc"
