#pragma once

#include <QString>
#include <QUrl>

// Where the web service lives: scheme, host and port of the SOAP endpoint,
// the host part of its namespace URI, and the addresses derived from them.
// Read from "config.ini" ("WEBSERVICE/*"); a blank or unusable value falls
// back to its default. Shared by the trainer and the local stand-in service.
class ServiceEndpoint
{
public:
    // The values of "config.ini" (ProgramConfig must be loaded), or the
    // defaults when it is not.
    static ServiceEndpoint fromConfig();
    // The defaults alone.
    ServiceEndpoint();

    QString scheme;
    QString host;
    int port;
    QString namespaceHost;

    // "/WebService/ZodidAvodService200.asmx": every SOAP call is posted here.
    static QString servicePath();
    // "http://" + namespaceHost + "/WebService/ZodidAvodService200": the
    // namespace of every operation and argument, and the stem of the action.
    QString serviceNamespace() const;
    // scheme://host:port + servicePath().
    QUrl endpointUrl() const;
    // scheme://host:port + "/Webservice/wsktImages/" (lower-case "s", as the
    // server spells the picture folder).
    QString pictureBase() const;

    static const char *const keyScheme;
    static const char *const keyHost;
    static const char *const keyPort;
    static const char *const keyNamespaceHost;
    static const char *const defaultHost;
    static const int defaultPort;

private:
    QString origin() const;
};
