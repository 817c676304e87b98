#include "SoapHttp.h"

#include "AppConst.h"
#include "ReplyGuard.h"
#include "ServerText.h"
#include "ServiceEndpoint.h"
#include "SoapReplyReader.h"
#include "SoapXmlDocument.h"
#include "Workers.h"

#include <KDSoapClient/KDSoapValue.h>

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// A first login's courseware package (300 articles, 1,500 questions) is
// about 2 MB of envelope, and the largest package the service is tried with
// (5,001 articles) some 30 MB; the limit leaves twice that.
const qint64 defaultReplySize = qint64(64) * 1024 * 1024;
// Five minutes: the largest package at 1 Mbit/s.
const int defaultCallMilliseconds = 5 * 60 * 1000;
const int defaultSilenceMilliseconds = 60 * 1000;

int silenceMilliseconds = defaultSilenceMilliseconds;
int callMilliseconds = defaultCallMilliseconds;
qint64 replySizeBytes = defaultReplySize;

// The most of a reply read in one step of the event loop: dense markup
// costs the reader up to 150 ms a megabyte, so 64 KB take it some 10 ms,
// well inside a frame even on a busy machine.
const qint64 sliceBytes = 64 * 1024;

const QString envelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

} // namespace

SoapHttp::SoapHttp(QObject *parent)
    : QObject(parent)
{
    // A timer, not a queued call: Qt's event loop runs timers only when no
    // posted event waits once one has fired, so a chain of queued slices
    // would hold the window's own timers back for every other slice.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &SoapHttp::readReply);
    const ServiceEndpoint endpoint = ServiceEndpoint::fromConfig();
    m_scheme = endpoint.scheme;
    setup(endpoint.host, endpoint.port, endpoint.serviceNamespace(), ServiceEndpoint::servicePath());
}

SoapHttp::~SoapHttp()
{
    dropCall();
}

void SoapHttp::setup(const QString &host, int port, const QString &serviceNamespace, const QString &path)
{
    this->host = host;
    this->port = port;
    this->serviceNamespace = serviceNamespace;
    this->path = path;

    dropCall();
    m_hasResponse = false;
    m_replyReader.reset();

    m_url = QUrl();
    m_url.setScheme(m_scheme.isEmpty() ? QStringLiteral("http") : m_scheme);
    m_url.setHost(host);
    m_url.setPort(port);
    m_url.setPath(path);
}

void SoapHttp::setDataSetForm(const SoapXmlDocument::DataSetForm &form)
{
    m_dataSetForm = form;
}

int SoapHttp::silenceTimeout()
{
    return silenceMilliseconds;
}

void SoapHttp::setSilenceTimeout(int milliseconds)
{
    silenceMilliseconds = milliseconds > 0 ? milliseconds : defaultSilenceMilliseconds;
}

void SoapHttp::setCallTimeout(int milliseconds)
{
    callMilliseconds = milliseconds > 0 ? milliseconds : defaultCallMilliseconds;
}

void SoapHttp::setReplySizeLimit(qint64 bytes)
{
    replySizeBytes = bytes > 0 ? bytes : defaultReplySize;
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

QByteArray SoapHttp::envelope(const QString &operation, const QMap<QString, QString> &arguments) const
{
    // SOAP 1.1, RPC style, literal: the call's element in the service
    // namespace, one child per argument.
    KDSoapValue call(operation, QVariant());
    call.setNamespaceUri(serviceNamespace);
    call.setQualified(true);
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        KDSoapValue value(it.key(), scrambler.encodeWithKey(it.value()));
        value.setNamespaceUri(serviceNamespace);
        value.setQualified(true);
        call.childValues().append(value);
    }
    QByteArray element = call.toXml(KDSoapValue::LiteralUse, serviceNamespace);
    // KDSoap writes the element as a document of its own.
    if (element.startsWith("<?xml")) {
        const int end = element.indexOf("?>");
        if (end >= 0)
            element.remove(0, end + 2);
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + envelopeNamespace.toUtf8()
        + "\"><soap:Body>" + element + "</soap:Body></soap:Envelope>";
}

void SoapHttp::dropCall()
{
    // A result still being read goes unused; the worker ends on its own.
    m_reading.reset();
    m_nextSlice.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void SoapHttp::sendRequest(const QString &operation, const QMap<QString, QString> &arguments)
{
    // One call at a time: a call still out is forgotten, its answer dropped.
    dropCall();
    m_hasResponse = false;
    m_replyEnded = false;
    m_replyReader = std::make_unique<SoapReplyReader>();
    m_transportError = QNetworkReply::NoError;
    m_transportErrorText.clear();

    m_manager.setProxy(proxyFromConfig());
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml;charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + (serviceNamespace + QLatin1Char('/') + operation).toUtf8() + '"');
    ReplyGuard::prepare(request);
    m_reply = m_manager.post(request, envelope(operation, arguments));
    m_reply->setReadBufferSize(ReplyGuard::streamBufferBytes);
    new ReplyGuard(m_reply, {replySizeBytes, silenceMilliseconds, callMilliseconds});
    // The envelope is read as it arrives, never held whole.
    connect(m_reply, &QNetworkReply::readyRead, this, &SoapHttp::readReply);
    connect(m_reply, &QNetworkReply::finished, this, &SoapHttp::callFinished);
    emit signalStartRequest();
}

void SoapHttp::readReply()
{
    if (!m_reply || !m_replyReader || !m_reply->isOpen())
        return;
    // Counted as it is taken: the guard's size check alone sees the
    // progress only every 100 ms. A piece past the limit aborts the reply,
    // whose end (callFinished) then tells the breach.
    // Taken a slice at a time, the event loop running between slices: Qt
    // may have buffered megabytes by the time the first readyRead comes, and
    // dense markup takes the reader some 100 to 150 ms a megabyte, which the
    // window must not wait for.
    const QByteArray piece = ReplyGuard::take(m_reply, sliceBytes);
    if (!m_reply || !m_replyReader)
        return;
    if (ReplyGuard::breachOf(m_reply) != ReplyGuard::NoBreach) {
        // A reply still running ends through its abort; one that had ended
        // already ends here.
        if (m_replyEnded)
            callFinished();
        return;
    }
    m_replyReader->addData(piece);
    if (!m_replyReader->refused()) {
        if (m_reply->bytesAvailable() > 0) {
            if (!m_nextSlice.isActive())
                m_nextSlice.start();
        } else if (m_replyEnded) {
            callFinished();
        }
        return;
    }
    // Nothing after a refused piece would be read: the call ends here, not
    // when the server stops sending.
    dropCall();
    m_replyReader->finish();
    m_hasResponse = true;
    QMetaObject::invokeMethod(this, &SoapHttp::getSoapResponse, Qt::QueuedConnection);
}

void SoapHttp::callFinished()
{
    if (!m_reply)
        return;
    // The rest is read in slices first, as any other part of the reply.
    if (ReplyGuard::breachOf(m_reply) == ReplyGuard::NoBreach && m_reply->isOpen()
        && m_reply->bytesAvailable() > 0) {
        m_replyEnded = true;
        readReply();
        return;
    }
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_replyEnded = false;
    disconnect(reply, nullptr, this, nullptr);
    const ReplyGuard::Breach breach = ReplyGuard::breachOf(reply);
    if (breach != ReplyGuard::NoBreach) {
        switch (breach) {
        case ReplyGuard::TooLarge:
            m_transportError = QNetworkReply::UnknownContentError;
            break;
        case ReplyGuard::Unrequested:
            m_transportError = QNetworkReply::ProtocolFailure;
            break;
        default:
            m_transportError = QNetworkReply::TimeoutError;
            break;
        }
        m_transportErrorText = ReplyGuard::of(reply)->breachText();
        // Nothing of a reply past its limits is used: the empty reader
        // leaves the transport failure to be told.
        m_replyReader = std::make_unique<SoapReplyReader>();
    } else {
        if (reply->error() != QNetworkReply::NoError) {
            m_transportError = reply->error();
            m_transportErrorText = reply->errorString();
        }
    }
    m_replyReader->finish();
    reply->deleteLater();
    m_hasResponse = true;
    // The receivers run modal loops; let the network reply finish first.
    QMetaObject::invokeMethod(this, &SoapHttp::getSoapResponse, Qt::QueuedConnection);
}

void SoapHttp::emitUnreadable(const QString &reason)
{
    std::unique_ptr<SoapXmlDocument> document(new SoapXmlDocument(QString()));
    document->tip = ServerText::forBox(reason);
    emit signalSoapResponse(document.get());
}

void SoapHttp::emitFault(const QString &fault)
{
    emit signalFault(ServerText::forBox(fault));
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
    const SoapReplyReader::Outcome outcome = reader->outcome();
    if (outcome == SoapReplyReader::Fault) {
        emitFault(reader->faultString());
        return;
    }
    if (m_transportError != QNetworkReply::NoError) {
        emitFault(QStringLiteral("Network transport error (%1): %2").arg(int(m_transportError)).arg(m_transportErrorText));
        return;
    }
    if (outcome == SoapReplyReader::Unreadable) {
        emitUnreadable(reader->error());
        return;
    }
    if (outcome == SoapReplyReader::NoResult) {
        emitFault(QStringLiteral("Invalid return value"));
        return;
    }
    // A courseware package runs to tens of megabytes in each form: every
    // form goes as soon as the next one is made. The worker owns all it
    // reads: nothing of the client is touched there.
    auto result = std::make_shared<QByteArray>(reader->takeResult());
    reader.reset();
    const TextScrambler decoder = scrambler;
    const SoapXmlDocument::DataSetForm form = m_dataSetForm;
    m_reading = std::make_unique<QFutureWatcher<SoapXmlDocument::Contents>>();
    connect(m_reading.get(), &QFutureWatcherBase::finished, this, &SoapHttp::documentRead);
    m_reading->setFuture(Workers::run([result, decoder, form] {
        QString xml = decoder.decodeWithKeyLatin1(std::move(*result));
        // The program ends: nobody will read the document.
        if (Workers::stopping())
            return SoapXmlDocument::Contents();
        SoapXmlDocument::Contents contents = SoapXmlDocument::read(xml, form);
        xml = QString();
        contents.tip = ServerText::forBox(contents.tip);
        return contents;
    }));
}

void SoapHttp::documentRead()
{
    if (!m_reading)
        return;
    QFutureWatcher<SoapXmlDocument::Contents> *watcher = m_reading.release();
    std::unique_ptr<SoapXmlDocument> document(new SoapXmlDocument(watcher->result()));
    // The future would hold the result as long as the watcher lives.
    watcher->disconnect(this);
    watcher->setFuture(QFuture<SoapXmlDocument::Contents>());
    watcher->deleteLater();
    emit signalSoapResponse(document.get());
}
