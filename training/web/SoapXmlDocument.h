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
    // parent is not used: a result document never has one.
    explicit SoapXmlDocument(const QString &xml, QObject *parent = nullptr);

    QDomDocument document;
    bool success = false;
    QString tip;
    // "NewDataSet"; a null element when the reply has none.
    QDomElement dataSet;

    // The tip of a text that does not parse.
    static QString parseErrorText(int line, int column, const QString &message);

public slots:
    void parseXmlElement(const QDomElement &element);
};
