#include "StandIn.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program in a program folder of its own: "resource/Doder" below a
// temporary folder, started from somewhere else.
class TestDoderProcess : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceEndsAtOnce();
    void lockThatIsNoFileNeverHoldsItUp_data();
    void lockThatIsNoFileNeverHoldsItUp();
};

void TestDoderProcess::secondInstanceEndsAtOnce()
{
    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("resource")));
    const QString program = programDir.filePath(QStringLiteral("resource/Doder"));
    QVERIFY(QFile::copy(QStringLiteral(DODER_PATH), program));

    QProcess first;
    first.setWorkingDirectory(elsewhere.path());
    first.start(program, QStringList());
    QVERIFY(first.waitForStarted());
    // It works in the program folder, not where it was started.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(programDir.filePath(QStringLiteral("rarez.lock"))), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(programDir.filePath(QStringLiteral("temp"))).isDir(), 20000);
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("temp"))));

    QProcess second;
    second.setWorkingDirectory(elsewhere.path());
    second.start(program, QStringList());
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(20000));
}

void TestDoderProcess::lockThatIsNoFileNeverHoldsItUp_data()
{
    QTest::addColumn<int>("standIn");
    for (const StandIn kind : {StandIn::Fifo, StandIn::LinkToFifo, StandIn::Socket})
        QTest::newRow(standInName(kind)) << int(kind);
}

void TestDoderProcess::lockThatIsNoFileNeverHoldsItUp()
{
    QFETCH(int, standIn);
    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(programDir.path()).mkpath(QStringLiteral("resource")));
    const QString program = programDir.filePath(QStringLiteral("resource/Doder"));
    QVERIFY(QFile::copy(QStringLiteral(DODER_PATH), program));
    const QString lock = programDir.filePath(QStringLiteral("rarez.lock"));
    QVERIFY(putStandIn(lock, StandIn(standIn), elsewhere.path()));

    QProcess doder;
    doder.start(program, QStringList());
    QVERIFY(doder.waitForStarted());
    // It takes a lock of its own in its place and shows the exercise (which
    // makes its "temp" folder); a FIFO read would keep it waiting with no
    // window, a socket would pass for a running Doder.
    // Bounded by hand: QTRY waits twice as long again when it fails.
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(programDir.filePath(QStringLiteral("temp"))).isDir() && waited.elapsed() < 20000
           && !doder.waitForFinished(100)) {
    }
    QCOMPARE(doder.state(), QProcess::Running);
    QVERIFY2(QFileInfo(programDir.filePath(QStringLiteral("temp"))).isDir(), "Doder hung before its window");
    QVERIFY(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
    QVERIFY(readFile(lock).startsWith(QByteArray::number(doder.processId()) + '\n'));

    doder.kill();
    QVERIFY(doder.waitForFinished(20000));
}

QTEST_MAIN(TestDoderProcess)
#include "tst_doderprocess.moc"
