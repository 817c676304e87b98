/*
 * Builds a result document from one reply's text in two stages. read() first lets XmlScan check
 * the text. It then streams the text once through a ResultTextReader, whose callbacks collect the
 * root "success" and "tip" and the rows the DataSetForm picks into a plain Contents. The Contents
 * constructor then moves those values into the public members. Any refusal returns early with
 * success false, the reason in tip and no rows.
 */
#include "SoapXmlDocument.h"

#include "ReplyFieldLimits.h"
#include "XmlScan.h"

SoapXmlDocument::DataSetForm SoapXmlDocument::DataSetForm::wholeText()
{
    DataSetForm form;
    form.text = true;
    return form;
}

SoapXmlDocument::DataSetForm SoapXmlDocument::DataSetForm::records(const QString &kind, const QStringList &fields)
{
    DataSetForm form;
    form.rows = {kind, fields};
    return form;
}

SoapXmlDocument::DataSetForm SoapXmlDocument::DataSetForm::storedRecords(const QString &kind,
                                                                          const QStringList &fields)
{
    // Built on records() so kind and fields are set the same way; only the field limits are added.
    DataSetForm form = records(kind, fields);
    form.fieldLimits = true;
    return form;
}

SoapXmlDocument::SoapXmlDocument(const QString &xml, QObject *parent)
    : SoapXmlDocument(xml, DataSetForm())
{
    Q_UNUSED(parent)
}

SoapXmlDocument::SoapXmlDocument(const QString &xml, const DataSetForm &form)
    : SoapXmlDocument(read(xml, form))
{
}

SoapXmlDocument::SoapXmlDocument(Contents contents)
    : QObject(nullptr)
    , success(contents.success)
    , tip(std::move(contents.tip))
    , rows(std::move(contents.rows))
    , resultText(std::move(contents.resultText))
    , m_dataSetContent(contents.dataSetContent)
{
}

// One pass over the text: the last "success", "tip" and "NewDataSet" under
// the root count.
SoapXmlDocument::Contents SoapXmlDocument::read(const QString &xml, const DataSetForm &form)
{
    Contents contents;
    const XmlScan::Result scan = XmlScan::check(xml);
    // A text the scan refuses never reaches the reader; the scan's position and message become the
    // tip.
    if (!scan.accepted) {
        contents.tip = parseErrorText(scan.line, scan.column, scan.message);
        return contents;
    }
    ResultTextReader reader;
    bool readSuccess = false;
    QString readTip;
    QVector<Fields> rows;
    reader.rootFields = QStringList{QStringLiteral("success"), QStringLiteral("tip")};
    reader.rootField = [&](const QString &name, const QString &text) {
        // Trimmed and upper-cased first, so " true\n" and "True" both count as true; any other
        // text is false.
        if (name == QLatin1String("success"))
            readSuccess = text.toUpper().trimmed() == QLatin1String("TRUE");
        else
            readTip = text;
    };
    // Each new data set drops the rows and content flag gathered from an earlier one, which is how
    // only the last one counts.
    reader.dataSetStarted = [&] {
        reader.dataSetContent = false;
        rows.clear();
    };
    // With an empty kind no pick or record callback is set, so rows stays empty whatever the data
    // set holds.
    if (!form.rows.kind.isEmpty()) {
        reader.picks = {form.rows};
        reader.recordLimit = ReplyFieldLimits::records;
        reader.fieldLimits = form.fieldLimits;
        reader.record = [&rows](const QString &, const Fields &fields) { rows.append(fields); };
    }
    if (!reader.read(xml)) {
        // A refusal from the reader is shown as it stands; only without one is the parse position
        // formatted.
        contents.tip = reader.refusal.isEmpty()
                         ? parseErrorText(reader.errorLine, reader.errorColumn, reader.errorMessage)
                         : reader.refusal;
        return contents;
    }
    // Checked after the whole text has been read, since the root name is known only then.
    if (reader.rootName != QLatin1String("resultXml")) {
        contents.tip = QStringLiteral("Not a 'resultXml' root element");
        return contents;
    }
    contents.success = readSuccess;
    contents.tip = readTip;
    contents.rows = std::move(rows);
    contents.dataSetContent = reader.dataSetContent;
    // The text form keeps the text only here, after every check has passed.
    if (form.text)
        contents.resultText = xml;
    return contents;
}

bool SoapXmlDocument::hasDataSetContent() const
{
    return m_dataSetContent;
}

QString SoapXmlDocument::parseErrorText(int line, int column, const QString &message)
{
    return QStringLiteral("Parse error at line %1, column %2: %3").arg(line).arg(column).arg(message);
}
