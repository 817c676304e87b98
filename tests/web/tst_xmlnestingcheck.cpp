/*
 * Exercises XmlNestingCheck, which judges whether XML text nests elements deeper than
 * XmlNestingCheck::maximumDepth, and SoapXmlDocument, which must turn such input into a parse
 * error. The depth rows feed each document both as a QString and as UTF-8 bytes, so the two forms
 * of check must agree. Markup inside comments, CDATA, processing instructions, attribute values
 * and escaped text must not count, while a document type declaration is rejected. Other tests fix
 * the reported line, column and message, and show that UTF-16 bytes are decoded before counting.
 */
#include "SoapXmlDocument.h"
#include "XmlNestingCheck.h"

#include <QTextCodec>
#include <QtTest>

namespace {

QString nestedElements(int depth)
{
    // Opens depth elements, then closes them all, so the deepest one sits at level depth; depth 2
    // gives "<a><a></a></a>".
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

} // namespace

class TestXmlNestingCheck : public QObject
{
    Q_OBJECT

private slots:
    void depth_data();
    void depth();
    void reportsWhereItStopped();
    void wideTextIsDecodedFirst();
    void deepResultTextIsAParseError_data();
    void deepResultTextIsAParseError();
};

void TestXmlNestingCheck::depth_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("accepted");

    // The first two rows straddle the limit: exactly maximumDepth levels pass, one more fails.
    const int limit = XmlNestingCheck::maximumDepth;
    QTest::newRow("at the limit") << nestedElements(limit) << true;
    QTest::newRow("one deeper") << nestedElements(limit + 1) << false;
    // Width must not count as depth: 10000 sibling pairs under one root stay two levels deep.
    QTest::newRow("many siblings") << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a>x</a><b/>").repeated(10000))
                                   << true;
    QTest::newRow("empty elements do not nest")
        << QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a/><a />").repeated(1000)) << true;
    // Unclosed start tags still count, so a truncated document deeper than the limit is rejected.
    QTest::newRow("no end tags") << QStringLiteral("<a>").repeated(limit + 1) << false;
    QTest::newRow("tags inside a comment")
        << QStringLiteral("<r><!-- %1 --></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside CDATA")
        << QStringLiteral("<r><![CDATA[%1]]></r>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    QTest::newRow("tags inside a processing instruction")
        << QStringLiteral("<?xml version=\"1.0\"?><?x %1?><r/>").arg(QStringLiteral("<a>").repeated(1000)) << true;
    // The quoted "/>" and ">" must neither end a tag nor make it empty, so each element still
    // opens one more level.
    QTest::newRow("quoted > and /> in attributes")
        << QStringLiteral("<a x=\"/>\" y='>'>").repeated(limit + 1) << false;
    QTest::newRow("escaped markup is text")
        << QStringLiteral("<r>%1</r>").arg(nestedElements(1000).toHtmlEscaped()) << true;
    // Rejected even though the written elements nest only one level.
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<a/>\">]><r>&e;</r>") << false;
    // Empty input and plain text contain no elements and are accepted.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("no markup") << QStringLiteral("just text") << true;
}

void TestXmlNestingCheck::depth()
{
    QFETCH(QString, xml);
    QFETCH(bool, accepted);
    QCOMPARE(XmlNestingCheck::check(xml).accepted, accepted);
    // The same text as UTF-8 bytes must get the same verdict.
    QCOMPARE(XmlNestingCheck::check(xml.toUtf8()).accepted, accepted);
}

void TestXmlNestingCheck::reportsWhereItStopped()
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n  ") + nestedElements(40);
    const XmlNestingCheck::Result result = XmlNestingCheck::check(xml);
    QVERIFY(!result.accepted);
    QCOMPARE(result.line, 3);
    // The 33rd element: two blanks, then 31 "<a>" after "<r>" on line 2.
    QCOMPARE(result.column, 3 + 31 * 3);
    // With the column this pins the limit at 32: "<r>" is level 1 and the failing "<a>" is level
    // 33.
    QCOMPARE(result.message, QStringLiteral("elements nested deeper than 32 levels"));
    QCOMPARE(XmlNestingCheck::check(xml.toUtf8()).column, result.column);
}

void TestXmlNestingCheck::wideTextIsDecodedFirst()
{
    // Read byte by byte, "</a>" in UTF-16 would look like one more start tag.
    const QString shallow = QStringLiteral("<r>%1</r>").arg(QStringLiteral("<a>x</a>").repeated(100));
    for (const char *name : {"UTF-16LE", "UTF-16BE", "UTF-16"}) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        // Each encoding must pass when shallow and fail at 100 levels, so the check cannot be
        // counting raw bytes.
        QVERIFY2(XmlNestingCheck::check(codec->fromUnicode(shallow)).accepted, name);
        QVERIFY2(!XmlNestingCheck::check(codec->fromUnicode(nestedElements(100))).accepted, name);
    }
}

void TestXmlNestingCheck::deepResultTextIsAParseError_data()
{
    QTest::addColumn<QString>("xml");
    // The deep part lies inside NewDataSet after a success flag of TRUE, yet the whole document
    // must still fail.
    QTest::newRow("nested in the data set")
        << QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet></resultXml>")
               .arg(nestedElements(50000));
    QTest::newRow("nested from the root") << nestedElements(200000);
}

void TestXmlNestingCheck::deepResultTextIsAParseError()
{
    QFETCH(QString, xml);
    SoapXmlDocument document(xml);
    QVERIFY(!document.success);
    QVERIFY(document.dataSet.isNull());
    QVERIFY2(document.tip.startsWith(QLatin1String("Parse error at line 1, column ")), qPrintable(document.tip));
    QVERIFY(document.tip.endsWith(QLatin1String("elements nested deeper than 32 levels")));
}

QTEST_MAIN(TestXmlNestingCheck)
#include "tst_xmlnestingcheck.moc"
