#include "DbConn.h"
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "TempProgramFolder.h"
#include "TestFiles.h"
#include "TextScrambler.h"
#include "ThreadConnection.h"
#include "TrainingFixture.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QMutex logMutex;
QStringList capturedLog;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    capturedLog << message;
}

int countLines(const QString &start)
{
    int count = 0;
    for (const QString &line : qAsConst(capturedLog))
        count += line.startsWith(start) ? 1 : 0;
    return count;
}

// Root writes any file whatever its mode. Without this capability (on the
// calling thread only, for the life of the object) it obeys the mode bits
// like every other user, so read-only files can be tested as root too.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        syscall(SYS_capget, &m_header, m_data);
        m_saved = m_data[0].effective;
        m_data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &m_header, m_data);
    }
    ~WithoutFileOverride()
    {
        m_data[0].effective = m_saved;
        syscall(SYS_capset, &m_header, m_data);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_data[2]{};
    quint32 m_saved = 0;
};

// A store with a trainee, articles and history, closed again: the file
// every damage below starts from.
bool makeGoodStore(TempProgramFolder &folder)
{
    if (!folder.openDatabase())
        return false;
    {
        TrainingFixture fixture;
        if (!fixture.build())
            return false;
        QSqlQuery query(DbConn::database);
        DbConn::database.transaction();
        query.prepare(QStringLiteral("insert into table7(f1,f2,f3,f4) values(?,?,?,?)"));
        for (int i = 0; i < 400; ++i) {
            query.addBindValue(QStringLiteral("1"));
            query.addBindValue(QString::number(i % 54));
            query.addBindValue(QStringLiteral("2026-12-12 10:00:00"));
            query.addBindValue(QStringLiteral("80% | 61%"));
            query.exec();
        }
        if (!DbConn::database.commit())
            return false;
    }
    folder.closeDatabase();
    return true;
}

// The full-disk case, in a process of its own that runs inside a mount
// namespace (unshare -rm): a small tmpfs holds the program folder, and a
// filler file takes nearly all the space left after the store was copied in.
int runOnFullDisk(const QString &goodStore, const QString &mountPoint)
{
    const QByteArray store = readFile(goodStore);
    const QByteArray options = "size=" + QByteArray::number(store.size() + 256 * 1024);
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) != 0) {
        std::printf("NOMOUNT\n");
        return 0;
    }
    QDir::setCurrent(mountPoint);
    ProgramConfig::load(mountPoint);
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    SecretSqlDriver::registerDriver();
    QDir().mkpath(QStringLiteral("resource"));
    if (!writeFile(QStringLiteral("resource/data"), store)) {
        std::printf("NOCOPY\n");
        return 0;
    }
    QFile filler(QStringLiteral("filler"));
    filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // Room for SQLite's shared-memory index (32 KiB), so that the open
    // itself gets through and only the first write meets the full disk.
    filler.resize(filler.size() - 32 * 1024);
    filler.close();

    qInstallMessageHandler(captureMessages);
    DbConn::open();
    qInstallMessageHandler(nullptr);
    std::printf("OPEN|%d\n", DbConn::database.isOpen() ? 1 : 0);
    for (const QString &line : qAsConst(capturedLog))
        std::printf("LOG|%s\n", line.toUtf8().constData());
    std::printf("PROBLEM|%s\n", DbConn::problem().toUtf8().constData());
    DbConn::close();
    std::printf("UNCHANGED|%d\n", readFile(QStringLiteral("resource/data")) == store ? 1 : 0);
    return 0;
}

} // namespace

class TestDbConn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartCreatesDatabaseFromResource();
    void historyIsIndexedByUserAndCourse();
    void existingFileIsLeftAlone_data();
    void existingFileIsLeftAlone();
    void badStoreIsRefusedAndLeftAlone_data();
    void badStoreIsRefusedAndLeftAlone();
    void refusedStoreAndItsLogAreLeftByteForByte_data();
    void refusedStoreAndItsLogAreLeftByteForByte();
    void commitsLeftInTheLogAreKept_data();
    void commitsLeftInTheLogAreKept();
    void fullDiskIsRefusedAndLeftAlone();
    void wrongPasswordFailsWithoutRevealingIt();
    void unwritableResourceFolderFailsCleanly();
    void closingUnderALiveQueryIsSafe();

private:
    QtMessageHandler m_previousHandler = nullptr;
};

void TestDbConn::init()
{
    capturedLog.clear();
    m_previousHandler = qInstallMessageHandler(captureMessages);
}

void TestDbConn::cleanup()
{
    qInstallMessageHandler(m_previousHandler);
}

void TestDbConn::firstStartCreatesDatabaseFromResource()
{
    TempProgramFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("resource"))));

    QVERIFY(folder.openDatabase());
    QCOMPARE(DbConn::fileName, QStringLiteral("resource/data"));
    QVERIFY(capturedLog.contains(QStringLiteral("数据库打开成功！1")));

    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QCOMPARE(QFile::permissions(path),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!readFile(path).startsWith("SQLite format 3"));

    const QStringList tables = DbConn::database.tables();
    for (const char *name : {"table4", "table5", "table6", "table7", "table8"})
        QVERIFY2(tables.contains(QLatin1String(name)), name);
    QCOMPARE(DbConn::database.record(QStringLiteral("table8")).count(), 22);
    QVERIFY(DbConn::database.record(QStringLiteral("table8")).contains(QStringLiteral("f24")));
    QVERIFY(!DbConn::database.record(QStringLiteral("table8")).contains(QStringLiteral("f20")));
    QSqlQuery seq(DbConn::database);
    QVERIFY(seq.exec(QStringLiteral("select count(*) from sqlite_sequence")));
}

void TestDbConn::historyIsIndexedByUserAndCourse()
{
    // A store of before the index: made, the index dropped, closed.
    TempProgramFolder folder;
    QVERIFY(makeGoodStore(folder));
    QVERIFY(folder.openDatabase());
    QVERIFY(QSqlQuery(DbConn::database).exec(QStringLiteral("drop index if exists table7_user_item")));
    folder.closeDatabase();

    // Its next open makes it, and the reads of one trainee's records of a
    // course go through it rather than through the whole table.
    QVERIFY(folder.openDatabase());
    QSqlQuery plan(DbConn::database);
    QVERIFY(plan.exec(QStringLiteral("explain query plan select count(*) from table7 where f1 = '1' and f2 = '2'")));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    QVERIFY2(steps.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX table7_user_item")), qPrintable(steps.join(QLatin1Char('|'))));
    QSqlQuery count(DbConn::database);
    QVERIFY(count.exec(QStringLiteral("select count(*) from table7 where f1 = '1' and f2 = '2'")));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 8);
}

void TestDbConn::existingFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("damaged") << QByteArray(4096, 'Z') << false;
    // What a power cut right after the file was made leaves: no store to
    // fill as if new.
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDbConn::existingFileIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    TempProgramFolder folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("resource"))));
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QVERIFY(writeFile(path, content));

    QCOMPARE(folder.openDatabase(), opens);
    QCOMPARE(readFile(path), content);
    if (!opens)
        QVERIFY(!capturedLog.isEmpty());

    // Later statements fail cleanly either way, and nothing gets written.
    QSqlQuery query(DbConn::database);
    QVERIFY(!query.exec(QStringLiteral("select * from table8")));
    QVERIFY(!query.exec(QStringLiteral("insert into table8(f1) values('x')")));
    QCOMPARE(readFile(path), content);
}

namespace {

enum class Damage {
    Truncated100,
    TruncatedAtPage,
    FlippedInPage1,
    FlippedMidFile,
    RandomBytes,
    PlainSqlite,
    ZeroLength,
    Directory,
    ReadOnly,
    WrongPassword,
    EmptyPassword
};

bool damage(TempProgramFolder &folder, Damage kind)
{
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QByteArray bytes = readFile(path);
    switch (kind) {
    case Damage::Truncated100:
        return writeFile(path, bytes.left(100));
    case Damage::TruncatedAtPage:
        return writeFile(path, bytes.left((bytes.size() / 4096 / 2) * 4096));
    case Damage::FlippedInPage1:
        bytes[200] = char(bytes.at(200) ^ 0x04);
        return writeFile(path, bytes);
    case Damage::FlippedMidFile:
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x10);
        bytes[bytes.size() / 2 + 7] = char(bytes.at(bytes.size() / 2 + 7) ^ 0x01);
        return writeFile(path, bytes);
    case Damage::RandomBytes: {
        QRandomGenerator random(7);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        return writeFile(path, bytes);
    }
    case Damage::PlainSqlite: {
        QFile::remove(path);
        bool ok = false;
        {
            QSqlDatabase plain = QSqlDatabase::addDatabase(DbConn::driverName, QStringLiteral("plain"));
            plain.setDatabaseName(path);
            plain.setConnectOptions(QStringLiteral("QSQLITESECRET_CREATE"));
            ok = plain.open()
                 && QSqlQuery(plain).exec(QStringLiteral("create table table7 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                         "f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT)"));
            plain.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        return ok && readFile(path).startsWith("SQLite format 3");
    }
    case Damage::ZeroLength:
        return writeFile(path, QByteArray());
    case Damage::Directory:
        return QFile::remove(path) && QDir().mkdir(path);
    case Damage::ReadOnly:
        return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    case Damage::WrongPassword:
        ProgramConfig::setValue(QStringLiteral("DATABASE/Password"), QStringLiteral("NotTheRightPassword0123456789"));
        return true;
    case Damage::EmptyPassword:
        // Emptied by hand: the settings themselves never write it.
        QSettings(ProgramConfig::filePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("DATABASE/Password"), QString());
        return true;
    }
    return false;
}

} // namespace

void TestDbConn::badStoreIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");

    const QString damaged = QStringLiteral("已损坏");
    QTest::newRow("truncated to 100 bytes") << int(Damage::Truncated100) << damaged;
    QTest::newRow("truncated at a page boundary") << int(Damage::TruncatedAtPage) << damaged;
    QTest::newRow("bits flipped in page 1") << int(Damage::FlippedInPage1) << damaged;
    QTest::newRow("bits flipped mid-file") << int(Damage::FlippedMidFile) << damaged;
    QTest::newRow("random bytes") << int(Damage::RandomBytes) << damaged;
    QTest::newRow("plain SQLite file with the schema") << int(Damage::PlainSqlite) << damaged;
    QTest::newRow("zero length") << int(Damage::ZeroLength) << QStringLiteral("是空的");
    QTest::newRow("a directory") << int(Damage::Directory) << QStringLiteral("不是普通文件");
    QTest::newRow("no write permission") << int(Damage::ReadOnly) << QStringLiteral("无法写入");
    QTest::newRow("wrong password") << int(Damage::WrongPassword) << QStringLiteral("与配置的密码不符");
    QTest::newRow("empty password") << int(Damage::EmptyPassword) << QStringLiteral("密码（DATABASE/Password）为空");
}

void TestDbConn::badStoreIsRefusedAndLeftAlone()
{
    QFETCH(int, kind);
    QFETCH(QString, problem);
    TempProgramFolder folder;
    QVERIFY(makeGoodStore(folder));
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QVERIFY(damage(folder, Damage(kind)));
    const QByteArray before = readFile(path);
    const QStringList filesBefore = QDir(folder.filePath(QStringLiteral("resource"))).entryList(QDir::Files);

    capturedLog.clear();
    {
        WithoutFileOverride asAnyUser;
        QVERIFY(!folder.openDatabase());
    }
    QVERIFY(!DbConn::database.isOpen());
    const QString log = capturedLog.join(QLatin1Char('\n'));
    QCOMPARE(countLines(QStringLiteral("数据库打开失败：")), 1);
    QVERIFY2(log.contains(problem), qPrintable(log));
    QCOMPARE(countLines(QStringLiteral("数据库打开成功")), 0);
    QVERIFY2(DbConn::problem().contains(problem), qPrintable(DbConn::problem()));
    QVERIFY(!log.contains(ProgramConfig::databasePassword()) || ProgramConfig::databasePassword().isEmpty());

    // Later statements fail cleanly, and the file stays as it was found.
    QSqlQuery query(DbConn::database);
    QVERIFY(!query.exec(QStringLiteral("insert into table7(f1) values('x')")));
    folder.closeDatabase();
    QCOMPARE(readFile(path), before);
    QCOMPARE(QFileInfo(path).isDir(), Damage(kind) == Damage::Directory);
    // A connection that could only read leaves SQLite's side files behind
    // (its shared-memory index, an empty log): nothing was written.
    QStringList filesAfter = QDir(folder.filePath(QStringLiteral("resource"))).entryList(QDir::Files);
    if (Damage(kind) == Damage::ReadOnly) {
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), qint64(0));
        filesAfter.removeAll(QStringLiteral("data-shm"));
        filesAfter.removeAll(QStringLiteral("data-wal"));
    }
    QCOMPARE(filesAfter, filesBefore);
}

namespace {

enum class SideFiles { None, LogAndIndex, LogOnly };

// Leaves the store as a trainer that ended without closing it leaves it:
// the last commits only in "data-wal", beside the shared-memory index
// "data-shm" if asked.
bool leaveCommitsInTheLog(TempProgramFolder &folder, SideFiles side)
{
    if (side == SideFiles::None)
        return true;
    if (!folder.openDatabase())
        return false;
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    QByteArray main;
    QByteArray log;
    QByteArray index;
    {
        QSqlQuery query(DbConn::database);
        if (!query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
            return false;
        for (int i = 0; i < 20; ++i) {
            if (!query.exec(QStringLiteral("insert into table7(f1,f2) values('late','%1')").arg(i)))
                return false;
        }
        main = readFile(path);
        log = readFile(path + QStringLiteral("-wal"));
        index = readFile(path + QStringLiteral("-shm"));
    }
    folder.closeDatabase();
    QFile::remove(path + QStringLiteral("-shm"));
    return !log.isEmpty() && writeFile(path, main) && writeFile(path + QStringLiteral("-wal"), log)
           && (side == SideFiles::LogOnly || writeFile(path + QStringLiteral("-shm"), index));
}

// The bytes of a file, or a null array when it is absent.
QByteArray bytesOrAbsent(const QString &path)
{
    return QFileInfo::exists(path) ? readFile(path) : QByteArray();
}

} // namespace

void TestDbConn::refusedStoreAndItsLogAreLeftByteForByte_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("problem");
    const struct
    {
        const char *name;
        Damage kind;
        const char *problem;
    } damages[] = {
        {"cut to half its size", Damage::TruncatedAtPage, "已损坏"},
        {"random bytes", Damage::RandomBytes, "已损坏"},
        {"a flipped page", Damage::FlippedMidFile, "已损坏"},
        {"wrong password", Damage::WrongPassword, "与配置的密码不符"},
    };
    const struct
    {
        const char *name;
        SideFiles side;
    } sides[] = {
        {"no log", SideFiles::None},
        {"log and index", SideFiles::LogAndIndex},
        {"log alone", SideFiles::LogOnly},
    };
    for (const auto &damage : damages) {
        for (const auto &side : sides)
            QTest::addRow("%s, %s", damage.name, side.name)
                << int(damage.kind) << int(side.side) << QString::fromUtf8(damage.problem);
    }
}

void TestDbConn::refusedStoreAndItsLogAreLeftByteForByte()
{
    QFETCH(int, kind);
    QFETCH(int, side);
    QFETCH(QString, problem);
    TempProgramFolder folder;
    QVERIFY(makeGoodStore(folder));
    QVERIFY(leaveCommitsInTheLog(folder, SideFiles(side)));
    QVERIFY(damage(folder, Damage(kind)));
    const QString path = folder.filePath(QStringLiteral("resource/data"));
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    QList<QByteArray> before;
    for (const QString &file : files)
        before << bytesOrAbsent(file);
    QCOMPARE(before.at(1).isNull(), SideFiles(side) == SideFiles::None);

    capturedLog.clear();
    QVERIFY(!folder.openDatabase());
    QVERIFY2(DbConn::problem().contains(problem), qPrintable(DbConn::problem()));
    // Nothing that runs on after the refusal (a worker's own connection)
    // opens it either.
    QThread *worker = QThread::create([] {
        ThreadConnection connection;
        QSqlQuery(DbConn::connectionForThread()).exec(QStringLiteral("select count(*) from table7"));
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    folder.closeDatabase();

    // Main file, log and index as they were, present or absent: what can
    // still be saved by hand is all there.
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray after = bytesOrAbsent(files.at(i));
        QVERIFY2(after.isNull() == before.at(i).isNull(), qPrintable(files.at(i)));
        QVERIFY2(after == before.at(i), qPrintable(files.at(i)));
    }
}

void TestDbConn::commitsLeftInTheLogAreKept_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("log and index") << int(SideFiles::LogAndIndex);
    QTest::newRow("log alone") << int(SideFiles::LogOnly);
}

void TestDbConn::commitsLeftInTheLogAreKept()
{
    // A good store is judged on a copy first; the store itself then opens
    // with every commit its log holds.
    QFETCH(int, side);
    TempProgramFolder folder;
    QVERIFY(makeGoodStore(folder));
    QVERIFY(leaveCommitsInTheLog(folder, SideFiles(side)));
    QVERIFY(folder.openDatabase());
    QSqlQuery query(DbConn::database);
    QVERIFY(query.exec(QStringLiteral("select count(*) from table7 where f1='late'")) && query.next());
    QCOMPARE(query.value(0).toInt(), 20);
}

void TestDbConn::fullDiskIsRefusedAndLeftAlone()
{
    TempProgramFolder folder;
    QVERIFY(makeGoodStore(folder));
    QVERIFY(QDir().mkdir(folder.filePath(QStringLiteral("full"))));
    QProcess child;
    child.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QCoreApplication::applicationFilePath(),
                                            QStringLiteral("--full-disk"), folder.filePath(QStringLiteral("resource/data")),
                                            folder.filePath(QStringLiteral("full"))});
    if (!child.waitForStarted())
        QSKIP("unshare is not available");
    QVERIFY(child.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (child.exitCode() != 0 || lines.contains(QStringLiteral("NOMOUNT")))
        QSKIP("no small tmpfs can be mounted here");
    QVERIFY2(lines.contains(QStringLiteral("OPEN|0")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("UNCHANGED|1")));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^LOG\\|数据库打开失败："))).size(), 1);
    QVERIFY(lines.filter(QStringLiteral("数据库打开成功")).isEmpty());
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^PROBLEM\\|.+"))).size() == 1);
}

void TestDbConn::wrongPasswordFailsWithoutRevealingIt()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    folder.closeDatabase();

    const QString wrong = QStringLiteral("NotTheRightPassword0123456789");
    ProgramConfig::setValue(QStringLiteral("DATABASE/Password"), wrong);
    capturedLog.clear();
    QVERIFY(!folder.openDatabase());
    QVERIFY(!DbConn::database.isOpen());
    const QString log = capturedLog.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("password is wrong")), qPrintable(log));
    QVERIFY(!log.contains(wrong));
    QVERIFY(!DbConn::database.lastError().text().contains(wrong));
}

void TestDbConn::unwritableResourceFolderFailsCleanly()
{
    TempProgramFolder folder;
    // A file where the folder should be: neither the folder nor the database
    // can be made, and the file must survive untouched.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("resource")), "not a folder"));
    QVERIFY(!folder.openDatabase());
    QCOMPARE(readFile(folder.filePath(QStringLiteral("resource"))), QByteArray("not a folder"));
    QVERIFY(capturedLog.size() >= 2);
}

void TestDbConn::closingUnderALiveQueryIsSafe()
{
    TempProgramFolder folder;
    QVERIFY(folder.openDatabase());
    {
        QSqlQuery query(DbConn::connectionForThread());
        QVERIFY(query.exec(QStringLiteral("select count(*) from table7")));
        QVERIFY(query.next());
        // A restart closes the database while windows may still hold queries.
        folder.closeDatabase();
        QVERIFY(!query.exec(QStringLiteral("select count(*) from table7")));
    }
    QVERIFY(folder.openDatabase());
    QSqlQuery again(DbConn::database);
    QVERIFY(again.exec(QStringLiteral("select count(*) from table7")));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--full-disk") == 0)
        return runOnFullDisk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestDbConn test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbconn.moc"
