// Database figures, encrypted beside unencrypted, in one run:
// opening the main connection, opening a worker connection on another
// thread, and 1,000 history-like inserts in one transaction.
#include "SecretSqlDriver.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    double openMain;
    double openWorker;
    double inserts;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

Figures runOnce(const QString &path, const QString &password, int round)
{
    Figures f{};
    const QString mainName = QStringLiteral("main%1").arg(round);
    QElapsedTimer t;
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
    QThread *worker = QThread::create([&] {
        const QString name = QStringLiteral("worker%1").arg(round);
        QElapsedTimer wt;
        wt.start();
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITESECRET"), name);
            w.setDatabaseName(path);
            w.setPassword(password);
            w.open();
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
    q.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(mainName);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SecretSqlDriver::registerDriver();
    QTemporaryDir dir;
    const int rounds = 9;
    std::vector<double> om[2], ow[2], in[2];
    for (int r = 0; r < rounds; ++r) {
        for (int mode = 0; mode < 2; ++mode) {
            const QString path = dir.filePath(QStringLiteral("db%1-%2").arg(mode).arg(r));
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
    return 0;
}
