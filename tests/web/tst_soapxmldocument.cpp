#include "SoapXmlDocument.h"
#include "XmlScan.h"

#include <QtTest>

// The result document's two forms must read every result alike: the tree
// the server windows walk, and the text a large package is read from as it
// goes.
class TestSoapXmlDocument : public QObject
{
    Q_OBJECT

private slots:
    void bothFormsReadAlike_data();
    void bothFormsReadAlike();
    void refusedResultTextIsAParseError_data();
    void refusedResultTextIsAParseError();
};

void TestSoapXmlDocument::bothFormsReadAlike_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("content");

    QTest::newRow("success with records")
        << QStringLiteral("<resultXml><success>TRUE</success><tip>好</tip><NewDataSet><Table><ID>1</ID></Table>"
                          "</NewDataSet></resultXml>")
        << true << QStringLiteral("好") << true;
    QTest::newRow("blanks around true, data set after the tip")
        << QStringLiteral("<resultXml><NewDataSet>text</NewDataSet><success> true </success></resultXml>") << true
        << QString() << true;
    QTest::newRow("two tips and two data sets: the last count")
        << QStringLiteral("<resultXml><tip>一</tip><NewDataSet><T/></NewDataSet><tip>二</tip><NewDataSet> </NewDataSet>"
                          "</resultXml>")
        << false << QStringLiteral("二") << false;
    QTest::newRow("control characters as references")
        << QStringLiteral("<resultXml><success>TRUE</success><tip>a&#30;b&#31;c&#13;</tip><NewDataSet/></resultXml>")
        << true << QStringLiteral("a") + QChar(0x1E) + QStringLiteral("b") + QChar(0x1F) + QStringLiteral("c\r") << false;
    QTest::newRow("markup inside a field")
        << QStringLiteral("<resultXml><success><b>TR</b>UE</success><tip>x<![CDATA[<y>]]></tip></resultXml>") << true
        << QStringLiteral("x<y>") << false;
    QTest::newRow("a comment is content")
        << QStringLiteral("<resultXml><NewDataSet><!-- c --></NewDataSet></resultXml>") << false << QString() << true;
    QTest::newRow("blank CDATA is content")
        << QStringLiteral("<resultXml><NewDataSet><![CDATA[ ]]></NewDataSet></resultXml>") << false << QString() << true;
    QTest::newRow("other root") << QStringLiteral("<ResultXml><success>TRUE</success></ResultXml>") << false
                                << QStringLiteral("Not a 'resultXml' root element") << false;
    QTest::newRow("no XML") << QStringLiteral("<resultXml><success>") << false << QStringLiteral("Parse error at line 1")
                            << false;
    QTest::newRow("empty") << QString() << false << QStringLiteral("Parse error at line") << false;
    QTest::newRow("too deep") << QStringLiteral("<resultXml>%1%2</resultXml>")
                                     .arg(QStringLiteral("<a>").repeated(XmlScan::maximumDepth),
                                          QStringLiteral("</a>").repeated(XmlScan::maximumDepth))
                              << false << QStringLiteral("Parse error at line 1, column ") << false;
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE r><resultXml><success>TRUE</success></resultXml>")
                                   << false << QStringLiteral("Parse error at line 1, column 1") << false;
}

void TestSoapXmlDocument::bothFormsReadAlike()
{
    QFETCH(QString, xml);
    QFETCH(bool, success);
    QFETCH(QString, tip);
    QFETCH(bool, content);

    const SoapXmlDocument tree(xml);
    const SoapXmlDocument text(xml, SoapXmlDocument::Text);
    for (const SoapXmlDocument *document : {&tree, &text}) {
        QCOMPARE(document->success, success);
        QVERIFY2(document->tip.startsWith(tip) && tip.isEmpty() == document->tip.isEmpty(), qPrintable(document->tip));
        QCOMPARE(document->hasDataSetContent(), content);
    }
    // A text that does not parse gives the same reason in both forms.
    QCOMPARE(text.tip, tree.tip);
    QVERIFY(tree.resultText.isNull());
    QVERIFY(text.dataSet.isNull());
    const bool read = !tip.startsWith(QLatin1String("Parse error")) && !tip.startsWith(QLatin1String("Not a"));
    QCOMPARE(text.resultText, read ? xml : QString());
}

namespace {

QString nestedElements(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

QString attributes(const QString &name, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" %1%2=\"urn:v\"").arg(name).arg(i);
    return text;
}

} // namespace

void TestSoapXmlDocument::refusedResultTextIsAParseError_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("message");
    const QString deep = QStringLiteral("elements nested deeper than 32 levels");
    QTest::newRow("nested in the data set")
        << QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet></resultXml>")
               .arg(nestedElements(50000))
        << deep;
    QTest::newRow("nested from the root") << nestedElements(200000) << deep;
    QTest::newRow("attributes on a record")
        << QStringLiteral("<resultXml><success>TRUE</success><NewDataSet><T%1/></NewDataSet></resultXml>")
               .arg(attributes(QStringLiteral("a"), 60000))
        << QStringLiteral("more than 64 attributes on one element");
    QTest::newRow("namespace declarations on the root")
        << QStringLiteral("<resultXml%1><success>TRUE</success></resultXml>")
               .arg(attributes(QStringLiteral("xmlns:p"), 20000))
        << QStringLiteral("more than 32 namespace declarations in scope");
}

void TestSoapXmlDocument::refusedResultTextIsAParseError()
{
    QFETCH(QString, xml);
    QFETCH(QString, message);
    for (const SoapXmlDocument::DataSetForm form : {SoapXmlDocument::Tree, SoapXmlDocument::Text}) {
        const SoapXmlDocument document(xml, form);
        QVERIFY(!document.success);
        QVERIFY(document.dataSet.isNull());
        QVERIFY(document.resultText.isEmpty());
        QVERIFY2(document.tip.startsWith(QLatin1String("Parse error at line 1, column ")), qPrintable(document.tip));
        QVERIFY2(document.tip.endsWith(message), qPrintable(document.tip));
    }
}

QTEST_GUILESS_MAIN(TestSoapXmlDocument)
#include "tst_soapxmldocument.moc"
