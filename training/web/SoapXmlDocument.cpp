#include "SoapXmlDocument.h"

#include "XmlNestingCheck.h"

SoapXmlDocument::SoapXmlDocument(const QString &xml, QObject *parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
    const XmlNestingCheck::Result nesting = XmlNestingCheck::check(xml);
    if (!nesting.accepted) {
        tip = parseErrorText(nesting.line, nesting.column, nesting.message);
        return;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(xml, false, &message, &line, &column)) {
        tip = parseErrorText(line, column, message);
        return;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("resultXml")) {
        tip = QStringLiteral("Not a 'resultXml' root element");
        return;
    }
    parseXmlElement(root);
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
