#include "SoapHttp.h"

#include "AppConst.h"
#include "ServiceEndpoint.h"
#include "SoapXmlDocument.h"

#include <KDSoapClient/KDSoapClientInterface.h>
#include <KDSoapClient/KDSoapPendingCallWatcher.h>
#include <KDSoapClient/KDSoapValue.h>

#include <QNetworkProxy>
#include <QPointer>
#include <QUrl>

namespace {

QString faultText(const KDSoapMessage &fault)
{
    const QString code = fault.childValues().child(QStringLiteral("faultcode")).value().toString();
    const QString text = fault.childValues().child(QStringLiteral("faultstring")).value().toString();
    // KDSoap reports failures of the connection itself as faults whose code
    // is the network error number; a service's own faults carry a qualified
    // name such as "soap:Server".
    bool numeric = false;
    code.toInt(&numeric);
    if (numeric)
        return QStringLiteral("Network transport error (%1): %2").arg(code, text);
    return text;
}

} // namespace

SoapHttp::SoapHttp(QObject *parent)
    : QObject(parent)
{
    const ServiceEndpoint endpoint = ServiceEndpoint::fromConfig();
    m_scheme = endpoint.scheme;
    setup(endpoint.host, endpoint.port, endpoint.serviceNamespace(), ServiceEndpoint::servicePath());
}

SoapHttp::~SoapHttp() = default;

void SoapHttp::setup(const QString &host, int port, const QString &serviceNamespace, const QString &path)
{
    this->host = host;
    this->port = port;
    this->serviceNamespace = serviceNamespace;
    this->path = path;

    delete m_watcher;
    m_watcher = nullptr;
    m_hasResponse = false;

    QUrl url;
    url.setScheme(m_scheme.isEmpty() ? QStringLiteral("http") : m_scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(path);
    m_client = std::make_unique<KDSoapClientInterface>(url.toString(QUrl::FullyEncoded), serviceNamespace);
    m_client->setSoapVersion(KDSoapClientInterface::SOAP1_1);
    m_client->setStyle(KDSoapClientInterface::RPCStyle);
}

QNetworkProxy SoapHttp::proxyFromConfig()
{
    if (AppConst::configValue(Config::ProxyEnable).toInt() != 1)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy);
    proxy.setHostName(AppConst::configValue(Config::ProxyHost).toString());
    proxy.setPort(static_cast<quint16>(AppConst::configValue(Config::ProxyPort).toInt()));
    const QString user = AppConst::configValue(Config::ProxyUser).toString();
    if (!user.isEmpty())
        proxy.setUser(user);
    const QString password = AppConst::configValue(Config::ProxyPassword).toString();
    if (!password.isEmpty())
        proxy.setPassword(password);
    return proxy;
}

void SoapHttp::sendRequest(const QString &operation, const QMap<QString, QString> &arguments)
{
    KDSoapMessage message;
    message.setUse(KDSoapMessage::LiteralUse);
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        KDSoapValue value(it.key(), scrambler.encodeWithKey(it.value()));
        value.setNamespaceUri(serviceNamespace);
        value.setQualified(true);
        message.childValues().append(value);
    }

    m_client->setProxy(proxyFromConfig());

    // One call at a time: a call still out is forgotten, its answer dropped.
    delete m_watcher;
    m_hasResponse = false;
    m_watcher = new KDSoapPendingCallWatcher(
        m_client->asyncCall(operation, message, serviceNamespace + QLatin1Char('/') + operation), this);
    connect(m_watcher, &KDSoapPendingCallWatcher::finished, this, &SoapHttp::callFinished);
    emit signalStartRequest();
}

void SoapHttp::callFinished(KDSoapPendingCallWatcher *watcher)
{
    if (watcher != m_watcher)
        return;
    m_response = watcher->returnMessage();
    m_hasResponse = true;
    watcher->deleteLater();
    m_watcher = nullptr;
    // The receivers run modal loops; let KDSoap leave its callback first.
    QMetaObject::invokeMethod(this, &SoapHttp::getSoapResponse, Qt::QueuedConnection);
}

void SoapHttp::getSoapResponse()
{
    if (!m_hasResponse)
        return;
    const KDSoapMessage response = m_response;
    m_response = KDSoapMessage();
    m_hasResponse = false;

    if (response.isFault()) {
        emit signalFault(faultText(response));
        return;
    }
    if (response.childValues().isEmpty()) {
        emit signalFault(QStringLiteral("Invalid return value"));
        return;
    }
    const QString text = response.childValues().first().value().toString();
    std::unique_ptr<SoapXmlDocument> document(new SoapXmlDocument(scrambler.decodeWithKey(text)));
    emit signalSoapResponse(document.get());
}
