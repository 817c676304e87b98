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
//
// read() does the work in plain values, on any thread (SoapHttp reads a
// result on a worker, as a large one takes the parser most of a second);
// the document is then made of them at no cost on the thread that uses it.
class SoapXmlDocument : public QObject
{
    Q_OBJECT

public:
    // How the data set comes: as a tree in `dataSet`, or left as text in
    // `resultText` for a receiver that reads a large package as it goes
    // (the tree of one is many times its text).
    enum DataSetForm { Tree, Text };

    // What reading a result text came to, the members below by name.
    struct Contents
    {
        QDomDocument document;
        bool success = false;
        QString tip;
        QDomElement dataSet;
        QString resultText;
        bool textDataSetContent = false;
    };

    // Reads the text; touches nothing but its own values.
    static Contents read(const QString &xml, DataSetForm form);

    // parent is not used: a result document never has one.
    explicit SoapXmlDocument(const QString &xml, QObject *parent = nullptr);
    SoapXmlDocument(const QString &xml, DataSetForm form);
    explicit SoapXmlDocument(Contents contents);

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
    static void readTree(const QString &xml, Contents &contents);
    static void readText(const QString &xml, Contents &contents);

    bool m_textDataSetContent = false;
};
