#include "ServiceEndpoint.h"

#include "ProgramConfig.h"

const char *const ServiceEndpoint::keyScheme = "WEBSERVICE/Scheme";
const char *const ServiceEndpoint::keyHost = "WEBSERVICE/Host";
const char *const ServiceEndpoint::keyPort = "WEBSERVICE/Port";
const char *const ServiceEndpoint::keyNamespaceHost = "WEBSERVICE/NamespaceHost";
const char *const ServiceEndpoint::defaultHost = "webservice.example.com";
const int ServiceEndpoint::defaultPort = 80;

namespace {

QString textSetting(const char *key, const QString &fallback)
{
    const QString value = ProgramConfig::value(QString::fromLatin1(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

ServiceEndpoint::ServiceEndpoint()
    : scheme(QStringLiteral("http"))
    , host(QString::fromLatin1(defaultHost))
    , port(defaultPort)
    , namespaceHost(QString::fromLatin1(defaultHost))
{
}

ServiceEndpoint ServiceEndpoint::fromConfig()
{
    ServiceEndpoint endpoint;
    if (ProgramConfig::filePath().isEmpty())
        return endpoint;
    const QString scheme = textSetting(keyScheme, endpoint.scheme).toLower();
    // Only plain HTTP and HTTPS make sense for the service; anything else
    // would send the calls somewhere no one listens.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        endpoint.scheme = scheme;
    endpoint.host = textSetting(keyHost, endpoint.host);
    bool ok = false;
    const int port = textSetting(keyPort, QString()).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        endpoint.port = port;
    endpoint.namespaceHost = textSetting(keyNamespaceHost, endpoint.namespaceHost);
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
