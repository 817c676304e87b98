#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>

// The result document of one web-service reply: the deciphered "resultXml"
// text, parsed at once. Receivers read the members directly. A text that is
// no XML, or whose root is not "resultXml", still makes a document, with
// `success` false and the reason in `tip`.
//
// The receiving slot is its only user: SoapHttp frees the document as soon
// as the slot returns, so keep neither the pointer nor `dataSet` (which
// points into `document`).
class SoapXmlDocument : public QObject
{
    Q_OBJECT

public:
    // How the data set comes: as a tree in `dataSet`, or left as text in
    // `resultText` for a receiver that reads a large package as it goes
    // (the tree of one is many times its text).
    enum DataSetForm { Tree, Text };

    // parent is not used: a result document never has one.
    explicit SoapXmlDocument(const QString &xml, QObject *parent = nullptr);
    SoapXmlDocument(const QString &xml, DataSetForm form);

    QDomDocument document;
    bool success = false;
    QString tip;
    // "NewDataSet"; a null element when the reply has none (and always in
    // the text form).
    QDomElement dataSet;
    // In the text form, the whole result text once it read well; free it
    // (clear()) as soon as it has been read.
    QString resultText;

    // Whether the data set holds anything, in either form.
    bool hasDataSetContent() const;

    // The tip of a text that does not parse.
    static QString parseErrorText(int line, int column, const QString &message);

public slots:
    void parseXmlElement(const QDomElement &element);

private:
    void readTree(const QString &xml);
    void readText(const QString &xml);

    bool m_textDataSetContent = false;
};
