// The local service's hand-over script, run as the updater runs it: from
// the program folder with /bin/sh, the downloads in temp/.
#include "TestFiles.h"
#include "UpdaterFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTextCodec>
#include <QtTest>

namespace {

// Gives the stamp the script is expected to write into a record: the SHA-256 of the content as
// hex, cut to its first 16 characters, so 64 hex digits become 16.
QString stampOf(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16));
}

QTextCodec *gbk()
{
    return QTextCodec::codecForName("GBK");
}

} // namespace

class TestUpdateScript : public QObject
{
    Q_OBJECT

private slots:
    void installsTheDownloadsAndRecordsThem();
};

void TestUpdateScript::installsTheDownloadsAndRecordsThem()
{
    UpdaterFolder folder;
    const QByteArray script = readFile(QStringLiteral(SEED_UPDATE_SCRIPT));
    QVERIFY(!script.isEmpty());
    QVERIFY(writeFile(folder.filePath(QStringLiteral("update.sh")), script));
    // The Chinese-named folder makes the script handle non-ASCII paths, both on disk and in the
    // GBK-encoded list.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("temp/资料")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("temp/资料/说明.txt")), "new notes"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("temp/Update")), "new updater"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Update")), "running updater"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("keep.txt")), "kept"));
    // The updater's mark of a download folder it made (DownloadFolder).
    QVERIFY(writeFile(folder.filePath(QStringLiteral("temp/.update-downloads")), ""));
    // The old list as the updater leaves it: records split by 0x1E, each "field|path". keep.txt
    // has no download, so its "1" must come through unchanged; the three "0" records have
    // downloads and must get stamps.
    const QString oldList = QStringLiteral("1|keep.txt\x1e" "0|资料/说明.txt\x1e" "0|update.sh\x1e" "0|Update");
    QVERIFY(writeFile(folder.filePath(QStringLiteral("update.xml")), gbk()->fromUnicode(oldList)));

    QProcess sh;
    sh.setWorkingDirectory(folder.path());
    sh.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs the way the updater runs it: /bin/sh from the program folder, with the script's output
    // forwarded so a failure shows in the test log.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("update.sh")});
    QVERIFY(sh.waitForFinished(20000));
    QCOMPARE(sh.exitCode(), 0);

    QCOMPARE(readFile(folder.filePath(QStringLiteral("资料/说明.txt"))), QByteArray("new notes"));
    // The running updater is not replaced; the new one waits beside it.
    QCOMPARE(readFile(folder.filePath(QStringLiteral("Update"))), QByteArray("running updater"));
    // The new updater lands under the name Update0.
    QCOMPARE(readFile(folder.filePath(QStringLiteral("Update0"))), QByteArray("new updater"));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("temp"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral(".update-downloads"))));

    // Four records are expected: the untouched keep.txt line, which stays first, and three records
    // whose first field is now a stamp. The stamp for update.sh is taken from the seed script
    // itself.
    const QStringList records = gbk()->toUnicode(readFile(folder.filePath(QStringLiteral("update.xml")))).split(QChar(0x1E));
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.first(), QStringLiteral("1|keep.txt"));
    QVERIFY(records.contains(stampOf("new notes") + QStringLiteral("|资料/说明.txt")));
    QVERIFY(records.contains(stampOf("new updater") + QStringLiteral("|Update")));
    QVERIFY(records.contains(stampOf(script) + QStringLiteral("|update.sh")));
}

QTEST_GUILESS_MAIN(TestUpdateScript)
#include "tst_updatescript.moc"
