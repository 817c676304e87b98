// What a reply at the scan's limits costs the client: 64 MB (the reply size
// limit) of envelope read by SoapReplyReader, as it arrives in 64 KB
// pieces, for each kind of markup the scan lets through at its limit; and
// the scan alone over the same bytes. Then the same replies as a trainee
// meets them: sent by a server on loopback, from threads of its own, to
// the trainer's SoapHttp, timed to the answer, beside the longest the event
// loop stood still meanwhile (a 10 ms timer stands for the window's
// repaints). Goal: the event loop still for under 100 ms at a time, for
// every kind; the program fails when any is over.
//
// First, one long comment, instruction or CDATA section, 8 to 60 MB, read
// in slices: time and memory against their lengths.
//
//   build/bench/bench_xmlscan

#include "FloodHttpServer.h"
#include "PeakMemory.h"
#include "SoapHttp.h"
#include "SoapReplyReader.h"
#include "TempProgramFolder.h"
#include "XmlScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";
// Just under the client's reply size limit (64 MB).
const qint64 size = qint64(64) * 1024 * 1024 - 1024;

// head, then the unit again and again up to the size, then the tail.
QByteArray filled(const QByteArray &start, const QByteArray &unit, const QByteArray &tail)
{
    QByteArray bytes = head + start;
    const int count = int((size - bytes.size() - tail.size()) / unit.size());
    bytes += unit.repeated(count);
    return bytes + tail + "</soap:Envelope>";
}

void measure(const char *name, const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    const XmlScan::Result scan = XmlScan::check(bytes);
    const qint64 scanMs = timer.restart();
    SoapReplyReader reader;
    for (int at = 0; at < bytes.size(); at += 64 * 1024)
        reader.addData(bytes.mid(at, 64 * 1024));
    reader.finish();
    const qint64 readMs = timer.elapsed();
    std::printf("%-44s %5.1f MB  scan %5lld ms (%s)  scan and read %6lld ms (%s)\n", name, bytes.size() / 1048576.0,
                scanMs, scan.accepted ? "accepted" : "refused", readMs,
                reader.outcome() == SoapReplyReader::Unreadable ? "unreadable" : "read");
}


// The longest the window may stand still while a reply is read.
const qint64 stillGoalMs = 100;
bool allWithinGoal = true;

void call(const char *name, const QByteArray &bytes)
{
    FloodHttpServer server;
    if (!server.listen()) {
        allWithinGoal = false;
        return;
    }
    server.setAnswer("/Webservice/Service.asmx",
                     "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n",
                     bytes);
    SoapHttp client;
    client.setup(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("http://webservice.example.com/"),
                 QStringLiteral("/Webservice/Service.asmx"));
    QEventLoop loop;
    QString outcome;
    QObject::connect(&client, &SoapHttp::signalSoapResponse, &loop, [&](SoapXmlDocument *document) {
        outcome = document->success ? QStringLiteral("read") : QStringLiteral("unreadable");
        loop.quit();
    });
    QObject::connect(&client, &SoapHttp::signalFault, &loop, [&](const QString &fault) {
        outcome = fault.left(40);
        loop.quit();
    });
    QElapsedTimer sinceTick;
    qint64 longestStill = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] { longestStill = qMax(longestStill, sinceTick.restart()); });
    ticker.start(10);
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    client.sendRequest(QStringLiteral("R"), {});
    loop.exec();
    longestStill = qMax(longestStill, sinceTick.elapsed());
    const bool within = longestStill < stillGoalMs;
    allWithinGoal = allWithinGoal && within;
    std::printf("%-44s %5.1f MB  answered after %6lld ms, event loop still at most %4lld ms (goal: under %lld ms, %s) "
                "(%s)\n",
                name, bytes.size() / 1048576.0, timer.elapsed(), longestStill, stillGoalMs, within ? "within" : "over",
                qPrintable(outcome));
}

using Step = void (*)(const char *, const QByteArray &);

void everyKind(Step step)
{
    QByteArray attributes;
    for (int i = 0; i < XmlScan::maximumAttributes; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    QByteArray declarations;
    for (int i = 0; i < XmlScan::maximumNamespaceDeclarations - 1; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";

    // What any markup this dense costs, for comparison.
    step("empty elements", filled("<soap:Header>", "<h/>", "</soap:Header>"));
    step("plain text in the result", filled("<soap:Body><R><RResult>", "ABCDEFGHIJKLMNOP", "</RResult></R></soap:Body>"));
    step("elements, 64 attributes each", filled("<soap:Header>", "<h" + attributes + "/>", "</soap:Header>"));
    step("31 more declarations in scope, prefixed names",
            filled("<soap:Header" + declarations + ">", "<soap:h/>", "</soap:Header>"));
    // With the envelope's own declaration, 32 in scope.
    step("elements declaring 31 namespaces each",
            filled("<soap:Header>", "<h xmlns=\"urn:d\"" + declarations.left(declarations.lastIndexOf(" xmlns")) + "/>",
                   "</soap:Header>"));
    step("32 levels, again and again",
            filled("<soap:Header>", QByteArray("<a>").repeated(30) + QByteArray("</a>").repeated(30), "</soap:Header>"));
}

// One comment, instruction or CDATA section filling a reply of 8 to 60 MB,
// read by SoapReplyReader in the 256 KB slices the client takes: a reader
// that read such a token again from its start with every slice took time
// with the square of its length (60 MB: minutes). Goal: time and memory
// grow with the length, the 60 MB reply taking no more than 60/8 = 7.5
// times the 8 MB one, with room for noise (10x); comments and instructions
// over the scan's limit are refused at once.
void oneLongToken()
{
    const QByteArray start = head + "<soap:Body><RResponse xmlns=\"urn:r\"><RResult>";
    const QByteArray end = "</RResult></RResponse></soap:Body></soap:Envelope>";
    const struct
    {
        const char *name;
        QByteArray open;
        QByteArray close;
    } kinds[] = {{"comment", "<!--", "-->"}, {"instruction", "<?p ", "?>"}, {"CDATA section", "<![CDATA[", "]]>"}};
    for (const auto &kind : kinds) {
        qint64 firstMs = 0;
        qint64 lastMs = 0;
        for (const int mb : {8, 16, 32, 60}) {
            const QByteArray reply = start + kind.open + QByteArray(mb * 1024 * 1024, 'x') + kind.close + end;
            const PeakMemory peak;
            QElapsedTimer timer;
            timer.start();
            SoapReplyReader reader;
            for (int at = 0; at < reply.size(); at += 256 * 1024)
                reader.addData(reply.mid(at, 256 * 1024));
            reader.finish();
            lastMs = timer.elapsed();
            if (mb == 8)
                firstMs = lastMs;
            std::printf("one %-13s of %2d MB: %6lld ms, %4lld MB grown (%s)\n", kind.name, mb, lastMs,
                        peak.isValid() ? peak.grownBytes() / 1048576 : -1,
                        reader.refused() ? "refused" : reader.outcome() == SoapReplyReader::Result ? "read" : "unreadable");
        }
        std::printf("one %-13s: 60 MB take %.1fx the time of 8 MB (goal: at most 10x, linear is 7.5x)\n", kind.name,
                    double(lastMs) / qMax<qint64>(1, firstMs));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    oneLongToken();
    everyKind(measure);
    // The client with its own limits (64 MB), in a program folder of its own.
    TempProgramFolder folder;
    everyKind(call);
    return allWithinGoal ? 0 : 1;
}
