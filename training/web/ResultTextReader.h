#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// Walks the text of a result ("resultXml") once, without building a tree of
// it: the root's own fields (name and text), the start of each "NewDataSet"
// under the root, and each record of a data set with its fields. A large
// package's tree is many times its text.
//
// It reads with the parser QDom uses, set as QDom sets it, so that a text
// reads here exactly as it would into the result document's tree: the same
// texts (the character references of control characters that the service's
// texts carry included, blank texts dropped) and the same errors. Element
// names are taken as written. The text must have passed XmlScan before: the
// parser descends recursively and expands a document type's entities.
class ResultTextReader
{
public:
    using Fields = QVector<QPair<QString, QString>>;

    std::function<void(const QString &name, const QString &text)> rootField;
    std::function<void()> dataSetStarted;
    std::function<void(const QString &kind, const Fields &fields)> record;

    // False when the text is no well-formed XML; the reason and where in
    // the members below.
    bool read(const QString &xml);

    QString rootName;
    // Anything but blanks inside a data set: a record or text.
    bool dataSetContent = false;
    QString errorMessage;
    int errorLine = 0;
    int errorColumn = 0;
};
