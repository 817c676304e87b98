/*
 * Checks how UpdateList compares the server's list of update records with the local one, which
 * server paths it accepts, and how UpdateIni reads the updater's settings. Each record is a stamp
 * and a path, with an optional hash, joined by "|". compare returns an UpdateCheck holding an
 * outcome, the paths to fetch, the script's hash and, on refusal, the bad path. The settings tests
 * write an INI file through QSettings with values enciphered by TextScrambler, then expect
 * UpdateIni::read to give back the deciphered values, with "temp" in place of an unfit download
 * folder.
 */
#include "TextScrambler.h"
#include "UpdateIni.h"
#include "UpdateList.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records joined as the list format joins them.
QString list(const QStringList &records)
{
    return records.join(UpdateList::recordSeparator);
}

// Passed to compare as the script's name. In every UpdateFound row it ends the queue, even when
// the server's list never names it.
const QString script = QStringLiteral("update.sh");
const QString hash = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

} // namespace

class TestUpdateList : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void badServerPathFailsTheCheck_data();
    void badServerPathFailsTheCheck();
    void safePath_data();
    void safePath();
    void downloadFolder_data();
    void downloadFolder();
    void readsEncipheredSettings();
    void processNameIsNoDownloadFolder();
    void missingIniGivesEmptySettings();
};

void TestUpdateList::compare_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("local");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("scriptHash");

    // Outcomes are stored as int so they fit a test column, and compare casts check.outcome to
    // match.
    const int found = UpdateCheck::UpdateFound;
    const int none = UpdateCheck::NoUpdate;

    // Stamps are compared as text. "2" against "02" queues a.dll, while b.dll, equal on both
    // sides, stays out.
    QTest::newRow("stamps are text: 2 and 02 differ")
        << list({"2|a.dll", "1|b.dll"}) << list({"02|a.dll", "1|b.dll"})
        << found << QStringList{"a.dll", script} << QString();
    QTest::newRow("paths are case-sensitive")
        << list({"1|A.dll", "1|b.dll"}) << list({"1|a.dll", "1|b.dll"})
        << found << QStringList{"A.dll", script} << QString();
    // Duplicate server records are not merged: "a" is queued once per record.
    QTest::newRow("a path listed twice is queued twice")
        << list({"1|a", "1|a"}) << QString()
        << found << QStringList{"a", "a", script} << QString();
    // The server stamp is 3 and both local stamps are older, so "a" is queued twice. In the next
    // row one local stamp matches, so it is queued once.
    QTest::newRow("a path the local list names twice, both stamps old")
        << list({"3|a", "1|z"}) << list({"1|a", "2|a", "1|z"})
        << found << QStringList{"a", "a", script} << QString();
    QTest::newRow("a path the local list names twice, one stamp current")
        << list({"3|a", "1|z"}) << list({"3|a", "2|a", "1|z"})
        << found << QStringList{"a", script} << QString();
    // The script's stamp changed (2 against 1), so its hash is reported. "a" is queued, b is
    // unchanged, and the script ends the queue.
    QTest::newRow("changed script keeps its place")
        << list({"1|a", "2|update.sh|" + hash, "1|b"}) << list({"0|a", "1|update.sh", "1|b"})
        << found << QStringList{"a", script} << hash;
    // The script's stamp is unchanged, yet it is still queued last and its hash is still reported.
    QTest::newRow("unchanged script comes last")
        << list({"1|update.sh|" + hash.toUpper(), "2|a"}) << list({"1|update.sh", "1|a"})
        << found << QStringList{"a", script} << hash;
    // A local list of only whitespace counts as empty, so every server path is queued, non-ASCII
    // ones included.
    QTest::newRow("blank local list queues everything")
        << list({"1|a", "1|资料/说明.txt"}) << QStringLiteral(" \r\n\t ")
        << found << QStringList{"a", "资料/说明.txt", script} << QString();
    // Trace: "1|a", then "", "x" and "1|" are skipped as empty or lacking a path. "1|b" is kept,
    // so the queue is a, b, then the script.
    QTest::newRow("empty and one-field records are skipped")
        << QStringLiteral("1|a") + list({"", "", "x", "1|", "1|b", ""}) << list({"", "1|c"})
        << found << QStringList{"a", "b", script} << QString();
    // "1|a|x|y" matches local "1|a" because fields after the hash are ignored. Only b, whose stamp
    // differs, is queued.
    QTest::newRow("fields beyond the hash are ignored")
        << list({"1|a|x|y", "1|b"}) << list({"1|a", "0|b"})
        << found << QStringList{"b", script} << QString();
    // Record order does not matter: the same records in another order give NoUpdate with an empty
    // queue and no script.
    QTest::newRow("nothing changed")
        << list({"1|a", "2|b"}) << list({"2|b", "1|a"})
        << none << QStringList() << QString();
    QTest::newRow("one record without separator is no update")
        << QStringLiteral("1|a") << QString()
        << none << QStringList() << QString();
    QTest::newRow("an error page is no update")
        << QStringLiteral("<html><body>Service Unavailable</body></html>") << QString()
        << none << QStringList() << QString();
    QTest::newRow("empty answer is no update")
        << QString() << QString()
        << none << QStringList() << QString();
}

void TestUpdateList::compare()
{
    QFETCH(QString, server);
    QFETCH(QString, local);
    QFETCH(int, outcome);
    QFETCH(QStringList, queue);
    QFETCH(QString, scriptHash);

    const UpdateCheck check = UpdateList::compare(server, local, script);
    QCOMPARE(int(check.outcome), outcome);
    QCOMPARE(check.queue, queue);
    QCOMPARE(check.scriptHash, scriptHash);
}

void TestUpdateList::badServerPathFailsTheCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent") << QStringLiteral("../x");
    QTest::newRow("absolute") << QStringLiteral("/etc/x");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("drive letter") << QStringLiteral("C:/x");
    QTest::newRow("empty part") << QStringLiteral("a//b");
}

void TestUpdateList::badServerPathFailsTheCheck()
{
    QFETCH(QString, path);
    // Even when the local list says the file is current: one bad path and
    // nothing of that list is fetched.
    const UpdateCheck check = UpdateList::compare(list({"1|a", "1|" + path, "1|b"}), list({"1|" + path}), script);
    QCOMPARE(int(check.outcome), int(UpdateCheck::BadList));
    QCOMPARE(check.badPath, path);
    QVERIFY(check.queue.isEmpty());
}

// Accepted paths are relative and split by "/" only. They have no empty, "." or ".." part, no
// backslash, no drive colon, and no C0, DEL or C1 control character. Dots inside a name and a
// leading dot are fine.
void TestUpdateList::safePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("file") << QStringLiteral("Redudade") << true;
    QTest::newRow("nested") << QStringLiteral("a/b/c.txt") << true;
    QTest::newRow("chinese") << QStringLiteral("资料/说明.txt") << true;
    QTest::newRow("dots inside a name") << QStringLiteral("a..b/c...") << true;
    QTest::newRow("hidden file") << QStringLiteral(".config") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("parent") << QStringLiteral("../x") << false;
    QTest::newRow("parent inside") << QStringLiteral("a/../../x") << false;
    QTest::newRow("current") << QStringLiteral("./a") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("drive") << QStringLiteral("C:/x") << false;
    QTest::newRow("drive relative") << QStringLiteral("c:x") << false;
    QTest::newRow("empty part") << QStringLiteral("a//b") << false;
    QTest::newRow("trailing slash") << QStringLiteral("a/") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    QTest::newRow("line break") << QStringLiteral("a\nb") << false;
    QTest::newRow("delete") << QStringLiteral("a\x7f") << false;
    QTest::newRow("c1 control") << QString(QStringLiteral("a") + QChar(0x85)) << false;
}

void TestUpdateList::safePath()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(UpdateList::isSafePath(path), safe);
}

// A deciphered folder name is used only as one plain name that is none of the program's own files,
// folders or lock files. Anything else becomes "temp".
void TestUpdateList::downloadFolder_data()
{
    QTest::addColumn<QString>("deciphered");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("download") << QStringLiteral("download");
    QTest::newRow("chinese") << QStringLiteral("下载") << QStringLiteral("下载");
    QTest::newRow("empty") << QString() << QStringLiteral("temp");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("temp");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("temp");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("temp");
    QTest::newRow("absolute") << QStringLiteral("/home") << QStringLiteral("temp");
    QTest::newRow("nested") << QStringLiteral("a/b") << QStringLiteral("temp");
    QTest::newRow("backslash") << QStringLiteral("\\") << QStringLiteral("temp");
    QTest::newRow("control") << QStringLiteral("te\x01mp") << QStringLiteral("temp");
    QTest::newRow("the hand-over script") << QStringLiteral("update.sh") << QStringLiteral("temp");
    QTest::newRow("the local list") << QStringLiteral("update.xml") << QStringLiteral("temp");
    QTest::newRow("the waiting updater") << QStringLiteral("Update0") << QStringLiteral("temp");
    // A folder left in the place of a lock file lets a second instance run.
    QTest::newRow("the trainer's lock file") << QStringLiteral("TrainingAppMutex.lock") << QStringLiteral("temp");
    QTest::newRow("Doder's lock file") << QStringLiteral("rarez.lock") << QStringLiteral("temp");
    QTest::newRow("the trainer") << QStringLiteral("Redudade") << QStringLiteral("temp");
    QTest::newRow("the updater") << QStringLiteral("Update") << QStringLiteral("temp");
    QTest::newRow("the updater's Windows name") << QStringLiteral("Update.exe") << QStringLiteral("temp");
    QTest::newRow("the resource folder") << QStringLiteral("resource") << QStringLiteral("temp");
    QTest::newRow("the settings") << QStringLiteral("config.ini") << QStringLiteral("temp");
    // A folder there would refuse every settings write while it stood.
    QTest::newRow("the settings' lock file") << QStringLiteral("config.ini.lock") << QStringLiteral("temp");
    QTest::newRow("the updater's settings") << QStringLiteral("update.ini") << QStringLiteral("temp");
    QTest::newRow("the font") << QStringLiteral("vemodft.dll") << QStringLiteral("temp");
    // Only the listed lock files are refused: any other name ending in ".lock" is kept.
    QTest::newRow("a lock file of another name") << QStringLiteral("other.lock") << QStringLiteral("other.lock");
}

void TestUpdateList::downloadFolder()
{
    QFETCH(QString, deciphered);
    QFETCH(QString, folder);
    QCOMPARE(UpdateIni::downloadFolder(deciphered), folder);
}

void TestUpdateList::readsEncipheredSettings()
{
    // The temporary folder and the INI file inside it are removed when this goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.ini"));
    const TextScrambler scrambler;
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("GBK");
        ini.setValue(QStringLiteral("UPDATEINFO/CheckFileUrl"),
                     scrambler.encodeWithKey(QStringLiteral("http://127.0.0.1:8765/update/list")));
        ini.setValue(QStringLiteral("UPDATEINFO/TempDir"), scrambler.encodeWithKey(QStringLiteral("../..")));
        ini.setValue(QStringLiteral("APPLICATION/Name"), scrambler.encodeWithKey(QStringLiteral("慧眸达速读记忆训练系统")));
        ini.setValue(QStringLiteral("APPLICATION/ProcessName"), scrambler.encodeWithKey(QStringLiteral("Redudade")));
    }
    const UpdateSettings settings = UpdateIni::read(path, scrambler);
    QCOMPARE(settings.checkFileUrl, QStringLiteral("http://127.0.0.1:8765/update/list"));
    QCOMPARE(settings.tempDir, QStringLiteral("temp"));
    QCOMPARE(settings.appName, QStringLiteral("慧眸达速读记忆训练系统"));
    QCOMPARE(settings.processName, QStringLiteral("Redudade"));
}

// "Trainer2" is in no fixed list. It is refused only because it equals the deciphered ProcessName.
void TestUpdateList::processNameIsNoDownloadFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.ini"));
    const TextScrambler scrambler;
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("GBK");
        ini.setValue(QStringLiteral("UPDATEINFO/TempDir"), scrambler.encodeWithKey(QStringLiteral("Trainer2")));
        ini.setValue(QStringLiteral("APPLICATION/ProcessName"), scrambler.encodeWithKey(QStringLiteral("Trainer2")));
    }
    QCOMPARE(UpdateIni::read(path, scrambler).tempDir, QStringLiteral("temp"));
}

void TestUpdateList::missingIniGivesEmptySettings()
{
    QTemporaryDir dir;
    const UpdateSettings settings = UpdateIni::read(dir.filePath(QStringLiteral("update.ini")), TextScrambler());
    QVERIFY(settings.checkFileUrl.isEmpty());
    QVERIFY(settings.appName.isEmpty());
    QVERIFY(settings.processName.isEmpty());
    QCOMPARE(settings.tempDir, QStringLiteral("temp"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("update.ini"))));
}

// Runs the tests under a QCoreApplication, since none of them needs a window.
QTEST_GUILESS_MAIN(TestUpdateList)
#include "tst_updatelist.moc"
