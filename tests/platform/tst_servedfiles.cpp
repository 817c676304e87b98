// What the web service makes of the names it serves: only a regular file
// is opened, never through a link, and anything else standing at a name (a
// socket among them) is forbidden rather than missing; and the update
// list's hashes, kept by a file's identity, never outlive a rewrite that
// kept the file's times, nor are taken of a file changed a moment ago.

#include "ServedFile.h"
#include "ServiceClient.h"
#include "ServiceUpdateList.h"
#include "TestFiles.h"
#include "WebServiceServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ServedFile::Kind)

namespace {

QString recordOf(const QString &path, const QByteArray &content)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    return hex.left(16) + QLatin1Char('|') + path + QLatin1Char('|') + hex;
}

QStringList recordsOf(const QByteArray &list)
{
    return QTextCodec::codecForName("GBK")->toUnicode(list).split(QChar(0x1E), Qt::SkipEmptyParts);
}

// A listening Unix socket's file at path (as a program of the machine
// might leave one); the descriptor, which the caller closes, or -1.
int bindSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct sockaddr_un address = {};
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor >= 0
        && (::bind(descriptor, reinterpret_cast<const struct sockaddr *>(&address), sizeof address) != 0
            || ::listen(descriptor, 1) != 0)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

qint64 nanoseconds(const struct timespec &at)
{
    return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
}

} // namespace

class TestServedFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openTakesOnlyARegularFileByItsOwnName_data();
    void openTakesOnlyARegularFileByItsOwnName();
    void socketAmongServedFilesIsForbidden_data();
    void socketAmongServedFilesIsForbidden();
    void rewriteThatKeptTheTimesIsHashedAgain();
    void fileIsHashedOnlyOnceItHeldStill_data();
    void fileIsHashedOnlyOnceItHeldStill();

private:
    // The next list of the folder, once made.
    QByteArray listOf(ServiceUpdateList &list);

    std::unique_ptr<QTemporaryDir> m_dir;
    QList<int> m_sockets;
};

void TestServedFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestServedFiles::cleanup()
{
    for (const int socket : qAsConst(m_sockets))
        ::close(socket);
    m_sockets.clear();
    m_dir.reset();
}

QByteArray TestServedFiles::listOf(ServiceUpdateList &list)
{
    const std::shared_ptr<LaterReply> reply = list.request([](const QByteArray &made) { return made; });
    QSignalSpy ready(reply.get(), &LaterReply::ready);
    // Bounded only so that a worker that never answers ends the test.
    if (!reply->isReady())
        ready.wait(60000);
    return reply->isReady() ? reply->bytes() : QByteArray("(no list)");
}

// What stands at the name decides. A link is refused even when it leads to
// a regular file: the name was canonical when the service looked, so a
// link there now was put in its place since, and may lead anywhere.
void TestServedFiles::openTakesOnlyARegularFileByItsOwnName_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<ServedFile::Kind>("kind");
    QTest::newRow("regular file") << QStringLiteral("file") << true << ServedFile::Kind::Regular;
    QTest::newRow("link to a regular file") << QStringLiteral("link") << false << ServedFile::Kind::Missing;
    QTest::newRow("link to a FIFO") << QStringLiteral("link-fifo") << false << ServedFile::Kind::Missing;
    QTest::newRow("folder") << QStringLiteral("folder") << false << ServedFile::Kind::Missing;
    QTest::newRow("nothing") << QStringLiteral("nothing") << false << ServedFile::Kind::Missing;
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false << ServedFile::Kind::Other;
    QTest::newRow("socket") << QStringLiteral("socket") << false << ServedFile::Kind::Other;
    QTest::newRow("device") << QStringLiteral("device") << false << ServedFile::Kind::Other;
}

void TestServedFiles::openTakesOnlyARegularFileByItsOwnName()
{
    QFETCH(QString, what);
    QFETCH(bool, opened);
    QFETCH(ServedFile::Kind, kind);
    const QByteArray content = "the served bytes";
    const QString target = m_dir->filePath(QStringLiteral("target"));
    QVERIFY(writeFile(target, content));
    const QString fifo = m_dir->filePath(QStringLiteral("pipe"));
    QVERIFY2(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0, strerror(errno));
    QString path = m_dir->filePath(what);
    if (what == QLatin1String("file")) {
        path = target;
    } else if (what == QLatin1String("link")) {
        QVERIFY(QFile::link(target, path));
    } else if (what == QLatin1String("link-fifo")) {
        QVERIFY(QFile::link(fifo, path));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (what == QLatin1String("fifo")) {
        path = fifo;
    } else if (what == QLatin1String("socket")) {
        const int socket = bindSocket(path);
        QVERIFY2(socket >= 0, strerror(errno));
        m_sockets << socket;
    } else if (what == QLatin1String("device")) {
        path = QStringLiteral("/dev/null");
    }

    struct stat info = {};
    ServedFile::Kind got = ServedFile::Kind::Regular;
    const int descriptor = ServedFile::open(path, &info, &got);
    QByteArray read;
    if (descriptor >= 0) {
        QFile file;
        QVERIFY(file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        read = file.readAll();
    }
    QCOMPARE(descriptor >= 0, opened);
    QCOMPARE(got, kind);
    if (opened) {
        QCOMPARE(read, content);
        QCOMPARE(qint64(info.st_size), qint64(content.size()));
    }
}

// A socket where the service serves files is no file to serve: forbidden,
// as a FIFO is, not reported missing as though a name were wrong, and left
// out of the update list; the calls after it are answered.
void TestServedFiles::socketAmongServedFilesIsForbidden_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("update file") << QStringLiteral("update") << QByteArray("/update/sock");
    QTest::newRow("update file in a folder") << QStringLiteral("update/resource") << QByteArray("/update/resource/sock");
    QTest::newRow("picture") << QStringLiteral("wsktImages") << QByteArray("/Webservice/wsktImages/sock");
}

void TestServedFiles::socketAmongServedFilesIsForbidden()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, target);
    // Short: a socket's name has room for 107 bytes.
    WebServiceServer service(m_dir->filePath(QStringLiteral("s")));
    QVERIFY(service.start());
    const QString update = service.store().path(QStringLiteral("update"));
    QVERIFY(QDir(update).removeRecursively());
    QVERIFY(QDir().mkpath(update));
    QVERIFY(writeFile(QDir(update).filePath(QStringLiteral("Redudade")), "program"));
    const QString socketPath = QDir(service.store().dataDir()).filePath(folder + QStringLiteral("/sock"));
    QVERIFY(QDir().mkpath(QFileInfo(socketPath).path()));
    const int socket = bindSocket(socketPath);
    QVERIFY2(socket >= 0, strerror(errno));
    m_sockets << socket;

    ServiceClient client(service.port());
    client.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                + "GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + ServiceClient::login());
    QByteArray head;
    QByteArray body;
    QVERIFY(client.waitAnswer(head, body, 60000));
    QVERIFY2(head.startsWith("HTTP/1.1 403 ") && body.contains("not a regular file"), head.constData());
    QVERIFY(client.waitAnswer(head, body, 60000));
    QVERIFY2(head.startsWith("HTTP/1.1 200 "), head.constData());
    QCOMPARE(recordsOf(body), QStringList{recordOf(QStringLiteral("Redudade"), "program")});
    QVERIFY(client.waitAnswer(head, body, 60000));
    QVERIFY(ServiceClient::loggedIn(body));
}

// Rewritten in place to as many bytes, its modification time then set back
// (as cp -p, rsync -t or tar do when they refresh a file): device, inode,
// size and modification time are those of the hash kept, and only the
// change time, which no program can set, tells the file changed.
void TestServedFiles::rewriteThatKeptTheTimesIsHashedAgain()
{
    const QString folder = m_dir->filePath(QStringLiteral("update"));
    const QString path = QDir(folder).filePath(QStringLiteral("Redudade"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(path, "program, first build"));
    ServiceUpdateList list(folder);
    QCOMPARE(recordsOf(listOf(list)), QStringList{recordOf(QStringLiteral("Redudade"), "program, first build")});

    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QVERIFY(writeFile(path, "PROGRAM, FIRST BUILD"));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(nanoseconds(after.st_mtim), nanoseconds(before.st_mtim));

    QCOMPARE(recordsOf(listOf(list)), QStringList{recordOf(QStringLiteral("Redudade"), "PROGRAM, FIRST BUILD")});
}

// A file is hashed only once it has held still for settleMs: one changed
// twice within a tick of the clock that stamps files keeps its first
// stamps, and a hash taken between the two would be kept for bytes it was
// not made of. Checked where the worker is about to read: the file's change
// time is by then at least settleMs old, however soon the list was asked
// for after the change.
void TestServedFiles::fileIsHashedOnlyOnceItHeldStill_data()
{
    QTest::addColumn<bool>("rewrite");
    // The list asked for at once, or when the file has held still for half
    // the time it must (no bound of the test: later only makes it older).
    QTest::addColumn<int>("askAfterMs");
    QTest::newRow("new file") << false << 0;
    QTest::newRow("new file, half settled") << false << ServiceUpdateList::settleMs / 2;
    QTest::newRow("rewritten, its times kept") << true << 0;
    QTest::newRow("rewritten, half settled") << true << ServiceUpdateList::settleMs / 2;
}

void TestServedFiles::fileIsHashedOnlyOnceItHeldStill()
{
    QFETCH(bool, rewrite);
    QFETCH(int, askAfterMs);
    const QString folder = m_dir->filePath(QStringLiteral("update"));
    const QString path = QDir(folder).filePath(QStringLiteral("Redudade"));
    QVERIFY(QDir().mkpath(folder));
    ServiceUpdateList list(folder);
    std::atomic<qint64> youngest{std::numeric_limits<qint64>::max()};
    std::atomic<int> hashed{0};
    list.setBeforeHashing([&](const QString &relative) {
        struct stat info = {};
        struct timespec now = {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(relative)).constData(), &info) != 0)
            return;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 age = nanoseconds(now) - nanoseconds(info.st_ctim);
        if (age < youngest)
            youngest = age;
        ++hashed;
    });
    QByteArray content = "program, first build";
    if (rewrite) {
        QVERIFY(writeFile(path, content));
        QCOMPARE(recordsOf(listOf(list)), QStringList{recordOf(QStringLiteral("Redudade"), content)});
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        content = "PROGRAM, FIRST BUILD";
        QVERIFY(writeFile(path, content));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    } else {
        QVERIFY(writeFile(path, content));
    }
    if (askAfterMs > 0)
        QTest::qSleep(askAfterMs);
    QCOMPARE(recordsOf(listOf(list)), QStringList{recordOf(QStringLiteral("Redudade"), content)});
    QCOMPARE(hashed.load(), rewrite ? 2 : 1);
    QVERIFY2(youngest >= qint64(ServiceUpdateList::settleMs) * 1000000,
             qPrintable(QStringLiteral("hashed %1 ms after its change").arg(youngest / 1000000)));
}

QTEST_GUILESS_MAIN(TestServedFiles)
#include "tst_servedfiles.moc"
