// bench_replies: the account-check window against the courseware lists a
// server may send, from a canned server in a process of its own (this
// program started again with --serve), so that only the trainer's memory
// counts.
//
// 1. A list of 50,000 coursewares: the longest time the GUI thread did not
//    get back to its event loop, from the call to the window shown with the
//    list drawn and closed again. Goal: under 100 ms on a quiet machine.
// 2. Lists of N million empty elements: inside the list's row (N = 1, 4,
//    11.5; the last a 61 MB envelope, near the 64 MB reply cap; the window
//    shows a list of one), and as rows of their own (N = 1, 4, 5.5; refused
//    past the rows allowed). For each, the time from the call to the window
//    or the box, the peak resident memory above the idle process, and the
//    resident memory once the window or box closed against idle.
//    Goals: under 10 s and under 250 MB; memory back near idle.
// 3. Lists of 100,000 coursewares and of 8,000 with 4 KB memos: the resident
//    memory 10 s after the window closed against right before it opened.
//    Goal: within 5 MB.
// 4. A text node of 30 MB in a row's field that the list does not keep,
//    and in one it keeps (its memo, refused past its limit): the peak
//    resident memory above idle against the reply's size. Goal: under 4
//    times the reply. Beside them the same in the courseware's name (a
//    longer field name and a shorter limit), and in replies written in
//    UTF-16 and declared GBK.
//
//   bench_replies [ROWS]
//   bench_replies --node unkept|kept|name[/utf-16|/gbk] [MB]   (one text node only, 30 MB unless told)
//   bench_replies --serve rows|inrow|table|memos|unkept|kept|name[/utf-16|/gbk] COUNT   (the canned server)

#include "AppConst.h"
#include "CannedHttpServer.h"
#include "CheckUpdateWindow.h"
#include "ProgramConfig.h"
#include "ProgramMemory.h"
#include "ResidentMemory.h"
#include "ScriptedPrompter.h"
#include "ServiceEndpoint.h"
#include "TempProgramFolder.h"
#include "TextScrambler.h"
#include "TrainerSetUp.h"
#include "User.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const operation = "CheckAndGetDictInfoToXml";

// The list reply's result: `count` coursewares, or `count` empty elements
// inside one row or as rows of their own.
QString listResult(const QByteArray &kind, int count)
{
    QString rows;
    if (kind == "rows") {
        for (int id = 1; id <= count; ++id)
            rows += QStringLiteral("<Table><ID>%1</ID><DictRootName>课件%1</DictRootName><DictRoot>1</DictRoot>"
                                   "<Memo>第%1个课件的说明。</Memo></Table>")
                        .arg(id);
    } else if (kind == "inrow") {
        rows = QStringLiteral("<Table><ID>1</ID><DictRootName>课件</DictRootName>%1</Table>")
                   .arg(QStringLiteral("<a/>").repeated(count));
    } else if (kind == "memos") {
        const QString memo(4096, QLatin1Char('m'));
        for (int id = 1; id <= count; ++id)
            rows += QStringLiteral("<Table><ID>%1</ID><DictRootName>课件%1</DictRootName><DictRoot>1</DictRoot>"
                                   "<Memo>%2</Memo></Table>")
                        .arg(id)
                        .arg(memo);
    } else if (kind == "unkept" || kind == "kept" || kind == "name") {
        // count megabytes of text in one field.
        const QString field = kind == "kept"   ? QStringLiteral("Memo")
                              : kind == "name" ? QStringLiteral("DictRootName")
                                               : QStringLiteral("Remark");
        rows = QStringLiteral("<Table><ID>1</ID><DictRootName>课件</DictRootName><%1>%2</%1></Table>")
                   .arg(field, QString(count * 1000000, QLatin1Char('t')));
    } else {
        rows = QStringLiteral("<Table/>").repeated(count);
    }
    return QStringLiteral("<resultXml><success>TRUE</success><tip/><NewDataSet>%1</NewDataSet></resultXml>").arg(rows);
}

// Answers every call with the list reply, keyed as the service keys it,
// written in UTF-8 unless the kind names another encoding after a '/'.
int serve(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QByteArray envelope;
    {
        const QList<QByteArray> kind = QByteArray(argv[2]).split('/');
        const QByteArray encoding = kind.value(1, "utf-8");
        const QString keyed = TextScrambler().encodeWithKey(listResult(kind.first(), std::atoi(argv[3])));
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%4\"?>"
                                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                            "<soap:Body><%1Response xmlns=\"%2\"><%1Result>%3</%1Result></%1Response>"
                                            "</soap:Body></soap:Envelope>")
                                 .arg(QLatin1String(operation), ServiceEndpoint::fromConfig().serviceNamespace(), keyed,
                                      QString::fromLatin1(encoding));
        QTextCodec *codec = QTextCodec::codecForName(encoding);
        if (!codec)
            return 1;
        // UTF-16 with its byte order mark, as a server writes it.
        envelope = codec->fromUnicode(text);
    }
    CannedHttpServer server;
    if (!server.listen())
        return 1;
    server.setFallback(CannedReply::ok(envelope));
    std::printf("%d %lld\n", server.port(), static_cast<long long>(envelope.size()));
    std::fflush(stdout);
    return app.exec();
}

// The machine's load as uptime shows it: the figures are read beside it.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

struct Canned
{
    ~Canned()
    {
        process.kill();
        process.waitForFinished();
    }

    QProcess process;
    quint16 port = 0;
    qint64 bytes = 0;
};

bool startCanned(Canned &canned, const char *kind, int count)
{
    canned.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    canned.process.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--serve"), QString::fromLatin1(kind), QString::number(count)});
    if (!canned.process.waitForReadyRead(300000))
        return false;
    const QList<QByteArray> line = canned.process.readLine().trimmed().split(' ');
    canned.port = quint16(line.value(0).toUInt());
    canned.bytes = line.value(1).toLongLong();
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), canned.port);
    return canned.port != 0;
}

// What one opening of the window came to.
struct Opening
{
    bool shown = false;
    QString box;
    double toAnswerMs = -1;
    qint64 longestStallMs = 0;
    long idleKiB = 0;
    long peakKiB = 0;
    long afterKiB = 0;
};

// Opens the window as the login does, nobody logged in, and runs it until
// it is gone: a window shown stays until its list is drawn and 300 ms
// more, then closes. afterKiB is taken settleMs after that, the event loop
// running meanwhile.
Opening open(int settleMs = 0)
{
    Opening opening;
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    prompter.answerExec(QDialog::Accepted);
    prompter.answerExec([&](QDialog *dialog) {
        opening.toAnswerMs = clock.nsecsElapsed() / 1e6;
        opening.shown = true;
        QTimer::singleShot(300, dialog, &QWidget::close);
        return dialog->exec();
    });

    // The longest stretch between two turns of the event loop.
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        opening.longestStallMs = std::max(opening.longestStallMs, sinceTick.restart());
    });

    opening.idleKiB = residentKiB();
    resetPeakMemory();
    clock.start();
    sinceTick.start();
    ticker.start(5);
    QPointer<CheckUpdateWindow> window =
        new CheckUpdateWindow(QStringLiteral("bench"), QStringLiteral("bench-pw"), nullptr, false);
    window->start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    opening.peakKiB = statusKiB("VmHWM");
    if (!prompter.messages().isEmpty()) {
        opening.box = prompter.texts().first();
        if (opening.toAnswerMs < 0)
            opening.toAnswerMs = clock.nsecsElapsed() / 1e6;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (settleMs > 0) {
        QEventLoop settle;
        QTimer::singleShot(settleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    opening.afterKiB = residentKiB();
    return opening;
}

// One text node of that many megabytes; false when its figure missed the
// goal or it could not be measured.
bool measureNode(const char *kind, int megabytes, const char *what)
{
    Canned canned;
    if (!startCanned(canned, kind, megabytes))
        return false;
    const Opening opening = open();
    const double peakMB = (opening.peakKiB - opening.idleKiB) / 1024.0;
    const double replyMB = canned.bytes / 1048576.0;
    const bool met = peakMB < 4 * replyMB;
    std::printf("%d MB text node in %s (%.1f MB reply): %s after %.0f ms; peak %.0f MB above idle, %.1f times "
                "the reply (goal: under 4 times: %s)\n",
                megabytes, what, canned.bytes / 1e6,
                opening.shown ? "window" : qPrintable(QStringLiteral("box \"%1…\"").arg(opening.box.left(22))),
                opening.toAnswerMs, peakMB, peakMB / replyMB, met ? "met" : "not met");
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    const bool oneNode = (argc == 3 || argc == 4) && qstrcmp(argv[1], "--node") == 0;

    // As the trainer's main() does first.
    ProgramMemory::returnLargeBlocks();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int rows = argc > 1 && !oneNode ? std::max(1, std::atoi(argv[1])) : 50000;

    TempProgramFolder folder;
    if (!folder.isValid() || !folder.openDatabase() || !setUpAsTheTrainer(folder.path(), "bench_replies"))
        return 1;
    std::printf("%s\n", trainerSetUpDescription());
    ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), QStringLiteral("127.0.0.1"));
    User *previous = AppConst::currentUser;
    AppConst::currentUser = nullptr;
    int failures = 0;

    // A short list first, so that what the first call loads counts for no
    // figure.
    {
        Canned canned;
        if (!startCanned(canned, "rows", 3))
            return 1;
        open();
    }
    if (oneNode) {
        const bool met = measureNode(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 30, argv[2]);
        std::printf("load: %s\n", loadAverage().constData());
        return met ? 0 : 1;
    }

    {
        Canned canned;
        if (!startCanned(canned, "rows", rows))
            return 1;
        const Opening opening = open();
        std::printf("list of %d coursewares (%.1f MB envelope): %s after %.0f ms; GUI thread blocked at most %lld ms "
                    "(goal: under 100 ms)\n",
                    rows, canned.bytes / 1e6, opening.shown ? "window" : "no window", opening.toAnswerMs,
                    static_cast<long long>(opening.longestStallMs));
        failures += !opening.shown || opening.longestStallMs >= 100;
    }

    // Rows of their own are eight characters an element: 5.5 million come
    // nearest the cap.
    const struct
    {
        const char *kind;
        double millions;
    } floods[] = {{"inrow", 1}, {"inrow", 4}, {"inrow", 11.5}, {"table", 1}, {"table", 4}, {"table", 5.5}};
    for (const auto &flood : floods) {
        Canned canned;
        if (!startCanned(canned, flood.kind, int(flood.millions * 1e6)))
            return 1;
        const Opening opening = open();
        std::printf("%4.1f million %-8s (%4.1f MB): %s after %5.0f ms; peak %3ld MB above idle (%ld MB), "
                    "%+ld MB once closed (goals: under 10 s, under 250 MB, back near idle)\n",
                    flood.millions, qstrcmp(flood.kind, "inrow") == 0 ? "in a row" : "rows", canned.bytes / 1e6,
                    opening.shown ? "window" : qPrintable(QStringLiteral("box \"%1…\"").arg(opening.box.left(22))),
                    opening.toAnswerMs, (opening.peakKiB - opening.idleKiB) / 1024, opening.idleKiB / 1024,
                    (opening.afterKiB - opening.idleKiB) / 1024);
        failures += opening.toAnswerMs >= 10000 || opening.peakKiB - opening.idleKiB >= 250 * 1024;
    }

    const struct
    {
        const char *kind;
        int count;
        const char *what;
    } lists[] = {{"rows", 100000, "100,000 coursewares"}, {"memos", 8000, "8,000 coursewares with 4 KB memos"}};
    for (const auto &list : lists) {
        Canned canned;
        if (!startCanned(canned, list.kind, list.count))
            return 1;
        const Opening opening = open(10000);
        const long keptKiB = opening.afterKiB - opening.idleKiB;
        const bool met = opening.shown && keptKiB <= 5 * 1024;
        std::printf("list of %s (%.1f MB): %s; 10 s after it closed %+.1f MB against before it opened "
                    "(goal: within 5 MB: %s)\n",
                    list.what, canned.bytes / 1e6, opening.shown ? "window" : "no window", keptKiB / 1024.0,
                    met ? "met" : "not met");
        failures += !met;
    }

    // In UTF-16 a 30 MB node makes a reply past the 64 MB the trainer
    // takes, which it refuses before reading it: 20 MB come nearest.
    const struct
    {
        const char *kind;
        int megabytes;
        const char *what;
    } nodes[] = {{"unkept", 30, "a field the list does not keep"},
                 {"kept", 30, "the memo, kept and over its limit"},
                 {"name", 30, "the name, kept and over its limit"},
                 {"unkept/utf-16", 20, "a field not kept, UTF-16 reply"},
                 {"kept/utf-16", 20, "the memo, UTF-16 reply"},
                 {"kept/gbk", 30, "the memo, reply declared GBK"}};
    for (const auto &node : nodes)
        failures += !measureNode(node.kind, node.megabytes, node.what);
    std::printf("load: %s\n", loadAverage().constData());

    AppConst::currentUser = previous;
    return failures == 0 ? 0 : 1;
}
