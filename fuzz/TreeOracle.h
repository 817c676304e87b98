#pragma once

#include "ReplyFieldLimits.h"
#include "ResultTextReader.h"
#include "SoapXmlDocument.h"
#include "XmlScan.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QString>
#include <QVector>

// A result text read into a tree, the way the trainer once read every
// reply: what the readers that go through the text once, keeping only what
// they are asked for, are checked against. Test code only: a tree costs
// some 40 times its text.
class TreeOracle
{
public:
    explicit TreeOracle(const QString &text)
    {
        const XmlScan::Result scan = XmlScan::check(text);
        if (!scan.accepted) {
            tip = SoapXmlDocument::parseErrorText(scan.line, scan.column, scan.message);
            return;
        }
        QString message;
        int line = 0;
        int column = 0;
        if (!m_document.setContent(text, false, &message, &line, &column)) {
            tip = SoapXmlDocument::parseErrorText(line, column, message);
            return;
        }
        parsed = true;
        const QDomElement root = m_document.documentElement();
        if (root.tagName() != QLatin1String("resultXml")) {
            tip = QStringLiteral("Not a 'resultXml' root element");
            return;
        }
        readWell = true;
        // The last of each under the root counts.
        for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("success"))
                success = child.text().toUpper().trimmed() == QLatin1String("TRUE");
            else if (tag == QLatin1String("tip"))
                tip = child.text();
            else if (tag == QLatin1String("NewDataSet"))
                m_dataSet = child;
        }
    }

    // The text is well-formed XML that passed the scan.
    bool parsed = false;
    // And its root is "resultXml".
    bool readWell = false;
    bool success = false;
    QString tip;

    bool hasDataSetContent() const { return !m_dataSet.firstChild().isNull(); }

    // The records of the pick's kind in the last data set, as
    // ResultTextReader::Pick says they are kept.
    QVector<SoapXmlDocument::Fields> rows(const ResultTextReader::Pick &pick) const
    {
        QVector<SoapXmlDocument::Fields> kept;
        for (QDomElement record = m_dataSet.firstChildElement(pick.kind); !record.isNull();
             record = record.nextSiblingElement(pick.kind))
            kept.append(fieldsOf(record, pick));
        return kept;
    }

    int count(const QString &kind) const { return rows({kind, {}}).size(); }

    // Why a reading that keeps these picks, with the limits given, stops:
    // the first field over its limit or record past the limit in text
    // order, through every data set under the root; empty when none.
    QString refusal(const QVector<ResultTextReader::Pick> &picks, int recordLimit, bool fieldLimits) const
    {
        if (!readWell)
            return QString();
        int kept = 0;
        const QDomElement root = m_document.documentElement();
        for (QDomElement dataSet = root.firstChildElement(QStringLiteral("NewDataSet")); !dataSet.isNull();
             dataSet = dataSet.nextSiblingElement(QStringLiteral("NewDataSet"))) {
            for (QDomElement record = dataSet.firstChildElement(); !record.isNull();
                 record = record.nextSiblingElement()) {
                const ResultTextReader::Pick *pick = pickOf(picks, record.tagName());
                if (!pick)
                    continue;
                if (fieldLimits) {
                    for (QDomElement field = record.firstChildElement(); !field.isNull();
                         field = field.nextSiblingElement()) {
                        const QString over = pick->fields.contains(field.tagName())
                                               ? ReplyFieldLimits::refusal(field.tagName(), field.text())
                                               : QString();
                        if (!over.isEmpty())
                            return over;
                    }
                    if (pick->fields.isEmpty()) {
                        const QString over = ReplyFieldLimits::refusal(pick->kind, record.text());
                        if (!over.isEmpty())
                            return over;
                    }
                }
                if (recordLimit >= 0 && ++kept > recordLimit)
                    return ReplyFieldLimits::recordRefusal(pick->kind, recordLimit);
            }
        }
        return QString();
    }

    // Whether a reader's refusal is the tree's: the same text, or for a
    // field over its limit the same field and limit with the characters
    // the reader had read when it stopped, over the limit and no more than
    // the field holds.
    static bool sameRefusal(const QString &reader, const QString &tree)
    {
        if (reader == tree)
            return true;
        const QRegularExpression field(QStringLiteral("^服务器回复中的“(.*)”一项有 (\\d+) 个字符，超过了允许的 (\\d+) 个，回复未被采用。$"));
        const QRegularExpressionMatch read = field.match(reader);
        const QRegularExpressionMatch whole = field.match(tree);
        if (!read.hasMatch() || !whole.hasMatch() || read.captured(1) != whole.captured(1)
            || read.captured(3) != whole.captured(3))
            return false;
        const qint64 characters = read.captured(2).toLongLong();
        return characters > read.captured(3).toLongLong() && characters <= whole.captured(2).toLongLong();
    }

private:
    static const ResultTextReader::Pick *pickOf(const QVector<ResultTextReader::Pick> &picks, const QString &kind)
    {
        for (const ResultTextReader::Pick &pick : picks) {
            if (pick.kind == kind)
                return &pick;
        }
        return nullptr;
    }

    static SoapXmlDocument::Fields fieldsOf(const QDomElement &record, const ResultTextReader::Pick &pick)
    {
        SoapXmlDocument::Fields fields;
        if (pick.fields.isEmpty()) {
            fields.append({pick.kind, record.text()});
            return fields;
        }
        for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
            const QString name = field.tagName();
            if (!pick.fields.contains(name))
                continue;
            bool replaced = false;
            for (auto &kept : fields) {
                if (kept.first == name) {
                    kept.second = field.text();
                    replaced = true;
                }
            }
            if (!replaced)
                fields.append({name, field.text()});
        }
        return fields;
    }

    QDomDocument m_document;
    QDomElement m_dataSet;
};
