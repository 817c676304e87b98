// What the trainer's largest call costs the local web service: the results
// upload (ReceiveUpLoadDataToXml) of 1.44 MB, answered by the service as a
// connection hands it over, with the right password and with a wrong one.
// The figure is the CPU time of the process for one call (the service has
// one thread), the median of several.
//
//   build/bench/bench_serviceupload [FILE]

#include "ServiceEndpoint.h"
#include "TextScrambler.h"
#include "WebServiceServer.h"
#include "WholeAnswer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Level tests and exercises as the trainer records them: fields joined by
// U+001E, records by U+001F; enough of them for an envelope of 1.44 MB.
QString trainData()
{
    QString text;
    const QString rows[] = {QStringLiteral("2026-03-0%1 09:30:00\x1E水平测试\x1E%2\x1E%3"),
                            QStringLiteral("2026-03-0%1 10:15:00\x1E视幅扩展训练\x1E%2\x1E%3")};
    for (int i = 0; text.size() < 640 * 1024; ++i)
        text += rows[i % 2].arg(i % 9 + 1).arg(60 + i % 40).arg(i) + QChar(0x1F);
    return text;
}

QByteArray upload(const QString &password, const QString &data)
{
    const TextScrambler scrambler;
    const QString ns = ServiceEndpoint().serviceNamespace();
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>"
                                  "<ReceiveUpLoadDataToXml xmlns=\"%1\">")
                       .arg(ns);
    const QList<QPair<QString, QString>> args{{QStringLiteral("userid"), QStringLiteral("trial")},
                                              {QStringLiteral("userpwd"), password},
                                              {QStringLiteral("dictid"), QStringLiteral("1")},
                                              {QStringLiteral("speedlevel"), QStringLiteral("3")},
                                              {QStringLiteral("trainDataString"), data},
                                              {QStringLiteral("localData"), data.left(data.size() / 3)},
                                              {QStringLiteral("usedtestid"), QStringLiteral("1")},
                                              {QStringLiteral("usedreadid"), QStringLiteral("")},
                                              {QStringLiteral("usedshortid"), QStringLiteral("")}};
    for (const auto &arg : args)
        body += QStringLiteral("<%1>%2</%1>").arg(arg.first, scrambler.encodeWithKey(arg.second));
    body += QStringLiteral("</ReceiveUpLoadDataToXml></soap:Body></soap:Envelope>");
    return body.toUtf8();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    WebServiceServer service(folder.filePath(QStringLiteral("service")));
    if (!service.start() || !service.isReady()) {
        std::fprintf(stderr, "the service does not start: %s\n", qPrintable(service.error()));
        return 1;
    }
    const QString data = trainData();
    // With a file name: the right call's body is written there, for a
    // client on loopback (curl --data-binary @FILE), and nothing measured.
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        return file.open(QIODevice::WriteOnly) && file.write(upload(QStringLiteral("trial123"), data)) > 0 ? 0 : 1;
    }
    const QMap<QByteArray, QByteArray> headers{
        {"_requestType", "POST"},
        {"_path", ServiceEndpoint::servicePath().toLatin1()},
        {"host", "127.0.0.1"},
        {"content-type", "text/xml; charset=utf-8"},
        {"soapaction", "\"" + (ServiceEndpoint().serviceNamespace() + QStringLiteral("/ReceiveUpLoadDataToXml")).toUtf8() + "\""}};

    std::printf("%-34s %9s %13s %8s\n", "upload", "body MB", "CPU s (median)", "answer");
    for (const bool right : {true, false}) {
        const QByteArray body = upload(right ? QStringLiteral("trial123") : QStringLiteral("wrong-password"), data);
        std::vector<double> runs;
        QByteArray reply;
        for (int i = 0; i < 7; ++i) {
            const double start = cpuSeconds();
            reply = wholeAnswer(service, headers, body);
            runs.push_back(cpuSeconds() - start);
        }
        const bool success = reply.startsWith("HTTP/1.1 200");
        std::printf("%-34s %9.2f %13.3f %8s\n", right ? "right password" : "wrong password", body.size() / 1048576.0,
                    median(runs), success ? "200" : reply.left(12).mid(9).constData());
    }
    std::printf("goal: the document read once, a wrong password refused before the arguments are deciphered\n");
    return 0;
}
