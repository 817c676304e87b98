#include "ChildRun.h"
#include "RepeatedLook.h"
#include "SingleInstance.h"
#include "StandIn.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondGuardFailsWhileFirstHolds();
    void releasedLockCanBeTakenAgain();
    void releaseLeavesTheFileOfAnotherHolder();
    void releaseLeavesALinkToItsFile();
    void releaseAllFreesEveryHeldGuard();
    void lockOfDeadOwnerIsTakenOver();
    void lockNamingNoLivingTrainerIsStale_data();
    void lockNamingNoLivingTrainerIsStale();
    void secondStartAfterAStaleLinkRefuses();
    void folderInPlaceOfTheLockRunsUnguarded();
    void emptyFolderInPlaceOfTheLockIsReplaced();
    void lockFileNamesTheOwnerPid();
    void lockOfAnotherMachineNamesNoPid();
    void unwritableFolderIsNoSecondInstance();
    void lockThatIsNoFileIsReplaced_data();
    void lockThatIsNoFileIsReplaced();
    void askingWhoHoldsItTakesNothing();
    void lookingFromTheHoldingProcessKeepsItNamed();
    void oneHolderAtATimeWhileHoldersComeAndGo();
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

// SameProgram runs this program without holding any lock, as another
// folder's trainer, or one that got a PID once used here; LockHolder holds
// the lock in this folder, KilledHolder held it until it was killed.
enum class Holder { None, DeadProcess, UnrelatedProcess, SameProgram, Self, LockHolder, KilledHolder };
// What stands at the lock's path: the lock file itself, or a symbolic link
// to one, to nothing or to a folder.
enum class Place { File, Link, DanglingLink, LinkToFolder };

// A process that stays alive until the test kills it: another program
// ("sleep"), or this very executable, standing for a second trainer; one
// that holds a lock holds it in dir, under mutex.
qint64 startHolder(QProcess &process, Holder holder, const QString &dir = QString(),
                   const QString &mutex = QString())
{
    if (holder == Holder::Self)
        return QCoreApplication::applicationPid();
    if (holder == Holder::None)
        return 0;
    const bool holds = holder == Holder::LockHolder || holder == Holder::KilledHolder;
    if (holder == Holder::UnrelatedProcess)
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    else if (holds)
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), dir, mutex});
    else
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stay")});
    if (!process.waitForStarted())
        return -1;
    const qint64 pid = process.processId();
    if (holds) {
        // Its word that it holds the lock.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20000))
                return -1;
        }
        if (process.readLine() != "HELD\n")
            return -1;
    }
    if (holder == Holder::DeadProcess || holder == Holder::KilledHolder) {
        process.kill();
        process.waitForFinished();
    }
    return pid;
}

} // namespace

void TestSingleInstance::releaseLeavesTheFileOfAnotherHolder()
{
    // The lock file is deleted by hand while its holder runs, and a second
    // trainer makes a new one: the first one's release leaves that file to
    // its holder, and a third start is still refused.
    QTemporaryDir dir;
    const QString mutex = QStringLiteral("TrainingAppMutex");
    SingleInstance first(dir.path(), mutex);
    QVERIFY(first.tryAcquire());
    QVERIFY(QFile::remove(first.lockFilePath()));
    QProcess second;
    const qint64 secondPid = startHolder(second, Holder::LockHolder, dir.path(), mutex);
    QVERIFY(secondPid > 0);
    const QFileInfo made(first.lockFilePath());
    QVERIFY(made.isFile());

    first.release();

    QVERIFY(QFileInfo::exists(first.lockFilePath()));
    QCOMPARE(SingleInstance::holderPid(dir.path(), mutex), secondPid);
    QCOMPARE(SingleInstance::ownerPid(dir.path(), mutex), secondPid);
    const ChildRun third = ChildRun::ofThisProgram({QStringLiteral("--holder"), dir.path(), mutex}, 20000);
    QVERIFY(third.ended);
    QCOMPARE(third.output, QByteArray("HOLDER|") + QByteArray::number(secondPid) + "|ACQUIRED|0\n");
    second.kill();
    second.waitForFinished();
}

void TestSingleInstance::releaseLeavesALinkToItsFile()
{
    // The lock file is moved away by hand while held, and a link to it put
    // in its place: the link is not the file the release made, and stays.
    QTemporaryDir dir;
    SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(first.tryAcquire());
    const QString moved = dir.filePath(QStringLiteral("moved.lock"));
    QVERIFY(QFile::rename(first.lockFilePath(), moved));
    QVERIFY(QFile::link(moved, first.lockFilePath()));

    first.release();

    QVERIFY(QFileInfo(first.lockFilePath()).isSymLink());
    QVERIFY(QFileInfo::exists(moved));
}

void TestSingleInstance::lockNamingNoLivingTrainerIsStale_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("holder");
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("acquired");

    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    const QByteArray live = "%1\n%2\n" + here + "\n";
    // "%1" stands for the holder's PID, "%2" for this program's name, as
    // QLockFile writes them, so that QLockFile's own checks see a live lock.
    QTest::newRow("empty (power cut after the file was made)")
        << QByteArray() << int(Holder::None) << int(Place::File) << true;
    QTest::newRow("garbage") << QByteArray("\x01\xffnot a lock\n") << int(Holder::None) << int(Place::File) << true;
    QTest::newRow("negative pid") << QByteArray("-5\n%2\n" + here + "\n") << int(Holder::None) << int(Place::File)
                                  << true;
    QTest::newRow("dead pid") << live << int(Holder::DeadProcess) << int(Place::File) << true;
    QTest::newRow("living unrelated pid") << live << int(Holder::UnrelatedProcess) << int(Place::File) << true;
    QTest::newRow("another host") << QByteArray("%1\n%2\nother-host.example\n") << int(Holder::SameProgram)
                                  << int(Place::File) << true;
    QTest::newRow("own pid left by an earlier process") << live << int(Holder::Self) << int(Place::File) << true;
    QTest::newRow("dangling link") << QByteArray() << int(Holder::None) << int(Place::DanglingLink) << true;
    QTest::newRow("link to a dead pid") << live << int(Holder::DeadProcess) << int(Place::Link) << true;
    QTest::newRow("link to a folder") << QByteArray() << int(Holder::None) << int(Place::LinkToFolder) << true;
    // Its own name on a PID is no claim: the trainer of another folder, or
    // one that got a PID a crashed trainer here had, holds nothing here.
    QTest::newRow("living trainer holding no lock") << live << int(Holder::SameProgram) << int(Place::File) << true;
    // Killed while it held the lock: its file names it still, but the
    // kernel let go of the lock with the process.
    QTest::newRow("killed holder") << QByteArray() << int(Holder::KilledHolder) << int(Place::File) << true;
    QTest::newRow("living holder") << QByteArray() << int(Holder::LockHolder) << int(Place::File) << false;
    // No link is followed: what it leads to is no lock of this folder.
    QTest::newRow("link to a living holder's lock")
        << QByteArray() << int(Holder::LockHolder) << int(Place::Link) << true;
}

void TestSingleInstance::lockNamingNoLivingTrainerIsStale()
{
    QFETCH(QByteArray, content);
    QFETCH(int, holder);
    QFETCH(int, place);
    QFETCH(bool, acquired);

    QTemporaryDir dir;
    QProcess process;
    const bool holds = Holder(holder) == Holder::LockHolder || Holder(holder) == Holder::KilledHolder;
    // A holder takes the lock where the lock file, or the link's target, is.
    const QString holderMutex = Place(place) == Place::File ? QStringLiteral("TrainingAppMutex")
                                                            : QStringLiteral("elsewhere");
    const qint64 pid = startHolder(process, Holder(holder), dir.path(), holderMutex);
    QVERIFY(pid >= 0);
    const QString path = dir.filePath(QStringLiteral("TrainingAppMutex.lock"));
    // A link points at a file or folder elsewhere, or at nothing.
    const QString target = dir.filePath(QStringLiteral("elsewhere.lock"));
    QFile lockFile(Place(place) == Place::File ? path : target);
    if (holds) {
        // The holder wrote it.
    } else if (Place(place) == Place::File || Place(place) == Place::Link) {
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(QByteArray(content)
                           .replace("%1", QByteArray::number(pid))
                           .replace("%2", QCoreApplication::applicationName().toUtf8()));
        lockFile.close();
    } else if (Place(place) == Place::LinkToFolder) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    }
    if (Place(place) != Place::File)
        QVERIFY(QFile::link(target, path));
    const QFileInfo before(target);

    // Nothing is read or asked through a link.
    if (Place(place) != Place::File) {
        QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), qint64(0));
        QCOMPARE(SingleInstance::holderPid(dir.path(), QStringLiteral("TrainingAppMutex")), qint64(0));
    }

    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QCOMPARE(guard.tryAcquire(), acquired);
    QCOMPARE(guard.isHeld(), acquired);
    if (acquired) {
        // Our own regular file now, whatever stood there.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")),
                 QCoreApplication::applicationPid());
        QCOMPARE(SingleInstance::holderPid(dir.path(), QStringLiteral("TrainingAppMutex")),
                 QCoreApplication::applicationPid());
    } else {
        QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), pid);
        QCOMPARE(SingleInstance::holderPid(dir.path(), QStringLiteral("TrainingAppMutex")), pid);
    }
    // A living holder elsewhere keeps what it holds.
    if (Holder(holder) == Holder::LockHolder && Place(place) == Place::Link)
        QCOMPARE(SingleInstance::holderPid(dir.path(), QStringLiteral("elsewhere")), pid);
    // What a link pointed at is left alone.
    if (Place(place) != Place::File) {
        QCOMPARE(QFileInfo(target).exists(), before.exists());
        QCOMPARE(QFileInfo(target).isDir(), before.isDir());
    }

    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

void TestSingleInstance::secondStartAfterAStaleLinkRefuses()
{
    // Once the link is replaced, the lock works as any other: the next
    // start of a living trainer is refused.
    QTemporaryDir dir;
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("TrainingAppMutex.lock"))));
    SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(first.tryAcquire());
    QVERIFY(first.isHeld());
    SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(!second.tryAcquire());
}

void TestSingleInstance::folderInPlaceOfTheLockRunsUnguarded()
{
    // A folder with something in it is never emptied: the program runs
    // without the guard and the folder stays as it was.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("rarez.lock/kept")));
    SingleInstance guard(dir.path(), QStringLiteral("rarez"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^single-instance lock is a folder")));
    QVERIFY(guard.tryAcquire());
    QVERIFY(!guard.isHeld());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rarez.lock/kept"))).isDir());
}

void TestSingleInstance::emptyFolderInPlaceOfTheLockIsReplaced()
{
    // An empty folder names no holder: it gives way to a lock, and the next
    // start is refused as with any lock.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("TrainingAppMutex.lock")));
    SingleInstance first(dir.path(), QStringLiteral("TrainingAppMutex"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^replacing an empty folder")));
    QVERIFY(first.tryAcquire());
    QVERIFY(first.isHeld());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("TrainingAppMutex.lock"))).isFile());
    SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(!second.tryAcquire());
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

void TestSingleInstance::lockThatIsNoFileIsReplaced_data()
{
    QTest::addColumn<int>("standIn");
    QTest::addColumn<QString>("mutex");
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket}) {
        for (const char *mutex : {"TrainingAppMutex", "rarez"})
            QTest::addRow("%s, %s", standInName(kind), mutex) << int(kind) << QString::fromLatin1(mutex);
    }
}

void TestSingleInstance::lockThatIsNoFileIsReplaced()
{
    QFETCH(int, standIn);
    QFETCH(QString, mutex);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString lock = dir.filePath(SingleInstance::lockFileName(mutex));
    QVERIFY(putStandIn(lock, StandIn(standIn), elsewhere.path()));

    // In a child, bounded: reading a FIFO waits for a writer for ever.
    const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--acquire"), dir.path(), mutex}, 20000);
    QVERIFY2(run.ended, "looking at the lock hung");
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.output.split('\n');
    // It names no holder (the updater stops nobody) and is no second
    // instance: the program takes a lock of its own in its place.
    QCOMPARE(lines.value(0), QByteArray("OWNER|0"));
    QCOMPARE(lines.value(1), QByteArray("ACQUIRED|1|HELD|1|NAMES_SELF|1"));
    QVERIFY(!QFileInfo::exists(lock));
    // A link goes, never what it leads to.
    if (StandIn(standIn) == StandIn::LinkToFifo)
        QVERIFY(QFileInfo::exists(standInTarget(lock, elsewhere.path())));
}

void TestSingleInstance::askingWhoHoldsItTakesNothing()
{
    // Another process asks over and over who holds the lock, while this one
    // takes and gives it up: an answer that took the lock for a moment
    // would now and then keep this one from taking it.
    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcess looker;
    QVERIFY(RepeatedLook::start(looker, {QStringLiteral("--look"), dir.path(), QStringLiteral("UpdateWindow"), stop}));

    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        SingleInstance mark(dir.path(), QStringLiteral("UpdateWindow"));
        if (!mark.tryAcquire() || !mark.isHeld())
            ++refused;
    }
    // They met: the looker saw it held.
    QVERIFY(RepeatedLook::finish(looker, stop) > 0);
    QCOMPARE(refused, 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("UpdateWindow.lock"))));
}

void TestSingleInstance::lookingFromTheHoldingProcessKeepsItNamed()
{
    // Reading the lock file from the process that holds it, or trying it
    // again there, must not give up the kernel's record of the holder:
    // closing any handle on a file does so for the whole process.
    QTemporaryDir dir;
    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(guard.tryAcquire());
    const qint64 self = QCoreApplication::applicationPid();
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), self);
    QCOMPARE(SingleInstance::holderPid(dir.path(), QStringLiteral("TrainingAppMutex")), self);
    SingleInstance second(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(!second.tryAcquire());

    const ChildRun run = ChildRun::ofThisProgram({QStringLiteral("--holder"), dir.path(), QStringLiteral("TrainingAppMutex")},
                                                 20000);
    QVERIFY(run.ended);
    QCOMPARE(run.output, QByteArray("HOLDER|") + QByteArray::number(self) + "|ACQUIRED|0\n");
}

void TestSingleInstance::oneHolderAtATimeWhileHoldersComeAndGo()
{
    // Two processes take and give up the same lock as fast as they can; a
    // holder removes its file as it lets go, while the other may have just
    // opened it. Each, while it holds the lock, makes a file that only one
    // can make at a time.
    QTemporaryDir dir;
    QProcess contenders[2];
    for (QProcess &contender : contenders) {
        contender.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--contend"), dir.path()});
        QVERIFY(contender.waitForStarted());
    }
    // Both set off together.
    for (QProcess &contender : contenders) {
        while (!contender.canReadLine())
            QVERIFY(contender.waitForReadyRead(20000));
        QCOMPARE(contender.readLine(), QByteArray("READY\n"));
    }
    QVERIFY(writeFile(dir.filePath(QStringLiteral("go")), QByteArray()));
    for (QProcess &contender : contenders) {
        QVERIFY(contender.waitForFinished(60000));
        const QList<QByteArray> answer = contender.readAll().trimmed().split('|');
        QCOMPARE(answer.value(0), QByteArray("HELD"));
        QVERIFY(answer.value(1).toInt() > 0);
        QCOMPARE(answer.value(2), QByteArray("TOGETHER"));
        QCOMPARE(answer.value(3), QByteArray("0"));
    }
}

namespace {

// Takes the lock "TrainingAppMutex" in the folder argv[2] again and again;
// while it holds it, makes the file "inside" there, which fails when the
// other contender holds the lock too. Says how often it held the lock, and
// how often not alone.
int contendInChild(char *argv[])
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QByteArray inside = QFile::encodeName(QDir(dir).filePath(QStringLiteral("inside")));
    std::printf("READY\n");
    std::fflush(stdout);
    while (!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("go"))))
        QThread::msleep(1);
    int held = 0;
    int together = 0;
    for (int i = 0; i < 3000; ++i) {
        SingleInstance guard(dir, QStringLiteral("TrainingAppMutex"));
        if (!guard.tryAcquire() || !guard.isHeld())
            continue;
        ++held;
        const int fd = ::open(inside.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            ++together;
            continue;
        }
        ::close(fd);
        ::unlink(inside.constData());
    }
    std::printf("HELD|%d|TOGETHER|%d\n", held, together);
    return 0;
}

// Asks who holds the mutex argv[3] in the folder argv[2], and reads its
// file, until the file argv[4] is there; then says how often it was held.
int lookInChild(char *argv[])
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString mutex = QString::fromLocal8Bit(argv[3]);
    return RepeatedLook::run(QString::fromLocal8Bit(argv[4]), [&] {
        SingleInstance::ownerPid(dir, mutex);
        return SingleInstance::holderPid(dir, mutex) != 0;
    });
}

// Who holds the mutex argv[3] in the folder argv[2], and whether it can be
// taken here.
int holderInChild(char *argv[])
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString mutex = QString::fromLocal8Bit(argv[3]);
    const qint64 holder = SingleInstance::holderPid(dir, mutex);
    SingleInstance guard(dir, mutex);
    std::printf("HOLDER|%lld|ACQUIRED|%d\n", holder, guard.tryAcquire() ? 1 : 0);
    return 0;
}

// The guard of the mutex argv[3] in the folder argv[2], taken in this
// process: what the updater reads first, then what a start gets.
int acquireInChild(char *argv[])
{
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString mutex = QString::fromLocal8Bit(argv[3]);
    std::printf("OWNER|%lld\n", SingleInstance::ownerPid(dir, mutex));
    SingleInstance guard(dir, mutex);
    const bool acquired = guard.tryAcquire();
    const bool regular = QFileInfo(guard.lockFilePath()).isFile() && !QFileInfo(guard.lockFilePath()).isSymLink();
    std::printf("ACQUIRED|%d|HELD|%d|NAMES_SELF|%d\n", acquired ? 1 : 0, guard.isHeld() && regular ? 1 : 0,
                SingleInstance::ownerPid(dir, mutex) == QCoreApplication::applicationPid() ? 1 : 0);
    return 0;
}

} // namespace

// Holds the guard of the mutex argv[3] in the folder argv[2] until killed.
int holdInChild(char *argv[])
{
    SingleInstance guard(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!guard.tryAcquire() || !guard.isHeld())
        return 1;
    std::printf("HELD\n");
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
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
    if (argc == 4 && qstrcmp(argv[1], "--acquire") == 0)
        return acquireInChild(argv);
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0)
        return holdInChild(argv);
    if (argc == 3 && qstrcmp(argv[1], "--contend") == 0)
        return contendInChild(argv);
    if (argc == 4 && qstrcmp(argv[1], "--holder") == 0)
        return holderInChild(argv);
    if (argc == 5 && qstrcmp(argv[1], "--look") == 0)
        return lookInChild(argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
