#pragma once

#include "SoapXmlDocument.h"
#include "TextScrambler.h"

#include <QFutureWatcher>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkProxy;
class SoapReplyReader;

// The trainer's client of the web service: one per server window, one call
// at a time.
//
// sendRequest() posts one SOAP 1.1 call (literal, "text/xml;charset=utf-8",
// SOAPAction serviceNamespace + "/" + operation) with one element per
// argument, in ascending key order and in the service namespace, each value
// enciphered with TextScrambler::encodeWithKey (blank values go out as they
// are). The proxy is read from "config.ini" ("PROXY/*") for every call.
//
// Exactly one signal answers each call, always queued, never from inside
// sendRequest():
// - signalSoapResponse(doc): the first child of the reply's body element,
//   deciphered and read in the form set (setDataSetForm). The document is
//   freed as soon as the receiving slots return: keep nothing of it but
//   its rows, which a slot may take. A text that does not parse, or whose
//   kept rows pass their limits, still makes a document (success false,
//   the reason in tip). Deciphering and
//   parsing run on a worker thread (a 64 MB result takes most of a second),
//   the window going on meanwhile; a call dropped or a client gone by the
//   time they end leaves their work unused, and no signal.
// - signalFault(text): a SOAP fault's faultstring; a transport failure
//   (refused, dropped, HTTP error without a SOAP fault) as
//   "Network transport error (CODE): DESCRIPTION"; a reply without a result
//   as "Invalid return value".
// Every call is bounded (ReplyGuard): a server that sends no byte for
// silenceTimeout() milliseconds, a call that takes longer than its call
// time-out in all, and a reply body larger than its size limit each fail
// the call as a transport failure, and nothing of that reply is kept.
// A reply refused by XmlScan (nested too deeply to read safely, a document
// type declaration, a flood of attributes or namespace declarations; whatever
// its HTTP status), or an answer with HTTP success that is no well-formed
// XML, goes out as a document that did not parse (success false, the reason
// in tip), like a result text that does not parse. The scan sees each piece
// of the reply before the reader does, and the call ends at the first
// refused piece.
//
// KDSoap writes the call's element; the envelope goes out through the
// client's own network manager and is read as it arrives
// (SoapReplyReader): only the result's text is kept, never the envelope
// whole.
//
// The texts a box may show (a tip, a fault) are cut to ServerText's length.
//
// A receiver may delete the client inside either signal (deleteLater is the
// usual way; nothing touches the client after emitting).
//
// Nothing here logs an argument or a reply.
class SoapHttp : public QObject
{
    Q_OBJECT

public:
    // The endpoint comes from "config.ini" (ServiceEndpoint).
    explicit SoapHttp(QObject *parent = nullptr);
    ~SoapHttp() override;

    void setup(const QString &host, int port, const QString &serviceNamespace, const QString &path);
    void sendRequest(const QString &operation, const QMap<QString, QString> &arguments);

    // The proxy of "config.ini" as the call uses it: only "PROXY/Enable"
    // exactly 1 turns it on.
    static QNetworkProxy proxyFromConfig();

    // What the result documents of the next calls keep of their data set
    // (nothing but whether it holds anything unless told otherwise).
    void setDataSetForm(const SoapXmlDocument::DataSetForm &form);

    // For every client of the process; tests shorten them. Milliseconds and
    // bytes.
    static int silenceTimeout();
    static void setSilenceTimeout(int milliseconds);
    static void setCallTimeout(int milliseconds);
    static void setReplySizeLimit(qint64 bytes);

    QString host;
    int port = 80;
    QString serviceNamespace;
    QString path;
    TextScrambler scrambler;

signals:
    void signalStartRequest();
    void signalSoapResponse(SoapXmlDocument *responseXmlDoc);
    void signalFault(const QString &faultString);

public slots:
    void getSoapResponse();

private:
    QByteArray envelope(const QString &operation, const QMap<QString, QString> &arguments) const;
    void dropCall();
    void readReply();
    void callFinished();
    // Answers with a document that did not parse, for the reason given.
    void emitUnreadable(const QString &reason);
    void emitFault(const QString &fault);
    // The worker has read the result text of the call.
    void documentRead();

    QString m_scheme;
    QUrl m_url;
    // A child of the client, and with it the calls out.
    QNetworkAccessManager m_manager{this};
    // The call out.
    QPointer<QNetworkReply> m_reply;
    // Its envelope, read as it arrives.
    std::unique_ptr<SoapReplyReader> m_replyReader;
    QNetworkReply::NetworkError m_transportError = QNetworkReply::NoError;
    QString m_transportErrorText;
    // A limit of the call was passed: the transport error says which.
    bool m_hasResponse = false;
    // The reply has ended while some of it is still to be read.
    bool m_replyEnded = false;
    // Takes the next slice of the reply from the event loop.
    QTimer m_nextSlice;
    // The result text of the call being deciphered and read on a worker.
    std::unique_ptr<QFutureWatcher<SoapXmlDocument::Contents>> m_reading;
    SoapXmlDocument::DataSetForm m_dataSetForm;
};
