// The updater from the check to the hand-over, against a scripted HTTP
// server on loopback: what is fetched, what is written where, what the user
// is told, and when the program ends.
#include "CannedHttpServer.h"
#include "DownloadDisk.h"
#include "DownloadFolder.h"
#include "EndlessHttpServer.h"
#include "FakeTrainer.h"
#include "FloodHttpServer.h"
#include "MainWindow.h"
#include "MessageLog.h"
#include "PeakMemory.h"
#include "ProgramConfig.h"
#include "RecordingProxy.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "UpdateLimits.h"
#include "UpdaterFolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCodec>
#include <QtTest>

#include <csignal>
#include <optional>

namespace {

// Name under which every served list records the script. Road::serve always lists it last with
// stamp "1", and the tests expect it to move from temp to the program folder and run there.
const QString script = QStringLiteral("update.sh");
// Run from the program folder, it leaves a note of where it ran.
const QByteArray scriptBody = "printf 'ran in %s' \"$(pwd)\" > handover.marker\n";

// One file the server lists and serves. Its path is relative and is used three ways: in the list
// record, in the request route and under temp on disk. The content is served as the body and its
// SHA-256 goes into the record. The stamp is compared with the local list's stamp for the same
// path.
struct ServedFile
{
    QString path;
    QByteArray content;
    // Written before the first '|' of the record. A stamp that differs from the local list's makes
    // the file count as new. For example, "3" for a.txt against a local "2|a.txt" is fetched,
    // while "7" against "7|same.txt" is not.
    QString stamp;
};

// Lowercase hex SHA-256, 64 characters, as the list's third field carries it. The tests also hash
// other text with it to list a hash the served body cannot match.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The request path of a listed file, as a client sends it.
QByteArray routeOf(const QString &path)
{
    // Builds the route a client sends for a listed path. Example: "a/b/c.txt" gives
    // "/update/a/b/c.txt", and "<b>f3.dat" gives "/update/%3Cb%3Ef3.dat". requestedPaths decodes
    // the targets back, so tests compare them with the plain names.
    QByteArray route = "/update";
    // Encoding part by part keeps the '/' between folders as it is. Encoding the whole path at
    // once would turn each '/' into %2F and yield a route that is never requested.
    for (const QString &part : path.split(QLatin1Char('/')))
        route += '/' + QUrl::toPercentEncoding(part);
    return route;
}

// The list and some file contents are GBK bytes, so each Chinese character takes two bytes.
// listCharacterSplitOverTwoReadsIsDecodedWhole relies on this to cut inside one character.
QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// Looks a widget of the window up by its object name, searching children recursively. It returns
// null when no child of that type has that name.
template<typename T>
T *child(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Shorthand for the window's buttons, such as "btnCheck" and "btnUpdate", whose enabled state
// tells an offer from a failure.
QPushButton *button(const QWidget &window, const char *name)
{
    return child<QPushButton>(window, name);
}

// The current text of the window's tip label. Failures show there wrapped by redTip; progress
// shows as plain text.
QString tipOf(const QWidget &window)
{
    return child<QLabel>(window, "labelTip")->text();
}

// Wraps text in the red font markup the window uses for found updates and failures. The tests
// compare whole tip strings, so the markup must match exactly.
QString redTip(const QString &text)
{
    return QStringLiteral("<font color='red'>") + text + QStringLiteral("</font>");
}

// The tip shown once a check finds new files, whether in manual mode or when automatic mode brings
// the window up.
const QString foundTip = redTip(QStringLiteral("检测到有新的版本，要升级到新版本请点击[确认更新]按钮！"));

// Tail of the box text for a file that came out short or could not be written. The tests put "文件"
// and the listed path in front of it.
const QString shortFileTail = QStringLiteral(
    "下载失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。");

// Head of every network failure's box text. It ends right after the label for the error, so a test
// either checks that more text follows or compares it plus the reason of the limit that ended the
// call.
const QString networkErrorHead = QStringLiteral(
    "网络错误，升级失败，可能是网络问题！\n如果已经联网，请再次重试，若问题仍然存在，请您检查以下情况：\n"
    "可能是防火墙、防病毒、防木马等软件阻止联网，请暂时关闭它们。\n如果使用代理服务器，请检查代理服务器设置。\n错误：");

// A disk that takes only so many more bytes, installed for its lifetime:
// the part of a piece that fits is written, and the piece fails as a full
// disk fails it.
class FillingDisk : public DownloadDisk
{
public:
    // Becomes the disk that every download write goes through for as long as the object lives. The
    // tests hold it in std::optional, so reset() makes room again before a retry.
    explicit FillingDisk(qint64 room)
        : m_room(room)
    {
        // Installed in the constructor, so writes already in flight meet the limited room as soon
        // as the test creates the object, after the check.
        install(this);
    }

    ~FillingDisk() override
    {
        // Uninstalling on destruction puts the ordinary disk back. Otherwise a later retry or test
        // would still meet the full disk.
        install(nullptr);
    }

    // Writes what fits of the piece and reports the outcome. Example: with room 3999 and a
    // 4000-byte piece, 3999 bytes are written, room drops to 0 and Full is returned. The next
    // piece then fits 0 bytes and is Full again.
    Outcome write(QFile &file, const QByteArray &data) override
    {
        const qint64 fits = qMin<qint64>(m_room, data.size());
        // Only the part that fits reaches the file, so the partial file on disk holds exactly what
        // the disk took.
        const qint64 written = file.write(data.constData(), fits);
        const bool flushed = file.flush();
        // qMax keeps a failed write's -1 from adding room back.
        m_room -= qMax<qint64>(written, 0);
        // Checked before the write result, so a piece cut short by the room reports Full even when
        // the bytes that fit were written.
        if (fits < data.size())
            return Full;
        // A piece that fitted whole counts as Written only if every byte went out and the flush
        // succeeded. Either lapse gives Failed.
        return written == data.size() && flushed ? Written : Failed;
    }

private:
    // Bytes the disk still takes. It only shrinks and never goes below 0, because the write is
    // capped at it.
    qint64 m_room;
};

// A program folder with "update.ini" pointing at a canned server that
// serves an update list ("stamp|path|SHA-256" in GBK) and its files.
class Road
{
public:
    // Starts the canned server and writes an "update.ini" that points at its list URL. serve()
    // then fills in the routes, which can change between steps of a test.
    Road()
    {
        // Kept rather than asserted here, because a constructor cannot use QVERIFY. Tests that
        // care check road.listening.
        listening = server.listen();
        folder.writeUpdateIni(server.url(QStringLiteral("/update/list")).toString());
    }

    // Serves the files and the list naming them, update.sh last.
    void serve(const QList<ServedFile> &files, const QByteArray &scriptContent = scriptBody,
               const QString &listedScriptHash = QString())
    {
        // Builds one record per file: stamp, path and hash separated by '|'. Records are joined by
        // the U+001E separator. Example: {"a.txt", "a", "2"} gives "2|a.txt|" plus sha256("a"),
        // followed by the script's record "1|update.sh|" plus its hash.
        QStringList records;
        for (const ServedFile &file : files) {
            records << file.stamp + QLatin1Char('|') + file.path + QLatin1Char('|') + sha256(file.content);
            // Each listed file is served under its encoded route. A test may set the route again
            // afterwards to serve a short, held, missing or unannounced answer.
            server.setRoute(routeOf(file.path), CannedReply::ok(file.content, "application/octet-stream"));
        }
        // A null listedScriptHash lists the script's real hash. An empty, non-null QString lists
        // "1|update.sh|" with nothing after the bar. Any other string, such as the hash of another
        // script, lists a hash that cannot match what is served.
        records << QStringLiteral("1|") + script + QLatin1Char('|')
                       + (listedScriptHash.isNull() ? sha256(scriptContent) : listedScriptHash);
        server.setRoute(routeOf(script), CannedReply::ok(scriptContent, "text/plain"));
        // Set last, after every file route exists. The charset in the Content-Type names the GBK
        // encoding the records were converted to.
        server.setRoute("/update/list", CannedReply::ok(gbk(records.join(QChar(0x1E))), "text/plain; charset=gbk"));
    }

    // The paths the server was asked for, in the order received and decoded back to text. The
    // list's own request comes first. clearRequests() empties this so a retry's requests can be
    // compared alone.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest &request : server.requests())
            paths << QString::fromUtf8(QByteArray::fromPercentEncoding(request.target));
        return paths;
    }

    UpdaterFolder folder;
    CannedHttpServer server;
    bool listening = false;
};

// Checks in manual mode and waits until the update is offered.
bool checkAndWaitForOffer(MainWindow &window)
{
    // Clicks "check" and waits up to 20 s for idle state 0 with no request out. A failed check
    // reaches that state too, so the enabled "btnUpdate" is what makes the result true.
    button(window, "btnCheck")->click();
    return QTest::qWaitFor([&] { return window.currentState() == 0 && !window.isRequestOut(); }, 20000)
        && button(window, "btnUpdate")->isEnabled();
}

// Checks, and confirms the update offered with "是": the download starts.
bool startDownload(MainWindow &window, ScriptedPrompter &prompter)
{
    // Returns as soon as the click is made, without waiting. The caller then waits for whichever
    // request or bar it is watching.
    if (!checkAndWaitForOffer(window))
        return false;
    // Queued before the click, because the question box comes up inside the click itself. The
    // manual test sees it counted right after click() returns.
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    return true;
}

// Confirms the offered update ("是", then "确定" on the box that follows)
// and waits for that box: the download of a file failed.
bool confirmUntilAFileFails(MainWindow &window, ScriptedPrompter &prompter)
{
    // Counted before the click so that only the boxes of this attempt are compared. The retries in
    // some tests run after earlier boxes.
    const int before = prompter.messages().size();
    prompter.answer(Prompter::yesText);
    // The answer for the failure's box is queued as well, because that box also has to be
    // dismissed for the download to end.
    prompter.answer(Prompter::okText);
    button(window, "btnUpdate")->click();
    // Waits for two new boxes, the question and the failure, then requires exactly two. A third
    // box, such as a second failure, makes this false.
    return QTest::qWaitFor([&] { return prompter.messages().size() >= before + 2; }, 20000)
        && prompter.messages().size() == before + 2;
}

// Small bounds, so that a hostile server is met within a second or two.
void setSmallLimits()
{
    // A 400 ms silence timeout and 1500 ms call timeouts. The hostile rows are built around these:
    // a byte every 50 ms never reaches the silence timeout, so only the whole call's timeout can
    // end it.
    UpdateLimits::setSilenceTimeout(400);
    UpdateLimits::setCallTimeouts(1500, 1500);
    // 256 KiB is the second limit, the per-file cap that fastDownloadStopsAtTheFileCap sets alone.
    // The third is the whole update's cap and is left at 0 here.
    UpdateLimits::setSizeLimits(256 * 1024, 256 * 1024, 0);
}

// The heads and pieces of the hostile answers: a body that never ends, one
// byte now and then (never silent for long), a length past the limit.
void addHostileRows(const QString &prefix, const QByteArray &piece, const QString &tooLarge, const QString &tooLong)
{
    // No Content-Length and "Connection: close", so the body has no announced end. Only a size
    // limit or a timeout can stop it.
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // The whole piece every 2 ms. The client keeps receiving, so it is the size limit that ends
    // the call, and tooLarge is the reason.
    QTest::newRow(qPrintable(prefix + QStringLiteral("endless"))) << endless << piece << 2 << tooLarge;
    // One byte every 50 ms. Never silent for 400 ms, and only about 30 bytes in 1.5 s, so no size
    // limit is met and the whole-call timeout gives tooLong.
    QTest::newRow(qPrintable(prefix + QStringLiteral("one byte at a time"))) << endless << QByteArray(1, piece.at(0)) << 50 << tooLong;
    // 1073741824 is 1 GiB announced, far past the 256 KiB limit. The body only trickles one byte
    // every 200 ms, so the announced length alone must fail the call.
    QTest::newRow(qPrintable(prefix + QStringLiteral("announced too large")))
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1073741824\r\n\r\n")
        << QByteArray(1, piece.at(0)) << 200 << tooLarge;
}

// The reason a download box ends with when a size limit stopped a file.
const QString tooLargeReason = QStringLiteral("文件超过了允许的大小");

// The bytes of the files under a folder.
qint64 bytesUnder(const QString &folder)
{
    // Sums the sizes of the files under the folder, hidden ones included, without following
    // symlinks. A folder that does not exist gives 0.
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// A scripted prompter that also keeps the most the download folder held:
// looked at every millisecond and whenever a box comes up (a failure's box
// comes before the partial file goes).
class WatchingPrompter : public ScriptedPrompter
{
public:
    // Looks at the folder every millisecond while the event loop runs, and before every box. The
    // test can then assert the peak never went past a bound, even if the file is removed later.
    explicit WatchingPrompter(const QString &folder)
        : m_folder(folder)
    {
        // The lambda has no receiver object, so it lives as long as the timer, which is a member
        // destroyed with the prompter.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(1);
    }

    // The largest total seen so far. It never goes down, so it still holds the partial file's size
    // after that file is removed.
    qint64 most() const
    {
        return m_most;
    }

    int showMessage(const Message &message) override
    {
        // Looked at first, because a failure's box comes up while the partial file is still there.
        // Sampling here captures its size even between timer ticks.
        look();
        return ScriptedPrompter::showMessage(message);
    }

private:
    void look()
    {
        // Keeps the running maximum of bytesUnder. Each call walks the whole folder, so the 1 ms
        // timer's cost grows with the files under it.
        m_most = qMax(m_most, bytesUnder(m_folder));
    }

    QString m_folder;
    QTimer m_timer;
    qint64 m_most = 0;
};

// The list of a flood server: one file "big.dat" and the script.
void serveListOfOneFile(FloodHttpServer &server)
{
    // Lists "big.dat" with stamp 2 and no hash, then the script with its real hash. Content-Length
    // is the size of the GBK bytes, not of the QString.
    const QByteArray list = gbk(QStringLiteral("2|big.dat") + QChar(0x1E) + QStringLiteral("1|update.sh|") + sha256(scriptBody));
    server.setAnswer("/update/list",
                     "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(list.size())
                         + "\r\nConnection: close\r\n\r\n",
                     list);
}

// Five files "f1.dat" to "f5.dat", all with stamp "2". File i is 1000 + i bytes of the digit i, so
// f3.dat is 1003 bytes of '3' and f2.dat is 1002 bytes of '2'.
QList<ServedFile> fiveFiles()
{
    QList<ServedFile> files;
    for (int i = 1; i <= 5; ++i)
        files << ServedFile{QStringLiteral("f%1.dat").arg(i), QByteArray(1000 + i, char('0' + i)), QStringLiteral("2")};
    return files;
}

} // namespace

// Each slot runs the updater's window against a scripted server. It asserts on boxes, tips,
// buttons, requested paths and files under the program folder.
class TestUpdateRoad : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void manualUpdateStopsTheTrainerAndHandsOver();
    void scriptWithoutMatchingHashIsNotRun();
    void scriptThatCannotTakeItsPlaceIsNotRun_data();
    void scriptThatCannotTakeItsPlaceIsNotRun();
    void plainListWithoutHashesCompletesTheUpdate();
    void unsafeListIsRefusedAsSuch_data();
    void unsafeListIsRefusedAsSuch();
    void shortFileStopsAndTheRetryResumesThere();
    void filesWithoutContentLengthPass();
    void missingFileIsANetworkError();
    void unwritableFileFails_data();
    void unwritableFileFails();
    void nothingIsWrittenThroughALink_data();
    void nothingIsWrittenThroughALink();
    void fileInTheDownloadFolderPlaceIsNamed();
    void closeRemovesOnlyOwnDownloads_data();
    void closeRemovesOnlyOwnDownloads();
    void silentDownloadFails();
    void listCharacterSplitOverTwoReadsIsDecodedWhole();
    void listNotFoundFailsTheCheck();
    void closingMidDownload_data();
    void closingMidDownload();
    void closingAfterTheWorkFailedAsksNothing_data();
    void closingAfterTheWorkFailedAsksNothing();
    void automaticModeWithNothingNewEndsUnseen();
    void automaticModeShowsAnUpdate();
    void listGoesThroughTheConfiguredProxy_data();
    void listGoesThroughTheConfiguredProxy();
    void hostileListFailsTheCheck_data();
    void hostileListFailsTheCheck();
    void hostileDownloadFailsAndLeavesNothing_data();
    void hostileDownloadFailsAndLeavesNothing();
    void requestsAskForNoCompression();
    void fastDownloadStopsAtTheFileCap_data();
    void fastDownloadStopsAtTheFileCap();
    void wholeUpdateIsBounded_data();
    void wholeUpdateIsBounded();
    void fullDiskIsToldBeforeTheTrainerStops();
    void unusableNameIsNamed_data();
    void unusableNameIsNamed();
    void failedDownloadNeverShowsAFullBar_data();
    void failedDownloadNeverShowsAFullBar();
    void givingUpClosesTheConnection_data();
    void givingUpClosesTheConnection();
    void diskFilledDuringTheDownloadIsNamed();
    void offerInstalledMeanwhileIsGone();
    void barsShowTheFileBeingFetched_data();
    void barsShowTheFileBeingFetched();
};

// Runs after every test function and data row. UpdateLimits is global, so the small timeouts, caps
// and disk figures one test sets would otherwise hold for the next.
void TestUpdateRoad::cleanup()
{
    // Zero is the setting every test starts from. The tests that need a limit set it themselves,
    // often only after the check so the list is not bound by it.
    UpdateLimits::setSilenceTimeout(0);
    UpdateLimits::setCallTimeouts(0, 0);
    UpdateLimits::setSizeLimits(0, 0, 0);
    UpdateLimits::setDiskReserve(0);
    UpdateLimits::setDiskFree(0);
}

void TestUpdateRoad::manualUpdateStopsTheTrainerAndHandsOver()
{
    Road road;
    QVERIFY(road.listening);
    // Against the local list at the next step: c.txt 3 vs 2 and the trainer 5 vs 4 are newer, the
    // Chinese-named file is absent locally, and same.txt 7 vs 7 is unchanged. That gives three
    // fetches plus the script.
    const QList<ServedFile> files = {
        {QStringLiteral("a/b/c.txt"), "new c", QStringLiteral("3")},
        {QStringLiteral("资料/说明.txt"), gbk(QStringLiteral("说明")), QStringLiteral("1")},
        {QStringLiteral("same.txt"), "unchanged", QStringLiteral("7")},
        {QStringLiteral("Redudade"), "new trainer", QStringLiteral("5")},
    };
    road.serve(files);
    // The local list lacks the Chinese-named file and has older stamps.
    QVERIFY(road.folder.writeLocalList({"2|a/b/c.txt", "7|same.txt", "4|Redudade", "1|update.sh"}));
    // A copy left by an earlier run is replaced, not appended to.
    QVERIFY(QDir(road.folder.path()).mkpath(QStringLiteral("temp/a/b")));
    // The leftover is longer than the new content. The later exact comparison with "new c" proves
    // the copy was truncated rather than written over in place.
    QVERIFY(writeFile(road.folder.filePath(QStringLiteral("temp/a/b/c.txt")), "an older and longer c"));

    // Puts a fake trainer program into the program folder under the name the updater stops. It is
    // then started with that folder as its working directory.
    const QString trainerProgram = FakeTrainer::install(road.folder.path(), QStringLiteral("Redudade"));
    FakeTrainer trainer;
    QVERIFY(trainer.start(trainerProgram, road.folder.path()));

    ScriptedPrompter prompter;
    // Manual mode shows the window at once and waits for the "check" click. The "check" mode used
    // later stays hidden until an update is found.
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(window.isVisible());
    QVERIFY(checkAndWaitForOffer(window));
    QCOMPARE(tipOf(window), foundTip);
    // While an offer stands, "check" is disabled and only "确认更新" goes on.
    QVERIFY(!button(window, "btnCheck")->isEnabled());
    // Three changed files and the script after them.
    QCOMPARE(child<QProgressBar>(window, "progressBarTotal")->maximum(), 4);
    QVERIFY(prompter.messages().isEmpty());

    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    // The question was shown during the click itself, before any file was requested.
    QCOMPARE(prompter.messages().size(), 1);
    const Prompter::Message question = prompter.messages().first();
    QCOMPARE(question.title, QStringLiteral("提示"));
    QVERIFY(question.text.startsWith(QStringLiteral("慧眸达速读记忆训练系统将被强行退出，")));
    QVERIFY(question.text.endsWith(QStringLiteral("\n开始进行更新吗？")));
    QCOMPARE(question.buttons, (QStringList{Prompter::yesText, Prompter::noText}));
    // Index 0 in the buttons above, so "是" is the default.
    QCOMPARE(question.defaultButton, 0);
    // The trainer was stopped before the first file was asked for.
    QVERIFY(trainer.process().waitForFinished(10000));
    // The fake trainer's exit code equals SIGTERM's number, which tells a stop by the updater from
    // any other end.
    QCOMPARE(trainer.process().exitCode(), int(SIGTERM));

    // The program ends with code 0 after the script is handed over, and no further box is shown.
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(prompter.messages().size(), 1);
    // List first, then the changed files in list order, and the script last. same.txt is absent
    // because its stamp matched.
    QCOMPARE(road.requestedPaths(), (QStringList{QStringLiteral("/update/list"), QStringLiteral("/update/a/b/c.txt"),
                                                 QStringLiteral("/update/资料/说明.txt"), QStringLiteral("/update/Redudade"),
                                                 QStringLiteral("/update/update.sh")}));
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/a/b/c.txt"))), QByteArray("new c"));
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/资料/说明.txt"))), gbk(QStringLiteral("说明")));
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/Redudade"))), QByteArray("new trainer"));
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/same.txt"))));
    // The script moved to the program folder and ran there.
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/update.sh"))));
    QCOMPARE(readFile(road.folder.filePath(script)), scriptBody);
    // Waited for with QTRY because the script runs as a separate process after the updater hands
    // over.
    QTRY_VERIFY(!readFile(road.folder.filePath(QStringLiteral("handover.marker"))).isEmpty());
    // The script's pwd prints a resolved path. The canonical path of the program folder is
    // compared, since a temporary folder may sit behind a symlink.
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("handover.marker"))),
             "ran in " + QDir(road.folder.path()).canonicalPath().toUtf8());
    QCOMPARE(child<QProgressBar>(window, "progressBarTotal")->value(), 4);
    // The updater writes no "config.ini" of its own into the program folder along this path.
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("config.ini"))));
}

void TestUpdateRoad::scriptWithoutMatchingHashIsNotRun()
{
    Road road;
    // The listed hash is that of another script text, so the served script cannot verify.
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}}, scriptBody, sha256("echo something else\n"));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));

    QVERIFY(confirmUntilAFileFails(window, prompter));
    const Prompter::Message box = prompter.messages().last();
    QCOMPARE(box.title, QStringLiteral("温馨提示"));
    QCOMPARE(box.text, QStringLiteral("升级更新出现异常，无法完成新版本升级。请重试！"));
    QCOMPARE(window.currentState(), 0);
    QVERIFY(button(window, "btnCheck")->isEnabled());
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    // The tip still names the script's download. The failure shows in the box, not in the tip.
    QCOMPARE(tipOf(window), QStringLiteral("正在下载文件 update.sh，请稍候……"));
    // Neither the program folder nor temp keeps the script that failed its hash, and nothing ran.
    QVERIFY(!QFile::exists(road.folder.filePath(script)));
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/update.sh"))));
    // The file fetched before the script stays in temp.
    QVERIFY(QFile::exists(road.folder.filePath(QStringLiteral("temp/a.txt"))));
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
    // The prompter counted nothing beyond the boxes it had answers queued for.
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void TestUpdateRoad::scriptThatCannotTakeItsPlaceIsNotRun_data()
{
    QTest::addColumn<QString>("listedHash");
    // A null QString: serve lists the script's real hash.
    QTest::newRow("listed with its hash") << QString();
    // An empty, non-null string: the record ends at "update.sh|" with no hash.
    QTest::newRow("listed without a hash") << QStringLiteral("");
}

// A folder stands where the script goes: it cannot be put there, and the
// update says it failed rather than end as if the script ran.
void TestUpdateRoad::scriptThatCannotTakeItsPlaceIsNotRun()
{
    // Both rows must fail the same way. Whether the script was checked by hash or not, it cannot
    // be put where a folder stands.
    QFETCH(QString, listedHash);

    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}}, scriptBody, listedHash);
    // A folder named like the script in the program folder blocks the move from temp.
    QVERIFY(QDir(road.folder.path()).mkdir(script));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));

    QVERIFY(confirmUntilAFileFails(window, prompter));
    QCOMPARE(prompter.messages().last().text, QStringLiteral("升级更新出现异常，无法完成新版本升级。请重试！"));
    QCOMPARE(window.currentState(), 0);
    QVERIFY(button(window, "btnCheck")->isEnabled());
    // The folder in the way is left as it was.
    QVERIFY(QFileInfo(road.folder.filePath(script)).isDir());
    // What was downloaded stays until the window closes.
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/update.sh"))), scriptBody);
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void TestUpdateRoad::plainListWithoutHashesCompletesTheUpdate()
{
    Road road;
    // serve({}) sets the script's route and a list, and the list route is then replaced. Only the
    // script route it set is still used.
    road.serve({});
    // The list's own format: "stamp|path", nothing more.
    road.server.setRoute(routeOf(QStringLiteral("a.txt")), CannedReply::ok("a", "application/octet-stream"));
    // Records without a third field. With no hashes to check, the update still runs through to the
    // hand-over.
    road.server.setRoute("/update/list", CannedReply::ok(gbk(QStringLiteral("2|a.txt") + QChar(0x1E)
                                                              + QStringLiteral("1|update.sh")),
                                                         "text/plain; charset=gbk"));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/a.txt"))), QByteArray("a"));
    QTRY_VERIFY(QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
    // Only the question: the plain list brings no warning box.
    QCOMPARE(prompter.messages().size(), 1);
}

void TestUpdateRoad::unsafeListIsRefusedAsSuch_data()
{
    QTest::addColumn<QString>("path");
    // A path climbing out of the program folder.
    QTest::newRow("parent") << QStringLiteral("../evil.sh");
    // A path that starts at the root.
    QTest::newRow("absolute") << QStringLiteral("/etc/evil");
}

void TestUpdateRoad::unsafeListIsRefusedAsSuch()
{
    QFETCH(QString, path);
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}});
    // The bad record sits between two good ones, so the whole list is refused and not just that
    // entry skipped.
    road.server.setRoute("/update/list", CannedReply::ok(gbk(QStringLiteral("2|a.txt") + QChar(0x1E) + QStringLiteral("2|")
                                                              + path + QChar(0x1E) + QStringLiteral("1|update.sh")),
                                                         "text/plain; charset=gbk"));
    ScriptedPrompter prompter;
    // Queued before the window exists. The refusal's box comes up during the check, with no offer
    // before it.
    prompter.answer(Prompter::okText);
    MainWindow window(QStringLiteral("manual"));
    // The offending path is in the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("update list refused.*")
                                                          + QRegularExpression::escape(path)));
    button(window, "btnCheck")->click();
    QTRY_COMPARE(prompter.messages().size(), 1);
    const QString text = prompter.messages().first().text;
    // The text names the update list and the refusal, and does not speak of the network.
    QVERIFY2(text.contains(QStringLiteral("更新列表")) && text.contains(QStringLiteral("拒绝")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("网络")));
    // The same text is in the tip, red and unescaped.
    QCOMPARE(tipOf(window), redTip(text));
    QVERIFY(button(window, "btnCheck")->isEnabled());
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    // The refusal came before any file was requested, a.txt included.
    QCOMPARE(road.requestedPaths(), QStringList{QStringLiteral("/update/list")});
}

void TestUpdateRoad::shortFileStopsAndTheRetryResumesThere()
{
    Road road;
    QList<ServedFile> files = fiveFiles();
    // A name with markup reaches the box and the tip as it stands.
    files[2].path = QStringLiteral("<b>f3.dat");
    road.serve(files);
    // The third file's answer announces more than it sends.
    CannedReply shortAnswer = CannedReply::ok(files.at(2).content, "application/octet-stream");
    // Announces 1103 bytes for a body of 1003. The answer ends 100 bytes short, and the file must
    // fail as short.
    shortAnswer.contentLength = files.at(2).content.size() + 100;
    road.server.setRoute(routeOf(files.at(2).path), shortAnswer);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));

    // The box carries the raw name. The plainText flag checked below keeps it from being read as
    // markup.
    const QString error = QStringLiteral("文件<b>f3.dat") + shortFileTail;
    QCOMPARE(prompter.messages().last().title, QStringLiteral("提示"));
    QCOMPARE(prompter.messages().last().text, error);
    QVERIFY(prompter.messages().last().plainText);
    // The tip is rich text, so the name is HTML-escaped inside the red markup and "<b>" shows as
    // "&lt;b&gt;".
    QCOMPARE(tipOf(window), redTip(error.toHtmlEscaped()));
    QVERIFY(tipOf(window).contains(QStringLiteral("文件&lt;b&gt;f3.dat")));
    QCOMPARE(window.currentState(), 0);
    // Retry stays offered. "check" stays disabled because the offer still stands.
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    QVERIFY(!button(window, "btnCheck")->isEnabled());
    // Two files are done, f1 and f2. The short third file is not counted.
    QCOMPARE(child<QProgressBar>(window, "progressBarTotal")->value(), 2);
    QVERIFY(QFile::exists(road.folder.filePath(QStringLiteral("temp/f1.dat"))));
    QVERIFY(QFile::exists(road.folder.filePath(QStringLiteral("temp/f2.dat"))));
    // The short file left nothing under temp.
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/<b>f3.dat"))));

    // Mended on the server; "确认更新" asks again and goes on from the third.
    road.server.setRoute(routeOf(files.at(2).path), CannedReply::ok(files.at(2).content, "application/octet-stream"));
    // Cleared so that only the retry's requests are compared below.
    road.server.clearRequests();
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    // The retry asks the question again, the third box in all.
    QCOMPARE(prompter.messages().size(), 3);
    QCOMPARE(runUntilExit(), 0);
    // The retry starts at the file that failed. f1 and f2 are not fetched again.
    QCOMPARE(road.requestedPaths(), (QStringList{QStringLiteral("/update/<b>f3.dat"), QStringLiteral("/update/f4.dat"),
                                                 QStringLiteral("/update/f5.dat"), QStringLiteral("/update/update.sh")}));
    for (const ServedFile &file : files)
        QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/") + file.path)), file.content);
    QTRY_VERIFY(QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
}

void TestUpdateRoad::filesWithoutContentLengthPass()
{
    Road road;
    // f1.dat and f2.dat only, 1001 and 1002 bytes.
    const QList<ServedFile> files = fiveFiles().mid(0, 2);
    road.serve(files);
    for (const ServedFile &file : files) {
        CannedReply answer = CannedReply::ok(file.content, "application/octet-stream");
        // The contentLength setting these tests use for an answer without a Content-Length header.
        // The download must then end on the body's end.
        answer.contentLength = -2;
        road.server.setRoute(routeOf(file.path), answer);
    }
    CannedReply scriptAnswer = CannedReply::ok(scriptBody, "text/plain");
    scriptAnswer.contentLength = -2;
    road.server.setRoute(routeOf(script), scriptAnswer);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    for (const ServedFile &file : files)
        QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/") + file.path)), file.content);
    QTRY_VERIFY(QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void TestUpdateRoad::missingFileIsANetworkError()
{
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}, {QStringLiteral("b.txt"), "b", QStringLiteral("2")}});
    // b.txt is answered with a 404, so the second fetch fails after a.txt arrived.
    road.server.setRoute(routeOf(QStringLiteral("b.txt")), CannedReply::error(404, "Not Found"));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    const QString text = prompter.messages().last().text;
    // The head must be followed by some error detail.
    QVERIFY2(text.startsWith(networkErrorHead) && text.size() > networkErrorHead.size(), qPrintable(text));
    // chopped(7) drops "</font>", exactly 7 characters, so the red head can be matched as a prefix
    // of the tip.
    QVERIFY(tipOf(window).startsWith(redTip(networkErrorHead).chopped(7)));
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    // a.txt is kept for a retry, and the 404's page is not written as b.txt.
    QVERIFY(QFile::exists(road.folder.filePath(QStringLiteral("temp/a.txt"))));
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/b.txt"))));
    QCOMPARE(window.currentState(), 0);
}

void TestUpdateRoad::unwritableFileFails_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("folderInPlace");
    // Each pair crosses whether the answer announces its length with what stands in the way, since
    // the two writes may fail at different points.
    QTest::newRow("file in a folder's place, with Content-Length") << true << false;
    QTest::newRow("file in a folder's place, without Content-Length") << false << false;
    QTest::newRow("folder in the file's place, with Content-Length") << true << true;
    QTest::newRow("folder in the file's place, without Content-Length") << false << true;
}

void TestUpdateRoad::unwritableFileFails()
{
    QFETCH(bool, announced);
    QFETCH(bool, folderInPlace);
    Road road;
    road.serve({{QStringLiteral("a/b.txt"), "some bytes", QStringLiteral("2")}});
    if (!announced) {
        CannedReply answer = CannedReply::ok("some bytes", "application/octet-stream");
        // No Content-Length, so the failure must come from the write and not from an announced
        // size.
        answer.contentLength = -2;
        road.server.setRoute(routeOf(QStringLiteral("a/b.txt")), answer);
    }
    // temp is made in advance so the obstruction can be placed inside it.
    QVERIFY(QDir(road.folder.path()).mkpath(QStringLiteral("temp")));
    if (folderInPlace) {
        // A folder (with something in it) where the file should go.
        QVERIFY(QDir(road.folder.path()).mkpath(QStringLiteral("temp/a/b.txt/in the way")));
    } else {
        // A file where the folder "a" should be: nothing can be written below it.
        QVERIFY(writeFile(road.folder.filePath(QStringLiteral("temp/a")), "in the way"));
    }

    ScriptedPrompter prompter;
    // Set up before the window so every log line of the download is captured.
    MessageLog log;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    // Reported with the same box as a short file. The name is the listed path.
    QCOMPARE(prompter.messages().last().text, QStringLiteral("文件a/b.txt") + shortFileTail);
    QCOMPARE(window.currentState(), 0);
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    // The failure is not reported through the log's flush line, so it is met before any data is
    // flushed.
    QVERIFY(!log.contains(QStringLiteral("flush文件：")));
    // Nothing went on to the hand-over.
    QVERIFY(!road.requestedPaths().contains(QStringLiteral("/update/update.sh")));
    QVERIFY(!QFile::exists(road.folder.filePath(script)));
    if (folderInPlace)
        QVERIFY(QFileInfo(road.folder.filePath(QStringLiteral("temp/a/b.txt/in the way"))).isDir());
}

void TestUpdateRoad::nothingIsWrittenThroughALink_data()
{
    QTest::addColumn<QString>("link");   // made a link to the outside folder
    QTest::addColumn<QString>("listed"); // the listed path written through it
    QTest::addColumn<QString>("text");   // what the box says
    QTest::addColumn<bool>("retryable"); // "确认更新" stays offered
    // The network is not to blame for a download folder that cannot be used.
    QTest::newRow("download folder") << QStringLiteral("temp") << QStringLiteral("a.txt")
                                     << QStringLiteral("下载文件夹“temp”无法使用，请检查更新设置！") << false;
    // Only a sub-folder is the link. That fails the one file, and the retry stays offered.
    QTest::newRow("sub-folder") << QStringLiteral("temp/sub") << QStringLiteral("sub/a.txt")
                                << QStringLiteral("文件sub/a.txt") + shortFileTail << true;
}

void TestUpdateRoad::nothingIsWrittenThroughALink()
{
    QFETCH(QString, link);
    QFETCH(QString, listed);
    QFETCH(QString, text);
    QFETCH(bool, retryable);
    Road road;
    road.serve({{listed, "from the server", QStringLiteral("2")}});
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath(QStringLiteral("a.txt")), "outside, not ours"));
    // For the sub-folder row, temp is made first through DownloadFolder so the link can be put
    // inside it.
    if (link != QLatin1String("temp"))
        QVERIFY(DownloadFolder(QStringLiteral("temp")).prepare(QStringLiteral("x")));
    // A symbolic link to the outside folder, in temp's place or in a folder inside it.
    QVERIFY(QFile::link(outside.path(), road.folder.filePath(link)));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    QCOMPARE(prompter.messages().last().title, QStringLiteral("提示"));
    QCOMPARE(prompter.messages().last().text, text);
    // The outside file keeps its content, and nothing was added next to it.
    QCOMPARE(readFile(outside.filePath(QStringLiteral("a.txt"))), QByteArray("outside, not ours"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.txt")});
    QCOMPARE(window.currentState(), 0);
    QCOMPARE(button(window, "btnUpdate")->isEnabled(), retryable);
    QCOMPARE(button(window, "btnCheck")->isEnabled(), !retryable);
    // The file was refused before its request, so the server never saw it.
    QVERIFY(!road.requestedPaths().contains(routeOf(listed)));
}

void TestUpdateRoad::fileInTheDownloadFolderPlaceIsNamed()
{
    Road road;
    road.serve({{QStringLiteral("a.txt"), "from the server", QStringLiteral("2")}});
    // A plain file named temp stands where the download folder goes.
    QVERIFY(writeFile(road.folder.filePath(QStringLiteral("temp")), "not a folder"));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    const QString text = QStringLiteral("下载文件夹“temp”无法使用，请检查更新设置！");
    QCOMPARE(prompter.messages().last().text, text);
    QCOMPARE(tipOf(window), redTip(text));
    // The file in temp's place is left as it was, neither overwritten nor removed.
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp"))), QByteArray("not a folder"));
    QVERIFY(!road.requestedPaths().contains(QStringLiteral("/update/a.txt")));
    // Pressing "确认更新" again would only be refused again; a new check,
    // once the folder is mended, goes on.
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    QVERIFY(button(window, "btnCheck")->isEnabled());
    // Removed by the test. The new check below then finds the same offer, and the download goes
    // through.
    QVERIFY(QFile::remove(road.folder.filePath(QStringLiteral("temp"))));
    QVERIFY(checkAndWaitForOffer(window));
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/a.txt"))), QByteArray("from the server"));
}

void TestUpdateRoad::closeRemovesOnlyOwnDownloads_data()
{
    QTest::addColumn<QString>("tempDir"); // as "update.ini" names it
    QTest::addColumn<QString>("foreign"); // a folder of the program the updater did not make
    // The update.ini names the program's own folder "resource" as TempDir. Downloads must still go
    // to "temp", and closing must leave "resource" alone.
    QTest::newRow("TempDir names the resource folder") << QStringLiteral("resource") << QStringLiteral("resource");
    // "temp" exists before the updater runs and holds the program's own files. Closing removes
    // only what the update put in it.
    QTest::newRow("temp made by someone else") << QStringLiteral("temp") << QStringLiteral("temp");
}

void TestUpdateRoad::closeRemovesOnlyOwnDownloads()
{
    QFETCH(QString, tempDir);
    QFETCH(QString, foreign);
    Road road;
    // Written again with a trainer name and a TempDir, over the one the Road constructor wrote.
    QVERIFY(road.folder.writeUpdateIni(road.server.url(QStringLiteral("/update/list")).toString(),
                                       QStringLiteral("Redudade"), tempDir));
    road.serve({{QStringLiteral("sub/a.txt"), "a", QStringLiteral("2")}, {QStringLiteral("b.txt"), "b", QStringLiteral("2")}});
    // The 404 on b.txt stops the download after sub/a.txt, leaving a partial download for the
    // close to clean up.
    road.server.setRoute(routeOf(QStringLiteral("b.txt")), CannedReply::error(404, "Not Found"));
    // Files of the program in the foreign folder, which must survive the close.
    QVERIFY(QDir(road.folder.path()).mkpath(foreign + QStringLiteral("/music")));
    QVERIFY(writeFile(road.folder.filePath(foreign + QStringLiteral("/data")), "the trainee's database"));
    QVERIFY(writeFile(road.folder.filePath(foreign + QStringLiteral("/music/a.wav")), "music"));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    // The first file arrived in "temp", whatever "update.ini" named.
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/sub/a.txt"))), QByteArray("a"));
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("resource/sub/a.txt"))));

    // Closes without a question, because the download already failed.
    QVERIFY(window.close());
    QCOMPARE(readFile(road.folder.filePath(foreign + QStringLiteral("/data"))), QByteArray("the trainee's database"));
    QCOMPARE(readFile(road.folder.filePath(foreign + QStringLiteral("/music/a.wav"))), QByteArray("music"));
    // The update's own file and the sub-folder it made are gone.
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/sub/a.txt"))));
    QVERIFY(!QFileInfo::exists(road.folder.filePath(QStringLiteral("temp/sub"))));
    // A "temp" the updater made itself goes whole.
    QCOMPARE(QFileInfo::exists(road.folder.filePath(QStringLiteral("temp"))), foreign == QLatin1String("temp"));
}

void TestUpdateRoad::silentDownloadFails()
{
    Road road;
    // 200000 bytes, so the 1000 sent before the hold are far from the end.
    const ServedFile big{QStringLiteral("big.dat"), QByteArray(200000, 'x'), QStringLiteral("2")};
    road.serve({big});
    // The file's answer stops after its first bytes and never goes on. No
    // length is announced, so only the silence can fail it.
    CannedReply held = CannedReply::ok(big.content, "application/octet-stream");
    held.mode = CannedReply::Hold;
    // The server sends 1000 bytes of the body and then nothing until released.
    held.heldBytes = 1000;
    held.contentLength = -2;
    road.server.setRoute(routeOf(big.path), held);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // Set after the check so the list was fetched without it. 500 ms of silence then ends the
    // file.
    UpdateLimits::setSilenceTimeout(500);
    prompter.answer(Prompter::yesText);
    prompter.answer(Prompter::okText);
    button(window, "btnUpdate")->click();
    // The question and the failure's box, within 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(prompter.messages().size(), 2, 10000);
    const QString text = prompter.messages().last().text;
    QVERIFY2(text.startsWith(networkErrorHead) && text.size() > networkErrorHead.size(), qPrintable(text));
    QCOMPARE(window.currentState(), 0);
    // No request is left out after the timeout.
    QVERIFY(!window.isRequestOut());
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    // The 1000 bytes received are not left as big.dat.
    QVERIFY(!QFile::exists(road.folder.filePath(QStringLiteral("temp/big.dat"))));
}

void TestUpdateRoad::listCharacterSplitOverTwoReadsIsDecodedWhole()
{
    Road road;
    road.serve({{QStringLiteral("资料/说明.txt"), "notes", QStringLiteral("2")}});
    // The list arrives in two parts, cut inside the two bytes of "资".
    const QString text = QStringLiteral("2|资料/说明.txt|") + sha256("notes") + QChar(0x1E) + QStringLiteral("1|update.sh|")
        + sha256(scriptBody);
    const QByteArray bytes = gbk(text);
    CannedReply held = CannedReply::ok(bytes, "text/plain; charset=gbk");
    held.mode = CannedReply::Hold;
    // One past the first byte of "资", a two-byte GBK character, so the first read ends between its
    // two bytes. A decoder that converts each read on its own would break it.
    held.heldBytes = bytes.indexOf(gbk(QStringLiteral("资"))) + 1;
    road.server.setRoute("/update/list", held);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    button(window, "btnCheck")->click();
    // Waits until the first part is delivered and the rest held, then releases it.
    QTRY_COMPARE(road.server.heldCount(), 1);
    road.server.releaseHeld();
    // The check completed and the update is offered, so the list was decoded whole.
    QTRY_VERIFY(!window.isRequestOut());
    QVERIFY(button(window, "btnUpdate")->isEnabled());

    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/资料/说明.txt"))), QByteArray("notes"));
}

void TestUpdateRoad::listNotFoundFailsTheCheck()
{
    Road road;
    // The fallback answers every route not set, the list included, with a 404 and an HTML page.
    road.server.setFallback(CannedReply::error(404, "Not Found", "<html>gone</html>"));
    ScriptedPrompter prompter;
    // For the failure box that comes up during the check.
    prompter.answer(Prompter::okText);
    MainWindow window(QStringLiteral("manual"));
    button(window, "btnCheck")->click();
    QTRY_COMPARE(prompter.messages().size(), 1);
    // A failed check's box, told as a network problem.
    QVERIFY(prompter.messages().first().text.startsWith(QStringLiteral("检测更新失败！可能是网络有问题！")));
    QVERIFY(button(window, "btnCheck")->isEnabled());
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
}

void TestUpdateRoad::closingMidDownload_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("是 abandons the download") << true;
    QTest::newRow("否 downloads on") << false;
}

void TestUpdateRoad::closingMidDownload()
{
    QFETCH(bool, giveUp);
    Road road;
    const ServedFile big{QStringLiteral("big.dat"), QByteArray(200000, 'x'), QStringLiteral("2")};
    road.serve({big});
    // The file's answer stops after its first bytes until released.
    CannedReply held = CannedReply::ok(big.content, "application/octet-stream");
    held.mode = CannedReply::Hold;
    // The first 1000 bytes arrive, then the server holds the rest.
    held.heldBytes = 1000;
    road.server.setRoute(routeOf(big.path), held);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    const QString partial = road.folder.filePath(QStringLiteral("temp/big.dat"));
    // Those 1000 bytes reached the partial file, so the download is under way.
    QTRY_COMPARE(QFileInfo(partial).size(), qint64(1000));
    // State 2 is the window's downloading state in these tests.
    QCOMPARE(window.currentState(), 2);

    // The answer to the give-up question that the close brings up.
    prompter.answer(giveUp ? Prompter::yesText : Prompter::noText);
    // close() returns true only when the user gives up. "否" keeps the window open.
    QCOMPARE(window.close(), giveUp);
    const Prompter::Message question = prompter.messages().last();
    QCOMPARE(question.title, QStringLiteral("提示"));
    QCOMPARE(question.text, QStringLiteral("检测到有新版本，正在下载文件，要放弃下载吗？"));
    // The default is the second button, "否", so a hasty Enter keeps the download.
    QCOMPARE(question.defaultButton, 1);
    if (giveUp) {
        QCOMPARE(window.currentState(), 0);
        QVERIFY(!window.isRequestOut());
        // Giving up removes temp whole, since the updater made it.
        QVERIFY(!QFileInfo::exists(road.folder.filePath(QStringLiteral("temp"))));
        QVERIFY(!QFile::exists(road.folder.filePath(script)));
        // Released after giving up. The late rest of the answer must bring no further box.
        road.server.releaseHeld();
        QCOMPARE(prompter.messages().size(), 2);
        return;
    }
    QVERIFY(window.isVisible());
    QCOMPARE(window.currentState(), 2);
    // Released on "否": the held rest completes big.dat and the update goes on to the hand-over.
    road.server.releaseHeld();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(readFile(partial), big.content);
    QTRY_VERIFY(QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
}

void TestUpdateRoad::closingAfterTheWorkFailedAsksNothing_data()
{
    QTest::addColumn<bool>("download"); // or the check
    QTest::newRow("check failed") << false;
    QTest::newRow("download failed") << true;
}

void TestUpdateRoad::closingAfterTheWorkFailedAsksNothing()
{
    QFETCH(bool, download);
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}, {QStringLiteral("b.txt"), "b", QStringLiteral("2")}});
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    if (download) {
        road.server.setRoute(routeOf(QStringLiteral("b.txt")), CannedReply::error(404, "Not Found"));
        QVERIFY(checkAndWaitForOffer(window));
        QVERIFY(confirmUntilAFileFails(window, prompter));
        QVERIFY(prompter.messages().last().text.startsWith(networkErrorHead));
    } else {
        // The check's list answers 404, so no download ever starts.
        road.server.setRoute("/update/list", CannedReply::error(404, "Not Found"));
        // For the failed check's box.
        prompter.answer(Prompter::okText);
        button(window, "btnCheck")->click();
        QTRY_COMPARE(prompter.messages().size(), 1);
    }
    // The window goes by what the check and the download say of
    // themselves: neither runs, so there is nothing to give up.
    QCOMPARE(window.currentState(), 0);
    QVERIFY(!window.isRequestOut());
    // Counted before the close, so any box it brought would show as an extra message.
    const int told = prompter.messages().size();
    QVERIFY(window.close());
    QCOMPARE(prompter.messages().size(), told);
    QCOMPARE(prompter.unexpectedCount(), 0);
}

void TestUpdateRoad::automaticModeWithNothingNewEndsUnseen()
{
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}});
    // The local stamps match the served ones, so nothing is new.
    QVERIFY(road.folder.writeLocalList({"2|a.txt", "1|update.sh"}));
    ScriptedPrompter prompter;
    // "check" mode starts hidden and checks on its own.
    MainWindow window(QStringLiteral("check"));
    QCOMPARE(runUntilExit(), 0);
    // With nothing new, the window never shows and the program ends with 0.
    QVERIFY(!window.isVisible());
    QVERIFY(prompter.messages().isEmpty());
    // Only the list was requested.
    QCOMPARE(road.requestedPaths(), QStringList{QStringLiteral("/update/list")});
}

void TestUpdateRoad::automaticModeShowsAnUpdate()
{
    Road road;
    // a.txt is 3 on the server against 2 locally.
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("3")}});
    QVERIFY(road.folder.writeLocalList({"2|a.txt", "1|update.sh"}));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("check"));
    // Still hidden right after construction, while the check runs.
    QVERIFY(!window.isVisible());
    // It shows once the check finds the newer file.
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(window.currentState(), 0);
    QCOMPARE(tipOf(window), foundTip);
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    QVERIFY(!button(window, "btnCheck")->isEnabled());
    // An offer found automatically brings no box, only the window and its tip.
    QVERIFY(prompter.messages().isEmpty());
}

void TestUpdateRoad::listGoesThroughTheConfiguredProxy_data()
{
    QTest::addColumn<int>("enable");
    QTest::newRow("enabled") << 1;
    QTest::newRow("disabled") << 0;
}

void TestUpdateRoad::listGoesThroughTheConfiguredProxy()
{
    QFETCH(int, enable);
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}});
    RecordingProxy proxy;
    QVERIFY(proxy.listen());
    // The trainer's settings file, as its network-settings dialog leaves it.
    QVERIFY(ProgramConfig::load(road.folder.path()));
    // With Enable 0, the other keys must not take effect.
    ProgramConfig::setValue(QStringLiteral("PROXY/Enable"), enable);
    ProgramConfig::setValue(QStringLiteral("PROXY/Host"), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QStringLiteral("PROXY/Port"), proxy.port());
    ProgramConfig::setValue(QStringLiteral("PROXY/User"), QString());
    ProgramConfig::setValue(QStringLiteral("PROXY/Pwd"), QString());

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // The server sees exactly the list request either way, since the proxy passes it on.
    QCOMPARE(road.requestedPaths(), QStringList{QStringLiteral("/update/list")});
    if (enable == 1) {
        QCOMPARE(proxy.requests().size(), 1);
        // A proxy receives the full URL as the request target, not just the path.
        QCOMPARE(proxy.requests().first().target, road.server.url(QStringLiteral("/update/list")).toEncoded());
    } else {
        // With the proxy disabled, the request went straight to the server.
        QVERIFY(proxy.requests().isEmpty());
    }
}

void TestUpdateRoad::hostileListFailsTheCheck_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("pause");
    QTest::addColumn<QString>("reason");
    // A piece of 4000 records of a Chinese path, so the endless list is made of two-byte GBK
    // characters. The reason columns are empty because this test does not read them.
    addHostileRows(QString(), gbk(QStringLiteral("2|资料/f.dat") + QChar(0x1E)).repeated(4000), QString(), QString());
}

void TestUpdateRoad::hostileListFailsTheCheck()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, pause);

    // Hidden, the updater must end on its own; shown, it fails the check as
    // a network failure.
    for (const QString &mode : {QStringLiteral("check"), QStringLiteral("manual")}) {
        // A fresh folder and server for each mode, so the first run's files and connections do not
        // carry into the second.
        UpdaterFolder folder;
        EndlessHttpServer server(head, piece, pause);
        QVERIFY(server.listen());
        // The list URL is built from the port of this server.
        QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:%1/update/list").arg(server.port())));
        // Applied in each pass. cleanup only runs after the whole function.
        setSmallLimits();
        ScriptedPrompter prompter;
        MainWindow window(mode);
        if (mode == QLatin1String("check")) {
            // Hidden, the updater must end the program on its own within 10 s and show nothing.
            QCOMPARE(runUntilExit(10000), 0);
            QVERIFY(!window.isVisible());
            QVERIFY(prompter.messages().isEmpty());
        } else {
            prompter.answer(Prompter::okText);
            button(window, "btnCheck")->click();
            QTRY_COMPARE_WITH_TIMEOUT(prompter.messages().size(), 1, 10000);
            // Shown, it fails the check with the network text and offers nothing.
            QVERIFY(prompter.messages().first().text.startsWith(QStringLiteral("检测更新失败！可能是网络有问题！")));
            QVERIFY(button(window, "btnCheck")->isEnabled());
            QVERIFY(!button(window, "btnUpdate")->isEnabled());
        }
        QVERIFY(!window.isRequestOut());
        // Under 16 MiB written by the server shows the client stopped reading and closed rather
        // than drain the endless body.
        QVERIFY2(server.written() < 16 * 1024 * 1024, QByteArray::number(server.written()).constData());
    }
}

void TestUpdateRoad::hostileDownloadFailsAndLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("pause");
    QTest::addColumn<QString>("reason");
    // 64 KiB of 'x' per piece. The endless row meets the 256 KiB cap within a few pieces.
    addHostileRows(QString(), QByteArray(64 * 1024, 'x'), QStringLiteral("文件超过了允许的大小"),
                   QStringLiteral("服务器响应时间过长"));
}

void TestUpdateRoad::hostileDownloadFailsAndLeavesNothing()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    QFETCH(int, pause);
    QFETCH(QString, reason);

    UpdaterFolder folder;
    EndlessHttpServer server(head, piece, pause);
    QVERIFY(server.listen());
    const QByteArray list = gbk(QStringLiteral("2|big.dat") + QChar(0x1E) + QStringLiteral("1|update.sh|") + sha256(scriptBody));
    // The list goes as one block with its head, of the exact length announced.
    server.setAnswer("/update/list", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                         + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list);
    QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:%1/update/list").arg(server.port())));
    setSmallLimits();
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    QVERIFY(confirmUntilAFileFails(window, prompter));
    // The message names the limit that ended the download.
    QCOMPARE(prompter.messages().last().text, networkErrorHead + reason);
    QVERIFY2(server.written() < 16 * 1024 * 1024, QByteArray::number(server.written()).constData());
    QCOMPARE(window.currentState(), 0);
    QVERIFY(!window.isRequestOut());
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    // No part of the file is left as if downloaded.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("temp/big.dat"))));
}

void TestUpdateRoad::requestsAskForNoCompression()
{
    Road road;
    // f1 and f2. With the list and the script, four requests.
    road.serve(fiveFiles().mid(0, 2));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(road.server.requests().size(), 4);
    // Qt would ask for "gzip, deflate" on its own, and expand what came whole.
    for (const RecordedRequest &request : road.server.requests())
        QCOMPARE(request.headers.value("accept-encoding"), QByteArray("identity"));
}

void TestUpdateRoad::fastDownloadStopsAtTheFileCap_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("endless"); // body sent again and again
    QTest::addColumn<QString>("reason");
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    const QByteArray zeros(64 * 1024, '\0');
    // The same 64 KiB zero chunk is sent in chunked framing again and again.
    QTest::newRow("endless zeros, chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n" << FloodHttpServer::chunk(zeros)
                                            << true << tooLargeReason;
    // Zeros with no length until the connection is cut.
    QTest::newRow("endless zeros, no length") << ok + "\r\n" << zeros << true << tooLargeReason;
    // 752877568 is 718 × 1024 × 1024. The announced length alone is past the 1 MiB cap, while
    // zeros keep coming.
    QTest::newRow("announced 718 MB") << ok + "Content-Length: 752877568\r\n\r\n" << zeros << true << tooLargeReason;
    // 64 MB of zeros in some 64 KB.
    const QByteArray bomb = FloodHttpServer::gzipOfZeros(qint64(64) * 1024 * 1024);
    // Sent once, with its true compressed length. Any refusal comes from the unrequested
    // Content-Encoding, not from size.
    QTest::newRow("gzip bomb") << ok + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(bomb.size())
                                      + "\r\n\r\n"
                               << bomb << false << QStringLiteral("服务器发送了未经请求的压缩数据");
}

void TestUpdateRoad::fastDownloadStopsAtTheFileCap()
{
    // The peak memory check below needs a platform where growth can be measured and bounded;
    // elsewhere the test is skipped.
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, body);
    QFETCH(bool, endless);
    QFETCH(QString, reason);

    UpdaterFolder folder;
    FloodHttpServer server;
    QVERIFY(server.listen());
    serveListOfOneFile(server);
    // setFlood repeats the body without end. setAnswer sends head and body once.
    if (endless)
        server.setFlood("/update/big.dat", head, body);
    else
        server.setAnswer("/update/big.dat", head, body);
    QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:%1/update/list").arg(server.port())));
    const qint64 cap = 1024 * 1024;
    // Only the per-file cap, 1 MiB. The list and the whole update are not bounded here.
    UpdateLimits::setSizeLimits(0, cap, 0);

    // Watches temp from the start, so the peak includes the partial file before its removal.
    WatchingPrompter prompter(folder.filePath(QStringLiteral("temp")));
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // Started after the check, so the growth measured is the download's.
    PeakMemory memory;
    QVERIFY(memory.isValid());
    QVERIFY(confirmUntilAFileFails(window, prompter));
    QCOMPARE(prompter.messages().last().text, networkErrorHead + reason);
    // The file on disk never went past the 1 MiB cap.
    QVERIFY2(prompter.most() <= cap, QByteArray::number(prompter.most()).constData());
    // Memory grew by less than 48 MiB, below the 64 MB the bomb would expand to.
    QVERIFY2(memory.grownBytes() < 48 * 1024 * 1024, QByteArray::number(memory.grownBytes()).constData());
    QCOMPARE(window.currentState(), 0);
    QVERIFY(!window.isRequestOut());
    QVERIFY(button(window, "btnUpdate")->isEnabled());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("temp/big.dat"))));
    // The failure stopped the update before the script.
    QVERIFY(!server.requests().contains(QStringLiteral("/update/update.sh")));
}

void TestUpdateRoad::wholeUpdateIsBounded_data()
{
    QTest::addColumn<bool>("announced"); // the files' answers carry Content-Length
    QTest::addColumn<bool>("byDisk");    // the free space is the bound, not the update's cap
    QTest::newRow("update cap, lengths announced") << true << false;
    QTest::newRow("update cap, no lengths") << false << false;
    QTest::newRow("free space, lengths announced") << true << true;
    QTest::newRow("free space, no lengths") << false << true;
}

void TestUpdateRoad::wholeUpdateIsBounded()
{
    QFETCH(bool, announced);
    QFETCH(bool, byDisk);
    Road road;
    QList<ServedFile> files;
    // Twelve files of 400 KiB each, 4800 KiB in all.
    for (int i = 1; i <= 12; ++i)
        files << ServedFile{QStringLiteral("f%1.dat").arg(i), QByteArray(400 * 1024, char('a' + i)), QStringLiteral("2")};
    road.serve(files);
    if (!announced) {
        for (const ServedFile &file : files) {
            CannedReply answer = CannedReply::ok(file.content, "application/octet-stream");
            answer.contentLength = -2;
            road.server.setRoute(routeOf(file.path), answer);
        }
    }
    // Six files fit; the seventh meets the bound in its body.
    const qint64 bound = 2560 * 1024;
    // The per-file cap of 1 MiB is above 400 KiB. The third value is the update's cap, left 0 when
    // free space is to be the bound.
    UpdateLimits::setSizeLimits(0, 1024 * 1024, byDisk ? 0 : bound);

    WatchingPrompter prompter(road.folder.filePath(QStringLiteral("temp")));
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    if (byDisk) {
        // The disk has that much free beyond what an update leaves (the
        // real figure changes with every other program's files).
        UpdateLimits::setDiskReserve(1024 * 1024);
        UpdateLimits::setDiskFree(1024 * 1024 + bound);
    }
    QVERIFY(confirmUntilAFileFails(window, prompter));
    // Free space and the update's cap are told apart. Only the cap's text names its 2.5 MB.
    const QString text = byDisk ? QStringLiteral("下载文件夹“temp”所在磁盘的剩余空间不足，升级已停止！\n请清理磁盘空间后再次重试。")
                                : QStringLiteral("更新文件的总大小超过了允许的上限（2.5 MB），升级已停止！\n"
                                                 "请稍后再次重试，若问题仍然存在，请与我们联系。");
    QCOMPARE(prompter.messages().last().text, text);
    QCOMPARE(tipOf(window), redTip(text));
    // All twelve files would be 4.7 MB.
    QVERIFY2(prompter.most() <= bound, QByteArray::number(prompter.most()).constData());
    QVERIFY(bytesUnder(road.folder.filePath(QStringLiteral("temp"))) <= bound);
    // Eight: the list and seven files, the seventh being the one stopped.
    QCOMPARE(road.requestedPaths().size(), 8);
    QVERIFY(!road.requestedPaths().contains(QStringLiteral("/update/update.sh")));
    QVERIFY(!QFile::exists(road.folder.filePath(script)));
    QCOMPARE(window.currentState(), 0);
    QVERIFY(!window.isRequestOut());
    // Room made on the disk lets the update go on; past its own cap only a
    // new check can.
    QCOMPARE(button(window, "btnUpdate")->isEnabled(), byDisk);
    QCOMPARE(button(window, "btnCheck")->isEnabled(), !byDisk);
}

void TestUpdateRoad::fullDiskIsToldBeforeTheTrainerStops()
{
    Road road;
    road.serve(fiveFiles().mid(0, 2));
    const QString trainerProgram = FakeTrainer::install(road.folder.path(), QStringLiteral("Redudade"));
    FakeTrainer trainer;
    QVERIFY(trainer.start(trainerProgram, road.folder.path()));

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // A reserve of 2^60 bytes that no disk's free space can cover. It is set after the check, so
    // the refusal comes when the update starts.
    UpdateLimits::setDiskReserve(qint64(1) << 60);
    QVERIFY(confirmUntilAFileFails(window, prompter));
    const QString text = QStringLiteral("下载文件夹“temp”所在磁盘的剩余空间不足，升级已停止！\n请清理磁盘空间后再次重试。");
    QCOMPARE(prompter.messages().last().text, text);
    // Refused before any file was requested.
    QCOMPARE(road.requestedPaths(), QStringList{QStringLiteral("/update/list")});
    // A stopped trainer would have been noticed by now: the box came after
    // the event loop ran.
    QVERIFY(trainer.isRunning());
    QVERIFY(button(window, "btnUpdate")->isEnabled());

    // Once there is room, "确认更新" goes on.
    UpdateLimits::setDiskReserve(0);
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QVERIFY(trainer.process().waitForFinished(10000));
    QCOMPARE(runUntilExit(), 0);
    QTRY_VERIFY(QFile::exists(road.folder.filePath(QStringLiteral("handover.marker"))));
}

void TestUpdateRoad::unusableNameIsNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("usable");
    // 256 one-byte characters, one byte over a single name's 255.
    QTest::newRow("256 bytes") << QString(256, QLatin1Char('a')) << false;
    // 86 characters of three bytes each.
    QTest::newRow("258 bytes in 86 characters") << QString(86, QChar(0x8D44)) << false;
    // The folder's name is the one that is too long, not the file's.
    QTest::newRow("folder of 256 bytes") << QString(256, QLatin1Char('d')) + QStringLiteral("/a.txt") << false;
    // Wide letters, and a start and an end that differ from the middle.
    QTest::newRow("300 characters") << QStringLiteral("Start") + QString(290, QLatin1Char('W')) + QStringLiteral("e.end")
                                    << false;
    // Exactly 255 bytes is still saved.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('a')) << true;
}

void TestUpdateRoad::unusableNameIsNamed()
{
    QFETCH(QString, path);
    QFETCH(bool, usable);
    Road road;
    // a.txt comes first, yet nothing is fetched. The names are checked before the first download.
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}, {path, "long", QStringLiteral("2")}});
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    if (usable) {
        prompter.answer(Prompter::yesText);
        button(window, "btnUpdate")->click();
        QCOMPARE(runUntilExit(), 0);
        QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/") + path)), QByteArray("long"));
        return;
    }
    // Set up just before the confirm, so its lines are those of the failure.
    MessageLog log;
    QVERIFY(confirmUntilAFileFails(window, prompter));
    const QString head = QStringLiteral("文件“");
    const QString tail = QStringLiteral("”的名称过长，无法在本机保存，升级失败！\n请稍后再次重试，若问题仍然存在，请与我们联系。");
    const QString text = prompter.messages().last().text;
    QVERIFY2(text.startsWith(head) && text.endsWith(tail), qPrintable(text));
    // The box shows the name's start and end, cut in the middle to a width
    // that fits a box; the log has it whole.
    const QString shown = text.mid(head.size(), text.size() - head.size() - tail.size());
    // The first and last 8 characters are kept, with an ellipsis (U+2026) in between.
    QVERIFY2(shown.startsWith(path.left(8)) && shown.endsWith(path.right(8)) && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    // At most 400 pixels wide in the application font.
    QVERIFY2(QFontMetrics(QApplication::font()).horizontalAdvance(shown) <= 400, qPrintable(shown));
    // The log keeps the whole name.
    QVERIFY(log.contains(path));
    QVERIFY(!text.contains(QStringLiteral("网络")));
    // The window's tip fits its width as well.
    QVERIFY(!tipOf(window).contains(path));
    // Found before anything was fetched.
    QCOMPARE(road.requestedPaths(), QStringList{QStringLiteral("/update/list")});
    QCOMPARE(window.currentState(), 0);
    // Retrying would meet the same name, so only a new check is offered.
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    QVERIFY(button(window, "btnCheck")->isEnabled());
}

namespace {

// A scripted prompter that notes, as each box comes up, what the file's
// bar shows and whether the server still holds a connection open.
class BoxWatcher : public ScriptedPrompter
{
public:
    // Runs as each box comes up. It notes the file bar and, if a server is set, waits up to 5 s
    // for every connection to close, recording whether one was still open.
    int showMessage(const Message &message) override
    {
        // window is set only by the test that watches the bars.
        if (window) {
            const QProgressBar *bar = child<QProgressBar>(*window, "progressBarDownloadFile");
            bars << qMakePair(bar->value(), bar->maximum());
        }
        // The user reads the box for a while: long enough for a connection
        // given up to be closed, and for a held one to show.
        if (server) {
            // Waiting here holds the box open, so a connection given up is closed before it
            // returns and a held one still shows.
            const bool closed = QTest::qWaitFor([this] { return server->openConnections() == 0; }, 5000);
            openAtBox << !closed;
        }
        return ScriptedPrompter::showMessage(message);
    }

    // Set by the test after construction. While null, that part of the watch is skipped.
    const QWidget *window = nullptr;
    const EndlessHttpServer *server = nullptr;
    // Value and maximum of the file bar, one pair per box in order.
    QList<QPair<int, int>> bars;
    // true where a connection was still open when the wait ended.
    QList<bool> openAtBox;
};

} // namespace

void TestUpdateRoad::failedDownloadNeverShowsAFullBar_data()
{
    QTest::addColumn<CannedReply>("answer");
    // A writeRoom of -1 installs no FillingDisk.
    QTest::addColumn<qint64>("writeRoom"); // -1: the disk takes all
    QTest::addColumn<QString>("text");
    // An error answer with a body. The page must not fill the file's bar.
    QTest::newRow("503 with a page") << CannedReply::error(503, "Service Unavailable", QByteArray(5000, 'p'))
                                     << qint64(-1) << networkErrorHead;
    QTest::newRow("404 with a page") << CannedReply::error(404, "Not Found", QByteArray(300, 'p')) << qint64(-1)
                                     << networkErrorHead;
    // The whole 4000-byte body arrives, but the disk takes only 3999, so the file fails at its
    // very end.
    QTest::newRow("whole file, disk full at its end")
        << CannedReply::ok(QByteArray(4000, 'f'), "application/octet-stream") << qint64(3999)
        << QStringLiteral("下载文件夹“temp”所在的磁盘已满");
}

void TestUpdateRoad::failedDownloadNeverShowsAFullBar()
{
    QFETCH(CannedReply, answer);
    QFETCH(qint64, writeRoom);
    QFETCH(QString, text);
    Road road;
    const ServedFile file{QStringLiteral("big.dat"), QByteArray(4000, 'f'), QStringLiteral("2")};
    road.serve({file});
    road.server.setRoute(routeOf(file.path), answer);
    BoxWatcher prompter;
    MainWindow window(QStringLiteral("manual"));
    prompter.window = &window;
    QVERIFY(checkAndWaitForOffer(window));
    // Emplaced only after the check, so the list is not written through it.
    std::optional<FillingDisk> disk;
    if (writeRoom >= 0)
        disk.emplace(writeRoom);
    QVERIFY(confirmUntilAFileFails(window, prompter));
    QVERIFY2(prompter.messages().last().text.startsWith(text), qPrintable(prompter.messages().last().text));
    // The question, then the failure's box.
    QCOMPARE(prompter.bars.size(), 2);
    const QPair<int, int> bar = prompter.bars.last();
    // At the failure's box, the file bar was short of full.
    QVERIFY2(bar.first < bar.second, qPrintable(QStringLiteral("%1 of %2").arg(bar.first).arg(bar.second)));
    const QProgressBar *shown = child<QProgressBar>(window, "progressBarDownloadFile");
    // Nor did it become full after the box.
    QVERIFY(shown->value() < shown->maximum());
}

void TestUpdateRoad::givingUpClosesTheConnection_data()
{
    QTest::addColumn<bool>("download"); // or the list
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("reason");
    // No length and no close, so only the whole call's timeout ends it.
    const QByteArray endless = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
    // 100000000 bytes announced, past the 1 MiB file cap set below.
    const QByteArray announced = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000000\r\n\r\n";
    // The list itself trickles. Its reason is empty because only the check's failure text is
    // compared.
    QTest::newRow("list trickles past the whole call") << false << endless << QString();
    QTest::newRow("file trickles past the whole call") << true << endless << QStringLiteral("服务器响应时间过长");
    QTest::newRow("file announced too large") << true << announced << QStringLiteral("文件超过了允许的大小");
}

void TestUpdateRoad::givingUpClosesTheConnection()
{
    QFETCH(bool, download);
    QFETCH(QByteArray, head);
    QFETCH(QString, reason);
    UpdaterFolder folder;
    // One byte every 50 ms, for as long as the connection stays.
    EndlessHttpServer server(head, "x", 50);
    QVERIFY(server.listen());
    // Only in the download rows does the list come whole. Otherwise the list itself is the endless
    // answer.
    if (download) {
        const QByteArray list = gbk(QStringLiteral("2|big.dat") + QChar(0x1E) + QStringLiteral("1|update.sh|") + sha256(scriptBody));
        server.setAnswer("/update/list", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                             + QByteArray::number(list.size()) + "\r\nConnection: close\r\n\r\n" + list);
    }
    QVERIFY(folder.writeUpdateIni(QStringLiteral("http://127.0.0.1:%1/update/list").arg(server.port())));
    // One second for the whole call.
    UpdateLimits::setCallTimeouts(1000, 1000);
    // A 1 MiB file cap, which the announced row exceeds.
    UpdateLimits::setSizeLimits(0, 1024 * 1024, 0);
    MessageLog log;
    BoxWatcher prompter;
    prompter.server = &server;
    MainWindow window(QStringLiteral("manual"));
    if (download) {
        QVERIFY(checkAndWaitForOffer(window));
        QVERIFY(confirmUntilAFileFails(window, prompter));
        QCOMPARE(prompter.messages().last().text, networkErrorHead + reason);
    } else {
        prompter.answer(Prompter::okText);
        button(window, "btnCheck")->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompter.messages().size(), 1, 10000);
        QVERIFY(prompter.messages().first().text.startsWith(QStringLiteral("检测更新失败！")));
    }
    // Closed before the box, not once the user has read it.
    QVERIFY(!prompter.openAtBox.isEmpty());
    // At the failure's box, the server already had no connection open.
    QVERIFY(!prompter.openAtBox.last());
    QVERIFY(!window.isRequestOut());
    // No Qt warning about a call that may only be made once, as giving up and the timeout both
    // reach the request.
    QVERIFY2(log.lines(QtWarningMsg).filter(QStringLiteral("only be called once")).isEmpty(),
             qPrintable(log.lines(QtWarningMsg).join(QLatin1Char('\n'))));
}

void TestUpdateRoad::diskFilledDuringTheDownloadIsNamed()
{
    Road road;
    // The second file meets a disk that fills half-way through it.
    const ServedFile small{QStringLiteral("a.txt"), "aaaa", QStringLiteral("2")};
    // A 300000-byte file in a folder with a Chinese name.
    const ServedFile big{QStringLiteral("资料/big.dat"), QByteArray(300000, 'b'), QStringLiteral("2")};
    road.serve({small, big});
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // Room for a.txt's 4 bytes and 100000 of big.dat's 300000, so the disk fills a third of the
    // way through the second file.
    std::optional<FillingDisk> disk(std::in_place, 4 + 100000);
    QVERIFY(confirmUntilAFileFails(window, prompter));
    QCOMPARE(prompter.messages().last().text,
             QStringLiteral("下载文件夹“temp”所在的磁盘已满，文件无法写入，升级已停止！\n请清理磁盘空间后再次重试。"));
    QVERIFY(!prompter.messages().last().text.contains(QStringLiteral("网络")));
    QVERIFY(!window.isRequestOut());
    // What the disk took of the file is given back to it; the file before
    // stays for the retry.
    QVERIFY(!QFileInfo::exists(road.folder.filePath(QStringLiteral("temp/资料/big.dat"))));
    // The earlier file is kept for the retry.
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/a.txt"))), QByteArray("aaaa"));
    QVERIFY(button(window, "btnUpdate")->isEnabled());

    // Room made: the retry completes the update.
    disk.reset();
    prompter.answer(Prompter::yesText);
    button(window, "btnUpdate")->click();
    QCOMPARE(runUntilExit(), 0);
    QCOMPARE(readFile(road.folder.filePath(QStringLiteral("temp/资料/big.dat"))), big.content);
}

void TestUpdateRoad::offerInstalledMeanwhileIsGone()
{
    Road road;
    road.serve({{QStringLiteral("a.txt"), "a", QStringLiteral("2")}});
    const QString trainerProgram = FakeTrainer::install(road.folder.path(), QStringLiteral("Redudade"));
    FakeTrainer trainer;
    QVERIFY(trainer.start(trainerProgram, road.folder.path()));
    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(checkAndWaitForOffer(window));
    // Cleared after the check, so the requests made on confirming are counted alone.
    road.server.clearRequests();
    // Another updater installed it, and its record says so.
    QVERIFY(road.folder.writeLocalList({QStringLiteral("2|a.txt"), QStringLiteral("1|update.sh")}));
    // For the only box, which says nothing is newer. The question never comes.
    prompter.answer(Prompter::okText);
    button(window, "btnUpdate")->click();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("目前已经是最新版本，无需更新！")});
    QCOMPARE(tipOf(window), QStringLiteral("目前已经是最新版本，无需更新！"));
    QVERIFY(!button(window, "btnUpdate")->isEnabled());
    QVERIFY(button(window, "btnCheck")->isEnabled());
    // Nothing fetched, and the trainer left running.
    QVERIFY(road.server.requests().isEmpty());
    // The trainer was not stopped for an update that is no longer there.
    QCOMPARE(trainer.process().state(), QProcess::Running);
}

void TestUpdateRoad::barsShowTheFileBeingFetched_data()
{
    // 6 is the script, fetched after the five files.
    QTest::addColumn<int>("file"); // 1-based, of the five and the script
    QTest::addColumn<int>("sent"); // bytes of its body sent so far
    QTest::newRow("second file, nothing of it yet") << 2 << 0;
    QTest::newRow("second file, halfway") << 2 << 501;
    QTest::newRow("last listed file, nothing of it yet") << 5 << 0;
    QTest::newRow("the script after them") << 6 << 0;
}

void TestUpdateRoad::barsShowTheFileBeingFetched()
{
    QFETCH(int, file);
    QFETCH(int, sent);
    Road road;
    const QList<ServedFile> files = fiveFiles();
    road.serve(files);
    // The script as installed: fetched after the listed files.
    QVERIFY(road.folder.writeLocalList({"1|update.sh"}));
    const bool script = file > files.size();
    const QString path = script ? QStringLiteral("update.sh") : files.at(file - 1).path;
    const QByteArray content = script ? scriptBody : files.at(file - 1).content;
    // The server holds the answer of that file at a known point.
    CannedReply held = CannedReply::ok(content, "application/octet-stream");
    held.mode = CannedReply::Hold;
    // The answer is held after that many body bytes. For row "halfway", that is 501 of f2.dat's
    // 1002 bytes; 0 holds before any of the body.
    held.heldBytes = sent;
    road.server.setRoute(routeOf(path), held);

    ScriptedPrompter prompter;
    MainWindow window(QStringLiteral("manual"));
    QVERIFY(startDownload(window, prompter));
    // Waits until the held file was requested, so the earlier files are done.
    QTRY_VERIFY(road.requestedPaths().contains(QString::fromUtf8(routeOf(path))));
    const QProgressBar *fileBar = child<QProgressBar>(window, "progressBarDownloadFile");
    if (sent > 0)
        QTRY_COMPARE(fileBar->value(), sent);
    QCOMPARE(tipOf(window), QStringLiteral("正在下载文件 ") + path + QStringLiteral("，请稍候……"));
    // The file's bar shows that file, from its start: never the one before
    // it, full.
    QCOMPARE(fileBar->value(), sent);
    if (sent > 0)
        QCOMPARE(fileBar->maximum(), content.size());
    else
        QVERIFY(fileBar->value() < fileBar->maximum());
    // The total counts the files done and names the one being fetched, of
    // all the update fetches.
    const QProgressBar *total = child<QProgressBar>(window, "progressBarTotal");
    // Six in all, five files and the script. The files done are one fewer than the one being
    // fetched.
    QCOMPARE(total->maximum(), files.size() + 1);
    QCOMPARE(total->value(), file - 1);
    // For the second file: "正在下载第 2 个，共 6 个".
    QCOMPARE(total->text(), QStringLiteral("正在下载第 %1 个，共 %2 个").arg(file).arg(files.size() + 1));

    road.server.releaseHeld();
    QCOMPARE(runUntilExit(), 0);
    // After the hand-over, all six are counted.
    QCOMPARE(total->value(), files.size() + 1);
}

int main(int argc, char *argv[])
{
    // FakeTrainer gets the command line before the application and the tests are set up.
    FakeTrainer::playIfAsked(argc, argv);
    QApplication app(argc, argv);
    // Closing the window does not end the event loop, so closing tests go on. Only the updater's
    // own exit ends a run.
    app.setQuitOnLastWindowClosed(false);
    TestUpdateRoad test;
    // Runs every slot with cleanup after each one, and returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateroad.moc"
