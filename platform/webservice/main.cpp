// The local stand-in of the maker's web service, for trials and tests:
//   webservice --data DIR [--port N] [--max-per-peer N] [--max-connections N]
//              [--idle-limit MS] [--request-limit MS] [--answer-limit MS]
// Listens on 127.0.0.1 only. An empty or missing DIR is first filled from
// the seed built into the program.

#include "ProgramLog.h"
#include "WebServiceServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>
#include <QTextStream>

#include <QSocketNotifier>

#include <csignal>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

// The soft limit of open files up to the hard one: every place, client
// waiting and file being sent takes a descriptor, and 1,024 (the common
// soft limit) is less than 512 downloads hold.
void raiseFileLimit()
{
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    // Bodies and documents come and go in megabytes. Up to the largest
    // body (4 MB) they come from the heap, whose pages the next call uses
    // again: with pages of their own each was faulted in afresh, and a
    // call cost about four times its processor time (the trainer's 1.44 MB
    // upload 0.3 to 0.6 s, 0.1 s from the heap; 1,024 uploads at once were
    // answered at the pace of those faults). A document's larger strings
    // still have pages of their own, given back whole when they go. Fixed,
    // so that glibc does not move the threshold up after each freed one
    // (the heap would then keep the high mark of every document); what the
    // heap frees at its top is kept up to the room of a call.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);

    raiseFileLimit();
    QCoreApplication app(argc, argv);
    // Its standard error is its log (tools/build.sh writes it to a file):
    // every line stays there, a repeated warning once.
    ProgramLog::install(QString());
    QCoreApplication::setApplicationName(QStringLiteral("webservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the trainer's web service (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder (seeded when empty)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (default 8765; 0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption perPeerOption(
        QStringLiteral("max-per-peer"),
        QStringLiteral("Connections one address may hold (default %1).").arg(WebServiceServer::defaultMaxConnectionsPerPeer),
        QStringLiteral("N"), QString::number(WebServiceServer::defaultMaxConnectionsPerPeer));
    const QCommandLineOption totalOption(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections held in all (default %1).").arg(WebServiceServer::defaultMaxConnections),
        QStringLiteral("N"), QString::number(WebServiceServer::defaultMaxConnections));
    // The deadlines, so that a test or a trial need not wait out the real
    // ones (a minute, half a minute).
    const QCommandLineOption idleOption(
        QStringLiteral("idle-limit"),
        QStringLiteral("Milliseconds a connection may stay silent both ways (default %1).").arg(WebServiceServer::defaultIdleLimitMs),
        QStringLiteral("MS"), QString::number(WebServiceServer::defaultIdleLimitMs));
    const QCommandLineOption requestOption(
        QStringLiteral("request-limit"),
        QStringLiteral("Milliseconds a request may take from its first byte to its last (default %1).")
            .arg(WebServiceServer::defaultRequestLimitMs),
        QStringLiteral("MS"), QString::number(WebServiceServer::defaultRequestLimitMs));
    const QCommandLineOption answerOption(
        QStringLiteral("answer-limit"),
        QStringLiteral("Milliseconds a client may take to take an answer (default %1).").arg(WebServiceServer::defaultAnswerLimitMs),
        QStringLiteral("MS"), QString::number(WebServiceServer::defaultAnswerLimitMs));
    parser.addOption(dataOption);
    parser.addOption(portOption);
    parser.addOption(perPeerOption);
    parser.addOption(totalOption);
    parser.addOption(idleOption);
    parser.addOption(requestOption);
    parser.addOption(answerOption);
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    if (!parser.isSet(dataOption) || parser.value(dataOption).trimmed().isEmpty()) {
        err << "webservice: --data DIR is required\n";
        return 2;
    }
    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        err << "webservice: --port takes a number from 0 to 65535\n";
        return 2;
    }

    const int perPeer = parser.value(perPeerOption).toInt(&ok);
    bool totalOk = false;
    const int total = parser.value(totalOption).toInt(&totalOk);
    if (!ok || !totalOk || perPeer < 1 || total < 1) {
        err << "webservice: --max-per-peer and --max-connections take a number from 1\n";
        return 2;
    }

    const auto milliseconds = [&](const QCommandLineOption &option) {
        bool isNumber = false;
        const int value = parser.value(option).toInt(&isNumber);
        if (!isNumber || value < 1) {
            err << "webservice: --" << option.names().first() << " takes a number of milliseconds from 1\n";
            return -1;
        }
        return value;
    };
    const int idleMs = milliseconds(idleOption);
    const int requestMs = milliseconds(requestOption);
    const int answerMs = milliseconds(answerOption);
    if (idleMs < 0 || requestMs < 0 || answerMs < 0)
        return 2;

    WebServiceServer server(parser.value(dataOption));
    server.setConnectionLimits(perPeer, total);
    server.setIdleLimit(idleMs);
    server.setRequestLimit(requestMs);
    server.setAnswerLimit(answerMs);
    if (!server.start(static_cast<quint16>(port))) {
        err << "webservice: " << server.error() << '\n';
        return 1;
    }

    if (!server.isReady())
        err << "webservice: the data folder is not usable, every call will fail: " << server.error() << '\n';
    err.flush();

    // Ctrl-C and a plain kill end the event loop between two requests, so
    // the data files are never left half written. The handler only writes a
    // byte; the loop reads it.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction action = {};
        action.sa_handler = [](int) {
            const char byte = 1;
            (void)!::write(signalPipe[0], &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        for (int sig : {SIGINT, SIGTERM})
            ::sigaction(sig, &action, nullptr);
    }

    QStringList trial;
    for (auto it = server.store().accounts.cbegin(); it != server.store().accounts.cend(); ++it) {
        if (it->value(QStringLiteral("trial")).toBool())
            trial << it.key();
    }
    out << "webservice: listening on " << server.origin() << " (data " << server.store().dataDir() << ")\n";
    if (!trial.isEmpty())
        out << "webservice: trial account " << trial.join(QStringLiteral(", ")) << '\n';
    out.flush();
    return app.exec();
}
