/*
 * Covers three pieces. ProgramNames::local turns Windows-style program names into local ones.
 * WaitingProgramSwap::swapIn moves a waiting program into place through a backup name; FailingSwap
 * makes one chosen move fail, so each rollback path can be checked on real files in a temporary
 * folder. ProcessLauncher starts programs found in a folder, either waiting for their exit code or
 * detached. Shell scripts stand in for the programs and report what they saw (working folder,
 * arguments, session, ignored signals) into files, which the tests then poll and read.
 */
#include "ProcessLauncher.h"
#include "ProgramNames.h"
#include "TestFiles.h"
#include "WaitingProgramSwap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Fails the n-th file move (1-based), as a full disk or a locked file would.
class FailingSwap : public WaitingProgramSwap
{
public:
    // failingMove counts moves from 1, so 0 never matches and gives an ordinary swap.
    FailingSwap(const QString &folder, int failingMove)
        : WaitingProgramSwap(folder)
        , m_failingMove(failingMove)
    {
    }

protected:
    // Every move the swap makes passes through here, so the count follows the swap's own order of
    // moves.
    bool moveFile(const QString &from, const QString &to) override
    {
        // The pre-increment makes the first call count as 1. Only that single move fails; later
        // moves, such as a rollback, go through to the real one.
        if (++m_moves == m_failingMove)
            return false;
        return WaitingProgramSwap::moveFile(from, to);
    }

private:
    // Which move fails; the value is fixed for the object's life.
    int m_failingMove;
    // Moves seen so far, including the failed one.
    int m_moves = 0;
};

} // namespace

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void localNames_data();
    void localNames();

    void swap_data();
    void swap();
    void leftoverBackupDoesNotBlockTheSwap();
    void interruptedSwapPutsTheProgramBack_data();
    void interruptedSwapPutsTheProgramBack();

    void startAndWaitRunsInProgramFolder();
    void startDetachedPassesArguments();
    void detachedProgramLeadsItsOwnSession();
    void endedDetachedProgramLeavesNoZombie();
    void detachedProgramIgnoresBrokenPipes();
    void missingProgramDoesNotStart();
};

// The rows show the rule: ".exe" is dropped even with a suffix after it ("Update.exe0" becomes
// "Update0"), a folder prefix stays, ".bat" becomes ".sh", and any other name is left as it is.
void TestProcessLauncher::localNames_data()
{
    QTest::addColumn<QString>("windowsName");
    QTest::addColumn<QString>("localName");

    QTest::newRow("updater") << "Update.exe" << "Update";
    QTest::newRow("waiting updater") << "Update.exe0" << "Update0";
    QTest::newRow("breathing") << "resource/Doder.exe" << "resource/Doder";
    QTest::newRow("hand-over script") << "update.bat" << "update.sh";
    QTest::newRow("other names pass") << "update.ini" << "update.ini";
}

void TestProcessLauncher::localNames()
{
    QFETCH(QString, windowsName);
    QFETCH(QString, localName);
    QCOMPARE(ProgramNames::local(windowsName), localName);
}

// Each row gives the starting files, which move fails, the expected result, and what the program
// and the waiting file hold afterwards. An empty programAfter means no program file at all.
void TestProcessLauncher::swap_data()
{
    QTest::addColumn<bool>("hasProgram");
    QTest::addColumn<bool>("hasWaiting");
    QTest::addColumn<int>("failingMove");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("programAfter");
    QTest::addColumn<bool>("waitingAfter");

    QTest::newRow("both present") << true << true << 0 << int(WaitingProgramSwap::Swapped) << QByteArray("new")
                                  << false;
    QTest::newRow("only program") << true << false << 0 << int(WaitingProgramSwap::NothingWaiting)
                                  << QByteArray("old") << false;
    // With no program yet, moving the waiting one in still counts as Swapped.
    QTest::newRow("only waiting") << false << true << 0 << int(WaitingProgramSwap::Swapped) << QByteArray("new")
                                  << false;
    // Move 1 puts the program aside, so when it fails nothing has changed yet.
    QTest::newRow("backup fails") << true << true << 1 << int(WaitingProgramSwap::Failed) << QByteArray("old")
                                  << true;
    // Move 2, the waiting program going in, fails here. The old program then comes back from the
    // backup through a third move, which succeeds.
    QTest::newRow("move fails, old one restored")
        << true << true << 2 << int(WaitingProgramSwap::Failed) << QByteArray("old") << true;
    // With no program to put aside, the waiting program's move is the first one.
    QTest::newRow("move fails without old one")
        << false << true << 1 << int(WaitingProgramSwap::Failed) << QByteArray() << true;
}

void TestProcessLauncher::swap()
{
    QFETCH(bool, hasProgram);
    QFETCH(bool, hasWaiting);
    QFETCH(int, failingMove);
    QFETCH(int, result);
    QFETCH(QByteArray, programAfter);
    QFETCH(bool, waitingAfter);

    QTemporaryDir dir;
    const QString program = dir.filePath(ProgramNames::updater);
    const QString waiting = dir.filePath(ProgramNames::waitingUpdater);
    if (hasProgram)
        QVERIFY(writeFile(program, "old"));
    if (hasWaiting)
        QVERIFY(writeFile(waiting, "new"));

    FailingSwap swap(dir.path(), failingMove);
    // Cast to int because the data column holds int rather than the enum.
    QCOMPARE(int(swap.swapIn(ProgramNames::updater, ProgramNames::waitingUpdater)), result);

    // When programAfter is empty the file must be missing, and the next check then expects
    // readFile to give nothing for it.
    QCOMPARE(QFile::exists(program), !programAfter.isEmpty());
    QCOMPARE(readFile(program), programAfter);
    QCOMPARE(QFile::exists(waiting), waitingAfter);
    if (waitingAfter)
        QCOMPARE(readFile(waiting), QByteArray("new"));
    // Whatever the outcome, no backup may be left behind: it is either renamed back or consumed by
    // the swap.
    QVERIFY(!QFile::exists(dir.filePath(WaitingProgramSwap::backupName(ProgramNames::updater))));
}

// A backup left over from an earlier run already holds the backup name. The swap must still go
// through instead of failing on it.
void TestProcessLauncher::leftoverBackupDoesNotBlockTheSwap()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update")), "old"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update0")), "new"));
    QVERIFY(writeFile(dir.filePath(WaitingProgramSwap::backupName(QStringLiteral("Update"))), "older"));

    WaitingProgramSwap swap(dir.path());
    QCOMPARE(swap.swapIn(QStringLiteral("Update"), QStringLiteral("Update0")), WaitingProgramSwap::Swapped);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Update"))), QByteArray("new"));
}

void TestProcessLauncher::interruptedSwapPutsTheProgramBack_data()
{
    QTest::addColumn<bool>("hasWaiting");
    QTest::addColumn<int>("failingMove");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("programAfter");
    QTest::addColumn<bool>("waitingAfter");

    // A swap stopped after the program was moved aside: only its backup and
    // the waiting program are left. The moves: 1 back from the backup,
    // 2 aside again, 3 the waiting program in.
    QTest::newRow("nothing waiting") << false << 0 << int(WaitingProgramSwap::NothingWaiting)
                                     << QByteArray("old") << false;
    QTest::newRow("waiting moves in") << true << 0 << int(WaitingProgramSwap::Swapped) << QByteArray("new")
                                      << false;
    QTest::newRow("waiting fails to move in") << true << 3 << int(WaitingProgramSwap::Failed)
                                              << QByteArray("old") << true;
    // The backup cannot go back: it stays, and nothing else is touched.
    QTest::newRow("backup fails to move back") << true << 1 << int(WaitingProgramSwap::Failed) << QByteArray()
                                               << true;
}

// Only the backup (and perhaps the waiting program) exists at the start, so the swap must first
// restore the program before it can go on.
void TestProcessLauncher::interruptedSwapPutsTheProgramBack()
{
    QFETCH(bool, hasWaiting);
    QFETCH(int, failingMove);
    QFETCH(int, result);
    QFETCH(QByteArray, programAfter);
    QFETCH(bool, waitingAfter);

    QTemporaryDir dir;
    const QString program = dir.filePath(ProgramNames::updater);
    const QString waiting = dir.filePath(ProgramNames::waitingUpdater);
    const QString backup = dir.filePath(WaitingProgramSwap::backupName(ProgramNames::updater));
    QVERIFY(writeFile(backup, "old"));
    if (hasWaiting)
        QVERIFY(writeFile(waiting, "new"));

    FailingSwap swap(dir.path(), failingMove);
    QCOMPARE(int(swap.swapIn(ProgramNames::updater, ProgramNames::waitingUpdater)), result);

    // An empty programAfter means the program was never restored; readFile then gives nothing.
    QCOMPARE(readFile(program), programAfter);
    QCOMPARE(QFile::exists(waiting), waitingAfter);
    // Whenever the program is missing, the backup must still hold the old contents so nothing is
    // lost.
    if (programAfter.isEmpty())
        QCOMPARE(readFile(backup), QByteArray("old"));
    else
        QVERIFY(!QFile::exists(backup));
}

// The script lives in resource/ but writes ran.txt by a relative path, so finding it in the top
// folder proves the program ran there. Its exit code 3 must come back from startAndWait.
void TestProcessLauncher::startAndWaitRunsInProgramFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("resource")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("resource/Doder")),
                      "#!/bin/sh\npwd > ran.txt\nexit 3\n", true));

    QCOMPARE(ProcessLauncher::startAndWait(dir.path(), ProgramNames::breathing), 3);
    // The canonical path is used because pwd reports the folder with any links resolved.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("ran.txt"))).trimmed(),
             QDir(dir.path()).canonicalPath().toUtf8());
}

// Writing to a temporary name and then moving it means the polling check never reads a
// half-written file. "$#:$1" records the argument count and the first argument.
void TestProcessLauncher::startDetachedPassesArguments()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update")),
                      "#!/bin/sh\necho \"$#:$1\" > args.tmp && mv args.tmp args.txt\n", true));

    qint64 pid = 0;
    // The semicolon would end a command if a shell parsed it; a count of 1 shows it arrived as a
    // single argument.
    QVERIFY(ProcessLauncher::startDetached(dir.path(), ProgramNames::updater,
                                           {QStringLiteral("check; rm -rf x")}, &pid));
    QVERIFY(pid > 0);
    // One argument, passed as it is: no shell splits or runs it.
    QTRY_COMPARE(readFile(dir.filePath(QStringLiteral("args.txt"))).trimmed(), QByteArray("1:check; rm -rf x"));
}

// The session id equals the process id only for a session leader, so matching pid shows the
// detached program started a session of its own.
void TestProcessLauncher::detachedProgramLeadsItsOwnSession()
{
    QTemporaryDir dir;
    // Field 6 of /proc/PID/stat is the session; the shell's name holds no blank.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update")),
                      "#!/bin/sh\ncut -d' ' -f6 /proc/$$/stat > sid.tmp && mv sid.tmp sid.txt\n", true));

    qint64 pid = 0;
    // pid is filled in by startDetached and is the id the script sees as $$.
    QVERIFY(ProcessLauncher::startDetached(dir.path(), ProgramNames::updater, {}, &pid));
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("sid.txt"))));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("sid.txt"))).trimmed(), QByteArray::number(pid));
}

// The script ends at once, so /proc/pid can only vanish once something reaps the child; QTRY keeps
// polling until it does.
void TestProcessLauncher::endedDetachedProgramLeavesNoZombie()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update")), "#!/bin/sh\nexit 0\n", true));

    qint64 pid = 0;
    QVERIFY(ProcessLauncher::startDetached(dir.path(), ProgramNames::updater, {}, &pid));
    // An ended child nobody waits for stays in the process table as a zombie.
    QTRY_VERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
}

// The SigIgn line of /proc/PID/status is a hex mask of ignored signals, with bit n-1 standing for
// signal n.
void TestProcessLauncher::detachedProgramIgnoresBrokenPipes()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Update")),
                      "#!/bin/sh\ngrep SigIgn /proc/$$/status > ignored.tmp && mv ignored.tmp ignored.txt\n", true));

    // Qt ignores SIGPIPE in this process once it has used a pipe; the start
    // must not lean on that.
    struct sigaction byDefault = {};
    struct sigaction before = {};
    byDefault.sa_handler = SIG_DFL;
    // SIGPIPE is set to its default action for the start, so any ignoring the child shows must
    // come from the launcher itself.
    QVERIFY(sigaction(SIGPIPE, &byDefault, &before) == 0);
    const bool started = ProcessLauncher::startDetached(dir.path(), ProgramNames::updater, {});
    struct sigaction after = {};
    // This restores the caller's previous action. It also reads back the action that was in effect
    // just after the start.
    sigaction(SIGPIPE, &before, &after);
    QVERIFY(started);
    // The caller's own handling is as it was.
    QVERIFY(after.sa_handler == SIG_DFL);
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("ignored.txt"))));
    const QByteArray line = readFile(dir.filePath(QStringLiteral("ignored.txt")));
    bool ok = false;
    // The text after the colon is parsed as hex; ok guards against a line without a readable mask.
    const qulonglong ignored = line.mid(line.indexOf(':') + 1).trimmed().toULongLong(&ok, 16);
    QVERIFY2(ok, line.constData());
    // SIGPIPE is signal n, so its bit in the mask is n-1.
    QVERIFY(ignored & (1ULL << (SIGPIPE - 1)));
}

// With no program file in the folder, startDetached reports failure and startAndWait gives -1 in
// place of an exit code.
void TestProcessLauncher::missingProgramDoesNotStart()
{
    QTemporaryDir dir;
    QVERIFY(!ProcessLauncher::startDetached(dir.path(), ProgramNames::updater, {QStringLiteral("check")}));
    QCOMPARE(ProcessLauncher::startAndWait(dir.path(), ProgramNames::breathing), -1);
}

QTEST_GUILESS_MAIN(TestProcessLauncher)
#include "tst_processlauncher.moc"
