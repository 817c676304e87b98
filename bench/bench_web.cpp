// 1,000 SOAP calls of the trainer's client to the local web service, one
// after the other, as the server windows make them: the time of each call
// from sendRequest to the result document (p50, p99), and the resident
// memory of the process (client and service) before and after.
// Goals: p99 under 20 ms; memory growth under 1 MB.

#include "ProgramConfig.h"
#include "ServiceEndpoint.h"
#include "SoapHttp.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// One call; the time in microseconds, or -1 when it failed.
qint64 timedCall(SoapHttp &client, const QString &operation, const QMap<QString, QString> &arguments)
{
    QEventLoop loop;
    bool ok = false;
    const auto response = QObject::connect(&client, &SoapHttp::signalSoapResponse, &loop, [&](SoapXmlDocument *doc) {
        ok = doc->success;
        loop.quit();
    });
    const auto fault = QObject::connect(&client, &SoapHttp::signalFault, &loop, [&](const QString &) { loop.quit(); });
    QElapsedTimer timer;
    timer.start();
    client.sendRequest(operation, arguments);
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    QObject::disconnect(response);
    QObject::disconnect(fault);
    return ok ? elapsed : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir folder;
    ProgramConfig::load(folder.path());
    TextScrambler::setDefaults(ProgramConfig::scramblerKey(), ProgramConfig::scramblerByte());
    WebServiceServer server(folder.filePath(QStringLiteral("service")));
    if (!server.start() || !server.isReady()) {
        out << "the service did not start: " << server.error() << '\n';
        return 1;
    }
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), server.port());

    SoapHttp client;
    const QMap<QString, QString> account{{QStringLiteral("userid"), QStringLiteral("trial")},
                                         {QStringLiteral("userpwd"), QStringLiteral("trial123")}};
    QMap<QString, QString> dictInfo = account;
    dictInfo.insert(QStringLiteral("showAll"), QStringLiteral("true"));
    const QList<QPair<QString, QMap<QString, QString>>> calls{
        {QStringLiteral("CheckUserAccountIsExistedToXml"), account},
        {QStringLiteral("CheckAndGetDictInfoToXml"), dictInfo},
        {QStringLiteral("GetWsktImagesListToXml"), account}};

    // Warm up: connections, the first parses, lazily built tables.
    for (int i = 0; i < 50; ++i)
        timedCall(client, calls.at(i % calls.size()).first, calls.at(i % calls.size()).second);
    const qint64 before = residentKiB();

    const int count = 1000;
    QVector<qint64> times;
    times.reserve(count);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 t = timedCall(client, calls.at(i % calls.size()).first, calls.at(i % calls.size()).second);
        if (t < 0)
            ++failed;
        else
            times.append(t);
    }
    const qint64 after = residentKiB();
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times.isEmpty() ? 0.0 : times.at(std::min<int>(times.size() - 1, int(p * times.size()))) / 1000.0;
    };

    out << "bench_web: " << count << " calls (account check, courseware list, picture list), "
        << failed << " failed\n";
    out << "  p50 " << QString::number(percentile(0.50), 'f', 2) << " ms, p99 "
        << QString::number(percentile(0.99), 'f', 2) << " ms, max "
        << QString::number(times.isEmpty() ? 0.0 : times.last() / 1000.0, 'f', 2) << " ms (goal: p99 under 20 ms)\n";
    out << "  resident " << before << " KiB before, " << after << " KiB after, growth " << (after - before)
        << " KiB (goal: under 1024 KiB)\n";
    return failed ? 1 : 0;
}
