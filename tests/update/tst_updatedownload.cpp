// The updater's download without a window, against a scripted HTTP server on
// loopback: what it says of each file and of its end, where a failure leaves
// it, and the bound of each update it is given.
#include "CannedHttpServer.h"
#include "DownloadDisk.h"
#include "UpdateDownload.h"
#include "UpdateLimits.h"
#include "UpdaterFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray routeOf(const QString &path)
{
    return "/update/" + path.toUtf8();
}

QByteArray contentOf(const QString &path)
{
    QFile file(QStringLiteral("temp/") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Writes down, in order, what the download says, and whether it said it
// runs as each file and the whole download ended.
class DownloadLog : public QObject
{
public:
    explicit DownloadLog(UpdateDownload &download)
    {
        const auto noteRunning = [this, &download] { running << download.isRunning(); };
        connect(&download, &UpdateDownload::fileStarted, this, [this](const QString &path, int number, int count) {
            lines << QStringLiteral("start %1 %2/%3").arg(path).arg(number).arg(count);
            current = path;
        });
        connect(&download, &UpdateDownload::progress, this,
                [this](qint64 bytesRead, qint64 totalBytes) { shown[current] = {bytesRead, totalBytes}; });
        connect(&download, &UpdateDownload::fileFetched, this, noteRunning);
        connect(&download, &UpdateDownload::fileFetched, this,
                [this](int fetched, int count) { lines << QStringLiteral("fetched %1/%2").arg(fetched).arg(count); });
        connect(&download, &UpdateDownload::fetched, this, noteRunning);
        connect(&download, &UpdateDownload::fetched, this, [this] { lines << QStringLiteral("done"); });
        connect(&download, &UpdateDownload::failed, this, noteRunning);
        connect(&download, &UpdateDownload::failed, this, [this](const QString &text, bool retryable) {
            lines << (retryable ? QStringLiteral("failed, retryable") : QStringLiteral("failed"));
            failure = text;
        });
    }

    bool ended() const
    {
        return !lines.isEmpty() && (lines.last() == QLatin1String("done") || lines.last().startsWith(QLatin1String("failed")));
    }

    QStringList lines;
    // At each end told.
    QList<bool> running;
    QString failure;
    // The last progress shown of each file: bytes read, and of how many.
    QHash<QString, QPair<qint64, qint64>> shown;

private:
    QString current;
};

// A program folder, a server with the update's files beside its list, and a
// download of them into "temp".
struct Bench
{
    Bench()
        : download(&manager, QStringLiteral("temp"), server.url(QStringLiteral("/update/list")).toString())
        , log(download)
    {
        // Not what the disk of the machine happens to have free.
        UpdateLimits::setDiskFree(qint64(1) << 32);
    }

    ~Bench()
    {
        UpdateLimits::setDiskFree(0);
        UpdateLimits::setSizeLimits(0, 0, 0);
    }

    void serve(const QString &path, const QByteArray &content)
    {
        server.setRoute(routeOf(path), CannedReply::ok(content, "application/octet-stream"));
    }

    bool run(const QStringList &files)
    {
        download.setFiles(files);
        return resume();
    }

    // Fetches the files with the script's answer dropped: the download
    // stops there, to be started again.
    bool runToADroppedScript(const QStringList &files)
    {
        server.setRoute(routeOf(QStringLiteral("update.sh")), CannedReply::dropped());
        return run(files) && log.lines.last() == QLatin1String("failed, retryable");
    }

    bool resume()
    {
        log.lines.clear();
        log.running.clear();
        server.clearRequests();
        if (!download.prepare())
            return false;
        download.start();
        return QTest::qWaitFor([&] { return log.ended(); }, 20000);
    }

    QStringList requested() const
    {
        QStringList paths;
        for (const RecordedRequest &request : server.requests())
            paths << QString::fromUtf8(request.target.mid(int(qstrlen("/update/"))));
        return paths;
    }

    UpdaterFolder folder;
    // Before the download: it lets go of its request as it goes.
    QNetworkAccessManager manager;
    CannedHttpServer server;
    // Before the download, which takes the server's address.
    bool listening = server.listen();
    UpdateDownload download;
    DownloadLog log;
};

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT

private slots:
    void fetchesEveryFileAndSaysSoInOrder();
    void failureStopsThereAndStartGoesOnThere_data();
    void failureStopsThereAndStartGoesOnThere();
    void eachUpdateHasABoundOfItsOwn();
    void retryCountsWhatTheDiskHoldsAlready();
    void diskTellsAFullDiskFromAFailure_data();
    void diskTellsAFullDiskFromAFailure();
};

void TestUpdateDownload::fetchesEveryFileAndSaysSoInOrder()
{
    Bench bench;
    QVERIFY(bench.listening);
    bench.serve(QStringLiteral("a.txt"), "first");
    bench.serve(QStringLiteral("sub/b.txt"), "second");
    bench.serve(QStringLiteral("update.sh"), "script");
    QVERIFY(bench.run({QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"), QStringLiteral("update.sh")}));
    QCOMPARE(bench.log.lines, (QStringList{QStringLiteral("start a.txt 1/3"), QStringLiteral("fetched 1/3"),
                                           QStringLiteral("start sub/b.txt 2/3"), QStringLiteral("fetched 2/3"),
                                           QStringLiteral("start update.sh 3/3"), QStringLiteral("fetched 3/3"),
                                           QStringLiteral("done")}));
    // Running from file to file, and no more while its end is told.
    QCOMPARE(bench.log.running, (QList<bool>{true, true, true, false}));
    QCOMPARE(contentOf(QStringLiteral("a.txt")), QByteArray("first"));
    QCOMPARE(contentOf(QStringLiteral("sub/b.txt")), QByteArray("second"));
    QCOMPARE(contentOf(QStringLiteral("update.sh")), QByteArray("script"));
    using Shown = QPair<qint64, qint64>;
    QCOMPARE(bench.log.shown.value(QStringLiteral("a.txt")), Shown(5, 5));
    QCOMPARE(bench.log.shown.value(QStringLiteral("sub/b.txt")), Shown(6, 6));
    //QVERIFY(!bench.download.isRunning());
    // Nothing more comes of it once it said it is done.
    const QStringList said = bench.log.lines;
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(bench.log.lines, said);
}

void TestUpdateDownload::failureStopsThereAndStartGoesOnThere_data()
{
    QTest::addColumn<CannedReply>("answer");
    CannedReply cut = CannedReply::ok("only part", "application/octet-stream");
    cut.contentLength = 100;
    QTest::newRow("missing") << CannedReply::error(404, "Not Found", "<html>gone</html>");
    QTest::newRow("cut short") << cut;
    QTest::newRow("dropped") << CannedReply::dropped();
}

void TestUpdateDownload::failureStopsThereAndStartGoesOnThere()
{
    QFETCH(CannedReply, answer);
    Bench bench;
    QVERIFY(bench.listening);
    bench.serve(QStringLiteral("a.txt"), "first");
    bench.server.setRoute(routeOf(QStringLiteral("b.txt")), answer);
    bench.serve(QStringLiteral("update.sh"), "script");
    const QStringList files = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("update.sh")};
    QVERIFY(bench.run(files));
    QCOMPARE(bench.log.lines, (QStringList{QStringLiteral("start a.txt 1/3"), QStringLiteral("fetched 1/3"),
                                           QStringLiteral("start b.txt 2/3"), QStringLiteral("failed, retryable")}));
    QCOMPARE(bench.log.running, (QList<bool>{true, false}));
    QVERIFY2(bench.log.failure.contains(QStringLiteral("b.txt")) || bench.log.failure.contains(QStringLiteral("错误")),
             qPrintable(bench.log.failure));
    // Stopped where it failed: nothing of that file is kept, nothing more asked.
    QVERIFY(!QFile::exists(QStringLiteral("temp/b.txt")));
    // The body of an error answer is no part of the file: none of it shows.
    if (QByteArray(QTest::currentDataTag()) == "missing")
        QVERIFY(!bench.log.shown.contains(QStringLiteral("b.txt")));
    // Qt asks once more for an answer dropped before its first byte.
    QStringList asked = bench.requested();
    asked.removeDuplicates();
    QCOMPARE(asked, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    //QVERIFY(!bench.download.isRunning());

    // Started again, it goes on with the file that failed.
    bench.serve(QStringLiteral("b.txt"), "second");
    QVERIFY(bench.resume());
    QCOMPARE(bench.requested(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("update.sh")}));
    QCOMPARE(bench.log.lines, (QStringList{QStringLiteral("start b.txt 2/3"), QStringLiteral("fetched 2/3"),
                                           QStringLiteral("start update.sh 3/3"), QStringLiteral("fetched 3/3"),
                                           QStringLiteral("done")}));
    QCOMPARE(contentOf(QStringLiteral("a.txt")), QByteArray("first"));
    QCOMPARE(contentOf(QStringLiteral("b.txt")), QByteArray("second"));
}

void TestUpdateDownload::eachUpdateHasABoundOfItsOwn()
{
    Bench bench;
    QVERIFY(bench.listening);
    // Room for one update of 70 bytes, not for two.
    UpdateLimits::setSizeLimits(0, 0, 100);
    bench.serve(QStringLiteral("a.txt"), QByteArray(60, 'a'));
    bench.serve(QStringLiteral("c.txt"), QByteArray(60, 'c'));
    bench.serve(QStringLiteral("update.sh"), QByteArray(10, 's'));
    QVERIFY(bench.run({QStringLiteral("a.txt"), QStringLiteral("update.sh")}));
    QCOMPARE(bench.log.lines.last(), QStringLiteral("done"));
    // A new update counts only its own files.
    QVERIFY(bench.run({QStringLiteral("c.txt"), QStringLiteral("update.sh")}));
    QCOMPARE(bench.log.lines.last(), QStringLiteral("done"));
    QCOMPARE(contentOf(QStringLiteral("c.txt")), QByteArray(60, 'c'));
    // Within one update the bound holds across a retry: what was fetched
    // before the failure still counts.
    QVERIFY(bench.runToADroppedScript({QStringLiteral("a.txt"), QStringLiteral("update.sh")}));
    bench.serve(QStringLiteral("update.sh"), QByteArray(50, 's'));
    QVERIFY(bench.resume());
    QCOMPARE(bench.log.lines.last(), QStringLiteral("failed"));
    QVERIFY2(bench.log.failure.contains(QStringLiteral("上限")), qPrintable(bench.log.failure));
    QVERIFY(!QFile::exists(QStringLiteral("temp/update.sh")));
}

void TestUpdateDownload::retryCountsWhatTheDiskHoldsAlready()
{
    Bench bench;
    QVERIFY(bench.listening);
    // The disk has room for 100 bytes past what the update leaves free, as
    // it had before the first try: what that try fetched is on it already,
    // and counts as the update's own.
    UpdateLimits::setDiskFree(UpdateLimits::diskReserve() + 100);
    bench.serve(QStringLiteral("a.txt"), QByteArray(60, 'a'));
    QVERIFY(bench.runToADroppedScript({QStringLiteral("a.txt"), QStringLiteral("update.sh")}));
    bench.serve(QStringLiteral("update.sh"), QByteArray(90, 's'));
    QVERIFY(bench.resume());
    QCOMPARE(bench.log.lines.last(), QStringLiteral("done"));
    QCOMPARE(contentOf(QStringLiteral("update.sh")), QByteArray(90, 's'));
}

void TestUpdateDownload::diskTellsAFullDiskFromAFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("outcome");

    QTest::newRow("room for it") << QString() << true << int(DownloadDisk::Written);
    // Every write there fails for want of room, on a device that has some.
    QTest::newRow("no room") << QStringLiteral("/dev/full") << true << int(DownloadDisk::Full);
    QTest::newRow("not open for writing") << QString() << false << int(DownloadDisk::Failed);
}

// The file's own disk: a write the system refuses for want of room is told
// as a full disk, whatever room the disk shows by then; any other failure
// as a failure.
void TestUpdateDownload::diskTellsAFullDiskFromAFailure()
{
    QFETCH(QString, path);
    QFETCH(bool, writable);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("piece"));
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
    } else if (!QFileInfo::exists(path)) {
        QSKIP("no /dev/full here");
    }
    QFile file(path);
    QVERIFY(file.open(writable ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    QCOMPARE(int(DownloadDisk::current().write(file, QByteArray(4096, 'x'))), outcome);
}

QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
