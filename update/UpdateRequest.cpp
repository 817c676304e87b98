/*
 * Sends one GET at a time through the shared network manager and hands each reply to a ReplyGuard,
 * which enforces the size, silence and total-time bounds. Callers drain bytes with take() on
 * readyRead, then on the queued finished() read failed(), status() and failureText(). The only
 * state is m_reply. send() always releases any earlier reply first, so signals of an old reply
 * never reach this object.
 */
#include "UpdateRequest.h"

#include "UpdateLimits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

const QString silentServerText = QStringLiteral("服务器长时间没有响应");
const QString tooLongText = QStringLiteral("服务器响应时间过长");
const QString tooLargeText = QStringLiteral("文件超过了允许的大小");
const QString unrequestedText = QStringLiteral("服务器发送了未经请求的压缩数据");

} // namespace

UpdateRequest::UpdateRequest(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

UpdateRequest::~UpdateRequest()
{
    release();
}

void UpdateRequest::send(const QUrl &url, qint64 sizeLimit, int callTimeout)
{
    release();
    QNetworkRequest request(url);
    ReplyGuard::prepare(request);
    m_reply = m_manager->get(request);
    // The read buffer is capped so that the guard can check each chunk against the size limit as
    // it arrives.
    m_reply->setReadBufferSize(ReplyGuard::streamBufferBytes);
    // In automatic mode nobody sees the window: a server that never answers,
    // never ends or never stops must not keep the updater running.
    new ReplyGuard(m_reply, {sizeLimit, UpdateLimits::silenceTimeout(), callTimeout});
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateRequest::readyRead);
    // The finished slot runs queued, so by then the reply may be deleted or replaced. The QPointer
    // and the comparison let only the current reply emit finished().
    const QPointer<QNetworkReply> sent(m_reply);
    connect(
        m_reply, &QNetworkReply::finished, this,
        [this, sent] {
            if (sent && sent == m_reply)
                emit finished();
        },
        Qt::QueuedConnection);
}

bool UpdateRequest::isOut() const
{
    return m_reply != nullptr;
}

bool UpdateRequest::take(QByteArray *data)
{
    data->clear();
    if (!m_reply)
        return false;
    // Past its limit the read fails the request, which may have been let go
    // of by the time it returns.
    QNetworkReply *const current = m_reply;
    *data = ReplyGuard::take(current);
    // False when the guard's take() released this reply, or closed it at a limit, during the call.
    return m_reply == current && current->isOpen();
}

bool UpdateRequest::failed() const
{
    return m_reply && (m_reply->error() != QNetworkReply::NoError || breach() != ReplyGuard::NoBreach);
}

ReplyGuard::Breach UpdateRequest::breach() const
{
    return ReplyGuard::breachOf(m_reply);
}

QString UpdateRequest::failureText() const
{
    switch (breach()) {
    case ReplyGuard::Silent:
        return silentServerText;
    case ReplyGuard::TooLong:
        return tooLongText;
    case ReplyGuard::TooLarge:
        return tooLargeText;
    case ReplyGuard::Unrequested:
        return unrequestedText;
    case ReplyGuard::NoBreach:
        break;
    }
    // With no breach, the network's own error text is returned. It is empty when no request is
    // out.
    return m_reply ? m_reply->errorString() : QString();
}

int UpdateRequest::status() const
{
    const QVariant status = m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    return status.isValid() ? status.toInt() : 0;
}

qint64 UpdateRequest::announcedLength() const
{
    const QVariant announced = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    return announced.isValid() ? announced.toLongLong() : -1;
}

void UpdateRequest::release()
{
    if (!m_reply)
        return;
    QNetworkReply *const released = m_reply;
    // m_reply is cleared and the connections are cut before abort(), because abort() finishes the
    // reply. A finished() that arrives later then no longer matches m_reply.
    m_reply = nullptr;
    released->disconnect(this);
    if (released->isRunning())
        released->abort();
    released->deleteLater();
}

void UpdateRequest::giveUp()
{
    release();
    // Dropping cached connections keeps a kept-alive connection to that server from serving the
    // next request.
    m_manager->clearConnectionCache();
}
