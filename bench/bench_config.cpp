// A settings write beside a 100 MB line of config.ini, as the network
// settings' 确定 makes it (on a worker, the window's event loop turning)
// and as setconfig makes it (on its only thread): the peak memory of the
// process and the longest the window's thread went without an event.
//   build/bench/bench_config

#include "AppConst.h"
#include "ProgramConfig.h"
#include "ResidentMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr long peakGoalKiB = 64 * 1024;
constexpr qint64 stepGoalMs = 100;
constexpr int lineMB = 100;

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

// The folder's config.ini with a line of lineMB MB in a section of nobody's,
// written a slice at a time so that making it does not count.
bool addLongLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    const QByteArray slice(1024 * 1024, 'n');
    bool written = file.write("\n; kept as it is\n[NOTES]\nBig=") > 0;
    for (int i = 0; i < lineMB && written; ++i)
        written = file.write(slice) == slice.size();
    return written && file.write("\n") == 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !ProgramConfig::load(folder.path())
        || !addLongLine(QDir(folder.path()).filePath(QString::fromLatin1(ProgramConfig::fileName)))) {
        std::fprintf(stderr, "bench_config: cannot make the program folder\n");
        return 2;
    }
    const QList<QPair<QString, QVariant>> proxy{{QStringLiteral("PROXY/Enable"), 1},
                                                {QStringLiteral("PROXY/Host"), QStringLiteral("proxy.example.com")},
                                                {QStringLiteral("PROXY/Port"), QStringLiteral("3128")},
                                                {QStringLiteral("PROXY/User"), QStringLiteral("someone")},
                                                {QStringLiteral("PROXY/Pwd"), QStringLiteral("secret")}};
    bool allMet = true;

    // The dialog's write: a ticker on the window's thread tells the longest
    // it went without handling an event.
    {
        QObject window;
        QElapsedTimer sinceTick;
        qint64 longestStill = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { longestStill = qMax(longestStill, sinceTick.restart()); });
        ticker.start(5);
        const long before = residentKiB();
        resetPeakMemory();
        QElapsedTimer took;
        took.start();
        sinceTick.start();
        const bool stored = AppConst::storeConfigValues(&window, proxy) == AppConst::ConfigStore::Stored;
        longestStill = qMax(longestStill, sinceTick.elapsed());
        const long peak = statusKiB("VmHWM");
        const bool met = stored && peak < peakGoalKiB && longestStill <= stepGoalMs;
        allMet = allMet && met;
        std::printf("network settings beside a %d MB line: %s in %lld ms; peak %ld MB (goal: under %ld MB; %+ld MB "
                    "over before), longest step %lld ms (goal: at most %lld ms): %s\n",
                    lineMB, stored ? "stored" : "NOT stored", took.elapsed(), peak / 1024, peakGoalKiB / 1024,
                    (peak - before) / 1024, longestStill, stepGoalMs, met ? "met" : "not met");
    }

    // setconfig's write, on its only thread.
    {
        const long before = residentKiB();
        resetPeakMemory();
        QElapsedTimer took;
        took.start();
        const bool stored = ProgramConfig::setValues({{QStringLiteral("WEBSERVICE/Port"), 8765}});
        const long peak = statusKiB("VmHWM");
        const bool met = stored && peak < peakGoalKiB;
        allMet = allMet && met;
        std::printf("setconfig beside a %d MB line: %s in %lld ms; peak %ld MB (goal: under %ld MB; %+ld MB over "
                    "before): %s\n",
                    lineMB, stored ? "stored" : "NOT stored", took.elapsed(), peak / 1024, peakGoalKiB / 1024,
                    (peak - before) / 1024, met ? "met" : "not met");
    }
    const bool intact = ProgramConfig::integer(Config::ServicePort) == 8765
                        && ProgramConfig::text(Config::ProxyHost) == QLatin1String("proxy.example.com");
    std::printf("values read back: %s; load: %s\n", intact ? "yes" : "NO", load().constData());
    return allMet && intact ? 0 : 1;
}
