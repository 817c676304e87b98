// The byte scan before every XML reader: what it refuses, where it says it
// stopped, and that it reads bytes as the reader after it would decode them,
// whole or in pieces.

#include "XmlScan.h"

#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString nestedElements(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// One element with count attributes, each "name" + i.
QString attributes(const QString &name, int count, const QString &value = QStringLiteral("v"))
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" %1%2=\"%3\"").arg(name).arg(i).arg(value);
    return text;
}

XmlScan::Result inPieces(const QByteArray &bytes, int piece)
{
    XmlScan scan;
    for (int at = 0; at < bytes.size(); at += piece)
        scan.addData(bytes.mid(at, piece));
    scan.finish();
    return scan.result();
}

QByteArray encoded(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

const QString envelopeStart = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><XResponse xmlns=\"http://webservice.example.com/\"><XResult>");
const QString envelopeEnd = QStringLiteral("</XResult></XResponse></soap:Body></soap:Envelope>");

} // namespace

Q_DECLARE_METATYPE(XmlScan::Refusal)

class TestXmlScan : public QObject
{
    Q_OBJECT

private slots:
    void depth_data();
    void depth();
    void refusals_data();
    void refusals();
    void reportsWhereItStopped();
    void wideTextIsDecodedFirst();
    void documentTypeInAnyEncodingTheReaderUses_data();
    void documentTypeInAnyEncodingTheReaderUses();
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
    void staysRefused();
};

void TestXmlScan::depth_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("accepted");

    const int limit = XmlScan::maximumDepth;
    QTest::newRow("at the limit") << nestedElements(limit) << true;
    QTest::newRow("one deeper") << nestedElements(limit + 1) << false;
    QTest::newRow("many siblings") << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a>x</a><b/>").repeated(10000))
                                   << true;
    QTest::newRow("empty elements do not nest")
        << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a/><a />").repeated(1000)) << true;
    QTest::newRow("no end tags") << QStringLiteral("<a>").repeated(limit + 1) << false;
    QTest::newRow("tags inside a comment")
        << QStringLiteral("<r><!-- %1 --></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside CDATA")
        << QStringLiteral("<r><![CDATA[%1]]></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside a processing instruction")
        << QStringLiteral("<?xml version=\"1.0\"?><?x %1?><r/>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("quoted > and /> in attributes")
        << QStringLiteral("<a x=\"/>\" y='>'>").repeated(limit + 1) << false;
    QTest::newRow("escaped markup is text")
        << QStringLiteral("<r>%1</r>").arg(nestedElements(1000).toHtmlEscaped()) << true;
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<a/>\">]><r>&e;</r>") << false;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("no markup") << QStringLiteral("just text") << true;
}

void TestXmlScan::depth()
{
    QFETCH(QString, xml);
    QFETCH(bool, accepted);
    QCOMPARE(XmlScan::check(xml).accepted, accepted);
    QCOMPARE(XmlScan::check(xml.toUtf8()).accepted, accepted);
}

void TestXmlScan::refusals_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<XmlScan::Refusal>("refusal");

    const int attributeLimit = XmlScan::maximumAttributes;
    const int declarationLimit = XmlScan::maximumNamespaceDeclarations;
    QTest::newRow("a reply of the service") << envelopeStart + QStringLiteral("QUJD") + envelopeEnd
                                            << XmlScan::NotRefused;
    QTest::newRow("lower-case document type") << QStringLiteral("<!doctype r><r/>") << XmlScan::DocumentType;
    QTest::newRow("document type inside a comment")
        << QStringLiteral("<r><!-- <!DOCTYPE r> --><![CDATA[<!DOCTYPE r>]]></r>") << XmlScan::NotRefused;
    QTest::newRow("other declarations") << QStringLiteral("<r><!ELEMENT r ANY></r>") << XmlScan::NotRefused;

    QTest::newRow("attributes at the limit")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit)) << XmlScan::NotRefused;
    QTest::newRow("one attribute more")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit + 1))
        << XmlScan::TooManyAttributes;
    QTest::newRow("60,000 attributes, never closed")
        << QStringLiteral("<r%1").arg(attributes(QStringLiteral("a"), 60000)) << XmlScan::TooManyAttributes;
    QTest::newRow("blanks around =")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit + 1).replace(
               QLatin1Char('='), QStringLiteral(" =\n ")))
        << XmlScan::TooManyAttributes;
    QTest::newRow("= inside values is no attribute")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), attributeLimit, QStringLiteral("x='1' y=2")))
        << XmlScan::NotRefused;
    QTest::newRow("limit per element, not per document")
        << QStringLiteral("<r>%1</r>")
               .arg(QStringLiteral("<e%1/>").arg(attributes(QStringLiteral("a"), attributeLimit)).repeated(100))
        << XmlScan::NotRefused;

    const QString uri = QStringLiteral("urn:x");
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
    QTest::newRow("closed elements take theirs along")
        << QStringLiteral("<r>%1%2</r>")
               .arg(QStringLiteral("<a xmlns:p=\"urn:1\" xmlns:q=\"urn:2\">x</a>").repeated(10000),
                    QStringLiteral("<b xmlns:p=\"urn:1\"/>").repeated(10000))
        << XmlScan::NotRefused;
    QTest::newRow("xmlns-like names are plain attributes")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlnsa"), attributeLimit))
        << XmlScan::NotRefused;
    QTest::newRow("20,000 declarations")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlns:p"), 20000, uri))
        << XmlScan::TooManyNamespaceDeclarations;
}

void TestXmlScan::refusals()
{
    QFETCH(QString, xml);
    QFETCH(XmlScan::Refusal, refusal);
    const XmlScan::Result text = XmlScan::check(xml);
    QCOMPARE(text.refusal, refusal);
    QCOMPARE(text.accepted, refusal == XmlScan::NotRefused);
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
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf") + doctype.toUtf8();
    for (const char *name : {"UTF-16LE", "UTF-16BE", "UTF-16", "UTF-32LE", "UTF-32BE", "UTF-32"})
        QTest::newRow(name) << encoded(name, doctype);
    // "<" spelt "+ADw-": no byte of it reads "<!DOCTYPE".
    QTest::newRow("declared UTF-7")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE r+AD4-<r/>");
    QTest::newRow("declared UTF-7, single quotes, blanks")
        << QByteArray("<?xml version='1.0'\n encoding = 'UTF-7' ?>+ADw-!DOCTYPE r+AD4-<r/>");
    QTest::newRow("UTF-16 declaring itself")
        << encoded("UTF-16LE", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>") + doctype);
}

// Each fixture is first shown to be a document type to QXmlStreamReader.
void TestXmlScan::documentTypeInAnyEncodingTheReaderUses()
{
    QFETCH(QByteArray, bytes);
    QXmlStreamReader reader(bytes);
    bool readerSeesIt = false;
    while (!reader.atEnd() && !readerSeesIt)
        readerSeesIt = reader.readNext() == QXmlStreamReader::DTD;
    QVERIFY(readerSeesIt);

    const XmlScan::Result whole = XmlScan::check(bytes);
    QCOMPARE(whole.refusal, XmlScan::DocumentType);
    for (int piece : {1, 2, 3, 5})
        QCOMPARE(inPieces(bytes, piece).refusal, XmlScan::DocumentType);
}

void TestXmlScan::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<XmlScan::Refusal>("refusal");

    const QString deep = envelopeStart + nestedElements(40) + envelopeEnd;
    QTest::newRow("deep, UTF-8") << deep.toUtf8() << XmlScan::TooDeep;
    QTest::newRow("deep, UTF-16") << encoded("UTF-16", deep) << XmlScan::TooDeep;
    QTest::newRow("attributes, UTF-32")
        << encoded("UTF-32LE", QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("a"), 100)))
        << XmlScan::TooManyAttributes;
    QTest::newRow("declarations, UTF-8")
        << QStringLiteral("<r%1/>").arg(attributes(QStringLiteral("xmlns:p"), 100)).toUtf8()
        << XmlScan::TooManyNamespaceDeclarations;
    QTest::newRow("plain reply") << (envelopeStart + QStringLiteral("\u4e2d<![CDATA[<a>]]><!--<a>-->") + envelopeEnd).toUtf8()
                                 << XmlScan::NotRefused;
    QTest::newRow("declared UTF-7 reply")
        << (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r+AD4-") + nestedElements(40)).toUtf8()
        << XmlScan::TooDeep;
    QTest::newRow("three bytes") << QByteArray("<a>") << XmlScan::NotRefused;
}

void TestXmlScan::piecesReadAsTheWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(XmlScan::Refusal, refusal);
    const XmlScan::Result whole = XmlScan::check(bytes);
    QCOMPARE(whole.refusal, refusal);
    for (int piece : {1, 2, 3, 4, 7, 64}) {
        const XmlScan::Result pieces = inPieces(bytes, piece);
        QCOMPARE(pieces.refusal, refusal);
        QCOMPARE(pieces.line, whole.line);
        QCOMPARE(pieces.column, whole.column);
    }
}

void TestXmlScan::staysRefused()
{
    XmlScan scan;
    QVERIFY(scan.addData("<r><!DOCTY"));
    QVERIFY(!scan.addData("PE r>"));
    QVERIFY(!scan.addData("<ok/>"));
    QVERIFY(!scan.finish());
    QCOMPARE(scan.result().refusal, XmlScan::DocumentType);
    QCOMPARE(scan.result().column, 4);
}

QTEST_MAIN(TestXmlScan)
#include "tst_xmlscan.moc"
