#include "SoapHttp.h"

#include "AppConst.h"
#include "ServiceEndpoint.h"
#include "SoapReplyReader.h"
#include "SoapXmlDocument.h"

#include <KDSoapClient/KDSoapClientInterface.h>
#include <KDSoapClient/KDSoapPendingCallWatcher.h>
#include <KDSoapClient/KDSoapValue.h>

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

int silenceMilliseconds = 60 * 1000;

} // namespace

SoapHttp::SoapHttp(QObject *parent)
    : QObject(parent)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // Aborting finishes the call through KDSoap as a failure.
        m_silent = true;
        m_reply->abort();
    });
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
    m_replyReader.reset();

    QUrl url;
    url.setScheme(m_scheme.isEmpty() ? QStringLiteral("http") : m_scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(path);
    m_client = std::make_unique<KDSoapClientInterface>(url.toString(QUrl::FullyEncoded), serviceNamespace);
    m_client->setSoapVersion(KDSoapClientInterface::SOAP1_1);
    m_client->setStyle(KDSoapClientInterface::RPCStyle);
    m_silence.stop();
    // KDSoap offers no access to its network manager, but the manager owns
    // the cookie jar it makes.
    m_manager = qobject_cast<QNetworkAccessManager *>(m_client->cookieJar()->parent());
    if (!m_manager) {
        // Without the manager only a limit on the whole call is left.
        m_client->setTimeout(silenceMilliseconds);
    }
}

void SoapHttp::setDataSetForm(SoapXmlDocument::DataSetForm form)
{
    m_dataSetForm = form;
}

int SoapHttp::silenceTimeout()
{
    return silenceMilliseconds;
}

void SoapHttp::setSilenceTimeout(int milliseconds)
{
    silenceMilliseconds = milliseconds;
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
    if (m_reply)
        disconnect(m_reply, nullptr, this, nullptr);
    delete m_watcher;
    m_hasResponse = false;
    m_reply = nullptr;
    m_silent = false;
    m_replyReader = std::make_unique<SoapReplyReader>();
    m_transportError = QNetworkReply::NoError;
    m_transportErrorText.clear();
    QList<QNetworkReply *> earlier;
    if (m_manager)
        earlier = m_manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
    m_watcher = new KDSoapPendingCallWatcher(
        m_client->asyncCall(operation, message, serviceNamespace + QLatin1Char('/') + operation), this);
    if (m_manager) {
        for (QNetworkReply *reply : m_manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!earlier.contains(reply))
                m_reply = reply;
        }
    }
    if (m_reply) {
        // Silence is measured from the last sign of life: a byte of the
        // request sent, the headers or a byte of the answer received.
        const auto alive = [this] { m_silence.start(silenceMilliseconds); };
        connect(m_reply, &QNetworkReply::uploadProgress, &m_silence, alive);
        connect(m_reply, &QNetworkReply::metaDataChanged, &m_silence, alive);
        connect(m_reply, &QNetworkReply::downloadProgress, &m_silence, alive);
        m_silence.start(silenceMilliseconds);
        // The envelope is read here as it arrives, never by KDSoap, which
        // would hold it whole, then as text, then as its values at once.
        connect(m_reply, &QNetworkReply::readyRead, this, &SoapHttp::readReply);
    } else {
        m_transportError = QNetworkReply::UnknownNetworkError;
        m_transportErrorText = QStringLiteral("the reply cannot be read");
    }
    connect(m_watcher, &KDSoapPendingCallWatcher::finished, this, &SoapHttp::callFinished);
    emit signalStartRequest();
}

void SoapHttp::readReply()
{
    if (m_reply && m_replyReader && m_reply->isOpen())
        m_replyReader->addData(m_reply->readAll());
}

void SoapHttp::callFinished(KDSoapPendingCallWatcher *watcher)
{
    if (watcher != m_watcher)
        return;
    m_silence.stop();
    if (m_reply) {
        readReply();
        disconnect(m_reply, nullptr, this, nullptr);
        if (m_reply->error() != QNetworkReply::NoError) {
            m_transportError = m_reply->error();
            m_transportErrorText = m_reply->errorString();
        }
    }
    m_replyReader->finish();
    m_reply = nullptr;
    m_hasResponse = true;
    watcher->deleteLater();
    m_watcher = nullptr;
    // The receivers run modal loops; let KDSoap leave its callback first.
    QMetaObject::invokeMethod(this, &SoapHttp::getSoapResponse, Qt::QueuedConnection);
}

void SoapHttp::emitUnreadable(const QString &reason)
{
    std::unique_ptr<SoapXmlDocument> document(new SoapXmlDocument(QString()));
    document->tip = reason;
    emit signalSoapResponse(document.get());
}

void SoapHttp::getSoapResponse()
{
    if (!m_hasResponse || !m_replyReader)
        return;
    m_hasResponse = false;
    std::unique_ptr<SoapReplyReader> reader = std::move(m_replyReader);

    // A refused envelope counts whatever the transport said: its nesting is
    // the server's answer.
    if (reader->refused()) {
        emitUnreadable(reader->error());
        return;
    }
    if (m_silent) {
        m_silent = false;
        emit signalFault(QStringLiteral("Network transport error (%1): the server sent nothing for %2 s")
                             .arg(int(QNetworkReply::TimeoutError))
                             .arg(silenceMilliseconds / 1000.0));
        return;
    }
    const SoapReplyReader::Outcome outcome = reader->outcome();
    if (outcome == SoapReplyReader::Fault) {
        emit signalFault(reader->faultString());
        return;
    }
    if (m_transportError != QNetworkReply::NoError) {
        emit signalFault(QStringLiteral("Network transport error (%1): %2").arg(int(m_transportError)).arg(m_transportErrorText));
        return;
    }
    if (outcome == SoapReplyReader::Unreadable) {
        emitUnreadable(reader->error());
        return;
    }
    if (outcome == SoapReplyReader::NoResult) {
        emit signalFault(QStringLiteral("Invalid return value"));
        return;
    }
    // A courseware package runs to tens of megabytes in each form: every
    // form goes as soon as the next one is made.
    QByteArray result = reader->takeResult();
    reader.reset();
    QString xml = scrambler.decodeWithKeyLatin1(std::move(result));
    std::unique_ptr<SoapXmlDocument> document(new SoapXmlDocument(xml, m_dataSetForm));
    xml = QString();
    emit signalSoapResponse(document.get());
}
