// Database figures, encrypted beside unencrypted, in one run:
// opening the main connection, opening a worker connection on another
// thread, and 1,000 history-like inserts in one transaction. Then the
// trainer's own open (with its damage and write checks) of a store that
// holds 10,000 history rows and 300 articles, beside a bare open of it.
#include "DbConn.h"
#include "ProgramConfig.h"
#include "SecretSqlDriver.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times the QSQLITESECRET driver with a password and without one: opening a new main connection,
// opening a second connection on a worker thread, and 1,000 inserts in one transaction, nine
// rounds of each, printed as medians with their ratio. Then it fills a store through DbConn and
// times DbConn::open against a bare driver open of the same file, 15 rounds. Every connection gets
// a round-specific name and is removed only after its last handle is dropped. The driver must be
// registered before the first round, and DbConn's static connection is emptied before the default
// connection is removed.
struct Figures
{
    double openMain;
    double openWorker;
    double inserts;
};

// Takes the vector by value, so sorting leaves the caller's figures in order; with 9 or 15 runs
// the index (4 or 7) is the exact middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// round is r * 2 + mode, giving 0 to 17 in main, so no round's connection name reuses an earlier
// one.
Figures runOnce(const QString &path, const QString &password, int round)
{
    Figures f{};
    const QString mainName = QStringLiteral("main%1").arg(round);
    QElapsedTimer t;
    // The figure covers registering and configuring the connection as well as open().
    t.start();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), mainName);
    db.setDatabaseName(path);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("QSQLITESECRET_CREATE"));
    db.open();
    f.openMain = msSince(t);

    QSqlQuery q(db);
    q.exec(QStringLiteral("create table if not exists table7 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT, f5 TEXT)"));

    double workerMs = 0;
    // The worker's connection is made and opened inside the thread because a Qt connection may be
    // used only in its creating thread; wait() returns before workerMs is read.
    QThread *worker = QThread::create([&] {
        const QString name = QStringLiteral("worker%1").arg(round);
        QElapsedTimer wt;
        wt.start();
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), name);
            w.setDatabaseName(path);
            w.setPassword(password);
            w.open();
            // Taken before close(), so only the open is counted.
            workerMs = msSince(wt);
            w.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    worker->start();
    worker->wait();
    delete worker;
    f.openWorker = workerMs;

    const TextScrambler s;
    t.restart();
    // All 1,000 rows commit once; for i = 75 the row holds 45, 10:15:00 and 15分钟, each encoded.
    db.transaction();
    q.prepare(QStringLiteral("insert into table7(f1,f2,f3,f4,f5) values(?,?,?,?,?)"));
    for (int i = 0; i < 1000; ++i) {
        q.addBindValue(s.encode(QStringLiteral("1")));
        q.addBindValue(s.encode(QString::number(10 + i % 40)));
        q.addBindValue(s.encode(QStringLiteral("2026-12-12 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))));
        q.addBindValue(s.encode(QStringLiteral("%1分钟").arg(i % 30)));
        q.addBindValue(s.encode(QStringLiteral("0")));
        q.exec();
    }
    db.commit();
    f.inserts = msSince(t);
    // The query, the open handle and the db copy are all released so removeDatabase finds no live
    // use of mainName.
    q.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(mainName);
    return f;
}

// A store as a trainee has it after long use: 10,000 history rows and 300
// articles of about 2,000 characters, every column encoded as the data
// layer stores it.
bool fillStore()
{
    // DbConn opens resource/data under the current folder, which benchStoreOpen sets, along with
    // the config and the scrambler defaults, before this call.
    DbConn::open();
    if (!DbConn::database.isOpen())
        return false;
    const TextScrambler s;
    QSqlQuery q(DbConn::database);
    DbConn::database.transaction();
    q.prepare(QStringLiteral("insert into table7(f1,f2,f3,f4) values(?,?,?,?)"));
    for (int i = 0; i < 10000; ++i) {
        q.addBindValue(s.encode(QStringLiteral("1")));
        q.addBindValue(s.encode(QString::number(2 + i % 52)));
        q.addBindValue(s.encode(QStringLiteral("2026-12-%1 10:%2:00").arg(1 + i % 28).arg(i % 60, 2, 10, QLatin1Char('0'))));
        q.addBindValue(s.encode(QStringLiteral("%1分钟").arg(i % 30)));
        q.exec();
    }
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("春天来了，小草从地里探出头来，河水解冻了，哗哗地向前流去。");
    q.prepare(QStringLiteral("insert into table5(f1,f2,f3,f4,f5,f6,f7) values(?,?,?,?,?,?,?)"));
    for (int i = 0; i < 300; ++i) {
        q.addBindValue(s.encode(QString::number(1000 + i)));
        q.addBindValue(s.encode(QStringLiteral("1")));
        q.addBindValue(s.encode(i % 3 ? QStringLiteral("阅读类") : QStringLiteral("短篇类")));
        q.addBindValue(s.encode(text + QString::number(i)));
        // f5 is bound as a plain number from 0 to 4, the one column not encoded.
        q.addBindValue(i % 5);
        q.addBindValue(s.encode(QStringLiteral("0")));
        q.addBindValue(s.encode(QStringLiteral("第%1篇").arg(i)));
        q.exec();
    }
    const bool ok = DbConn::database.commit();
    q.finish();
    DbConn::close();
    return ok;
}

// The open as it was before the checks: the driver's open alone.
double bareOpen(const QString &path)
{
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        // Opens with the password from the loaded config, as DbConn does, but without its checks.
        db.setPassword(ProgramConfig::databasePassword());
        db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return msSince(t);
}

double checkedOpen()
{
    QElapsedTimer t;
    t.start();
    DbConn::open();
    const double ms = msSince(t);
    DbConn::close();
    // A run in which DbConn reported a problem is recorded as -1 and still enters the median.
    return DbConn::problem().isEmpty() ? ms : -1;
}

void benchStoreOpen(const QString &folder, int rounds)
{
    // The current folder, the config and the scrambler defaults must be set in this order before
    // fillStore, or the store lands elsewhere or is encoded with other keys.
    QDir::setCurrent(folder);
    ProgramConfig::load(folder);
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    if (!fillStore()) {
        std::printf("the store could not be made\n");
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("resource/data"));
    std::vector<double> bare, checked;
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(bareOpen(path));
        checked.push_back(checkedOpen());
    }
    std::printf("\nstore of %.1f MB: 10,000 history rows, 300 articles; median of %d runs, ms\n",
                double(QFileInfo(path).size()) / 1e6, rounds);
    std::printf("%-44s %9.2f\n", "open as before (driver only)", median(bare));
    std::printf("%-44s %9.2f\n", "DbConn::open (quick check, write probe)", median(checked));
    // The difference of the two medians, not the median of per-round differences.
    std::printf("%-44s %9.2f   (goal: under 20)\n", "difference", median(checked) - median(bare));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SecretSqlDriver::registerDriver();
    QTemporaryDir dir;
    const int rounds = 9;
    // Index 0 holds the encrypted runs and 1 the unencrypted ones, matching the password chosen
    // per mode below.
    std::vector<double> om[2], ow[2], in[2];
    for (int r = 0; r < rounds; ++r) {
        for (int mode = 0; mode < 2; ++mode) {
            const QString path = dir.filePath(QStringLiteral("db%1-%2").arg(mode).arg(r));
            // Mode 1 passes an empty password, which is the unencrypted column.
            const Figures f = runOnce(path, mode == 0 ? QStringLiteral("BenchPassword0123456789") : QString(),
                                      r * 2 + mode);
            om[mode].push_back(f.openMain);
            ow[mode].push_back(f.openWorker);
            in[mode].push_back(f.inserts);
        }
    }
    std::printf("median of %d runs, milliseconds      encrypted   unencrypted   ratio\n", rounds);
    const auto line = [](const char *what, const std::vector<double> &a, const std::vector<double> &b) {
        std::printf("%-36s %9.2f %13.2f %7.2f\n", what, median(a), median(b), median(a) / median(b));
    };
    line("open main connection (new file)", om[0], om[1]);
    line("open worker connection", ow[0], ow[1]);
    line("1000 inserts in one transaction", in[0], in[1]);

    QTemporaryDir storeFolder;
    benchStoreOpen(storeFolder.path(), 15);
    // The connection lives in a static; it goes before the driver does.
    DbConn::database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    return 0;
}
