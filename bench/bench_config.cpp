// Settings writes beside a 100 MB line of config.ini: as the network
// settings' 确定 makes one (on a worker, the window's event loop turning),
// as setconfig makes one (on its only thread), and as a crowd of programs of
// the folder make theirs at once, 8 and then 32 of them, each a copy of this
// program measured by /usr/bin/time -f %M, 确定 among them (the programs
// are started first, then told to write together). Then the
// neighbouring cases: a key of 4 KB, and a file in another encoding (a UTF-8
// byte order mark, CRLF lines, GBK bytes in a comment) that must stay byte
// for byte but for the line set. Last, beside files of 17 and 100 MB, the
// time the window's thread takes to read the proxy after 确定 stored it, as
// the call it was asked for does (the median of five), and whether it read
// the file for it. Told for each: whether it was stored, the
// peak memory of the process, and for the window the longest its thread
// went without an event.
//   build/bench/bench_config

#include "AppConst.h"
#include "ConfigFileScan.h"
#include "ProgramConfig.h"
#include "ResidentMemory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr long peakGoalKiB = 64 * 1024;
constexpr qint64 stepGoalMs = 100;
constexpr int lineMB = 100;
const QByteArray megabyte(1024 * 1024, 'n');

using Values = QList<QPair<QString, QVariant>>;

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

// The folder's config.ini with a line of that many MB in a section of
// nobody's, written a slice at a time so that making it does not count.
bool addLongLine(const QString &path, int megabytes = lineMB)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    bool written = file.write("\n; kept as it is\n[NOTES]\nBig=") > 0;
    for (int i = 0; i < megabytes && written; ++i)
        written = file.write(megabyte) == megabyte.size();
    return written && file.write("\n") == 1;
}

QString configPath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(ProgramConfig::fileName));
}

// The network settings' write: a ticker on the window's thread tells the
// longest it went without handling an event.
struct WindowStore
{
    bool stored = false;
    qint64 tookMs = 0;
    qint64 longestStillMs = 0;
};

WindowStore storeAsTheDialog(const Values &values)
{
    WindowStore result;
    QObject window;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { result.longestStillMs = qMax(result.longestStillMs, sinceTick.restart()); });
    ticker.start(5);
    QElapsedTimer took;
    took.start();
    sinceTick.start();
    result.stored = AppConst::storeConfigValues(&window, values) == AppConst::ConfigStore::Stored;
    result.longestStillMs = qMax(result.longestStillMs, sinceTick.elapsed());
    result.tookMs = took.elapsed();
    return result;
}

const Values proxy{{QStringLiteral("PROXY/Enable"), 1},
                   {QStringLiteral("PROXY/Host"), QStringLiteral("proxy.example.com")},
                   {QStringLiteral("PROXY/Port"), QStringLiteral("3128")},
                   {QStringLiteral("PROXY/User"), QStringLiteral("someone")},
                   {QStringLiteral("PROXY/Pwd"), QStringLiteral("secret")}};

// One of the crowd: a program of the folder that sets one key. It says when
// it has started and waits for the word to write, so that the crowd's
// writes, not the start of 32 programs, are what meets at once.
int crowdWriter(const QString &folder, const QString &key, const QString &value)
{
    if (!ProgramConfig::load(folder))
        return 2;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof(go), stdin))
        return 2;
    return ProgramConfig::setValues({{key, value}}) ? 0 : 1;
}

// Writers programs at once, each setting a key of its own, and 确定
// storing the proxy among them. The time counts from the word to write.
bool crowd(const QString &folder, int writers)
{
    QTemporaryDir peaks;
    std::vector<std::unique_ptr<QProcess>> programs;
    const QString section = QStringLiteral("CROWD%1").arg(writers);
    for (int i = 0; i < writers; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programs.back()->start(QStringLiteral("/usr/bin/time"),
                               {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                                peaks.filePath(QString::number(i)), QCoreApplication::applicationFilePath(),
                                QStringLiteral("--writer"), folder, QStringLiteral("%1/w%2").arg(section).arg(i),
                                QString::number(i)});
    }
    for (const auto &program : programs) {
        while (!program->canReadLine() && program->waitForReadyRead(-1)) {
        }
    }
    for (const auto &program : programs)
        program->write("go\n");
    for (const auto &program : programs)
        program->waitForBytesWritten(-1);
    QElapsedTimer took;
    took.start();
    Values values = proxy;
    values[1].second = QStringLiteral("crowd%1.example.com").arg(writers);
    resetPeakMemory();
    const WindowStore window = storeAsTheDialog(values);
    const long windowPeak = statusKiB("VmHWM");
    int stored = 0;
    long mostKiB = 0;
    for (int i = 0; i < writers; ++i) {
        QProcess &program = *programs.at(std::size_t(i));
        program.waitForFinished(-1);
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            ++stored;
        QFile peak(peaks.filePath(QString::number(i)));
        if (peak.open(QIODevice::ReadOnly))
            mostKiB = qMax(mostKiB, peak.readAll().trimmed().toLong());
    }
    const qint64 allMs = took.elapsed();
    // Past the long line the programs read only their own keys: the
    // crowd's are read from what follows it.
    QTemporaryDir scratch;
    const QString after = scratch.filePath(QStringLiteral("after.ini"));
    QFile file(configPath(folder));
    QFile copy(after);
    if (file.open(QIODevice::ReadOnly) && file.seek(qMax<qint64>(0, file.size() - 4 * megabyte.size()))
        && copy.open(QIODevice::WriteOnly)) {
        const QByteArray tail = file.readAll();
        copy.write(tail.mid(tail.lastIndexOf("nnnn\n") + 5));
        copy.close();
    }
    const QSettings written(after, QSettings::IniFormat);
    int present = 0;
    for (int i = 0; i < writers; ++i) {
        if (written.value(QStringLiteral("%1/w%2").arg(section).arg(i)).toString() == QString::number(i))
            ++present;
    }
    const bool proxyPresent = ProgramConfig::text(Config::ProxyHost) == values.at(1).second.toString();
    const bool met = stored == writers && present == writers && window.stored && proxyPresent
                     && mostKiB > 0 && mostKiB < peakGoalKiB && windowPeak < peakGoalKiB
                     && window.longestStillMs <= stepGoalMs;
    std::printf("%d programs and the network settings at once beside a %d MB line: %d of %d stored, %d of their keys "
                "read back, the network settings %s, all in %lld ms; peak of the most costly writer %ld MB, of the "
                "window's process %ld MB (goal: each under %ld MB); the window's longest step %lld ms (goal: at most "
                "%lld ms): %s\n",
                writers, lineMB, stored, writers, present, window.stored && proxyPresent ? "stored" : "NOT stored",
                allMs, mostKiB / 1024, windowPeak / 1024, peakGoalKiB / 1024, window.longestStillMs, stepGoalMs,
                met ? "met" : "not met");
    return met;
}

// The file's bytes, a slice at a time.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// A key of 4 KB, written twice: the second write replaces the first's line.
bool longKey(const QString &folder)
{
    const QString key = QStringLiteral("NOTES/") + QString(4096, QLatin1Char('K'));
    const QString path = configPath(folder);
    resetPeakMemory();
    QElapsedTimer took;
    took.start();
    const bool stored = ProgramConfig::setValues({{key, QStringLiteral("one")}});
    const qint64 size = QFileInfo(path).size();
    const bool again = ProgramConfig::setValues({{key, QStringLiteral("two")}});
    const long peak = statusKiB("VmHWM");
    const qint64 ms = took.elapsed();
    const bool once = QFileInfo(path).size() == size;
    const bool met = stored && again && once && peak < peakGoalKiB;
    std::printf("a 4 KB key beside a %d MB line, written twice: %s in %lld ms, %s; peak %ld MB (goal: under %ld MB): "
                "%s\n",
                lineMB, stored && again ? "stored" : "NOT stored", ms,
                once ? "its line replaced" : "ITS LINE ADDED AGAIN", peak / 1024, peakGoalKiB / 1024,
                met ? "met" : "not met");
    return met;
}

// A file as another editor leaves it, the long line in it: every byte but
// those of the value set stays, its line ending in CRLF as the others do.
bool otherEncoding(const QString &folder)
{
    const QString path = configPath(folder);
    const QByteArray head("\xEF\xBB\xBF[PROXY]\r\nHost=");
    const QByteArray rest("\r\n; \xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7 (GBK)\r\n[NOTES]\r\nBig=");
    QCryptographicHash expected(QCryptographicHash::Sha1);
    {
        QFile file(path);
        bool written = file.open(QIODevice::WriteOnly) && file.write(head + "old.example" + rest) > 0;
        expected.addData(head + "new.example" + rest);
        for (int i = 0; i < lineMB && written; ++i) {
            written = file.write(megabyte) == megabyte.size();
            expected.addData(megabyte);
        }
        if (!written || file.write("\r\n") != 2)
            return false;
        expected.addData("\r\n");
    }
    resetPeakMemory();
    QElapsedTimer took;
    took.start();
    const bool stored = ProgramConfig::setValues({{QStringLiteral("PROXY/Host"), QStringLiteral("new.example")}});
    const long peak = statusKiB("VmHWM");
    const qint64 ms = took.elapsed();
    const bool kept = digestOf(path) == expected.result();
    const bool met = stored && kept && peak < peakGoalKiB;
    std::printf("a file with a UTF-8 byte order mark, CRLF lines and GBK in a comment, beside a %d MB line: %s in "
                "%lld ms, %s; peak %ld MB (goal: under %ld MB): %s\n",
                lineMB, stored ? "stored" : "NOT stored", ms,
                kept ? "every other byte kept" : "OTHER BYTES CHANGED", peak / 1024, peakGoalKiB / 1024,
                met ? "met" : "not met");
    return met;
}

std::atomic<int> windowThreadReads{0};

void countWindowThreadRead(const QString &)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        ++windowThreadReads;
}

// After 确定 stored the proxy, the window's thread reads it for the call.
bool readAfterTheStore(int megabytes)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !ProgramConfig::load(folder.path()) || !addLongLine(configPath(folder.path()), megabytes))
        return false;
    std::vector<qint64> times;
    bool stored = true;
    bool read = true;
    windowThreadReads = 0;
    ConfigFileScan::setReadWatch(&countWindowThreadRead);
    for (int i = 0; i < 5; ++i) {
        Values values = proxy;
        values[1].second = QStringLiteral("run%1.example.com").arg(i);
        stored = storeAsTheDialog(values).stored && stored;
        QElapsedTimer took;
        took.start();
        const bool enabled = AppConst::configValue(Config::ProxyEnable).toInt() == 1;
        const QString host = AppConst::configValue(Config::ProxyHost).toString();
        AppConst::configValue(Config::ProxyPort);
        AppConst::configValue(Config::ProxyUser);
        AppConst::configValue(Config::ProxyPassword);
        times.push_back(took.nsecsElapsed() / 1000);
        read = read && enabled && host == values.at(1).second.toString();
    }
    ConfigFileScan::setReadWatch(nullptr);
    std::sort(times.begin(), times.end());
    const bool met = stored && read && windowThreadReads == 0;
    std::printf("the proxy read on the window's thread after the network settings stored it, beside a %d MB line: "
                "median %.1f ms, longest %.1f ms of 5; %s, the file read %d times there (goal: none): %s\n",
                megabytes, double(times.at(times.size() / 2)) / 1000, double(times.back()) / 1000, stored && read ? "stored and read back" : "NOT STORED",
                windowThreadReads.load(), met ? "met" : "not met");
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--writer"))
        return crowdWriter(args.at(2), args.at(3), args.at(4));

    QTemporaryDir folder;
    if (!folder.isValid() || !ProgramConfig::load(folder.path()) || !addLongLine(configPath(folder.path()))) {
        std::fprintf(stderr, "bench_config: cannot make the program folder\n");
        return 2;
    }
    bool allMet = true;

    {
        const long before = residentKiB();
        resetPeakMemory();
        const WindowStore window = storeAsTheDialog(proxy);
        const long peak = statusKiB("VmHWM");
        const bool met = window.stored && peak < peakGoalKiB && window.longestStillMs <= stepGoalMs;
        allMet = allMet && met;
        std::printf("network settings beside a %d MB line: %s in %lld ms; peak %ld MB (goal: under %ld MB; %+ld MB "
                    "over before), longest step %lld ms (goal: at most %lld ms): %s\n",
                    lineMB, window.stored ? "stored" : "NOT stored", window.tookMs, peak / 1024, peakGoalKiB / 1024,
                    (peak - before) / 1024, window.longestStillMs, stepGoalMs, met ? "met" : "not met");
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
    std::printf("values read back: %s\n", intact ? "yes" : "NO");
    allMet = allMet && intact;

    for (const int writers : {8, 32})
        allMet = crowd(folder.path(), writers) && allMet;
    allMet = longKey(folder.path()) && allMet;
    allMet = otherEncoding(folder.path()) && allMet;
    for (const int megabytes : {17, 100})
        allMet = readAfterTheStore(megabytes) && allMet;
    std::printf("load: %s\n", load().constData());
    return allMet ? 0 : 1;
}
