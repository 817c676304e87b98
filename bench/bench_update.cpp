// The updater's list comparison: a server list of 20,000 records against a
// local list as large (the same paths in another order, one in ten with an
// older stamp), both decoded from GBK first as the updater reads them.
// Median of several runs. Goal: under 100 ms. Run by hand:
// build/bench/bench_update.
#include "UpdateList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextCodec>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int records = 20000;
constexpr int rounds = 9;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template<typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

QString pathOf(int i)
{
    return QStringLiteral("资料/第%1组/file%2.dat").arg(i / 100).arg(i);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextCodec *gbk = QTextCodec::codecForName("GBK");

    QStringList server;
    QStringList local;
    QRandomGenerator random(20261212);
    for (int i = 0; i < records; ++i) {
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex());
        server << QStringLiteral("%1|%2|%3").arg(hash.left(16), pathOf(i), hash);
        local << QStringLiteral("%1|%2").arg(i % 10 == 0 ? QStringLiteral("old") : hash.left(16), pathOf(i));
    }
    std::shuffle(local.begin(), local.end(), random);
    const QByteArray serverBytes = gbk->fromUnicode(server.join(UpdateList::recordSeparator));
    const QByteArray localBytes = gbk->fromUnicode(local.join(UpdateList::recordSeparator));

    std::vector<double> decodeAndCompare;
    std::vector<double> compareOnly;
    int queued = 0;
    for (int round = 0; round < rounds; ++round) {
        QString serverText;
        QString localText;
        decodeAndCompare.push_back(timeMs([&] {
            serverText = gbk->toUnicode(serverBytes);
            localText = gbk->toUnicode(localBytes);
            queued = UpdateList::compare(serverText, localText, QStringLiteral("update.sh")).queue.size();
        }));
        compareOnly.push_back(timeMs([&] { UpdateList::compare(serverText, localText, QStringLiteral("update.sh")); }));
    }

    std::printf("update list of %d records (%lld bytes) against a local list as large, %d queued\n", records,
                static_cast<long long>(serverBytes.size()), queued);
    std::printf("  decode + compare: median %.1f ms (goal < 100 ms)\n", median(decodeAndCompare));
    std::printf("  compare alone:    median %.1f ms\n", median(compareOnly));
    return 0;
}
