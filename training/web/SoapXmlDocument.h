#pragma once

#include "ResultTextReader.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The result document of one web-service reply: the deciphered "resultXml"
// text, read at once. Receivers read the members directly. A text that is
// no XML, or whose root is not "resultXml", still makes a document, with
// `success` false and the reason in `tip`.
//
// The text is read as it goes (ResultTextReader), never into a tree, and
// only what the receiver reads of the data set is kept: the form names it.
// A reply whose kept rows pass their limits (ReplyFieldLimits: the number
// of rows, and a stored field's length) is refused like a text that does
// not read: `success` false, the reason in `tip`, no rows.
//
// The receiving slot is its only user: SoapHttp frees the document as soon
// as the slot returns, so keep no pointer to it; a slot may take its rows.
//
// read() does the work in plain values, on any thread (SoapHttp reads a
// result on a worker, as a large one takes the parser most of a second);
// the document is then made of them at no cost on the thread that uses it.
class SoapXmlDocument : public QObject
{
    Q_OBJECT

public:
    using Fields = ResultTextReader::Fields;

    // What a receiver reads of the data set. By default nothing but whether
    // it holds anything.
    struct DataSetForm
    {
        // The whole result text in `resultText`, for a receiver that reads
        // a large package as it goes.
        bool text = false;
        // Else the records of this kind in `rows`, each with the fields
        // named (ResultTextReader::Pick); none when the kind is empty.
        ResultTextReader::Pick rows;
        // Whether the fields kept are held to their limits
        // (ReplyFieldLimits), as those a window stores are.
        bool fieldLimits = false;

        static DataSetForm wholeText();
        static DataSetForm records(const QString &kind, const QStringList &fields = QStringList());
        // Records whose fields are stored: held to their limits.
        static DataSetForm storedRecords(const QString &kind, const QStringList &fields);
    };

    // What reading a result text came to, the members below by name.
    struct Contents
    {
        bool success = false;
        QString tip;
        QVector<Fields> rows;
        QString resultText;
        bool dataSetContent = false;
    };

    // Reads the text; touches nothing but its own values.
    static Contents read(const QString &xml, const DataSetForm &form);

    // parent is not used: a result document never has one. Keeps no rows.
    explicit SoapXmlDocument(const QString &xml, QObject *parent = nullptr);
    SoapXmlDocument(const QString &xml, const DataSetForm &form);
    explicit SoapXmlDocument(Contents contents);

    bool success = false;
    QString tip;
    // The records of the form's kind in the last "NewDataSet", in reply
    // order; empty in the text form.
    QVector<Fields> rows;
    // In the text form, the whole result text once it read well; free it
    // (clear()) as soon as it has been read.
    QString resultText;

    // Whether the data set holds anything, whatever the form kept of it.
    bool hasDataSetContent() const;

    // The tip of a text that does not parse.
    static QString parseErrorText(int line, int column, const QString &message);

private:
    bool m_dataSetContent = false;
};
