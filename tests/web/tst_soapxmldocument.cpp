/*
 * Tests how SoapXmlDocument reads a resultXml reply in each of its data-set forms: the plain form,
 * the whole-text form and the two records forms. The tests check that success, tip and data-set
 * content come out the same in every form. Records keep only the picked fields of direct
 * NewDataSet children, and a row count or stored-field length past its limit turns the reply into
 * a refusal. The memory cases build replies with millions of elements or 30-million-character
 * fields and use allocatedBytes and PeakMemory to show that reading costs only what is kept. The
 * parse-limit cases check that excess depth, attributes and namespace declarations come back as a
 * line-and-column parse error.
 */
#include "PeakMemory.h"
#include "ProgramMemory.h"
#include "SoapXmlDocument.h"
#include "XmlScan.h"

#include <QtTest>

namespace {

// The rows of a document as one text: "field=text,field=text|...".
QString rowsText(const QVector<SoapXmlDocument::Fields> &rows)
{
    // Rows are joined by '|' and fields by ','. An empty row adds an empty text, so two empty rows
    // give "|", while one empty row and no rows both give "". For example, rows [[ID,1], []] give
    // "ID=1|".
    QStringList texts;
    for (const SoapXmlDocument::Fields &row : rows) {
        QStringList fields;
        for (const auto &field : row)
            fields << field.first + QLatin1Char('=') + field.second;
        texts << fields.join(QLatin1Char(','));
    }
    return texts.join(QLatin1Char('|'));
}

QString result(const QString &dataSet)
{
    // Wraps a data set in a reply that succeeds with the tip "好", so the tests that expect a kept
    // reply compare the tip to this same text.
    return QStringLiteral("<resultXml><success>TRUE</success><tip>好</tip><NewDataSet>%1</NewDataSet></resultXml>")
        .arg(dataSet);
}

} // namespace

// The result document reads a result once, as it goes, in every form alike,
// and keeps of the data set only what the receiver reads: a result costs
// what is kept, whatever the server sent.
class TestSoapXmlDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFormReadsAlike_data();
    void everyFormReadsAlike();
    void rowsKeepWhatIsPicked_data();
    void rowsKeepWhatIsPicked();
    void rowsPastTheirLimitsAreRefused_data();
    void rowsPastTheirLimitsAreRefused();
    void millionsOfElementsCostWhatIsKept_data();
    void millionsOfElementsCostWhatIsKept();
    void longTextsCostWhatIsKept_data();
    void longTextsCostWhatIsKept();
    void keptFieldIsRefusedAsItPassesItsLimit_data();
    void keptFieldIsRefusedAsItPassesItsLimit();
    void refusedResultTextIsAParseError_data();
    void refusedResultTextIsAParseError();
};

void TestSoapXmlDocument::initTestCase()
{
    // As the trainer's main() does first: what one case freed goes back to
    // the system before the next is measured.
    ProgramMemory::returnLargeBlocks();
}

void TestSoapXmlDocument::everyFormReadsAlike_data()
{
    // The expected tip is matched as a prefix, and an empty one requires an empty tip. content
    // tells whether the last data set holds anything.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("content");

    QTest::newRow("success with records")
        << QStringLiteral("<resultXml><success>TRUE</success><tip>好</tip><NewDataSet><Table><ID>1</ID></Table>"
                          "</NewDataSet></resultXml>")
        << true << QStringLiteral("好") << true;
    // Success is read after trimming blanks and ignoring letter case. The order of the elements
    // under the root does not matter.
    QTest::newRow("blanks around true, data set after the tip")
        << QStringLiteral("<resultXml><NewDataSet>text</NewDataSet><success> true </success></resultXml>") << true
        << QString() << true;
    // A later tip or data set replaces an earlier one. Here the last data set holds only blanks,
    // so it has no content, and with no success element success is false.
    QTest::newRow("two tips and two data sets: the last count")
        << QStringLiteral("<resultXml><tip>一</tip><NewDataSet><T/></NewDataSet><tip>二</tip><NewDataSet> </NewDataSet>"
                          "</resultXml>")
        << false << QStringLiteral("二") << false;
    // Character references decode to the control characters they name, and &#13; stays a carriage
    // return instead of being dropped as a line end.
    QTest::newRow("control characters as references")
        << QStringLiteral("<resultXml><success>TRUE</success><tip>a&#30;b&#31;c&#13;</tip><NewDataSet/></resultXml>")
        << true << QStringLiteral("a") + QChar(0x1E) + QStringLiteral("b") + QChar(0x1F) + QStringLiteral("c\r") << false;
    // A field's text joins the text of nested elements and of CDATA sections, so "<b>TR</b>UE"
    // reads as TRUE.
    QTest::newRow("markup inside a field")
        << QStringLiteral("<resultXml><success><b>TR</b>UE</success><tip>x<![CDATA[<y>]]></tip></resultXml>") << true
        << QStringLiteral("x<y>") << false;
    // A comment counts as content, and so does a CDATA section of blanks, whereas plain blank text
    // does not.
    QTest::newRow("a comment is content")
        << QStringLiteral("<resultXml><NewDataSet><!-- c --></NewDataSet></resultXml>") << false << QString() << true;
    QTest::newRow("blank CDATA is content")
        << QStringLiteral("<resultXml><NewDataSet><![CDATA[ ]]></NewDataSet></resultXml>") << false << QString() << true;
    // The root name is matched with its letter case, and the tip gives the reason the reply was
    // not read.
    QTest::newRow("other root") << QStringLiteral("<ResultXml><success>TRUE</success></ResultXml>") << false
                                << QStringLiteral("Not a 'resultXml' root element") << false;
    QTest::newRow("no XML") << QStringLiteral("<resultXml><success>") << false << QStringLiteral("Parse error at line 1")
                            << false;
    // An empty text fails to parse; only the start of the message is fixed here.
    QTest::newRow("empty") << QString() << false << QStringLiteral("Parse error at line") << false;
    // XmlScan::maximumDepth nested elements inside the root go one level past the depth limit.
    QTest::newRow("too deep") << QStringLiteral("<resultXml>%1%2</resultXml>")
                                     .arg(QStringLiteral("<a>").repeated(XmlScan::maximumDepth),
                                          QStringLiteral("</a>").repeated(XmlScan::maximumDepth))
                              << false << QStringLiteral("Parse error at line 1, column ") << false;
    // A document type declaration is refused at its very first column.
    QTest::newRow("document type") << QStringLiteral("<!DOCTYPE r><resultXml><success>TRUE</success></resultXml>")
                                   << false << QStringLiteral("Parse error at line 1, column 1") << false;
}

void TestSoapXmlDocument::everyFormReadsAlike()
{
    QFETCH(QString, xml);
    QFETCH(bool, success);
    QFETCH(QString, tip);
    QFETCH(bool, content);

    // The same text is read three ways, and every field must agree across them.
    const SoapXmlDocument plain(xml);
    const SoapXmlDocument text(xml, SoapXmlDocument::DataSetForm::wholeText());
    const SoapXmlDocument rows(xml, SoapXmlDocument::DataSetForm::storedRecords(QStringLiteral("Table"),
                                                                                {QStringLiteral("ID")}));
    for (const SoapXmlDocument *document : {&plain, &text, &rows}) {
        QCOMPARE(document->success, success);
        // The tip is compared by prefix, because parse errors add a column and a reason. The
        // isEmpty check is needed since every text starts with an empty tip.
        QVERIFY2(document->tip.startsWith(tip) && tip.isEmpty() == document->tip.isEmpty(), qPrintable(document->tip));
        QCOMPARE(document->hasDataSetContent(), content);
        // A text that does not parse gives the same reason in every form.
        QCOMPARE(document->tip, plain.tip);
    }
    // Only the whole-text form keeps resultText, and only a records form keeps rows.
    QVERIFY(plain.resultText.isNull() && rows.resultText.isNull());
    QVERIFY(plain.rows.isEmpty() && text.rows.isEmpty());
    // The text was read when it parsed and had the right root. Only then does the whole-text form
    // keep the input unchanged and the records form give a row.
    const bool read = !tip.startsWith(QLatin1String("Parse error")) && !tip.startsWith(QLatin1String("Not a"));
    QCOMPARE(text.resultText, read ? xml : QString());
    // Of all the cases, only "success with records" holds an <ID>, so only it yields the row ID=1.
    QCOMPARE(rowsText(rows.rows), read && xml.contains(QLatin1String("<ID>")) ? QStringLiteral("ID=1") : QString());
}

void TestSoapXmlDocument::rowsKeepWhatIsPicked_data()
{
    // dataSets is a whole reply, kind is the record element's name, fields are the names picked,
    // and rows is the expected rowsText.
    QTest::addColumn<QString>("dataSets");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("rows");

    const QString table = QStringLiteral("Table");
    const QStringList idAndName{QStringLiteral("ID"), QStringLiteral("Name")};
    // Fields come out in the order they first appear in the record, not in the order picked.
    // Unpicked ones such as Other are dropped, and a record lacking a field just has fewer
    // entries.
    QTest::newRow("fields picked, in their order")
        << result(QStringLiteral("<Table><Name>甲</Name><Other>x</Other><ID>1</ID></Table><Table><ID>2</ID></Table>"))
        << table << idAndName << QStringLiteral("Name=甲,ID=1|ID=2");
    // A repeated field keeps the position where it first appeared but takes its last value, giving
    // ID=3 ahead of Name.
    QTest::newRow("the last of a name in a row counts")
        << result(QStringLiteral("<Table><ID>1</ID><Name>甲</Name><ID>3</ID></Table>")) << table << idAndName
        << QStringLiteral("ID=3,Name=甲");
    // The kind must match the whole name with its case, so Table1 and table are skipped. The empty
    // Table and the one holding only blanks give two empty rows, which print as "|".
    QTest::newRow("records of other kinds are skipped, empty ones kept")
        << result(QStringLiteral("<Table1><ID>9</ID></Table1><Table/><table><ID>8</ID></table><Table> </Table>"))
        << table << idAndName << QStringLiteral("|");
    // The text joins nested markup, CDATA and references: a, b, "<c>" and the character 0x1E.
    QTest::newRow("a field's text with its markup's")
        << result(QStringLiteral("<Table><Name>a<b>b</b><![CDATA[<c>]]>&#30;</Name></Table>")) << table << idAndName
        << QStringLiteral("Name=ab<c>") + QChar(0x1E);
    // The inner element is no field of the record: only the record's own
    // children are.
    QTest::newRow("a field holding an element named as a field")
        << result(QStringLiteral("<Table><Name>甲<ID>9</ID>乙</Name><ID>1</ID></Table><Table><Other><ID>7</ID></Other></Table>"))
        << table << idAndName << QStringLiteral("Name=甲9乙,ID=1|");
    // Rows from an earlier data set are dropped when a later one comes.
    QTest::newRow("the last data set counts")
        << QStringLiteral("<resultXml><NewDataSet><Table><ID>1</ID></Table></NewDataSet>"
                          "<NewDataSet><Table><ID>2</ID></Table></NewDataSet></resultXml>")
        << table << idAndName << QStringLiteral("ID=2");
    // Only direct children of the last NewDataSet are records. A Table inside the tip, beside the
    // data set or under X yields nothing.
    QTest::newRow("records outside the data set are no rows")
        << QStringLiteral("<resultXml><tip><Table><ID>1</ID></Table></tip><Table><ID>2</ID></Table>"
                          "<NewDataSet><X><Table><ID>3</ID></Table></X></NewDataSet></resultXml>")
        << table << idAndName << QString();
    // With no fields named, each record of the kind gives one row holding its whole text under the
    // kind's name. In "c<i>d</i>" the inner element's text is joined to give "cd", and the Table
    // record is skipped.
    QTest::newRow("a record's whole text")
        << result(QStringLiteral("<imageList>a|b</imageList><Table><ID>1</ID></Table><imageList>c<i>d</i></imageList>"))
        << QStringLiteral("imageList") << QStringList() << QStringLiteral("imageList=a|b|imageList=cd");
}

void TestSoapXmlDocument::rowsKeepWhatIsPicked()
{
    QFETCH(QString, dataSets);
    QFETCH(QString, kind);
    QFETCH(QStringList, fields);
    QFETCH(QString, rows);

    // The records form, unlike the stored one, has no length limit on fields and keeps no
    // resultText.
    const SoapXmlDocument document(dataSets, SoapXmlDocument::DataSetForm::records(kind, fields));
    QCOMPARE(rowsText(document.rows), rows);
    QVERIFY(document.resultText.isNull());
}

void TestSoapXmlDocument::rowsPastTheirLimitsAreRefused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("stored");
    // The refusal's start, or empty when the rows are kept.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("rows");

    // The rows a reply may bring, as the README names them.
    const int most = 100000;
    // 257 characters, one past the 256 allowed for a stored field.
    const QString name = QString(257, QChar(0x540D));
    const QString tooMany = QStringLiteral("服务器回复中的“Table”记录超过了允许的 100000 条，回复未被采用。");
    // Exactly 100000 rows are kept, and the tip stays that of the reply.
    QTest::newRow("as many rows as allowed") << result(QStringLiteral("<Table/>").repeated(most)) << true << QString()
                                             << most;
    // One row more refuses the whole reply: no rows are kept and success turns false.
    QTest::newRow("one row more") << result(QStringLiteral("<Table/>").repeated(most + 1)) << false << tooMany << 0;
    // Rows are counted through every data set, the refused ones too.
    QTest::newRow("rows spread over data sets")
        << QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet><NewDataSet><Table/></NewDataSet>"
                          "</resultXml>")
               .arg(QStringLiteral("<Table/>").repeated(most))
        << false << tooMany << 0;
    // 100001 Other records are no rows of Table, so the single Table still counts as 1.
    QTest::newRow("records of other kinds do not count")
        << result(QStringLiteral("<Other/>").repeated(most + 1) + QStringLiteral("<Table><UserNameCN>甲</UserNameCN></Table>"))
        << true << QString() << 1;
    // The first row is within the limit, but the second row's 257 characters refuse the whole
    // reply, so the first row is not kept either.
    QTest::newRow("a stored field over its limit")
        << result(QStringLiteral("<Table><UserNameCN>甲</UserNameCN></Table><Table><UserNameCN>%1</UserNameCN></Table>")
                      .arg(name))
        << true << QStringLiteral("服务器回复中的“UserNameCN”一项有 257 个字符，超过了允许的 256 个") << 0;
    // The records form shows a field without storing it, so the 257-character name is kept.
    QTest::newRow("a field shown, not stored, has no limit")
        << result(QStringLiteral("<Table><UserNameCN>%1</UserNameCN></Table>").arg(name)) << false << QString() << 1;
    // Memo2 is not the picked Memo, because names match whole. Its 70000 characters are skipped
    // without any limit.
    QTest::newRow("a field not read has none")
        << result(QStringLiteral("<Table><Memo2>%1</Memo2></Table>").arg(QString(70000, QLatin1Char('m')))) << true
        << QString() << 1;
}

void TestSoapXmlDocument::rowsPastTheirLimitsAreRefused()
{
    QFETCH(QString, xml);
    QFETCH(bool, stored);
    QFETCH(QString, refusal);
    QFETCH(int, rows);

    const QStringList fields{QStringLiteral("UserNameCN"), QStringLiteral("Memo")};
    const SoapXmlDocument document(xml, stored ? SoapXmlDocument::DataSetForm::storedRecords(QStringLiteral("Table"), fields)
                                               : SoapXmlDocument::DataSetForm::records(QStringLiteral("Table"), fields));
    QCOMPARE(document.rows.size(), rows);
    // Every reply here says TRUE, so only a refusal turns success false.
    QCOMPARE(document.success, refusal.isEmpty());
    if (refusal.isEmpty())
        QCOMPARE(document.tip, QStringLiteral("好"));
    else
        QVERIFY2(document.tip.startsWith(refusal), qPrintable(document.tip));
}

// A tree of a result costs about 40 times its text: a million empty
// elements took the trainer's memory up by hundreds of megabytes, and the
// account check's window kept it. Read as it goes, a result costs what is
// kept: a handful of rows, or a refusal.
void TestSoapXmlDocument::millionsOfElementsCostWhatIsKept_data()
{
    QTest::addColumn<QString>("dataSet");
    // accountRows picks the stored form with UserNameCN and UserPwd. Otherwise the plain form
    // keeps no rows.
    QTest::addColumn<bool>("accountRows");
    QTest::addColumn<int>("rows");

    const int million = 1000 * 1000;
    // One record holding a million empty elements beside its field.
    const QString inARow = QStringLiteral("<Table><UserNameCN>甲</UserNameCN>%1</Table>")
                               .arg(QStringLiteral("<a/>").repeated(million));
    QTest::newRow("in a row, nothing kept") << inARow << false << 0;
    QTest::newRow("in a row, the account check's rows") << inARow << true << 1;
    QTest::newRow("in the data set, the account check's rows")
        << QStringLiteral("<a/>").repeated(million) + QStringLiteral("<Table><UserNameCN>甲</UserNameCN></Table>") << true
        << 1;
    // A million empty UserPwd fields in one record still give one row, each later one replacing
    // the one before.
    QTest::newRow("a field read again and again")
        << QStringLiteral("<Table>%1</Table>").arg(QStringLiteral("<UserPwd/>").repeated(million)) << true << 1;
    // A million rows pass the limit of 100000, so nothing is kept.
    QTest::newRow("rows past the limit") << QStringLiteral("<Table/>").repeated(million) << true << 0;
}

void TestSoapXmlDocument::millionsOfElementsCostWhatIsKept()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QString, dataSet);
    QFETCH(bool, accountRows);
    QFETCH(int, rows);

    // The reply is built before the measuring starts, so its own size is not counted.
    const QString xml = result(dataSet);
    const SoapXmlDocument::DataSetForm form =
        accountRows ? SoapXmlDocument::DataSetForm::storedRecords(
                          QStringLiteral("Table"), {QStringLiteral("UserNameCN"), QStringLiteral("UserPwd")})
                    : SoapXmlDocument::DataSetForm();
    // This baseline, taken before the document exists, lets the difference after it show only what
    // the document still holds.
    const qint64 allocated = allocatedBytes();
    // Started after the text exists, so grownBytes gives the peak that reading added.
    const PeakMemory memory;
    QVERIFY(memory.isValid());
    const SoapXmlDocument document(xml, form);
    QCOMPARE(document.rows.size(), rows);
    // What the document holds: its rows, a few bytes each.
    const qint64 held = allocatedBytes() - allocated;
    QVERIFY2(held < 64 * 1024, QByteArray::number(held).constData());
    // The text itself was made before: a few megabytes are the reader's.
    QVERIFY2(memory.grownBytes() < 16 * 1024 * 1024, QByteArray::number(memory.grownBytes()).constData());
}

// A text of 30 MB (60 MB in memory) in one field: one not kept costs
// nothing, one kept is read no further than its limit and refused, telling
// the characters read by then.
void TestSoapXmlDocument::longTextsCostWhatIsKept_data()
{
    // before and after surround 30 million 't' characters inside one field of a Table record.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("refusal");

    const QString refused = QStringLiteral("服务器回复中的“UserNameCN”一项有 257 个字符，超过了允许的 256 个");
    // Remark is not picked, so its text is skipped without being gathered.
    QTest::newRow("a field not kept") << QStringLiteral("<Remark>") << QStringLiteral("</Remark>") << QString();
    QTest::newRow("a CDATA section in a field not kept")
        << QStringLiteral("<Remark><![CDATA[") << QStringLiteral("]]></Remark>") << QString();
    QTest::newRow("a field not kept, after a reference and an instruction")
        << QStringLiteral("<Remark>&amp;<?p x?>") << QStringLiteral("</Remark>") << QString();
    // "a" and 256 of the t's make 257, so the refusal tells 257 however much text follows.
    QTest::newRow("a kept field far over its limit")
        << QStringLiteral("<UserNameCN>a") << QStringLiteral("b</UserNameCN>") << refused;
    // The same count is reached inside a CDATA section, before the section ends.
    QTest::newRow("a kept field, in a CDATA section")
        << QStringLiteral("<UserNameCN>a<![CDATA[") << QStringLiteral("]]>b</UserNameCN>") << refused;
}

void TestSoapXmlDocument::longTextsCostWhatIsKept()
{
    SKIP_WHERE_MEMORY_IS_NOT_BOUNDED();
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, refusal);

    // UserPwd comes first, so when the long field is not refused the only row is UserPwd=x.
    const QString xml = result(QStringLiteral("<Table><UserPwd>x</UserPwd>%1%2%3</Table>")
                                   .arg(before, QString(30 * 1000 * 1000, QLatin1Char('t')), after));
    const PeakMemory memory;
    QVERIFY(memory.isValid());
    const SoapXmlDocument document(xml, SoapXmlDocument::DataSetForm::storedRecords(
                                            QStringLiteral("Table"), {QStringLiteral("UserNameCN"), QStringLiteral("UserPwd")}));
    // An empty refusal matches every tip, so for the kept cases the rows comparison does the
    // checking. Only 80 characters are printed on failure.
    QVERIFY2(document.tip.startsWith(refusal), qPrintable(document.tip.left(80)));
    QCOMPARE(rowsText(document.rows), refusal.isEmpty() ? QStringLiteral("UserPwd=x") : QString());
    // The text alone is 60 MB, so growth under 16 MiB shows that the long field was never gathered
    // whole.
    QVERIFY2(memory.grownBytes() < 16 * 1024 * 1024, QByteArray::number(memory.grownBytes()).constData());
}

// A kept field (the name, 256 characters) is refused as soon as its text
// passes its limit, counted as the reader counts: characters, not units, a
// pair of surrogates once even when a markup splits it, a reference or a
// CDATA section's text as what it stands for, a piece of nothing but blanks
// (which the parser drops) not at all. What comes after the point where it
// passed is never read: neither more text, which would raise the count,
// nor a fault, which would make the reply one that does not parse.
void TestSoapXmlDocument::keptFieldIsRefusedAsItPassesItsLimit_data()
{
    QTest::addColumn<QString>("content");
    // The characters the refusal tells, or 0 when the field is kept.
    QTest::addColumn<int>("characters");
    // The text kept, when it is.
    QTest::addColumn<QString>("kept");

    const QString a(256, QLatin1Char('a'));
    // One character outside the basic plane, stored as two UTF-16 units; high and low are its
    // halves.
    const QString pair = QStringLiteral("\U00020000");
    const QString high(pair.at(0));
    const QString low(pair.at(1));
    const QString blanks(1000, QLatin1Char(' '));
    // An empty comment, used to split text into pieces without adding a character.
    const QString nothing = QStringLiteral("<!---->");
    QTest::newRow("at the limit") << a << 0 << a;
    QTest::newRow("one over") << a + QStringLiteral("b") << 257 << QString();
    // 256 pairs are 512 units but 256 characters, so they are kept.
    QTest::newRow("pairs at the limit") << pair.repeated(256) << 0 << pair.repeated(256);
    // The 257th pair is counted as 257 at its first half.
    QTest::newRow("over at the first half of a pair") << pair.repeated(256) + pair << 257 << QString();
    // 254 letters, one pair split by a comment, and b make 256 characters.
    QTest::newRow("a pair split by a comment, at the limit")
        << a.left(254) + high + nothing + low + QStringLiteral("b") << 0 << a.left(254) + pair + QStringLiteral("b");
    QTest::newRow("a pair split by a CDATA section, at the limit")
        << a.left(254) + high + QStringLiteral("<![CDATA[") + low + QStringLiteral("]]>b") << 0
        << a.left(254) + pair + QStringLiteral("b");
    // References to the two halves rebuild one character per pair: 256 in all.
    QTest::newRow("pairs of references, at the limit") << QStringLiteral("&#xD840;&#xDC00;").repeated(256) << 0
                                                       << pair.repeated(256);
    // "&amp;&#65;" gives "&A", two characters, so 128 repeats give 256.
    QTest::newRow("references at the limit") << QStringLiteral("&amp;&#65;").repeated(128) << 0
                                             << QStringLiteral("&A").repeated(128);
    // 256 letters and the "<" from &lt; make 257.
    QTest::newRow("over at a reference") << a + QStringLiteral("&lt;") << 257 << QString();
    // The parser keeps a number's lower 16 bits.
    QTest::newRow("numeric references, over")
        << QStringLiteral("&#x4E2D;&#128512;&#x1F600;").repeated(86) << 257 << QString();
    // 85 groups of three and one more character make 256. Lowercase hex reads the same.
    QTest::newRow("numeric references, at the limit")
        << QStringLiteral("&#x4E2D;&#128512;&#x1F600;").repeated(85) + QStringLiteral("&#x4e2d;") << 0
        << (QStringLiteral("中") + QChar(0xF600) + QChar(0xF600)).repeated(85) + QStringLiteral("中");
    // The leading zeros still read as 65, the letter A, the 257th character.
    QTest::newRow("over at a number with many leading zeros")
        << a + QStringLiteral("&#0000000000000000000065;") << 257 << QString();
    // 250 letters and "]>]]]]" make 256, because brackets that do not close the section are text.
    QTest::newRow("a CDATA section at the limit")
        << QStringLiteral("<![CDATA[%1]]>").arg(a.left(250) + QStringLiteral("]>]]]]")) << 0
        << a.left(250) + QStringLiteral("]>]]]]");
    // "a" and the section's 256 letters pass the limit inside the unclosed section.
    QTest::newRow("over inside a CDATA section") << QStringLiteral("a<![CDATA[%1").arg(a) << 257 << QString();
    // 255 letters and "]]]" make 258. The rest that follows keeps the brackets as text, and the
    // count told is 257.
    QTest::newRow("over at brackets inside a CDATA section")
        << QStringLiteral("<![CDATA[%1").arg(a.left(255) + QStringLiteral("]]]")) << 257 << QString();
    // The last "]]>" closes the section, so only "]]" is text: 255 plus 2 is 257.
    QTest::newRow("over at the brackets that close a CDATA section")
        << QStringLiteral("<![CDATA[%1").arg(a.left(255) + QStringLiteral("]]]]>")) << 257 << QString();
    // 256 one-character pieces split by comments count as 256.
    QTest::newRow("one character a piece, at the limit") << (QStringLiteral("a") + nothing).repeated(256) << 0 << a;
    QTest::newRow("one character a piece, one over") << (QStringLiteral("a") + nothing).repeated(257) << 257
                                                     << QString();
    // 100 + 100 + 56 = 256 across nested elements, all joined into the field's text.
    QTest::newRow("in nested elements, at the limit")
        << QStringLiteral("%1<i>%2<i>%3</i></i>").arg(a.left(100), a.left(100), a.left(56)) << 0 << a;
    // 100 + 100 + 57 = 257, passed before the nested elements close.
    QTest::newRow("in nested elements, one over")
        << QStringLiteral("%1<i>%2<i>%3").arg(a.left(100), a.left(100), a.left(57)) << 257 << QString();
    // The blank pieces between the comments and before <i/> are dropped, so only "ab" is kept.
    QTest::newRow("long pieces of blanks are dropped")
        << QStringLiteral("a") + nothing + blanks + nothing + blanks + QStringLiteral("<i/>b") << 0 << QStringLiteral("ab");
    // The parser hands on the text before a reference it does not know,
    // as before markup.
    QTest::newRow("an unknown reference ends a piece of blanks")
        << blanks + QStringLiteral("&nosuch;b") << 0 << QStringLiteral("b");
    // The halves around the unknown reference still join into one character: 254 + 1 + 1 = 256.
    QTest::newRow("a pair split by an unknown reference, at the limit")
        << a.left(254) + high + QStringLiteral("&nosuch;") + low + QStringLiteral("b") << 0
        << a.left(254) + pair + QStringLiteral("b");
    // Blanks followed by text in the same piece are counted whole: 1000 + 1 = 1001, not stopped at
    // 257.
    QTest::newRow("blanks then text count whole") << blanks + QStringLiteral("b") << 1001 << QString();
    // 300 spaces by reference and b make a piece of 301.
    QTest::newRow("blanks of references then text") << QStringLiteral("&#32;").repeated(300) + QStringLiteral("b")
                                                    << 301 << QString();
    // Each "a\r\n" is three characters, so 85 × 3 + 1 = 256. Line ends count and are kept as sent.
    QTest::newRow("line ends count as they stand")
        << QStringLiteral("a\r\n").repeated(85) + QStringLiteral("a") << 0 << QStringLiteral("a\r\n").repeated(85) + QStringLiteral("a");
}

void TestSoapXmlDocument::keptFieldIsRefusedAsItPassesItsLimit()
{
    QFETCH(QString, content);
    QFETCH(int, characters);
    QFETCH(QString, kept);

    // Only UserNameCN of Table is stored, and it is the field held to 256 characters.
    const SoapXmlDocument::DataSetForm form =
        SoapXmlDocument::DataSetForm::storedRecords(QStringLiteral("Table"), {QStringLiteral("UserNameCN")});
    // A first record with a valid name comes before, so a refusal is shown to drop rows that were
    // already kept.
    const QString before = QStringLiteral("<Table><UserNameCN>甲</UserNameCN></Table><Table><UserNameCN>");
    // A count of 0 marks the cases where the field is kept.
    if (characters == 0) {
        const SoapXmlDocument document(result(before + content + QStringLiteral("</UserNameCN></Table>")), form);
        QCOMPARE(document.tip, QStringLiteral("好"));
        QCOMPARE(rowsText(document.rows), QStringLiteral("UserNameCN=甲|UserNameCN=") + kept);
        return;
    }
    const QString refusal =
        QStringLiteral("服务器回复中的“UserNameCN”一项有 %1 个字符，超过了允许的 256 个，回复未被采用。").arg(characters);
    // What would follow in the field, each closed as the field's own.
    const QStringList rests{QString(5000, QLatin1Char('z')), QStringLiteral("</Wrong>"), QStringLiteral("&#;")};
    for (const QString &rest : rests) {
        const SoapXmlDocument document(
            result(before + content + rest + QStringLiteral("</UserNameCN></Table>")), form);
        QCOMPARE(document.tip, refusal);
        QVERIFY(!document.success);
        QVERIFY(document.rows.isEmpty());
    }
}

namespace {

// Opens and closes depth elements, so depth 2 gives "<a><a></a></a>".
QString nestedElements(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

// count attributes named after name with an index, each with the value urn:v. With "xmlns:p" they
// become namespace declarations; for example ("a", 2) gives ` a0="urn:v" a1="urn:v"`.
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
    // Every case goes far past its limit: 50000 levels against 32, 60000 attributes against 64 and
    // 20000 declarations against 32.
    const QString deep = QStringLiteral("elements nested deeper than 32 levels");
    QTest::newRow("nested in the data set")
        << QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet></resultXml>")
               .arg(nestedElements(50000))
        << deep;
    // With no resultXml root at all, the depth still fails first, as a parse error rather than the
    // root message.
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
    // The records form of kind "a" would match the nested elements, yet it too gets only the parse
    // error.
    for (const SoapXmlDocument::DataSetForm &form :
         {SoapXmlDocument::DataSetForm(), SoapXmlDocument::DataSetForm::wholeText(),
          SoapXmlDocument::DataSetForm::records(QStringLiteral("a"))}) {
        const SoapXmlDocument document(xml, form);
        QVERIFY(!document.success);
        QVERIFY(document.rows.isEmpty());
        // No form keeps the text of a reply that fails to parse, not even the whole-text form.
        QVERIFY(document.resultText.isEmpty());
        QVERIFY2(document.tip.startsWith(QLatin1String("Parse error at line 1, column ")), qPrintable(document.tip));
        // The tip starts with the place of the error and ends with the limit that was passed.
        QVERIFY2(document.tip.endsWith(message), qPrintable(document.tip));
    }
}

QTEST_GUILESS_MAIN(TestSoapXmlDocument)
#include "tst_soapxmldocument.moc"
