// What the local web service serves from files: the updater's list, made
// by a worker while the event loop serves everyone else, each hash kept by
// the file's identity and never of other bytes than the file's own; and
// only regular files, a FIFO refused without ever being waited on.

#include "ServiceClient.h"
#include "TestFiles.h"
#include "ServiceUpdateList.h"
#include "WebServiceServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray listRequest = "GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

QByteArray getRequest(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The record the list gives a file of this content.
QString recordOf(const QString &path, const QByteArray &content)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    return hex.left(16) + QLatin1Char('|') + path + QLatin1Char('|') + hex;
}

QStringList recordsOf(const QByteArray &body)
{
    return QTextCodec::codecForName("GBK")->toUnicode(body).split(QChar(0x1E), Qt::SkipEmptyParts);
}

// Counts the files the list's worker hashes, and holds it before each
// while asked to, until let go.
class HashWatch
{
public:
    std::function<void(const QString &)> hook()
    {
        return [this](const QString &path) {
            ++hashed;
            if (change)
                std::exchange(change, nullptr)(path);
            if (holding) {
                reached.release();
                // Never for good, whatever a test does wrong.
                go.tryAcquire(1, 30000);
            }
        };
    }

    std::atomic<int> hashed{0};
    std::atomic<bool> holding{false};
    // Done once, on the worker, before the next file is read.
    std::function<void(const QString &)> change;
    QSemaphore reached;
    QSemaphore go;
};

// A reader waiting in open() on a FIFO (as a service that opens it without
// O_NONBLOCK does) is let go: a writer opens it and closes at once.
void releaseReaders(const QString &fifo)
{
    const int descriptor = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace

class TestServiceFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginIsAnsweredWhileTheListIsMade();
    void unchangedFileIsHashedOnce();
    void fileChangedWhileHashedIsNeverListedWrong_data();
    void fileChangedWhileHashedIsNeverListedWrong();
    void fifoIsRefusedAtOnce_data();
    void fifoIsRefusedAtOnce();
    void onlyAFileWaitsForADescriptor();

private:
    QString updatePath(const QString &relative) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebServiceServer> m_service;
    HashWatch m_watch;
    QStringList m_fifos;
};

void TestServiceFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_service = std::make_unique<WebServiceServer>(m_dir->filePath(QStringLiteral("service")));
    QVERIFY(m_service->start());
    QVERIFY(m_service->isReady());
    // Only what a test puts there.
    QVERIFY(QDir(updatePath(QString())).removeRecursively());
    QVERIFY(QDir().mkpath(updatePath(QString())));
    m_watch.hashed = 0;
    m_watch.holding = false;
    m_watch.change = nullptr;
    m_watch.reached.tryAcquire(m_watch.reached.available());
    m_watch.go.tryAcquire(m_watch.go.available());
    m_service->updateList().setBeforeHashing(m_watch.hook());
}

void TestServiceFiles::cleanup()
{
    m_watch.holding = false;
    m_watch.go.release(1);
    for (const QString &fifo : qAsConst(m_fifos))
        releaseReaders(fifo);
    m_fifos.clear();
    m_service.reset();
    m_dir.reset();
}

QString TestServiceFiles::updatePath(const QString &relative) const
{
    return QDir(m_service->store().path(QStringLiteral("update"))).filePath(relative);
}

// The worker held at its hash, as a 1 GB file would hold it for seconds:
// the connection that asked waits, its next request behind the list; a
// login on another connection is answered meanwhile. Made on the loop, the
// list and the page behind it would come before the login is even read.
void TestServiceFiles::loginIsAnsweredWhileTheListIsMade()
{
    const QByteArray program(256 * 1024, 'p');
    QVERIFY(writeFile(updatePath(QStringLiteral("Redudade")), program));
    QVERIFY(writeFile(m_service->store().path(QStringLiteral("pages/thanks.html")), "<html>thanks</html>"));
    m_watch.holding = true;
    ServiceClient asking(m_service->port());
    asking.send(listRequest + getRequest("/thanks.html"));
    QTRY_VERIFY(m_watch.reached.available() == 1);

    ServiceClient other(m_service->port());
    other.send(ServiceClient::login());
    QByteArray head;
    QByteArray body;
    QVERIFY(other.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 ") && ServiceClient::loggedIn(body), head.constData());
    QVERIFY2(asking.received.isEmpty(), asking.received.left(200).constData());

    m_watch.holding = false;
    m_watch.go.release();
    QVERIFY(asking.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    QCOMPARE(recordsOf(body), QStringList{recordOf(QStringLiteral("Redudade"), program)});
    QVERIFY(asking.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 ") && body == "<html>thanks</html>", head.constData());
}

void TestServiceFiles::unchangedFileIsHashedOnce()
{
    QVERIFY(QDir().mkpath(updatePath(QStringLiteral("resource"))));
    QVERIFY(writeFile(updatePath(QStringLiteral("Redudade")), "program"));
    QVERIFY(writeFile(updatePath(QStringLiteral("resource/说明.txt")), "notes"));
    ServiceClient client(m_service->port());
    QByteArray head;
    QByteArray body;
    const QStringList first{recordOf(QStringLiteral("Redudade"), "program"),
                            recordOf(QStringLiteral("resource/说明.txt"), "notes")};
    for (int i = 0; i < 3; ++i) {
        client.send(listRequest);
        QVERIFY(client.waitAnswer(head, body));
        QCOMPARE(recordsOf(body), first);
    }
    QCOMPARE(m_watch.hashed.load(), 2);

    // Rewritten in place, the same size: hashed again, alone.
    QVERIFY(writeFile(updatePath(QStringLiteral("Redudade")), "PROGRAM"));
    client.send(listRequest);
    QVERIFY(client.waitAnswer(head, body));
    QCOMPARE(recordsOf(body), (QStringList{recordOf(QStringLiteral("Redudade"), "PROGRAM"), first.at(1)}));
    QCOMPARE(m_watch.hashed.load(), 3);
}

// Changed once its hash has begun (the worker holds it open, about to read
// it): the list gives the file as it is now, or leaves it out, never the
// hash of the bytes it held before.
void TestServiceFiles::fileChangedWhileHashedIsNeverListedWrong_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("after"); // nothing: left out
    QTest::newRow("replaced by another file") << QStringLiteral("replace") << QByteArray("new program, another length");
    QTest::newRow("grown") << QStringLiteral("append") << QByteArray("old program bytes and more");
    QTest::newRow("cut short") << QStringLiteral("cut") << QByteArray("old");
    QTest::newRow("rewritten, the same size") << QStringLiteral("rewrite") << QByteArray("OLD PROGRAM BYTES");
    QTest::newRow("swapped for a FIFO") << QStringLiteral("fifo") << QByteArray();
}

void TestServiceFiles::fileChangedWhileHashedIsNeverListedWrong()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, after);
    const QString path = updatePath(QStringLiteral("Redudade"));
    const QByteArray before = "old program bytes";
    QVERIFY(writeFile(path, before));
    QVERIFY(writeFile(updatePath(QStringLiteral("readme.txt")), "read me"));
    if (change == QLatin1String("fifo"))
        m_fifos << path;
    // The first file hashed, by the list's order.
    m_watch.change = [change, path](const QString &relative) {
        if (relative != QLatin1String("Redudade"))
            return;
        if (change == QLatin1String("replace")) {
            writeFile(path + QStringLiteral(".new"), "new program, another length");
            ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData());
        } else if (change == QLatin1String("append")) {
            QFile file(path);
            file.open(QIODevice::Append);
            file.write(" and more");
        } else if (change == QLatin1String("cut")) {
            QFile::resize(path, 3);
        } else if (change == QLatin1String("rewrite")) {
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.write("OLD PROGRAM BYTES");
        } else {
            QFile::remove(path);
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
        }
    };
    ServiceClient client(m_service->port());
    client.send(listRequest);
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    const QStringList records = recordsOf(body);
    QVERIFY2(!records.contains(recordOf(QStringLiteral("Redudade"), before)), qPrintable(records.join(QLatin1Char('\n'))));
    QStringList expected{recordOf(QStringLiteral("readme.txt"), "read me")};
    if (!after.isEmpty())
        expected.prepend(recordOf(QStringLiteral("Redudade"), after));
    QCOMPARE(records, expected);
    // And on the next list, unchanged since, the same.
    client.send(listRequest);
    QVERIFY(client.waitAnswer(head, body));
    QCOMPARE(recordsOf(body), expected);
}

// A FIFO nobody writes to, under the names the service serves: refused at
// once, and every other call answered. Opened as a file is, it would hold
// the event loop (and this test with it) in open() for good.
void TestServiceFiles::fifoIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("update file") << QStringLiteral("update") << QByteArray("/update/pipe");
    QTest::newRow("update file in a folder") << QStringLiteral("update/resource") << QByteArray("/update/resource/pipe");
    QTest::newRow("picture") << QStringLiteral("wsktImages") << QByteArray("/Webservice/wsktImages/pipe");
}

void TestServiceFiles::fifoIsRefusedAtOnce()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, target);
    const QString fifo = QDir(m_service->store().dataDir()).filePath(folder + QStringLiteral("/pipe"));
    QVERIFY(QDir().mkpath(QFileInfo(fifo).path()));
    QVERIFY2(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0, strerror(errno));
    m_fifos << fifo;
    QVERIFY(writeFile(updatePath(QStringLiteral("Redudade")), "program"));

    ServiceClient client(m_service->port());
    client.send(getRequest(target) + listRequest + ServiceClient::login());
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 403 ") && body.contains("not a regular file"), head.constData());
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    // Left out of the list: the updater could not fetch it.
    QCOMPARE(recordsOf(body), QStringList{recordOf(QStringLiteral("Redudade"), "program")});
    QVERIFY(client.waitAnswer(head, body));
    QVERIFY(ServiceClient::loggedIn(body));
}

// Every descriptor taken (places, clients waiting, and a download its
// client does not read): a page made here (no file) is answered at once,
// and a file asked for waits until the download lets its descriptor go.
void TestServiceFiles::onlyAFileWaitsForADescriptor()
{
    // Fourteen: five places of two (a socket and its body's file), three
    // waiting, one for files.
    m_service->setDescriptorLimit(14);
    // No silent client is judged while the test runs.
    m_service->setJudgementAge(600 * 1000);
    QFile big(updatePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(32 * 1024 * 1024));
    big.close();
    QVERIFY(writeFile(updatePath(QStringLiteral("small.bin")), "small"));
    // A client that asks for the large file and takes almost nothing.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(holder >= 0);
    const int tiny = 4096;
    ::setsockopt(holder, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_service->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(holder, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    const QByteArray download = getRequest("/update/big.bin");
    QCOMPARE(::send(holder, download.constData(), size_t(download.size()), MSG_NOSIGNAL), ssize_t(download.size()));
    QTRY_COMPARE(m_service->load().files, 1);
    std::vector<std::unique_ptr<ServiceClient>> silent;
    for (int i = 0; i < 2; ++i)
        silent.push_back(std::make_unique<ServiceClient>(m_service->port()));
    ServiceClient file(m_service->port());
    ServiceClient page(m_service->port());
    QTRY_COMPARE(m_service->load().connections, 5);
    for (int i = 0; i < 3; ++i)
        silent.push_back(std::make_unique<ServiceClient>(m_service->port()));
    QTRY_COMPARE(m_service->load().waiting, 3);

    file.send(getRequest("/update/small.bin"));
    page.send(getRequest("/ZidudUzuDede/UserInfo/trainStatistic.html?userid=a&userpwd=b"));
    QByteArray head;
    QByteArray body;
    QVERIFY(page.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    QVERIFY(file.received.isEmpty());
    ::close(holder);
    QVERIFY(file.waitAnswer(head, body));
    QVERIFY2(head.startsWith("HTTP/1.1 200 ") && body == "small", head.constData());
}

QTEST_GUILESS_MAIN(TestServiceFiles)
#include "tst_servicefiles.moc"
