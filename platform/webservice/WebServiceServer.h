#pragma once

#include "ServiceOperations.h"
#include "ServiceStore.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QTcpServer>

#include <memory>

// The local stand-in of the maker's web service, on loopback only.
//
// POST to the service path: one SOAP 1.1 call, read as strictly as the
// maker's ASMX service reads it: the SOAPAction header must be the
// namespace + "/" + the body element's name, the body element and every
// argument must be in the service namespace; otherwise, or for an unknown
// operation, a SOAP fault with HTTP 500. Arguments are deciphered, the
// operation answers its "resultXml", which goes back enciphered in
// <OperationResult>. No call is ever logged.
//
// GET: "/Webservice/wsktImages/NAME" (pictures), the statistics page
// "/ZidudUzuDede/UserInfo/trainStatistic.html?userid=..&userpwd=..",
// "/feedback.html", "/thanks.html", "/" (the site; the forum when asked for
// by the host name "localhost"), "/forum.html", "/update/list" (GBK,
// "stamp|path|SHA-256" per file of the update folder, records joined by
// U+001E) and "/update/PATH". A path that leaves its folder gets 404.
//
// HTTP is served here, one ServiceConnection per client: requests are
// answered in order, a body over HttpRequestReader::maxBodySize gets 413
// and the connection is closed, and a SOAP document nested deeper than
// maxXmlDepth, one with a document type declaration, with more attributes
// on one element or namespace declarations in scope than XmlScan allows, or
// one that is not a whole, well-formed XML document gets a fault before
// anything reads it.
//
// Connections are bounded: at most 64 from one address and 512 in all
// unless setConnectionLimits says otherwise (a connection over either is
// closed at once), and one with no byte in either direction for a minute
// (or what setIdleLimit says) is closed.
class WebServiceServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit WebServiceServer(const QString &dataDir, QObject *parent = nullptr);
    ~WebServiceServer() override;

    // Listens on 127.0.0.1 (port 0: a free one), then loads the data folder,
    // seeding it when empty. False only when it cannot listen; a folder that
    // cannot be read or seeded leaves isReady() false with error() saying
    // why, and every call answers a fault.
    bool start(quint16 port = 0);
    bool isReady() const;
    QString error() const;
    quint16 port() const;
    QString origin() const;
    QString serviceNamespace() const;

    ServiceStore &store();
    ServiceOperations &operations();

    // One HTTP exchange, as the connections run it: the headers as
    // HttpRequest holds them, the body; the whole reply.
    QByteArray respond(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);

    // The service's own documents need fewer than 10 levels.
    static constexpr int maxXmlDepth = 32;

    // The trainer holds a few connections at once (its web views up to six
    // to a host, a SOAP call, the updater). The whole stays well under the
    // 1,024 open files a process commonly gets, leaving room for the files
    // each request reads, the data files and Qt's own.
    static constexpr int defaultMaxConnectionsPerPeer = 64;
    static constexpr int defaultMaxConnections = 512;
    static constexpr int defaultIdleLimitMs = 60 * 1000;

    // Each applies to connections made from now on.
    void setConnectionLimits(int perPeer, int total);
    void setIdleLimit(int ms);

    // What the open connections hold, for tests and the curious.
    struct Load
    {
        int connections = 0;
        int heldBack = 0;  // waiting for their answers to drain
        qint64 input = 0;  // bytes received, not yet answered
        qint64 output = 0; // answers not yet sent
    };
    Load load() const;

private:
    void takeConnections();

    QByteArray respondSoap(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body);
    QByteArray respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target);
    QByteArray statisticsPage(const QByteArray &query);
    QByteArray updateList();

    ServiceStore m_store;
    std::unique_ptr<ServiceOperations> m_operations;
    QString m_namespace;
    QString m_error;
    bool m_ready = false;
    int m_maxPerPeer = defaultMaxConnectionsPerPeer;
    int m_maxConnections = defaultMaxConnections;
    int m_idleLimitMs = defaultIdleLimitMs;
    int m_connections = 0;
    QHash<QString, int> m_perPeer;
};
