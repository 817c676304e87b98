// The byte scan before every XML reader: what it refuses, where it says it
// stopped, and that it reads bytes as the reader after it would decode them,
// whole or in pieces.

#include "ChildRun.h"
#include "Workers.h"
#include "XmlScan.h"

#include <QSemaphore>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Opens depth elements, then closes them all, so the text reaches exactly depth levels:
// nestedElements(3) is "<a><a><a></a></a></a>", and 0 gives an empty string.
QString nestedElements(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// One element with count attributes, each "name" + i.
QString attributes(const QString &name, int count, const QString &value = QStringLiteral("v"))
{
    // Each attribute starts with a blank, so "<r%1/>" takes the result as it is: attributes("a",
    // 2) gives ` a0="v" a1="v"`. A count of 0 gives an empty string, and the value goes between
    // double quotes exactly as given.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" %1%2=\"%3\"").arg(name).arg(i).arg(value);
    return text;
}

// Feeds the bytes in slices of piece bytes; the last slice may be shorter, so 10 bytes in pieces
// of 3 go in as 3, 3, 3 and 1. finish() comes after the last slice and before result(). Empty
// bytes reach finish() with no addData() at all. piece must be above zero, or the loop never
// advances.
XmlScan::Result inPieces(const QByteArray &bytes, int piece)
{
    XmlScan scan;
    for (int at = 0; at < bytes.size(); at += piece)
        scan.addData(bytes.mid(at, piece));
    scan.finish();
    return scan.result();
}

// Only known codec names are passed here, since codecForName gives null for others. Names like
// "UTF-16" and "UTF-32" get Qt's byte order mark in front, which the rows "with a byte order mark"
// rely on.
QByteArray encoded(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

// Without a byte order mark.
QByteArray unmarked(const char *codec, const QString &text)
{
    // IgnoreHeader keeps the byte order mark out. makeEncoder hands over a new encoder, which the
    // unique_ptr deletes.
    const std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

QString declaration(const char *encoding)
{
    // The name goes in as given, so rows can vary its case or spelling: declaration("UTF-16")
    // gives `<?xml version="1.0" encoding="UTF-16"?>`.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
}

// A reply declared as utf-8, open down to the result element: Envelope, Body, XResponse and
// XResult make four levels. A payload of nestedElements(40) inside it is therefore 44 deep, well
// past the limit of 32.
const QString envelopeStart = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><XResponse xmlns=\"http://webservice.example.com/\"><XResult>");
// Closes the four elements of envelopeStart in reverse order.
const QString envelopeEnd = QStringLiteral("</XResult></XResponse></soap:Body></soap:Envelope>");

} // namespace

// QTest columns and QFETCH need the enum registered as a metatype before they can hold a Refusal.
Q_DECLARE_METATYPE(XmlScan::Refusal)

class TestXmlScan : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each _data slot first to fill its rows, then runs the slot of the same name once
    // per row.
    void depth_data();
    void depth();
    void atTheDepthLimit_data();
    void atTheDepthLimit();
    void refusals_data();
    void refusals();
    void reportsWhereItStopped();
    void wideTextIsDecodedFirst();
    void documentTypeInAnyEncodingTheReaderUses_data();
    void documentTypeInAnyEncodingTheReaderUses();
    void declaredEncodingIsTheBytesOwn_data();
    void declaredEncodingIsTheBytesOwn();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
    void textIsWhatTheScanRead_data();
    void textIsWhatTheScanRead();
    void tagEndsOfOneLevel();
    void tellsAnOpenCDataSection();
    void staysRefused();
    void scansOnAWorkerWhileTheProcessExits();
};

void TestXmlScan::depth_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("accepted");

    // Must equal the scan's own depth limit, the 32 named in the message that
    // reportsWhereItStopped checks.
    const int limit = 32;
    QTest::newRow("at the limit") << nestedElements(limit) << true;
    QTest::newRow("one deeper") << nestedElements(limit + 1) << false;
    // Ten thousand siblings that each close again: the depth never passes 2, however long the
    // text.
    QTest::newRow("many siblings") << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a>x</a><b/>").repeated(10000))
                                   << true;
    // "<a />", with a blank before its close, must count as empty just as "<a/>" does.
    QTest::newRow("empty elements do not nest")
        << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a/><a />").repeated(1000)) << true;
    // Refused at the 33rd open tag, with no end of document needed.
    QTest::newRow("no end tags") << QStringLiteral("<a>").repeated(limit + 1) << false;
    QTest::newRow("tags inside a comment")
        << QStringLiteral("<r><!-- %1 --></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside CDATA")
        << QStringLiteral("<r><![CDATA[%1]]></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside a processing instruction")
        << QStringLiteral("<?xml version=\"1.0\"?><?x %1?><r/>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    // If the scan took a quoted "/>" for a tag's close, each tag would read as an empty element
    // and the row would pass. Refusal shows that quotes are followed.
    QTest::newRow("quoted > and /> in attributes")
        << QStringLiteral("<a x=\"/>\" y='>'>").repeated(limit + 1) << false;
    // toHtmlEscaped turns each '<' into "&lt;", so the 1000 levels are plain text.
    QTest::newRow("escaped markup is text")
        << QStringLiteral("<r>%1</r>").arg(nestedElements(1000).toHtmlEscaped()) << true;
    // Refused for the document type, although the text is only two levels deep.
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<a/>\">]><r>&e;</r>") << false;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("no markup") << QStringLiteral("just text") << true;
}

// The QString overload and the byte overload must give the same verdict.
void TestXmlScan::depth()
{
    QFETCH(QString, xml);
    QFETCH(bool, accepted);
    QCOMPARE(XmlScan::check(xml).accepted, accepted);
    QCOMPARE(XmlScan::check(xml.toUtf8()).accepted, accepted);
}

// The tag that would make the deepest level: an empty element is a level
// for the reader as an open tag is. Each text is read whole, as text and as
// bytes, and in pieces cut around the tag's close; a text let through must
// take the reader no deeper than the limit.
void TestXmlScan::atTheDepthLimit_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("accepted");

    const int limit = 32;
    const QString open = QStringLiteral("<a>").repeated(limit);
    const QString close = QStringLiteral("</a>").repeated(limit);
    // 31 open tags plus the empty element make exactly 32 levels.
    QTest::newRow("an empty element at the deepest level")
        << QStringLiteral("<a>").repeated(limit - 1) + QStringLiteral("<a/>") + QStringLiteral("</a>").repeated(limit - 1)
        << true;
    // 32 open tags plus the empty element make 33.
    QTest::newRow("an empty element one deeper") << open + QStringLiteral("<a/>") + close << false;
    // An attribute and a blank stand between the name and "/>": the close must still be seen as
    // one more level.
    QTest::newRow("an empty element one deeper, blank before its close")
        << open + QStringLiteral("<a x='1' />") + close << false;
    QTest::newRow("an open tag one deeper") << open + QStringLiteral("<a></a>") + close << false;
    // Three siblings share level 32, and none of them goes deeper.
    QTest::newRow("an empty element beside the deepest level")
        << QStringLiteral("<a>").repeated(limit - 1) + QStringLiteral("<a/><a></a><a/>") + QStringLiteral("</a>").repeated(limit - 1)
        << true;
}

void TestXmlScan::atTheDepthLimit()
{
    QFETCH(QString, xml);
    QFETCH(bool, accepted);

    const QByteArray bytes = xml.toUtf8();
    QCOMPARE(XmlScan::check(xml).accepted, accepted);
    QCOMPARE(XmlScan::check(bytes).accepted, accepted);
    for (int piece : {1, 2, 3, 5, 7})
        QCOMPARE(inPieces(bytes, piece).accepted, accepted);
    // Cut right before and right after the '/' of the deepest tag, so that
    // its close comes alone.
    const int slash = bytes.indexOf("/>");
    // A cut at slash sends "/>" whole into the second piece; a cut at slash + 1 leaves only ">"
    // for it.
    for (int cut : {slash, slash + 1}) {
        if (slash < 0)
            break;
        XmlScan scan;
        scan.addData(bytes.left(cut));
        scan.addData(bytes.mid(cut));
        scan.finish();
        QCOMPARE(scan.accepted(), accepted);
    }

    // QXmlStreamReader reports an empty element as a StartElement and then an EndElement, so
    // "<a/>" raises the depth it reaches. The 32 checked here shows that the scan's count agrees
    // with the reader's.
    if (accepted) {
        QXmlStreamReader reader(xml);
        int depth = 0;
        int deepest = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                deepest = qMax(deepest, ++depth);
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(deepest, 32);
    }
}

void TestXmlScan::refusals_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<XmlScan::Refusal>("refusal");

    // Both limits must match the scan's own. 32 declarations also include a default xmlns.
    const int attributeLimit = 64;
    const int declarationLimit = 32;
    // The envelope carries three xmlns declarations and four levels, all well under the limits.
    QTest::newRow("a reply of the service") << envelopeStart + QStringLiteral("QUJD") + envelopeEnd
                                            << XmlScan::NotRefused;
    // The document type is matched whatever its case.
    QTest::newRow("lower-case document type") << QStringLiteral("<!doctype r><r/>") << XmlScan::DocumentType;
    // Markup that is inside a comment or a CDATA section is no declaration.
    QTest::newRow("document type inside a comment")
        << QStringLiteral("<r><!-- <!DOCTYPE r> --><![CDATA[<!DOCTYPE r>]]></r>") << XmlScan::NotRefused;
    // Only the document type is refused among the "<!" declarations.
    QTest::newRow("other declarations") << QStringLiteral("<r><!ELEMENT r ANY></r>") << XmlScan::NotRefused;

    QTest::newRow("attributes at the limit")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit)) << XmlScan::NotRefused;
    QTest::newRow("one attribute more")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit + 1))
        << XmlScan::TooManyAttributes;
    // Refused while the tag is still open, so the count runs as attributes come, not at the tag's
    // close.
    QTest::newRow("60,000 attributes, never closed")
        << QStringLiteral("<r%1").arg(attributes(QStringLiteral("a"), 60000)) << XmlScan::TooManyAttributes;
    // Each '=' becomes " =\n ", and the attributes still count with blanks and a line break around
    // '='.
    QTest::newRow("blanks around =")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit + 1).replace(
               QLatin1Char('='), QStringLiteral(" =\n ")))
        << XmlScan::TooManyAttributes;
    // Each value holds "x='1' y=2" between double quotes. 64 attributes pass, so '=' inside a
    // value adds nothing.
    QTest::newRow("= inside values is no attribute")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit, QStringLiteral("x='1' y=2")))
        << XmlScan::NotRefused;
    // 100 elements with 64 attributes each, 6400 in all, still pass.
    QTest::newRow("limit per element, not per document")
        << QStringLiteral("<r>%1</r>")
               .arg(QStringLiteral("<e%1/>").arg(attributes(QStringLiteral("a"), attributeLimit)).repeated(100))
        << XmlScan::NotRefused;

    const QString uri = QStringLiteral("urn:x");
    // The default xmlns plus 31 prefixed ones make 32, and they pass; with 32 prefixed ones the
    // count is 33, and the next row is refused.
    QTest::newRow("declarations at the limit")
        << QStringLiteral("<r xmlns=\"urn:d\"%1/>").arg(attributes(QStringLiteral("xmlns:p"), declarationLimit - 1, uri))
        << XmlScan::NotRefused;
    QTest::newRow("one declaration more")
        << QStringLiteral("<r xmlns=\"urn:d\"%1/>").arg(attributes(QStringLiteral("xmlns:p"), declarationLimit, uri))
        << XmlScan::TooManyNamespaceDeclarations;
    // Each level declares two: the inner ones add up while they are open.
    QTest::newRow("declarations in scope through nesting")
        << QStringLiteral("<a xmlns:p=\"urn:1\" xmlns:q=\"urn:2\">").repeated(declarationLimit / 2 + 1)
        << XmlScan::TooManyNamespaceDeclarations;
    // 10000 elements with two declarations each, then 10000 empty ones with one each, all pass:
    // the count drops as each element closes, empty elements included.
    QTest::newRow("closed elements take theirs along")
        << QStringLiteral("<r>%1%2</r>")
               .arg(QStringLiteral("<a xmlns:p=\"urn:1\" xmlns:q=\"urn:2\">x</a>").repeated(10000),
                    QStringLiteral("<b xmlns:p=\"urn:1\"/>").repeated(10000))
        << XmlScan::NotRefused;
    // "xmlnsa0" and the like are no declarations, so 64 of them are plain attributes at their
    // limit.
    QTest::newRow("xmlns-like names are plain attributes")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlnsa"), attributeLimit))
        << XmlScan::NotRefused;
    // The 33rd declaration comes long before any 65th attribute, so the refusal is the one for
    // declarations.
    QTest::newRow("20,000 declarations")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlns:p"), 20000, uri))
        << XmlScan::TooManyNamespaceDeclarations;

    // What lies between "<!--" and "-->", or "<?" and "?>", counts.
    const int commentLimit = 4096;
    const QString x(QLatin1Char('x'));
    // 4096 characters between "<!--" and "-->" are still accepted.
    QTest::newRow("comment at the limit")
        << QStringLiteral("<r><!--%1--></r>").arg(x.repeated(commentLimit)) << XmlScan::NotRefused;
    QTest::newRow("comment one longer")
        << QStringLiteral("<r><!--%1--></r>").arg(x.repeated(commentLimit + 1)) << XmlScan::TooLongComment;
    // A dash before the close is inside.
    QTest::newRow("comment ending in a dash, at the limit")
        << QStringLiteral("<r><!--%1---></r>").arg(x.repeated(commentLimit - 1)) << XmlScan::NotRefused;
    QTest::newRow("comment ending in a dash, one longer")
        << QStringLiteral("<r><!--%1---></r>").arg(x.repeated(commentLimit)) << XmlScan::TooLongComment;
    // "<!--" is followed by 60000 dashes and a '>', far past the limit however the close is found.
    QTest::newRow("comment of dashes")
        << QStringLiteral("<r><!--%1></r>").arg(QString(QLatin1Char('-')).repeated(60000)) << XmlScan::TooLongComment;
    // Refused as too long a comment, not as too deep: the 20000 tags inside it are never counted.
    QTest::newRow("comment never closed")
        << QStringLiteral("<r><!-- %1").arg(QStringLiteral("<a>").repeated(20000)) << XmlScan::TooLongComment;
    // A hundred comments of 4000 each pass, so the limit applies to each comment alone.
    QTest::newRow("many short comments")
        << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<!--%1-->").arg(x.repeated(4000)).repeated(100))
        << XmlScan::NotRefused;
    // "p " and what follows.
    QTest::newRow("instruction at the limit")
        << QStringLiteral("<?p %1?><r/>").arg(x.repeated(commentLimit - 2)) << XmlScan::NotRefused;
    QTest::newRow("instruction one longer")
        << QStringLiteral("<?p %1?><r/>").arg(x.repeated(commentLimit - 1)) << XmlScan::TooLongComment;
    QTest::newRow("instruction ending in a question mark, at the limit")
        << QStringLiteral("<?p %1?\?><r/>").arg(x.repeated(commentLimit - 3)) << XmlScan::NotRefused;
    QTest::newRow("instruction ending in a question mark, one longer")
        << QStringLiteral("<?p %1?\?><r/>").arg(x.repeated(commentLimit - 2)) << XmlScan::TooLongComment;
    // The XML declaration is bounded like any instruction: 4096 blanks after its version put it
    // past the limit.
    QTest::newRow("long XML declaration")
        << QStringLiteral("<?xml version=\"1.0\"%1?><r/>").arg(QStringLiteral(" ").repeated(commentLimit))
        << XmlScan::TooLongComment;
    // CDATA sections have no length limit: 100000 characters pass.
    QTest::newRow("long CDATA section")
        << QStringLiteral("<r><![CDATA[%1]]></r>").arg(x.repeated(100000)) << XmlScan::NotRefused;
}

void TestXmlScan::refusals()
{
    QFETCH(QString, xml);
    QFETCH(XmlScan::Refusal, refusal);
    const XmlScan::Result text = XmlScan::check(xml);
    QCOMPARE(text.refusal, refusal);
    QCOMPARE(text.accepted, refusal == XmlScan::NotRefused);
    // There is a message exactly when the text is refused.
    QCOMPARE(text.message.isEmpty(), refusal == XmlScan::NotRefused);
    QCOMPARE(XmlScan::check(xml.toUtf8()).refusal, refusal);
}

void TestXmlScan::reportsWhereItStopped()
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n  ") + nestedElements(40);
    const XmlScan::Result result = XmlScan::check(xml);
    QVERIFY(!result.accepted);
    QCOMPARE(result.line, 3);
    // The 33rd element: two blanks, then 31 "<a>" after "<r>" on line 2.
    QCOMPARE(result.column, 3 + 31 * 3);
    QCOMPARE(result.message, QStringLiteral("elements nested deeper than 32 levels"));
    // The byte overload finds the same column, since every byte of this text is one character.
    QCOMPARE(XmlScan::check(xml.toUtf8()).column, result.column);

    // Columns count characters, as the reader does, not bytes.
    const QString wide = QStringLiteral("<r>\n\u4e2d\u6587\U0001F600<!DOCTYPE r>");
    const XmlScan::Result fromBytes = XmlScan::check(wide.toUtf8());
    QCOMPARE(fromBytes.line, 2);
    QCOMPARE(fromBytes.column, 5);
    QCOMPARE(XmlScan::check(wide).column, 5);
    QCOMPARE(fromBytes.message, QStringLiteral("document type declarations are not accepted"));
}

void TestXmlScan::wideTextIsDecodedFirst()
{
    // Read byte by byte, "</a>" in UTF-16 would look like one more start tag.
    const QString shallow = QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a>x</a>").repeated(100));
    // For each of the six encodings, 100 shallow siblings pass and 100 nested levels are refused.
    // Both can only hold if the scan decodes the text first.
    for (const char *name : {"UTF-16LE", "UTF-16BE", "UTF-16", "UTF-32LE", "UTF-32BE", "UTF-32"}) {
        QVERIFY2(XmlScan::check(encoded(name, shallow)).accepted, name);
        QVERIFY2(!XmlScan::check(encoded(name, nestedElements(100))).accepted, name);
    }
    // U+3C3C holds two '<' bytes in UTF-16: no markup.
    const QString han = QStringLiteral("<r>%1</r>").arg(QString(QChar(0x3c3c)).repeated(100));
    QVERIFY(XmlScan::check(encoded("UTF-16LE", han)).accepted);
}

void TestXmlScan::documentTypeInAnyEncodingTheReaderUses_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString doctype = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>");
    QTest::newRow("UTF-8") << doctype.toUtf8();
    // The UTF-8 byte order mark goes in front of the same text.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + doctype.toUtf8();
    for (const char *name : {"UTF-16LE", "UTF-16BE", "UTF-16", "UTF-32LE", "UTF-32BE", "UTF-32"})
        QTest::newRow(name) << encoded(name, doctype);
    QTest::newRow("UTF-16 declaring itself") << encoded("UTF-16", declaration("UTF-16") + doctype);
    // No mark precedes the text, so the declaration and the byte pattern are all there is to go
    // by.
    QTest::newRow("UTF-16LE declaring itself") << unmarked("UTF-16LE", declaration("UTF-16LE") + doctype);
}

// Each fixture is first shown to be a document type to QXmlStreamReader.
void TestXmlScan::documentTypeInAnyEncodingTheReaderUses()
{
    QFETCH(QByteArray, bytes);
    QXmlStreamReader reader(bytes);
    bool readerSeesIt = false;
    // Stops at the first DTD token or at the end.
    while (!reader.atEnd() && !readerSeesIt)
        readerSeesIt = reader.readNext() == QXmlStreamReader::DTD;
    QVERIFY(readerSeesIt);

    const XmlScan::Result whole = XmlScan::check(bytes);
    QCOMPARE(whole.refusal, XmlScan::DocumentType);
    // Cut into pieces as small as one byte, the document type is still found across the cuts, and
    // in every encoding.
    for (int piece : {1, 2, 3, 5})
        QCOMPARE(inPieces(bytes, piece).refusal, XmlScan::DocumentType);
}

void TestXmlScan::declaredEncodingIsTheBytesOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<XmlScan::Refusal>("refusal");

    const QString body = QStringLiteral("<r>\u4e2d\U0001F600</r>");
    QTest::newRow("UTF-8") << (declaration("utf-8") + body).toUtf8() << XmlScan::NotRefused;
    // Both "utf-8" and "UTF8" count as names of the bytes' own encoding.
    QTest::newRow("UTF-8, another name of it") << (declaration("UTF8") + body).toUtf8() << XmlScan::NotRefused;
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xef\xbb\xbf") + (declaration("UTF-8") + body).toUtf8() << XmlScan::NotRefused;
    QTest::newRow("UTF-16 with a byte order mark") << encoded("UTF-16", declaration("UTF-16") + body) << XmlScan::NotRefused;
    QTest::newRow("UTF-16LE") << unmarked("UTF-16LE", declaration("UTF-16LE") + body) << XmlScan::NotRefused;
    QTest::newRow("UTF-16BE") << unmarked("UTF-16BE", declaration("utf-16be") + body) << XmlScan::NotRefused;
    QTest::newRow("UTF-32 with a byte order mark") << encoded("UTF-32", declaration("UTF-32") + body) << XmlScan::NotRefused;
    QTest::newRow("no encoding named") << QByteArray("<?xml version=\"1.0\"?><r/>") << XmlScan::NotRefused;

    // The reply that grew the trainer to a gigabyte: the rest, in the
    // declared encoding, is a document type the reader expands.
    const QString doctype = QStringLiteral("<!DOCTYPE r [<!ENTITY % p \"<!-- x -->\">%1]><r/>")
                                .arg(QStringLiteral("%p;").repeated(1000));
    // The declaration is plain UTF-8 bytes, but what follows is UTF-16LE. The names differ, so the
    // scan refuses at the declaration and never reaches the document type.
    QTest::newRow("UTF-8 declaring UTF-16LE")
        << declaration("UTF-16LE").toUtf8() + unmarked("UTF-16LE", doctype) << XmlScan::DeclaredEncoding;
    QTest::newRow("UTF-8 declaring UTF-32LE")
        << declaration("UTF-32LE").toUtf8() + unmarked("UTF-32LE", doctype) << XmlScan::DeclaredEncoding;
    // The bytes are UTF-8 but declare UTF-16: refused.
    QTest::newRow("UTF-8 declaring UTF-16") << (declaration("UTF-16") + body).toUtf8() << XmlScan::DeclaredEncoding;
    // The byte order mark is UTF-16's, and the declaration names a fixed byte order. Refused,
    // though the row at 739, which declares "UTF-16" with a mark, passes.
    QTest::newRow("byte order mark of UTF-16 declaring UTF-16LE")
        << encoded("UTF-16", declaration("UTF-16LE") + body) << XmlScan::DeclaredEncoding;
    // Without a mark, "UTF-16" is not taken as the name of UTF-16LE bytes.
    QTest::newRow("UTF-16LE declaring UTF-16") << unmarked("UTF-16LE", declaration("UTF-16") + body)
                                               << XmlScan::DeclaredEncoding;
    QTest::newRow("UTF-16LE declaring UTF-8") << unmarked("UTF-16LE", declaration("UTF-8") + body)
                                              << XmlScan::DeclaredEncoding;
    // "<" spelt "+ADw-": no byte of it reads "<!DOCTYPE".
    QTest::newRow("UTF-7") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE r+AD4-<r/>")
                           << XmlScan::DeclaredEncoding;
    // Single quotes and blanks around '=' still let the encoding be read.
    QTest::newRow("UTF-7, single quotes, blanks")
        << QByteArray("<?xml version='1.0'\n encoding = 'UTF-7' ?>+ADw-!DOCTYPE r+AD4-<r/>") << XmlScan::DeclaredEncoding;
    // Read as an encoding even with no blank before its name.
    QTest::newRow("no blank before the name")
        << QByteArray("<?xml version=\"1.0\"encoding=\"UTF-7\"?><r/>") << XmlScan::DeclaredEncoding;
    // A name a codec lookup would still match, read as the bytes' own.
    QTest::newRow("UTF-8 spelt with a blank") << QByteArray("<?xml version=\"1.0\" encoding=\"utf 8\"?><r/>")
                                              << XmlScan::DeclaredEncoding;
    QTest::newRow("UTF-8 spelt from a dash") << QByteArray("<?xml version=\"1.0\" encoding=\"-utf-8\"?><r/>")
                                             << XmlScan::DeclaredEncoding;
    // Any encoding after the first counts as well, and a second, different one is refused.
    QTest::newRow("a second encoding after the bytes' own")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-16LE\"?><r/>") << XmlScan::DeclaredEncoding;
    // An instruction whose name only begins with "xml" declares nothing.
    QTest::newRow("an instruction named xml-sheet") << QByteArray("<?xml-sheet encoding=\"UTF-16LE\"?><r/>")
                                                    << XmlScan::NotRefused;
    // The character reference is not expanded, so the name is not the bytes' own.
    QTest::newRow("reference in the name")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16L&#69;\"?><r/>") << XmlScan::DeclaredEncoding;
    // Refused although every byte is ASCII: only names of the bytes' own encoding pass.
    QTest::newRow("ISO-8859-1") << (declaration("ISO-8859-1") + QStringLiteral("<r/>")).toUtf8()
                                << XmlScan::DeclaredEncoding;
    QTest::newRow("unknown") << (declaration("x-none") + QStringLiteral("<r/>")).toUtf8() << XmlScan::DeclaredEncoding;
}

void TestXmlScan::declaredEncodingIsTheBytesOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(XmlScan::Refusal, refusal);
    const XmlScan::Result whole = XmlScan::check(bytes);
    QCOMPARE(whole.refusal, refusal);
    // A refused declaration is reported at column 1.
    if (refusal == XmlScan::DeclaredEncoding)
        QCOMPARE(whole.column, 1);
    for (int piece : {1, 2, 3, 5})
        QCOMPARE(inPieces(bytes, piece).refusal, refusal);
}

void TestXmlScan::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<XmlScan::Refusal>("refusal");

    // Four levels of envelope plus 40 make 44.
    const QString deep = envelopeStart + nestedElements(40) + envelopeEnd;
    QTest::newRow("deep, UTF-8") << deep.toUtf8() << XmlScan::TooDeep;
    // The declaration is changed to UTF-16 to match the bytes, so depth is the only cause of
    // refusal.
    QTest::newRow("deep, UTF-16") << encoded("UTF-16", QString(deep).replace(QLatin1String("utf-8"), QLatin1String("UTF-16")))
                                  << XmlScan::TooDeep;
    // UTF-32LE without a mark, with 100 attributes on one element.
    QTest::newRow("attributes, UTF-32")
        << encoded("UTF-32LE", QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), 100)))
        << XmlScan::TooManyAttributes;
    QTest::newRow("declarations, UTF-8")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlns:p"), 100)).toUtf8()
        << XmlScan::TooManyNamespaceDeclarations;
    // Han text, a CDATA section and a comment that both hold "<a>": nothing here is counted.
    QTest::newRow("plain reply") << (envelopeStart + QStringLiteral("\u4e2d<![CDATA[<a>]]><!--<a>-->") + envelopeEnd).toUtf8()
                                 << XmlScan::NotRefused;
    // The declaration is refused before the 40 levels after it are reached.
    QTest::newRow("declared UTF-7 reply")
        << (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r+AD4-") + nestedElements(40)).toUtf8()
        << XmlScan::DeclaredEncoding;
    // 5000 Han characters in a comment that never closes, 15000 bytes in UTF-8.
    QTest::newRow("long comment") << (envelopeStart + QStringLiteral("<!--%1-->").arg(QStringLiteral("\u4e2d").repeated(5000)))
                                          .toUtf8()
                                   << XmlScan::TooLongComment;
    // At the limit and one longer, the close may come in a piece of its
    // own ("p " counts in the instruction).
    const struct
    {
        const char *name;
        QString markup;
        int atLimit;
    } bounded[] = {{"comment", QStringLiteral("<!--%1-->"), 4096}, {"instruction", QStringLiteral("<?p %1?>"), 4094}};
    for (const auto &b : bounded) {
        for (const int longer : {0, 1}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(b.name),
                                                                 longer ? QStringLiteral("one longer") : QStringLiteral("at the limit"))))
                << (envelopeStart + b.markup.arg(QStringLiteral("\u4e2d").repeated(b.atLimit + longer)) + envelopeEnd).toUtf8()
                << (longer ? XmlScan::TooLongComment : XmlScan::NotRefused);
        }
    }
    // Shorter than any byte order mark or declaration.
    QTest::newRow("three bytes") << QByteArray("<a>") << XmlScan::NotRefused;
}

void TestXmlScan::piecesReadAsTheWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(XmlScan::Refusal, refusal);
    const XmlScan::Result whole = XmlScan::check(bytes);
    QCOMPARE(whole.refusal, refusal);
    // Each piece size must give the same refusal, line and column as the whole.
    for (int piece : {1, 2, 3, 4, 7, 64}) {
        const XmlScan::Result pieces = inPieces(bytes, piece);
        QCOMPARE(pieces.refusal, refusal);
        QCOMPARE(pieces.line, whole.line);
        QCOMPARE(pieces.column, whole.column);
    }
}

void TestXmlScan::textIsWhatTheScanRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");

    // Holds a Han character, a '>' inside a quoted value, an emoji, an empty element, a tag broken
    // across a line, and "<d>" inside CDATA.
    const QString xml = QStringLiteral("<r>\u4e2d<a x='>'>\U0001F600</a><b/><c\n/><![CDATA[<d>]]></r>");
    QTest::newRow("UTF-8") << xml.toUtf8() << 1 << xml;
    // The mark is not part of the text read: what is expected is xml alone.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + xml.toUtf8() << 1 << xml;
    QTest::newRow("UTF-16") << encoded("UTF-16", xml) << 1 << xml;
    QTest::newRow("UTF-16BE") << unmarked("UTF-16BE", xml) << 1 << xml;
    // Not UTF-32: Qt's decoder adds a character of its own to what it
    // decodes (the reader is given what the scan read all the same).
    // A surrogate without its other half is no character.
    QTest::newRow("lone surrogates") << QByteArray("<\0r\0>\0\x00\xd8?\0>\0\x00\xdc", 14) << 1
                                     << QStringLiteral("<r>\ufffd?>\ufffd");
    // Ends halfway through a pair: finish() gives it out as U+FFFD.
    QTest::newRow("a surrogate at the end") << QByteArray("<\0r\0>\0\x00\xd8", 8) << 1 << QStringLiteral("<r>\ufffd");
    QTest::newRow("three bytes") << QByteArray("<a>") << 1 << QStringLiteral("<a>");
}

// The text a reader is given: every character once, as decoded, whatever
// the pieces; and the places behind the start tags.
void TestXmlScan::textIsWhatTheScanRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, unit);
    QFETCH(QString, text);
    // For each listed tag that is present, the place right after it in the decoded text. "<d>" is
    // left out, being inside CDATA. With no level set, tags of levels 1 and 2 are both expected.
    QVector<int> expectedEnds;
    const QStringList tags = {QStringLiteral("<r>"), QStringLiteral("<a>"), QStringLiteral("<a x='>'>"), QStringLiteral("<b/>"),
                              QStringLiteral("<c\n/>")};
    for (const QString &tag : tags) {
        if (text.contains(tag))
            expectedEnds.append(text.indexOf(tag) + tag.size());
    }
    for (int units : {1, 2, 3, 5, 1000}) {
        // unit is 1 in every row, so pieces are 1, 2, 3, 5 and 1000 bytes, and the cuts fall
        // inside multibyte sequences.
        const int piece = units * unit;
        XmlScan scan;
        QString read;
        QVector<int> tagEnds;
        for (int at = 0; at < bytes.size(); at += piece)
            QVERIFY(scan.addData(bytes.mid(at, piece), &read, &tagEnds));
        QVERIFY(scan.finish(&read, &tagEnds));
        // Every character appears exactly once, whatever the cuts.
        QCOMPARE(read, text);
        QCOMPARE(tagEnds, expectedEnds);
    }
}

void TestXmlScan::tagEndsOfOneLevel()
{
    const QByteArray xml = "<r><a><b/><c x='/'>t</c></a><d/></r>";
    // In the text, "<r>" ends at 3 (level 1), "<a>" at 6 and "<d/>" at 32 (level 2), "<b/>" at 10
    // and "<c x='/'>" at 19 (level 3). Nothing is at level 4. The quoted '/' must not end <c> as
    // an empty element.
    for (const auto &level : {qMakePair(1, QVector<int>{3}), qMakePair(2, QVector<int>{6, 32}),
                              qMakePair(3, QVector<int>{10, 19}), qMakePair(4, QVector<int>())}) {
        XmlScan scan;
        scan.setTagEndLevel(level.first);
        QString text;
        QVector<int> tagEnds;
        QVERIFY(scan.addData(xml, &text, &tagEnds));
        QVERIFY(scan.finish(&text, &tagEnds));
        QCOMPARE(tagEnds, level.second);
    }
}

void TestXmlScan::tellsAnOpenCDataSection()
{
    XmlScan scan;
    QString text;
    QVector<int> tagEnds;
    QVERIFY(scan.addData("<r><![CDATA[a", &text, &tagEnds));
    QVERIFY(scan.inCData());
    // Counts the ']' that close the data seen so far inside CDATA.
    QCOMPARE(scan.cdataEndRun(), 0);
    QVERIFY(scan.addData("]", &text, &tagEnds));
    QCOMPARE(scan.cdataEndRun(), 1);
    // Three ']' in a row give 2, since only the last two can begin "]]>".
    QVERIFY(scan.addData("]]", &text, &tagEnds));
    QCOMPARE(scan.cdataEndRun(), 2);
    // 'b' breaks the run, and the ']' after it starts a new one at 1.
    QVERIFY(scan.addData("b]", &text, &tagEnds));
    QCOMPARE(scan.cdataEndRun(), 1);
    // That run of two and the '>' end the section.
    QVERIFY(scan.addData("]>", &text, &tagEnds));
    QVERIFY(!scan.inCData());
    // "]]" inside a comment is no CDATA close, and it starts no run.
    QVERIFY(scan.addData("<!--]]", &text, &tagEnds));
    QVERIFY(!scan.inCData());
    QCOMPARE(scan.cdataEndRun(), 0);
}

void TestXmlScan::staysRefused()
{
    XmlScan scan;
    // "<!DOCTY" is not yet a document type, so this piece is still accepted.
    QVERIFY(scan.addData("<r><!DOCTY"));
    // The piece completes the keyword, and the scan refuses.
    QVERIFY(!scan.addData("PE r>"));
    // Once refused, the scan refuses every later piece and finish() too, and the first refusal
    // stays as the result.
    QVERIFY(!scan.addData("<ok/>"));
    QVERIFY(!scan.finish());
    QCOMPARE(scan.result().refusal, XmlScan::DocumentType);
    // Column 4 is where "<!" begins, after "<r>".
    QCOMPARE(scan.result().column, 4);
}

namespace {

// Neither code equals EXIT_FAILURE, so each outcome can be told apart.
constexpr int exitCode = 5;
constexpr int wrongResult = 9;

// Every way of the scan that looks at a word or a pattern: the XML
// declaration, its encoding, and what follows "<!". The tags inside the
// comment and the CDATA section would be too deep if they were counted.
struct ExitCase
{
    const char *xml;
    XmlScan::Refusal refusal;
};
// Each text is paired with the refusal that a whole, unharmed scan gives it.
const ExitCase exitCases[] = {
    {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", XmlScan::DeclaredEncoding},
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", XmlScan::NotRefused},
    {"<r><!-- <a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a> --></r>",
     XmlScan::NotRefused},
    {"<r><![CDATA[<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>]]></r>",
     XmlScan::NotRefused},
    {"<!DOCTYPE r><r/>", XmlScan::DocumentType},
};

// The child: a job scans, making whatever the scan makes on its first use,
// and goes on scanning while the main thread ends the process by exit().
// What the job made must still be whole while it reads: a wrong result
// ends the child with its own code.
int exitWhileScanning()
{
    QSemaphore started;
    Workers::run([&started] {
        // The release comes once, after the first full batch, so every case has been scanned
        // before the exit.
        bool first = true;
        while (!Workers::stopping()) {
            // Many scans between two looks, so that the exit meets the job
            // inside them.
            for (int round = 0; round < 200; ++round) {
                for (const ExitCase &exitCase : exitCases) {
                    // If anything the scan made had been destroyed, the results would differ from
                    // the expected ones.
                    const XmlScan::Result result = XmlScan::check(QByteArray(exitCase.xml));
                    if (result.refusal != exitCase.refusal) {
                        std::printf("WRONG RESULT for %s: %s\n", exitCase.xml, qPrintable(result.message));
                        std::fflush(stdout);
                        // _Exit skips the exit handlers, so the code reaches the parent as it is.
                        std::_Exit(wrongResult);
                    }
                }
            }
            if (first)
                started.release();
            first = false;
        }
    });
    // The main thread exits only once the job is running scans. stopping() is looked at only
    // between batches, so the exit most likely meets a batch in progress.
    started.acquire();
    std::exit(exitCode);
}

} // namespace

// exit() destroys the statics made after the workers' exit hook was
// registered before it stops the workers: a static the scan makes inside a
// job, with a destructor, would be freed while the job still reads it.
void TestXmlScan::scansOnAWorkerWhileTheProcessExits()
{
    // Five runs, since each one meets the job at a different point.
    for (int run = 0; run < 5; ++run) {
        const ChildRun child = ChildRun::ofThisProgram(QStringLiteral("--exit-while-scanning"), 60000);
        QVERIFY2(child.ended, "the child crashed or hung");
        QVERIFY2(!child.output.contains("WRONG RESULT"), child.output.constData());
        // Code 5 means exit() finished with no wrong result seen.
        QCOMPARE(child.exitCode, exitCode);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the flag, runs the child. Any other command line runs the test slots.
    if (argc == 2 && qstrcmp(argv[1], "--exit-while-scanning") == 0)
        return exitWhileScanning();
    TestXmlScan test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_xmlscan.moc"
