#include "ResultTextReader.h"

#include "ReplyFieldLimits.h"
#include "Workers.h"

// QDom itself reads through this parser; QXmlStreamReader would refuse the
// character references of control characters that the service's texts
// carry (the record and unit separators).
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>
#include <QXmlInputSource>
#include <QXmlSimpleReader>

namespace {

class Handler : public QXmlDefaultHandler
{
public:
    explicit Handler(ResultTextReader &reader)
        : m_reader(reader)
    {
    }

    bool startElement(const QString &, const QString &, const QString &name, const QXmlAttributes &) override
    {
        ++m_depth;
        if (m_depth == 1) {
            m_reader.rootName = name;
        } else if (m_depth == 2) {
            m_inDataSet = name == QLatin1String("NewDataSet");
            if (m_inDataSet) {
                if (m_reader.dataSetStarted)
                    m_reader.dataSetStarted();
            } else {
                startText(m_reader.rootFields, name);
            }
        } else if (m_inDataSet && m_depth == 3) {
            m_reader.dataSetContent = true;
            m_pick = pickOf(name);
            m_fields.clear();
            if (m_pick && m_pick->fields.isEmpty())
                startText(m_pick->kind);
        } else if (m_pick && m_depth == 4 && !m_pick->fields.isEmpty()) {
            startText(m_pick->fields, name);
        }
        return true;
    }

    bool endElement(const QString &, const QString &, const QString &) override
    {
        const int depth = m_depth--;
        if (m_textDepth == depth) {
            m_textDepth = 0;
            if (m_reader.fieldLimits) {
                const QString refusal = ReplyFieldLimits::refusal(m_textName, m_text);
                if (!refusal.isEmpty())
                    return stop(refusal);
            }
            if (depth == 2) {
                if (m_reader.rootField)
                    m_reader.rootField(m_textName, m_text);
            } else {
                keepField();
            }
            m_text.clear();
        }
        if (m_pick && depth == 3) {
            const ResultTextReader::Pick *pick = m_pick;
            m_pick = nullptr;
            if (m_reader.recordLimit >= 0 && ++m_kept > m_reader.recordLimit)
                return stop(ReplyFieldLimits::recordRefusal(pick->kind, m_reader.recordLimit));
            if (m_reader.record)
                m_reader.record(pick->kind, m_fields);
            m_fields.clear();
            // The program ends: the rest is left unread, and the text
            // counts as one that does not read.
            if (Workers::stopping()) {
                m_stopped = true;
                return false;
            }
        } else if (depth == 2) {
            m_inDataSet = false;
        }
        return true;
    }

    bool characters(const QString &text) override
    {
        if (m_textDepth)
            m_text += text;
        else if (m_inDataSet && m_depth == 2)
            m_reader.dataSetContent = true;
        return true;
    }

    // A comment, an instruction or a CDATA section is a node of a tree's
    // data set as well.
    bool comment(const QString &) override
    {
        markDataSetContent();
        return true;
    }

    bool processingInstruction(const QString &, const QString &) override
    {
        markDataSetContent();
        return true;
    }

    bool startCDATA() override
    {
        markDataSetContent();
        return true;
    }

    bool fatalError(const QXmlParseException &exception) override
    {
        if (m_stopped) {
            m_reader.errorMessage = QStringLiteral("the program ends");
            return false;
        }
        m_reader.errorMessage = exception.message();
        m_reader.errorLine = exception.lineNumber();
        m_reader.errorColumn = exception.columnNumber();
        return false;
    }

private:
    void markDataSetContent()
    {
        if (m_inDataSet && m_depth == 2)
            m_reader.dataSetContent = true;
    }

    const ResultTextReader::Pick *pickOf(const QString &kind) const
    {
        for (const ResultTextReader::Pick &pick : m_reader.picks) {
            if (pick.kind == kind)
                return &pick;
        }
        return nullptr;
    }

    // Gathers the text of the element just started when it is one of those
    // named; the name kept is the list's own, shared by every record.
    void startText(const QStringList &kept, const QString &name)
    {
        const int at = kept.indexOf(name);
        if (at >= 0)
            startText(kept.at(at));
    }

    void startText(const QString &name)
    {
        m_textDepth = m_depth;
        m_textName = name;
        m_text.clear();
    }

    void keepField()
    {
        for (auto &field : m_fields) {
            if (field.first == m_textName) {
                field.second = std::move(m_text);
                return;
            }
        }
        m_fields.append({m_textName, std::move(m_text)});
    }

    bool stop(const QString &refusal)
    {
        m_reader.refusal = refusal;
        return false;
    }

    ResultTextReader &m_reader;
    bool m_stopped = false;
    int m_depth = 0;
    bool m_inDataSet = false;
    // The record being read, when it is of a kind picked.
    const ResultTextReader::Pick *m_pick = nullptr;
    int m_kept = 0;
    // The element whose text (its own and its descendants') is gathered.
    int m_textDepth = 0;
    QString m_textName;
    QString m_text;
    ResultTextReader::Fields m_fields;
};

} // namespace

bool ResultTextReader::read(const QString &xml)
{
    QXmlInputSource source;
    source.setData(xml);
    QXmlSimpleReader reader;
    Handler handler(*this);
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    reader.setLexicalHandler(&handler);
    // As QDomDocument::setContent(text, false) sets it.
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), false);
    if (reader.parse(&source, false))
        return true;
    if (errorMessage.isEmpty() && refusal.isEmpty())
        errorMessage = QStringLiteral("error occurred while parsing");
    return false;
}

QT_WARNING_POP
