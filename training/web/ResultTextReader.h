#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Walks the text of a result ("resultXml") once, without building a tree of
// it, and keeps only what its user names: the texts of the root's fields
// named, the start of each "NewDataSet" under the root, and the records of
// the kinds picked with the fields picked. Everything else is walked through
// and kept nowhere, so that a result costs the memory of what is kept, not
// of what was sent: a tree of a result is some 40 times its text, and a
// server may send millions of elements nobody reads.
//
// What is kept is bounded too: more kept records of a kind than
// recordLimit, or with fieldLimits a kept field longer than its limit
// (ReplyFieldLimits), stops the reading there, a field as soon as its text
// passes the limit, not at its end; read() is then false and `refusal`
// says why, with the characters of the field read by then.
//
// It reads with the parser QDom uses, set as QDom sets it, so that a text
// reads here exactly as it would into a tree: the same texts (the character
// references of control characters that the service's texts carry included,
// blank texts dropped) and the same errors. Element names are taken as
// written. The text must have passed XmlScan before: the parser descends
// recursively and expands a document type's entities.
class ResultTextReader
{
public:
    using Fields = QVector<QPair<QString, QString>>;

    // One kind of record of a data set ("Table") and the fields of it kept,
    // in the order they come; of a field that comes twice in one record the
    // last counts, as every reader of records takes it. With no field named,
    // the record's whole text (its fields' texts run together, as a tree
    // would give it) is kept as its one field, named as the record.
    struct Pick
    {
        QString kind;
        QStringList fields;
    };

    // The root's fields whose texts are kept.
    QStringList rootFields;
    std::function<void(const QString &name, const QString &text)> rootField;
    std::function<void()> dataSetStarted;
    QVector<Pick> picks;
    // A record of a kind picked, once it ended; kind is the pick's.
    std::function<void(const QString &kind, const Fields &fields)> record;
    // The most records of one kind kept in one reading; none when negative.
    int recordLimit = -1;
    // Whether kept texts are held to their fields' limits.
    bool fieldLimits = false;

    // False when the text is no well-formed XML (the reason and where in
    // the members below) or what it holds was refused (`refusal`).
    bool read(const QString &xml);

    QString rootName;
    // Anything but blanks inside a data set: a record or text.
    bool dataSetContent = false;
    QString refusal;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
};
