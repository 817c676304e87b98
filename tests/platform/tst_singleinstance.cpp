#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondGuardFailsWhileFirstHolds();
    void releasedLockCanBeTakenAgain();
    void releaseAllFreesEveryHeldGuard();
    void lockOfDeadOwnerIsTakenOver();
    void lockFileNamesTheOwnerPid();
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

void TestSingleInstance::lockFileNamesTheOwnerPid()
{
    QTemporaryDir dir;
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")), qint64(0));
    SingleInstance guard(dir.path(), QStringLiteral("TrainingAppMutex"));
    QVERIFY(guard.tryAcquire());
    QCOMPARE(SingleInstance::ownerPid(dir.path(), QStringLiteral("TrainingAppMutex")),
             QCoreApplication::applicationPid());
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
