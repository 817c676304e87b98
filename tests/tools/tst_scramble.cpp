/*
 * Runs the scramble tool as a child process in a temporary folder and checks three behaviours.
 * Running xor twice gives back the input. Running encode narrows a group- and other-readable
 * config.ini to owner-only. The xor command exits with 1 and leaves the target as it was when that
 * target is a pipe, a folder or a symbolic link to a pipe. Each run uses the temporary folder as
 * its working directory, so relative names such as "in" and "mid" resolve inside it.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

class TestScramble : public QObject
{
    Q_OBJECT

private slots:
    void xorRoundTrips();
    void looseSettingsFileIsMadeOwnerOnly();
    void xorRefusesATargetThatIsNoRegularFile_data();
    void xorRefusesATargetThatIsNoRegularFile();
};

namespace {

// Returns the tool's exit code. A run that does not end within 30 seconds is killed and gives -1,
// and so does a crash, so neither a hang nor a crash can pass a compare against 0 or 1.
int runScramble(const QStringList &arguments, const QString &dir)
{
    QProcess scramble;
    scramble.setWorkingDirectory(dir);
    scramble.start(QStringLiteral(SCRAMBLE_PATH), arguments);
    if (!scramble.waitForFinished(30000)) {
        scramble.kill();
        return -1;
    }
    return scramble.exitStatus() == QProcess::NormalExit ? scramble.exitCode() : -1;
}

} // namespace

void TestScramble::xorRoundTrips()
{
    QTemporaryDir dir;
    const QByteArray picture("\x89PNG\r\n\x1a\n picture bytes");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("in")), picture));
    QCOMPARE(runScramble({QStringLiteral("xor"), QStringLiteral("in"), QStringLiteral("mid")}, dir.path()), 0);
    // The middle file must differ from the input, or a tool that only copied its input would pass
    // this round trip too.
    QVERIFY(readFile(dir.filePath(QStringLiteral("mid"))) != picture);
    QCOMPARE(runScramble({QStringLiteral("xor"), QStringLiteral("mid"), QStringLiteral("out")}, dir.path()), 0);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("out"))), picture);
}

void TestScramble::looseSettingsFileIsMadeOwnerOnly()
{
    // Every program that loads "config.ini" narrows it: it holds the
    // database password.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    QVERIFY(writeFile(config, "[SCRAMBLER]\nByte=14\n"));
    // The file starts as owner read-write plus group and other read. ReadUser and WriteUser are
    // Qt's bits for the current user, who is the owner here, so the expected result keeps them
    // alongside the owner bits.
    QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(runScramble({QStringLiteral("encode"), QStringLiteral("text")}, dir.path()), 0);
    QCOMPARE(QFile::permissions(config),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestScramble::xorRefusesATargetThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("dir");
    QTest::newRow("link to a pipe") << QStringLiteral("link");
}

void TestScramble::xorRefusesATargetThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("in")), "picture"));
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // The pipe is made in every row. For "fifo" it is renamed to target, for "dir" it stays beside
    // a new folder named target, and for "link" target is a symbolic link to it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == QLatin1String("fifo"))
        QVERIFY(QFile::rename(fifo, target));
    else if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkdir(target));
    else
        QVERIFY(QFile::link(fifo, target));

    // Exit code 1 is the refusal. Writing into a pipe that has no reader would block, and
    // runScramble turns such a hang into -1, not 1. The checks that follow require the target to
    // still be the same kind of entry, not a regular file.
    QCOMPARE(runScramble({QStringLiteral("xor"), QStringLiteral("in"), target}, dir.path()), 1);
    const QFileInfo after(target);
    QVERIFY(after.exists());
    QVERIFY(!after.isFile());
    QCOMPARE(after.isDir(), kind == QLatin1String("dir"));
    QCOMPARE(after.isSymLink(), kind == QLatin1String("link"));
}

QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
