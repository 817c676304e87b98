#include "ReplyGuard.h"

namespace {

QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0);
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'g', 4);
}

} // namespace

ReplyGuard::ReplyGuard(QNetworkReply *reply, const Limits &limits)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
{
    setObjectName(QStringLiteral("ReplyGuard"));
    m_silence.setSingleShot(true);
    m_call.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { fail(Silent); });
    connect(&m_call, &QTimer::timeout, this, [this] { fail(TooLong); });
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyGuard::alive);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        alive();
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid())
            checkSize(0, announced.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        alive();
        checkSize(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_silence.stop();
        m_call.stop();
    });
    if (m_limits.silence > 0)
        m_silence.start(m_limits.silence);
    if (m_limits.call > 0)
        m_call.start(m_limits.call);
}

ReplyGuard::Breach ReplyGuard::breach() const
{
    return m_breach;
}

QString ReplyGuard::breachText() const
{
    switch (m_breach) {
    case TooLarge:
        return QStringLiteral("the reply is larger than %1 MB").arg(megabytes(m_limits.bytes));
    case Silent:
        return QStringLiteral("the server sent nothing for %1 s").arg(seconds(m_limits.silence));
    case TooLong:
        return QStringLiteral("the reply took longer than %1 s").arg(seconds(m_limits.call));
    case NoBreach:
        break;
    }
    return QString();
}

ReplyGuard *ReplyGuard::of(const QNetworkReply *reply)
{
    return reply ? reply->findChild<ReplyGuard *>(QStringLiteral("ReplyGuard"), Qt::FindDirectChildrenOnly) : nullptr;
}

ReplyGuard::Breach ReplyGuard::breachOf(const QNetworkReply *reply)
{
    const ReplyGuard *guard = of(reply);
    return guard ? guard->breach() : NoBreach;
}

void ReplyGuard::alive()
{
    if (m_limits.silence > 0 && m_reply && m_reply->isRunning())
        m_silence.start(m_limits.silence);
}

void ReplyGuard::checkSize(qint64 received, qint64 total)
{
    if (m_limits.bytes > 0 && (received > m_limits.bytes || total > m_limits.bytes))
        fail(TooLarge);
}

void ReplyGuard::fail(Breach breach)
{
    if (m_breach != NoBreach || !m_reply || !m_reply->isRunning())
        return;
    m_breach = breach;
    m_silence.stop();
    m_call.stop();
    // Finishes the reply through its usual failure path.
    m_reply->abort();
}
