#pragma once

#include "ServiceOperations.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class WebServiceServer;

// The local web service, in process, on a free loopback port, for tests of
// everything that talks to it (the SOAP windows, the picture download, the
// statistics page, the updater's list and files).
//
//   TempProgramFolder folder;             // first: start() writes into its config.ini
//   TestWebService service;               // a temporary data folder, seeded from the built-in seed
//   QVERIFY(service.start());             // "WEBSERVICE/Host" 127.0.0.1, "WEBSERVICE/Port" its port
//   ... SoapHttp, windows, QNetworkAccessManager against service.origin() ...
//   QCOMPARE(service.calls().last().operation, QString("ChangePasswordToXml"));
//   service.refuseNext("DownLoadArticleToXml", "课件暂停下载");   // next such call: success FALSE, that tip
//   service.answerEmptyNext("DownLoadArticleToXml");   // next such call: success TRUE, an empty "NewDataSet"
//
// calls() holds every SOAP call with its deciphered arguments. Put files
// the updater should see under updateDir(); pictures under
// dataPath("wsktImages"). restart() stops and starts it again on the same
// folder and port (state survives).
class TestWebService
{
public:
    // An empty dataDir takes a fresh temporary folder.
    explicit TestWebService(const QString &dataDir = QString());
    ~TestWebService();

    TestWebService(const TestWebService &) = delete;
    TestWebService &operator=(const TestWebService &) = delete;

    bool start();
    bool restart();
    void stop();
    // Whether the data folder could be read (damaged files: false).
    bool isReady() const;

    quint16 port() const;
    QString origin() const;
    QString dataDir() const;
    QString dataPath(const QString &relative) const;
    QString updateDir() const;

    QList<ServiceOperations::Call> calls() const;
    void clearCalls();
    void refuseNext(const QString &operation, const QString &tip);
    void answerEmptyNext(const QString &operation);
    void setDuplicateUploadScore(const QString &userid, int value);

    WebServiceServer *server() const;

private:
    QTemporaryDir m_temporary;
    QString m_dataDir;
    quint16 m_port = 0;
    std::unique_ptr<WebServiceServer> m_server;
};
