/*
 * Checks, row by row, how ServiceEndpoint::fromConfig turns three program settings (host, port,
 * namespace host) into the service URL, the SOAP namespace and the picture base. Each row writes
 * only the settings it gives into a TempProgramFolder, builds the endpoint and compares the three
 * strings. The rows show that a blank host or a non-numeric port falls back to the default host
 * and port 80, and that port 70000 falls back to 80 while its valid host is kept. They also show
 * that the namespace host changes only the namespace, which never carries a port.
 */
#include "ProgramConfig.h"
#include "ServiceEndpoint.h"
#include "TempProgramFolder.h"

#include <QtTest>

class TestServiceEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
};

void TestServiceEndpoint::settings_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("namespaceHost");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("serviceNamespace");
    QTest::addColumn<QString>("pictureBase");

    QTest::newRow("defaults") << QString() << QString() << QString()
                              << "http://webservice.example.com:80/WebService/ZodidAvodService200.asmx"
                              << "http://webservice.example.com/WebService/ZodidAvodService200"
                              << "http://webservice.example.com:80/Webservice/wsktImages/";
    QTest::newRow("local") << "127.0.0.1" << "8765" << QString()
                           << "http://127.0.0.1:8765/WebService/ZodidAvodService200.asmx"
                           << "http://webservice.example.com/WebService/ZodidAvodService200"
                           << "http://127.0.0.1:8765/Webservice/wsktImages/";
    // The host here is three spaces, not empty, and the port is text: both are refused on their
    // own, while the namespace host in the same row is still taken.
    QTest::newRow("blank host, bad port") << "   " << "eighty" << "ns.example.com"
                                          << "http://webservice.example.com:80/WebService/ZodidAvodService200.asmx"
                                          << "http://ns.example.com/WebService/ZodidAvodService200"
                                          << "http://webservice.example.com:80/Webservice/wsktImages/";
    QTest::newRow("port out of range") << "h.example.com" << "70000" << QString()
                                       << "http://h.example.com:80/WebService/ZodidAvodService200.asmx"
                                       << "http://webservice.example.com/WebService/ZodidAvodService200"
                                       << "http://h.example.com:80/Webservice/wsktImages/";
}

void TestServiceEndpoint::settings()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, namespaceHost);
    QFETCH(QString, endpoint);
    QFETCH(QString, serviceNamespace);
    QFETCH(QString, pictureBase);

    TempProgramFolder folder;
    // A null column leaves its key unwritten, so the defaults row reads no setting at all; an
    // empty or blank string would instead be written and has to be judged by fromConfig.
    if (!host.isNull())
        ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyHost), host);
    if (!port.isNull())
        ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyPort), port);
    if (!namespaceHost.isNull())
        ProgramConfig::setValue(QString::fromLatin1(ServiceEndpoint::keyNamespaceHost), namespaceHost);
    // Built only after every key of the row is written, so it reads them all in one go.
    const ServiceEndpoint e = ServiceEndpoint::fromConfig();
    QCOMPARE(e.endpointUrl().toString(), endpoint);
    QCOMPARE(e.serviceNamespace(), serviceNamespace);
    QCOMPARE(e.pictureBase(), pictureBase);
}

QTEST_GUILESS_MAIN(TestServiceEndpoint)
#include "tst_serviceendpoint.moc"
