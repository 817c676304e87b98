// What a reply at the scan's limits costs the client: 64 MB (the reply size
// limit) of envelope read by SoapReplyReader, as it arrives in 64 KB
// pieces, for each kind of markup the scan lets through at its limit; and
// the scan alone over the same bytes.
//
//   build/bench/bench_xmlscan

#include "SoapReplyReader.h"
#include "XmlScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";
const qint64 size = qint64(64) * 1024 * 1024;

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray attributes;
    for (int i = 0; i < XmlScan::maximumAttributes; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
    QByteArray declarations;
    for (int i = 0; i < XmlScan::maximumNamespaceDeclarations - 1; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";

    // What any markup this dense costs, for comparison.
    measure("empty elements", filled("<soap:Header>", "<h/>", "</soap:Header>"));
    measure("plain text in the result", filled("<soap:Body><R><RResult>", "ABCDEFGHIJKLMNOP", "</RResult></R></soap:Body>"));
    measure("elements, 64 attributes each", filled("<soap:Header>", "<h" + attributes + "/>", "</soap:Header>"));
    measure("31 more declarations in scope, prefixed names",
            filled("<soap:Header" + declarations + ">", "<soap:h/>", "</soap:Header>"));
    // With the envelope's own declaration, 32 in scope.
    measure("elements declaring 31 namespaces each",
            filled("<soap:Header>", "<h xmlns=\"urn:d\"" + declarations.left(declarations.lastIndexOf(" xmlns")) + "/>",
                   "</soap:Header>"));
    measure("32 levels, again and again",
            filled("<soap:Header>", QByteArray("<a>").repeated(30) + QByteArray("</a>").repeated(30), "</soap:Header>"));
    return 0;
}
