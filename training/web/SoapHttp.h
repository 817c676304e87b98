#pragma once

#include "SoapXmlDocument.h"
#include "TextScrambler.h"

#include <KDSoapClient/KDSoapMessage.h>

#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class KDSoapClientInterface;
class KDSoapPendingCallWatcher;
class QNetworkAccessManager;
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
//   deciphered and parsed. The document is freed as soon as the receiving
//   slots return: keep nothing of it. A text that does not parse still
//   makes a document (success false, the reason in tip).
// - signalFault(text): a SOAP fault's faultstring; a transport failure
//   (refused, dropped, HTTP error without a SOAP fault) as
//   "Network transport error (CODE): DESCRIPTION"; a reply without a result
//   as "Invalid return value".
// A server that sends no byte for silenceTimeout() milliseconds fails the
// call as a transport failure. A reply envelope nested too deeply to read
// safely (whatever its HTTP status), or an answer with HTTP success that is
// no well-formed XML, goes out as a document that did not parse (success
// false, the reason in tip), like a result text that does not parse.
//
// The envelope is read as it arrives (SoapReplyReader): only the result's
// text is kept, never the envelope whole.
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

    // The form in which the result documents of the next calls carry their
    // data set (a tree unless told otherwise).
    void setDataSetForm(SoapXmlDocument::DataSetForm form);

    // For every client of the process; tests shorten it.
    static int silenceTimeout();
    static void setSilenceTimeout(int milliseconds);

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
    void readReply();
    void callFinished(KDSoapPendingCallWatcher *watcher);
    // Answers with a document that did not parse, for the reason given.
    void emitUnreadable(const QString &reason);

    QString m_scheme;
    std::unique_ptr<KDSoapClientInterface> m_client;
    // KDSoap's own network manager and the reply of the call out, reached
    // to stop a silent server and to read the envelope as it arrives.
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    KDSoapPendingCallWatcher *m_watcher = nullptr;
    // The envelope of the call out, read as it arrives.
    std::unique_ptr<SoapReplyReader> m_replyReader;
    QNetworkReply::NetworkError m_transportError = QNetworkReply::NoError;
    QString m_transportErrorText;
    bool m_hasResponse = false;
    SoapXmlDocument::DataSetForm m_dataSetForm = SoapXmlDocument::Tree;
    QTimer m_silence;
    bool m_silent = false;
};
