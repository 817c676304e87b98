/*
 * Holds the address of the SOAP service and builds its URLs from it. fromConfig starts from the
 * config table's defaults. Only when a settings file path is known does it replace each field with
 * what ProgramConfig reads. It keeps the default scheme unless the read one is http or https, and
 * the default port unless the read one lies in 1 to 65535. origin joins scheme, host and port
 * through QUrl, and endpointUrl and pictureBase append fixed paths to that origin.
 */
#include "ServiceEndpoint.h"

#include "ProgramConfig.h"

const char *const ServiceEndpoint::keyScheme = ConfigTable::row(Config::ServiceScheme).key;
const char *const ServiceEndpoint::keyHost = ConfigTable::row(Config::ServiceHost).key;
const char *const ServiceEndpoint::keyPort = ConfigTable::row(Config::ServicePort).key;
const char *const ServiceEndpoint::keyNamespaceHost = ConfigTable::row(Config::ServiceNamespaceHost).key;
const char *const ServiceEndpoint::defaultHost = ConfigTable::row(Config::ServiceHost).defaultValue;
const int ServiceEndpoint::defaultPort = ConfigTable::row(Config::ServicePort).defaultVariant().toInt();

ServiceEndpoint::ServiceEndpoint()
    : scheme(ConfigTable::row(Config::ServiceScheme).defaultVariant().toString())
    , host(ConfigTable::row(Config::ServiceHost).defaultVariant().toString())
    , port(ConfigTable::row(Config::ServicePort).defaultVariant().toInt())
    , namespaceHost(ConfigTable::row(Config::ServiceNamespaceHost).defaultVariant().toString())
{
}

ServiceEndpoint ServiceEndpoint::fromConfig()
{
    ServiceEndpoint endpoint;
    // Without a settings file path, ProgramConfig is not asked at all and every field keeps its
    // default.
    if (ProgramConfig::filePath().isEmpty())
        return endpoint;
    // Trimmed and lower-cased first, so " HTTPS " counts as https.
    const QString scheme = ProgramConfig::text(Config::ServiceScheme).trimmed().toLower();
    // Only plain HTTP and HTTPS make sense for the service; anything else
    // would send the calls somewhere no one listens.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        endpoint.scheme = scheme;
    endpoint.host = ProgramConfig::text(Config::ServiceHost);
    const int port = ProgramConfig::integer(Config::ServicePort);
    // For example, 0 or 70000 leaves the default port in place.
    if (port > 0 && port < 65536)
        endpoint.port = port;
    endpoint.namespaceHost = ProgramConfig::text(Config::ServiceNamespaceHost);
    return endpoint;
}

QString ServiceEndpoint::servicePath()
{
    return QStringLiteral("/WebService/ZodidAvodService200.asmx");
}

QString ServiceEndpoint::serviceNamespace() const
{
    return QStringLiteral("http://") + namespaceHost + QStringLiteral("/WebService/ZodidAvodService200");
}

QString ServiceEndpoint::origin() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    return url.toString(QUrl::FullyEncoded);
}

QUrl ServiceEndpoint::endpointUrl() const
{
    return QUrl(origin() + servicePath());
}

QString ServiceEndpoint::pictureBase() const
{
    return origin() + QStringLiteral("/Webservice/wsktImages/");
}
