#include "SoapXmlDocument.h"

#include "ResultTextReader.h"
#include "XmlScan.h"

SoapXmlDocument::SoapXmlDocument(const QString &xml, QObject *parent)
    : SoapXmlDocument(xml, Tree)
{
    Q_UNUSED(parent)
}

SoapXmlDocument::SoapXmlDocument(const QString &xml, DataSetForm form)
    : SoapXmlDocument(read(xml, form))
{
}

SoapXmlDocument::SoapXmlDocument(Contents contents)
    : QObject(nullptr)
    , document(std::move(contents.document))
    , success(contents.success)
    , tip(std::move(contents.tip))
    , dataSet(std::move(contents.dataSet))
    , resultText(std::move(contents.resultText))
    , m_textDataSetContent(contents.textDataSetContent)
{
}

SoapXmlDocument::Contents SoapXmlDocument::read(const QString &xml, DataSetForm form)
{
    Contents contents;
    const XmlScan::Result scan = XmlScan::check(xml);
    if (!scan.accepted) {
        contents.tip = parseErrorText(scan.line, scan.column, scan.message);
        return contents;
    }
    if (form == Text)
        readText(xml, contents);
    else
        readTree(xml, contents);
    return contents;
}

void SoapXmlDocument::readTree(const QString &xml, Contents &contents)
{
    QString message;
    int line = 0;
    int column = 0;
    if (!contents.document.setContent(xml, false, &message, &line, &column)) {
        contents.tip = parseErrorText(line, column, message);
        return;
    }
    const QDomElement root = contents.document.documentElement();
    if (root.tagName() != QLatin1String("resultXml")) {
        contents.tip = QStringLiteral("Not a 'resultXml' root element");
        return;
    }
    // The last of each under the root counts.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.isNull())
            continue;
        const QString tag = child.tagName();
        if (tag == QLatin1String("success"))
            contents.success = child.text().toUpper().trimmed() == QLatin1String("TRUE");
        else if (tag == QLatin1String("tip"))
            contents.tip = child.text();
        else if (tag == QLatin1String("NewDataSet"))
            contents.dataSet = child;
    }
}

bool SoapXmlDocument::hasDataSetContent() const
{
    return m_textDataSetContent || !dataSet.firstChild().isNull();
}

// The same reading as the tree's, in one pass over the text: the last
// "success", "tip" and "NewDataSet" under the root count.
void SoapXmlDocument::readText(const QString &xml, Contents &contents)
{
    ResultTextReader reader;
    bool readSuccess = false;
    QString readTip;
    reader.rootField = [&](const QString &name, const QString &text) {
        if (name == QLatin1String("success"))
            readSuccess = text.toUpper().trimmed() == QLatin1String("TRUE");
        else if (name == QLatin1String("tip"))
            readTip = text;
    };
    reader.dataSetStarted = [&reader] { reader.dataSetContent = false; };
    if (!reader.read(xml)) {
        contents.tip = parseErrorText(reader.errorLine, reader.errorColumn, reader.errorMessage);
        return;
    }
    if (reader.rootName != QLatin1String("resultXml")) {
        contents.tip = QStringLiteral("Not a 'resultXml' root element");
        return;
    }
    contents.success = readSuccess;
    contents.tip = readTip;
    contents.textDataSetContent = reader.dataSetContent;
    contents.resultText = xml;
}

void SoapXmlDocument::parseXmlElement(const QDomElement &element)
{
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.isNull())
            continue;
        const QString tag = child.tagName();
        if (tag == QLatin1String("success"))
            success = child.text().toUpper().trimmed() == QLatin1String("TRUE");
        else if (tag == QLatin1String("tip"))
            tip = child.text();
        else if (tag == QLatin1String("NewDataSet"))
            dataSet = child;
    }
}

QString SoapXmlDocument::parseErrorText(int line, int column, const QString &message)
{
    return QStringLiteral("Parse error at line %1, column %2: %3").arg(line).arg(column).arg(message);
}
