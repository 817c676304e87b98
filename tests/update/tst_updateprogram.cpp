// The Update program itself, started as the trainer starts it: from another
// folder, with "check".
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestUpdateProgram : public QObject
{
    Q_OBJECT

private slots:
    void automaticModeWorksInItsOwnFolderAndEndsQuietly();
};

void TestUpdateProgram::automaticModeWorksInItsOwnFolderAndEndsQuietly()
{
    QTemporaryDir programDir;
    QTemporaryDir elsewhere;
    const QString program = programDir.filePath(QStringLiteral("Update"));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_PROGRAM), program));
    // Left over from an earlier update: the updater deletes it at its start,
    // in its own folder.
    QVERIFY(writeFile(programDir.filePath(QStringLiteral("update.sh")), "echo left over\n"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("update.sh")), "echo not ours\n"));

    QProcess updater;
    updater.setWorkingDirectory(elsewhere.path());
    updater.start(program, {QStringLiteral("check")});
    // No "update.ini": the check fails, which in automatic mode ends the
    // program at once and without a word.
    QVERIFY(updater.waitForFinished(30000));
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);

    QVERIFY(!QFile::exists(programDir.filePath(QStringLiteral("update.sh"))));
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("update.sh"))));
    // The trainer's settings file is never made by the updater.
    QCOMPARE(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Update")});
}

QTEST_GUILESS_MAIN(TestUpdateProgram)
#include "tst_updateprogram.moc"
