// The web service's data folder at the start: no stored upload is read
// before the service listens. What the statistics page shows of them comes
// from the index; what the index lacks (missing, damaged, behind the
// folder) is read once the service runs, the page waiting for it, and the
// index is written whole again. Nothing stored is lost or overwritten.

#include "LoopWait.h"
#include "ServiceClient.h"
#include "ServiceEndpoint.h"
#include "ServiceStore.h"
#include "TestFiles.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

const QChar recordEnd(0x1F);
const QChar fieldEnd(0x1E);

// An upload as the service stores it: one level test scored 50 + n.
QByteArray uploadFile(int n)
{
    const QString record = QStringList{QStringLiteral("2025-01-01 08:00:00"), QStringLiteral("水平测试"),
                                       QString::number(50 + n), QStringLiteral("x")}
                               .join(fieldEnd);
    const QJsonObject upload{{QStringLiteral("userid"), QStringLiteral("trial")},
                             {QStringLiteral("time"), QStringLiteral("2025-01-01 08:00:%1").arg(n % 60, 2, 10, QLatin1Char('0'))},
                             {QStringLiteral("speedlevel"), QStringLiteral("L%1").arg(n, 2, 10, QLatin1Char('0'))},
                             {QStringLiteral("trainDataString"), record + recordEnd + recordEnd}};
    return QJsonDocument(upload).toJson(QJsonDocument::Compact);
}

// What the statistics page shows of upload n.
QString rowOf(int n)
{
    return QStringLiteral("L%1|1|%2%").arg(n, 2, 10, QLatin1Char('0')).arg(50 + n);
}

QStringList rowsOf(int first, int last)
{
    QStringList rows;
    for (int n = first; n <= last; ++n)
        rows << rowOf(n);
    return rows;
}

QString uploadName(int n)
{
    return QStringLiteral("uploads/%1.json").arg(n, 8, 10, QLatin1Char('0'));
}

// The trial account's upload of the given level, as the trainer sends it.
QByteArray uploadRequest(const QString &level)
{
    const QString operation = QStringLiteral("ReceiveUpLoadDataToXml");
    const QString space = ServiceEndpoint().serviceNamespace();
    const TextScrambler scrambler;
    QString arguments;
    const QList<QPair<QString, QString>> values{{QStringLiteral("userid"), QStringLiteral("trial")},
                                                {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                                                {QStringLiteral("dictid"), QStringLiteral("1")},
                                                {QStringLiteral("speedlevel"), level},
                                                {QStringLiteral("trainDataString"), QStringLiteral("none")}};
    for (const auto &value : values)
        arguments += QStringLiteral("<%1>%2</%1>").arg(value.first, scrambler.encodeWithKey(value.second));
    const QByteArray body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                           "<%1 xmlns=\"%2\">%3</%1></soap:Body></soap:Envelope>")
                                .arg(operation, space, arguments)
                                .toUtf8();
    return "POST " + ServiceEndpoint::servicePath().toLatin1()
         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
         + (space + QLatin1Char('/') + operation).toUtf8() + "\"\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\n\r\n" + body;
}

const QByteArray pageRequest = "GET /ZidudUzuDede/UserInfo/trainStatistic.html?userid=trial&userpwd=trial123 "
                               "HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The rows of a statistics page: "level|level tests|average".
QStringList rowsOnPage(const QByteArray &body)
{
    static const QRegularExpression row(
        QStringLiteral("<tr><td>[^<]*</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    QStringList rows;
    auto it = row.globalMatch(QString::fromUtf8(body));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        rows << QStringList{match.captured(1), match.captured(2), match.captured(3)}.join(QLatin1Char('|'));
    }
    return rows;
}

// The uploads the service reads, as it reads them (on its worker); a test
// may hold it before each.
class ReadWatch
{
public:
    std::function<void(const QString &)> hook()
    {
        return [this](const QString &path) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_read << path;
            }
            if (holding) {
                reached.release();
                // Never for good, whatever a test does wrong.
                go.tryAcquire(1, 30000);
            }
        };
    }
    QStringList read()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_read;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_read.clear();
    }

    std::atomic<bool> holding{false};
    QSemaphore reached;
    QSemaphore go;

private:
    std::mutex m_mutex;
    QStringList m_read;
};

} // namespace

class TestServiceStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithoutReadingUploads_data();
    void startsWithoutReadingUploads();
    void olderUploadsFileIsIndexedToo();
    void uploadDuringCatchUpLandsInOrder();
    void uploadRemovedBeforeItIsReadIsLeftOut();
    void damagedUploadFoundAfterListening();
    void uploadsNarrowedAfterTheStart();

private:
    QString dataPath(const QString &relative) const;
    void writeUploads(int first, int last);
    // Starts the service on the folder, the reads watched; the reads made
    // before start() returned.
    QStringList start();
    void stop();
    // The statistics page asked for now, and its rows once answered.
    QStringList pageRows();
    // Until the index is whole: what it lacked has been read.
    void startUntilIndexed();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;
    ReadWatch m_watch;
};

void TestServiceStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString why;
    QVERIFY2(ServiceStore::seed(dataPath(QString()), &why), qPrintable(why));
    QVERIFY(QDir().mkpath(dataPath(QStringLiteral("uploads"))));
    m_watch.clear();
    m_watch.holding = false;
    // What the last test let go.
    m_watch.reached.tryAcquire(m_watch.reached.available());
    m_watch.go.tryAcquire(m_watch.go.available());
}

void TestServiceStore::cleanup()
{
    m_watch.holding = false;
    m_watch.go.release(100);
    stop();
    m_dir.reset();
}

QString TestServiceStore::dataPath(const QString &relative) const
{
    return QDir(m_dir->filePath(QStringLiteral("service"))).filePath(relative);
}

void TestServiceStore::writeUploads(int first, int last)
{
    for (int n = first; n <= last; ++n)
        QVERIFY(writeFile(dataPath(uploadName(n)), uploadFile(n)));
}

QStringList TestServiceStore::start()
{
    stop();
    m_watch.clear();
    m_service = std::make_unique<WebServiceServer>(dataPath(QString()));
    m_service->store().setBeforeReadingUpload(m_watch.hook());
    if (!m_service->start())
        return {QStringLiteral("(did not start)")};
    return m_watch.read();
}

void TestServiceStore::stop()
{
    m_service.reset();
}

QStringList TestServiceStore::pageRows()
{
    ServiceClient client(m_service->port());
    client.send(pageRequest);
    QByteArray head;
    QByteArray body;
    if (!client.waitAnswer(head, body, 30000))
        return {QStringLiteral("(no answer)")};
    return rowsOnPage(body);
}

void TestServiceStore::startUntilIndexed()
{
    QCOMPARE(start(), QStringList());
    pageRows();
    QVERIFY(m_service->store().uploadsKnown());
    QVERIFY(QFileInfo(dataPath(QStringLiteral("uploads.index"))).isFile());
    stop();
}

void TestServiceStore::startsWithoutReadingUploads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("rows");

    // The folder holds 30 uploads and the index made of them, then this
    // is done to it.
    QTest::newRow("index whole") << QString() << QStringList() << rowsOf(1, 30);
    QStringList all;
    for (int n = 1; n <= 30; ++n)
        all << uploadName(n);
    QTest::newRow("index missing") << "remove" << all << rowsOf(1, 30);
    QTest::newRow("index empty") << "empty" << all << rowsOf(1, 30);
    QTest::newRow("index of other bytes") << "garbage" << all << rowsOf(1, 30);
    QTest::newRow("a line damaged") << "damage line 5" << QStringList{uploadName(5)} << rowsOf(1, 30);
    QTest::newRow("a line of other types") << "retype line 7" << QStringList{uploadName(7)} << rowsOf(1, 30);
    QTest::newRow("last line torn") << "tear last line" << QStringList{uploadName(30)} << rowsOf(1, 30);
    // A rewrite lost halfway: an upload's line comes again; it counts once.
    QTest::newRow("a line twice") << "double line 5" << QStringList() << rowsOf(1, 30);
    // A blank line among them: the lines after it still count.
    QTest::newRow("a blank line") << "blank line 5" << QStringList() << rowsOf(1, 30);
    // Killed between an upload's file and its line.
    QTest::newRow("index behind the folder")
        << "add 3" << QStringList{uploadName(31), uploadName(32), uploadName(33)} << rowsOf(1, 33);
    QTest::newRow("a file the index names is gone")
        << "remove file 4" << QStringList() << (rowsOf(1, 3) + rowsOf(5, 30));
}

void TestServiceStore::startsWithoutReadingUploads()
{
    QFETCH(QString, change);
    QFETCH(QStringList, read);
    QFETCH(QStringList, rows);

    writeUploads(1, 30);
    startUntilIndexed();
    const QString index = dataPath(QStringLiteral("uploads.index"));
    QByteArray lines = readFile(index);
    QCOMPARE(lines.count('\n'), 31);
    if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(index));
    } else if (change == QLatin1String("empty")) {
        QVERIFY(writeFile(index, QByteArray()));
    } else if (change == QLatin1String("garbage")) {
        QVERIFY(writeFile(index, QByteArray(4000, '\x9c')));
    } else if (change.startsWith(QLatin1String("damage line "))) {
        QList<QByteArray> split = lines.split('\n');
        split[change.section(QLatin1Char(' '), 2).toInt()] = "{\"file\": \"000";
        QVERIFY(writeFile(index, split.join('\n')));
    } else if (change.startsWith(QLatin1String("retype line "))) {
        QList<QByteArray> split = lines.split('\n');
        split[change.section(QLatin1Char(' '), 2).toInt()].replace("\"levelTests\":1", "\"levelTests\":\"1\"");
        QVERIFY(writeFile(index, split.join('\n')));
    } else if (change.startsWith(QLatin1String("double line "))) {
        QList<QByteArray> split = lines.split('\n');
        const int line = change.section(QLatin1Char(' '), 2).toInt();
        split.insert(line, split.at(line));
        QVERIFY(writeFile(index, split.join('\n')));
    } else if (change.startsWith(QLatin1String("blank line "))) {
        QList<QByteArray> split = lines.split('\n');
        split.insert(change.section(QLatin1Char(' '), 2).toInt(), QByteArray());
        QVERIFY(writeFile(index, split.join('\n')));
    } else if (change == QLatin1String("tear last line")) {
        lines.chop(lines.size() - lines.lastIndexOf('\n', -2) - 30);
        QVERIFY(writeFile(index, lines));
    } else if (change == QLatin1String("add 3")) {
        writeUploads(31, 33);
    } else if (change == QLatin1String("remove file 4")) {
        QVERIFY(QFile::remove(dataPath(uploadName(4))));
    }

    // Nothing read before it listens; the page asked for at once shows
    // every upload, in order, once what the index lacked has been read.
    QCOMPARE(start(), QStringList());
    QVERIFY(m_service->isReady());
    QCOMPARE(pageRows(), rows);
    QCOMPARE(m_watch.read(), read);

    // The index was mended: the next start reads nothing.
    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), rows);
    QCOMPARE(m_watch.read(), QStringList());
    QCOMPARE(readFile(index).count('\n'), rows.size() + 1);
}

// A folder of an older service keeps every upload in uploads.json: read
// once, then known from the index for as long as that file stays as it is.
void TestServiceStore::olderUploadsFileIsIndexedToo()
{
    const QByteArray older = "[" + uploadFile(1) + "," + uploadFile(2) + "]";
    QVERIFY(writeFile(dataPath(QStringLiteral("uploads.json")), older));
    writeUploads(3, 5);

    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), rowsOf(1, 5));
    QCOMPARE(m_watch.read(), QStringList() << QStringLiteral("uploads.json") << uploadName(3) << uploadName(4)
                                           << uploadName(5));

    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), rowsOf(1, 5));
    QCOMPARE(m_watch.read(), QStringList());
    QCOMPARE(readFile(dataPath(QStringLiteral("uploads.json"))), older);

    // Changed by hand: read again, the rest still from the index.
    QVERIFY(writeFile(dataPath(QStringLiteral("uploads.json")), "[" + uploadFile(1) + "]"));
    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), QStringList() << rowOf(1) << rowsOf(3, 5));
    QCOMPARE(m_watch.read(), QStringList{QStringLiteral("uploads.json")});

    // Gone: its uploads leave the page, the others stay.
    QVERIFY(QFile::remove(dataPath(QStringLiteral("uploads.json"))));
    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), rowsOf(3, 5));
    QCOMPARE(m_watch.read(), QStringList());
}

void TestServiceStore::uploadDuringCatchUpLandsInOrder()
{
    writeUploads(1, 5);
    m_watch.holding = true;
    QCOMPARE(start(), QStringList());

    // The worker holds before the first upload it reads.
    ServiceClient page(m_service->port());
    page.send(pageRequest);
    QVERIFY(waitUntil([&] { return m_watch.reached.tryAcquire(); }, 10000));
    ServiceClient uploader(m_service->port());
    uploader.send(uploadRequest(QStringLiteral("new")));
    QByteArray head;
    QByteArray body;
    QVERIFY(uploader.waitAnswer(head, body));
    QVERIFY2(ServiceClient::loggedIn(body), body.constData());
    QVERIFY(QFileInfo(dataPath(uploadName(6))).isFile());
    // The page waits for the uploads before it.
    QVERIFY(!page.takeAnswer(head, body));
    QVERIFY(!m_service->store().uploadsKnown());

    m_watch.holding = false;
    m_watch.go.release(100);
    QVERIFY(page.waitAnswer(head, body));
    QStringList levels;
    for (const QString &row : rowsOnPage(body))
        levels << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(levels, QStringList() << QStringLiteral("L01") << QStringLiteral("L02") << QStringLiteral("L03")
                                   << QStringLiteral("L04") << QStringLiteral("L05") << QStringLiteral("new"));

    // One more, once all are known: its line is added to the index.
    uploader.send(uploadRequest(QStringLiteral("newer")));
    QVERIFY(uploader.waitAnswer(head, body));
    QVERIFY(ServiceClient::loggedIn(body));
    levels << QStringLiteral("newer");

    QCOMPARE(start(), QStringList());
    QStringList after;
    for (const QString &row : pageRows())
        after << row.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(after, levels);
    QCOMPARE(m_watch.read(), QStringList());
}

void TestServiceStore::uploadRemovedBeforeItIsReadIsLeftOut()
{
    writeUploads(1, 3);
    m_watch.holding = true;
    QCOMPARE(start(), QStringList());
    QVERIFY(waitUntil([&] { return m_watch.reached.tryAcquire(); }, 10000));
    QVERIFY(QFile::remove(dataPath(uploadName(2))));
    m_watch.holding = false;
    m_watch.go.release(100);

    QCOMPARE(pageRows(), QStringList() << rowOf(1) << rowOf(3));
    QVERIFY(m_service->isReady());
    QCOMPARE(start(), QStringList());
    QCOMPARE(pageRows(), QStringList() << rowOf(1) << rowOf(3));
    QCOMPARE(m_watch.read(), QStringList());
}

// A damaged upload the index does not hold is found after the start: the
// service then answers faults, writes nothing, and leaves the file as it
// is, as it does for one found at the start.
void TestServiceStore::damagedUploadFoundAfterListening()
{
    writeUploads(1, 4);
    const QByteArray damaged = "{\"userid\": \"trial\", \"time\": ";
    QVERIFY(writeFile(dataPath(uploadName(2)), damaged));

    QCOMPARE(start(), QStringList());
    ServiceClient client(m_service->port());
    client.send(pageRequest);
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY(QString::fromUtf8(body).contains(QStringLiteral("帐号或密码错误")));
    QVERIFY(!m_service->isReady());
    QVERIFY2(m_service->error().contains(dataPath(uploadName(2))), qPrintable(m_service->error()));
    QVERIFY(m_service->error().contains(QLatin1String("damaged")));

    client.send(uploadRequest(QStringLiteral("refused")));
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY(head.startsWith("HTTP/1.1 500"));
    QCOMPARE(readFile(dataPath(uploadName(2))), damaged);
    QCOMPARE(QDir(dataPath(QStringLiteral("uploads"))).entryList(QDir::Files).size(), 4);
    QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("uploads.index"))));
}

// An older folder may hold uploads open to everyone. The folder is closed
// to others at the start; each upload in it once the service runs, as it
// costs a call per upload.
void TestServiceStore::uploadsNarrowedAfterTheStart()
{
    writeUploads(1, 3);
    QVERIFY(QFile::setPermissions(dataPath(QStringLiteral("uploads")), QFileDevice::Permissions(0x7755)));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(QFile::setPermissions(dataPath(uploadName(n)), QFileDevice::Permissions(0x6644)));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

    QCOMPARE(start(), QStringList());
    QCOMPARE(QFileInfo(dataPath(QStringLiteral("uploads"))).permissions() & others, QFileDevice::Permissions());
    QVERIFY(waitUntil(
        [&] {
            for (int n = 1; n <= 3; ++n) {
                if (QFileInfo(dataPath(uploadName(n))).permissions() & others)
                    return false;
            }
            return true;
        },
        10000));
    QCOMPARE(pageRows(), rowsOf(1, 3));
    QVERIFY(QFileInfo(dataPath(QStringLiteral("uploads.index"))).isFile());
    QCOMPARE(QFileInfo(dataPath(QStringLiteral("uploads.index"))).permissions() & others, QFileDevice::Permissions());
    QCOMPARE(readFile(dataPath(uploadName(1))), uploadFile(1));
}

QTEST_GUILESS_MAIN(TestServiceStore)
#include "tst_servicestore.moc"
