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

// A server's header shown in an error text: printable ASCII, cut short.
QString shownHeader(const QByteArray &value)
{
    QString shown;
    for (const char c : value.left(40)) {
        if (c >= 0x20 && c < 0x7F)
            shown += QLatin1Char(c);
    }
    return shown;
}

} // namespace

const qint64 ReplyGuard::streamBufferBytes = 256 * 1024;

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
        m_headersArrived = true;
        alive();
        checkEncoding();
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid())
            checkSize(0, announced.toLongLong());
    });
    // A reader that keeps the body until the end holds all that waits
    // unread; the progress signal comes too late for it.
    connect(reply, &QNetworkReply::readyRead, this, [this] { checkSize(m_taken + m_reply->bytesAvailable(), -1); });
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
        // Qt shows no byte of the headers until the last: headers that
        // trickle meet the same limit as a server that sends nothing.
        if (!m_headersArrived)
            return QStringLiteral("the server's headers did not arrive whole within %1 s").arg(seconds(m_limits.silence));
        return QStringLiteral("the server sent nothing for %1 s").arg(seconds(m_limits.silence));
    case TooLong:
        return QStringLiteral("the reply took longer than %1 s").arg(seconds(m_limits.call));
    case Unrequested:
        return QStringLiteral("the server sent its reply compressed (Content-Encoding: %1), which was not asked for")
            .arg(m_encoding);
    case NoBreach:
        break;
    }
    return QString();
}

void ReplyGuard::prepare(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "identity");
}

QByteArray ReplyGuard::take(QNetworkReply *reply, qint64 most)
{
    if (!reply || !reply->isOpen())
        return QByteArray();
    ReplyGuard *guard = of(reply);
    if (guard)
        return guard->takeCounted(most);
    return most > 0 ? reply->read(most) : reply->readAll();
}

QByteArray ReplyGuard::takeCounted(qint64 most)
{
    if (m_breach != NoBreach)
        return QByteArray();
    qint64 available = m_reply->bytesAvailable();
    if (most > 0)
        available = qMin(available, most);
    if (m_limits.bytes <= 0 || m_taken + available <= m_limits.bytes) {
        const QByteArray data = m_reply->read(available);
        m_taken += data.size();
        return data;
    }
    const QByteArray data = m_reply->read(m_limits.bytes - m_taken);
    m_taken += data.size();
    fail(TooLarge);
    return data;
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

void ReplyGuard::checkEncoding()
{
    // Only the form asked for; "identity" is the body as it is.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed();
    if (encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0)
        return;
    m_encoding = shownHeader(encoding);
    fail(Unrequested);
}

void ReplyGuard::fail(Breach breach)
{
    // A reply that finished already keeps its breach all the same: take()
    // meets the limit in the last bytes after the end.
    if (m_breach != NoBreach || !m_reply)
        return;
    m_breach = breach;
    m_silence.stop();
    m_call.stop();
    // Finishes the reply through its usual failure path.
    if (m_reply->isRunning())
        m_reply->abort();
}
