#include "WebServiceServer.h"

#include "ServedFile.h"
#include "ServiceConnection.h"
#include "ServiceEndpoint.h"
#include "SoapCallReader.h"
#include "ServiceUpdateList.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray httpHead(int status, const QByteArray &reason, const QByteArray &contentType, qint64 length)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &contentType, const QByteArray &body)
{
    return httpHead(status, reason, contentType, body.size()) + body;
}

QByteArray notFound()
{
    return httpResponse(404, "Not Found", "text/html; charset=utf-8",
                        "<html><body><h1>404</h1><p>Not Found</p></body></html>");
}

QByteArray soapFault(const QString &code, const QString &text)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<soap:Body><soap:Fault><faultcode>" + xmlText(code) + "</faultcode><faultstring>"
                          + xmlText(text) + "</faultstring><detail /></soap:Fault></soap:Body></soap:Envelope>";
    return httpResponse(500, "Internal Server Error", "text/xml; charset=utf-8", body);
}

// The head here, the file sent from the disk as the client takes it.
WebServiceServer::Answer fileResponse(const QString &path, const QByteArray &contentType)
{
    struct stat info = {};
    ServedFile::Kind kind;
    const int descriptor = ServedFile::open(path, &info, &kind);
    if (kind == ServedFile::Kind::Other)
        return httpResponse(403, "Forbidden", "text/plain; charset=utf-8", "403 Forbidden: not a regular file");
    auto file = std::make_shared<QFile>();
    if (descriptor < 0 || !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        return notFound();
    }
    WebServiceServer::Answer answer(httpHead(200, "OK", contentType, info.st_size));
    answer.file = std::move(file);
    answer.fileSize = info.st_size;
    return answer;
}

// What HEAD answers of a GET's answer.
QByteArray headOf(QByteArray reply)
{
    const int end = reply.indexOf("\r\n\r\n");
    if (end >= 0)
        reply.truncate(end + 4);
    return reply;
}

QByteArray typeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    return "application/octet-stream";
}

} // namespace

WebServiceServer::WebServiceServer(const QString &dataDir, QObject *parent)
    : QTcpServer(parent)
    , m_store(dataDir)
    , m_updateList(std::make_unique<ServiceUpdateList>(m_store.path(QStringLiteral("update"))))
    , m_namespace(ServiceEndpoint().serviceNamespace())
{
    // While clients wait: a connection may have come to move too slowly.
    m_seating = new QTimer(this);
    m_seating->setInterval(250);
    connect(m_seating, &QTimer::timeout, this, &WebServiceServer::seatWaiting);
}

WebServiceServer::~WebServiceServer()
{
    // The connections still open answer nothing more: they go before the
    // store and the operations they would call.
    delete m_accepting;
    m_accepting = nullptr;
    close();
    for (const Waiting &waiting : qAsConst(m_waiting))
        ::close(int(waiting.descriptor));
    m_waiting.clear();
    qDeleteAll(findChildren<ServiceConnection *>(QString(), Qt::FindDirectChildrenOnly));
}

// Accepted here, not by QTcpServer, so that accepting stops while
// maxWaiting clients wait: the rest wait in the system's queue.
void WebServiceServer::incomingConnection(qintptr descriptor)
{
    ::close(int(descriptor));
}

void WebServiceServer::acceptWaiting()
{
    // Closed (QTcpServer::close): its descriptor is no longer ours.
    if (!isListening()) {
        m_accepting->setEnabled(false);
        return;
    }
    while (m_waiting.size() < maxWaiting) {
        const int descriptor = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            // Out of files, say: tried again as places free.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                m_accepting->setEnabled(false);
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        sockaddr_storage address = {};
        socklen_t size = sizeof address;
        if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
            ::close(descriptor);
            continue;
        }
        m_waiting.append({descriptor, QHostAddress(reinterpret_cast<sockaddr *>(&address)).toString()});
    }
    if (m_waiting.size() >= maxWaiting)
        m_accepting->setEnabled(false);
    seatWaiting();
}

void WebServiceServer::seatWaiting()
{
    m_seatingScheduled = false;
    for (int i = 0; i < m_waiting.size();) {
        const Waiting waiting = m_waiting.at(i);
        if (!placeFor(waiting.peer)) {
            ++i;
            continue;
        }
        m_waiting.removeAt(i);
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(waiting.descriptor)) {
            ::close(int(waiting.descriptor));
            delete socket;
            continue;
        }
        const QString peer = waiting.peer;
        ++m_connections;
        ++m_perPeer[peer];
        auto *connection = new ServiceConnection(socket, this, {m_idleLimitMs, m_requestLimitMs, m_answerLimitMs, m_lingerLimitMs}, this);
        m_open.append(connection);
        connect(connection, &QObject::destroyed, this, [this, peer, connection] {
            m_open.removeOne(connection);
            const auto accounted = m_accounted.constFind(connection);
            if (accounted != m_accounted.constEnd()) {
                m_inputAccounted -= accounted->input;
                m_outputAccounted -= accounted->output;
                m_accounted.erase(accounted);
            }
            --m_connections;
            if (--m_perPeer[peer] <= 0)
                m_perPeer.remove(peer);
            scheduleSeating();
        });
    }
    if (m_waiting.isEmpty())
        m_seating->stop();
    else if (!m_seating->isActive())
        m_seating->start();
    if (m_accepting && isListening() && m_waiting.size() < maxWaiting && !m_accepting->isEnabled()) {
        m_accepting->setEnabled(true);
        // What came while it was off is taken now, not at the next newcomer.
        scheduleSeating();
    }
}

// Later, never from inside a connection's own code or a deletion.
void WebServiceServer::scheduleSeating()
{
    if (m_seatingScheduled)
        return;
    m_seatingScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_accepting && m_accepting->isEnabled())
            acceptWaiting();
        else
            seatWaiting();
    }, Qt::QueuedConnection);
}

void WebServiceServer::placeMayBeFree()
{
    if (!m_waiting.isEmpty())
        scheduleSeating();
}

bool WebServiceServer::placeFor(const QString &peer)
{
    if (m_perPeer.value(peer) >= m_maxPerPeer) {
        ServiceConnection *away = giver(peer);
        if (!away)
            return false;
        // Deleted here, not later: its place counts as free at once. No
        // connection is inside its own code while another one is seated.
        away->giveWay();
        delete away;
    }
    if (m_connections >= m_maxConnections) {
        ServiceConnection *away = giver(QString());
        if (!away)
            return false;
        away->giveWay();
        delete away;
    }
    return true;
}

// Of peer's connections (of all, for a null peer): the one closing, else
// the one with nothing in progress, idle longest, else the one moving
// slowest of all; of all, the address holding the most gives way first.
ServiceConnection *WebServiceServer::giver(const QString &peer) const
{
    const qint64 at = ServiceConnection::now();
    ServiceConnection *best = nullptr;
    int bestRank = 0;
    int bestHeld = 0;
    for (ServiceConnection *connection : m_open) {
        if (!peer.isNull() && connection->peer() != peer)
            continue;
        const int rank = connection->giveWayRank(at);
        if (rank < 0)
            continue;
        const int held = peer.isNull() ? m_perPeer.value(connection->peer()) : 0;
        if (!best || rank < bestRank || (rank == bestRank && held > bestHeld)
            || (rank == bestRank && held == bestHeld && connection->since() < best->since())) {
            best = connection;
            bestRank = rank;
            bestHeld = held;
        }
    }
    return best;
}

bool WebServiceServer::wanted(const ServiceConnection *connection)
{
    if (m_waiting.isEmpty())
        return false;
    // A connection that gives way without a turn is there: the clients
    // waiting get its place, not this one's.
    const bool full = m_perPeer.value(connection->peer()) >= m_maxPerPeer;
    if ((full && giver(connection->peer())) || (!full && giver(QString()))) {
        scheduleSeating();
        return false;
    }
    int waitingHere = 0;
    for (const Waiting &waiting : m_waiting)
        waitingHere += waiting.peer == connection->peer() ? 1 : 0;
    int closing = 0;
    int closingHere = 0;
    for (const ServiceConnection *other : m_open) {
        if (other->isClosing()) {
            ++closing;
            closingHere += other->peer() == connection->peer() ? 1 : 0;
        }
    }
    // As many give way as wait, no more.
    return (full && waitingHere > closingHere)
        || (m_connections >= m_maxConnections && m_waiting.size() > closing);
}

// What each connection held at its last reservation, summed: a connection
// grows only through a reservation, so the sum is never below what they
// hold, and only a sum over the budget costs a count through them all.
void WebServiceServer::recount()
{
    m_inputAccounted = 0;
    m_outputAccounted = 0;
    for (ServiceConnection *connection : qAsConst(m_open)) {
        Accounted &accounted = m_accounted[connection];
        accounted.input = connection->heldRequest();
        accounted.output = connection->heldOutput();
        m_inputAccounted += accounted.input;
        m_outputAccounted += accounted.output;
    }
}

bool WebServiceServer::reserveInput(ServiceConnection *connection, qint64 size)
{
    Accounted &mine = m_accounted[connection];
    const qint64 held = connection->heldRequest() + size;
    m_inputAccounted += held - mine.input;
    mine.input = held;
    if (m_inputAccounted <= m_inputBudget)
        return true;
    for (;;) {
        qint64 held = size;
        ServiceConnection *largest = connection;
        qint64 largestSize = connection->heldRequest() + size;
        for (ServiceConnection *other : qAsConst(m_open)) {
            held += other->heldRequest();
            if (other != connection && !other->isClosing()
                && (other->heldRequest() > largestSize
                    || (other->heldRequest() == largestSize && other->since() < largest->since()))) {
                largest = other;
                largestSize = other->heldRequest();
            }
        }
        if (held <= m_inputBudget || largest == connection) {
            recount();
            if (held > m_inputBudget)
                return false;
            m_accounted[connection].input += size;
            m_inputAccounted += size;
            return true;
        }
        largest->refuseForBudget();
    }
}

bool WebServiceServer::reserveOutput(ServiceConnection *connection, qint64 size)
{
    Accounted &mine = m_accounted[connection];
    const qint64 held = connection->heldOutput() + size;
    m_outputAccounted += held - mine.output;
    mine.output = held;
    if (m_outputAccounted <= m_outputBudget)
        return true;
    for (;;) {
        qint64 held = size;
        ServiceConnection *largest = connection;
        qint64 largestSize = connection->heldOutput() + size;
        for (ServiceConnection *other : qAsConst(m_open)) {
            held += other->heldOutput();
            if (other != connection
                && (other->heldOutput() > largestSize
                    || (other->heldOutput() == largestSize && other->since() < largest->since()))) {
                largest = other;
                largestSize = other->heldOutput();
            }
        }
        if (held <= m_outputBudget || largest == connection) {
            recount();
            if (held > m_outputBudget)
                return false;
            m_accounted[connection].output += size;
            m_outputAccounted += size;
            return true;
        }
        // Its answers are let go at once; the object goes with its socket.
        largest->evict();
        largest->deleteLater();
    }
}

void WebServiceServer::setConnectionLimits(int perPeer, int total)
{
    m_maxPerPeer = qMax(1, perPeer);
    m_maxConnections = qMax(1, total);
}

void WebServiceServer::setIdleLimit(int ms)
{
    m_idleLimitMs = qMax(1, ms);
}

void WebServiceServer::setRequestLimit(int ms)
{
    m_requestLimitMs = qMax(1, ms);
}

void WebServiceServer::setAnswerLimit(int ms)
{
    m_answerLimitMs = qMax(1, ms);
}

void WebServiceServer::setLingerLimit(int ms)
{
    m_lingerLimitMs = qMax(1, ms);
}

void WebServiceServer::setInputBudget(qint64 bytes)
{
    m_inputBudget = qMax<qint64>(1, bytes);
}

void WebServiceServer::setOutputBudget(qint64 bytes)
{
    m_outputBudget = qMax<qint64>(1, bytes);
}

WebServiceServer::Load WebServiceServer::load() const
{
    Load load;
    for (const ServiceConnection *connection : findChildren<ServiceConnection *>(QString(), Qt::FindDirectChildrenOnly)) {
        ++load.connections;
        load.heldBack += connection->isHeldBack() ? 1 : 0;
        load.input += connection->heldInput();
        load.output += connection->heldOutput();
    }
    load.waiting = m_waiting.size();
    return load;
}

bool WebServiceServer::start(quint16 port)
{
    if (!listen(QHostAddress::LocalHost, port)) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(errorString());
        return false;
    }
    // Accepted by acceptWaiting from now on; a crowd waits in a deeper
    // queue than Qt's own (50).
    pauseAccepting();
    ::listen(int(socketDescriptor()), listenBacklog);
    m_accepting = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &WebServiceServer::acceptWaiting);
    m_operations = std::make_unique<ServiceOperations>(m_store, origin());
    // Damaged data files are left as they are: every call then answers a
    // fault, and nothing is written.
    m_ready = m_store.load();
    m_error = m_store.error();
    return true;
}

bool WebServiceServer::isReady() const
{
    return m_ready;
}

QString WebServiceServer::error() const
{
    return m_error;
}

quint16 WebServiceServer::port() const
{
    return serverPort();
}

QString WebServiceServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

QString WebServiceServer::serviceNamespace() const
{
    return m_namespace;
}

ServiceStore &WebServiceServer::store()
{
    return m_store;
}

ServiceOperations &WebServiceServer::operations()
{
    return *m_operations;
}

ServiceUpdateList &WebServiceServer::updateList()
{
    return *m_updateList;
}

QByteArray WebServiceServer::respond(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    const Answer reply = answer(headers, body);
    if (reply.later) {
        if (!reply.later->isReady()) {
            QEventLoop made;
            connect(reply.later.get(), &LaterReply::ready, &made, &QEventLoop::quit);
            made.exec();
        }
        return reply.later->bytes();
    }
    if (!reply.file)
        return reply.bytes;
    return reply.bytes + reply.file->read(reply.fileSize);
}

WebServiceServer::Answer WebServiceServer::answer(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    const QByteArray method = headers.value("_requestType");
    QByteArray target = headers.value("_path");
    if (method == "POST")
        return respondSoap(headers, body);
    if (method == "GET")
        return respondGet(headers, target);
    // What GET would answer, without its body: the same length, type and
    // status.
    if (method == "HEAD") {
        Answer reply = respondGet(headers, target);
        reply.file.reset();
        if (reply.later)
            reply.later->then(headOf);
        reply.bytes = headOf(reply.bytes);
        return reply;
    }
    return QByteArray("HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD, POST\r\nContent-Length: 0\r\n\r\n");
}

QByteArray WebServiceServer::respondSoap(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    const QByteArray target = headers.value("_path");
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (QString::fromLatin1(path).compare(ServiceEndpoint::servicePath(), Qt::CaseInsensitive) != 0)
        return notFound();
    if (!m_ready)
        return soapFault(QStringLiteral("soap:Server"), QStringLiteral("Server was unable to process request. The service data is damaged."));

    QByteArray action = headers.value("soapaction").trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    const QString soapAction = QString::fromUtf8(action);

    const SoapCall call = readSoapCall(body, m_namespace, ServiceOperations::operations(), soapAction, maxXmlDepth);
    if (call.refused())
        return soapFault(call.faultCode, call.faultString);
    const QString &operation = call.operation;
    QString resultXml;
    m_operations->handleEnciphered(operation, call.arguments, resultXml);
    const QByteArray reply = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><"
                           + operation.toUtf8() + "Response xmlns=\"" + xmlText(m_namespace) + "\"><" + operation.toUtf8()
                           + "Result>" + xmlText(TextScrambler().encodeWithKey(resultXml)) + "</" + operation.toUtf8()
                           + "Result></" + operation.toUtf8() + "Response></soap:Body></soap:Envelope>";
    return httpResponse(200, "OK", "text/xml; charset=utf-8", reply);
}

WebServiceServer::Answer WebServiceServer::respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target)
{
    const int q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    const QByteArray query = q < 0 ? QByteArray() : target.mid(q + 1);
    // An encoded dot-dot is refused as it stands: it can only mean to leave
    // a folder.
    if (rawPath.toLower().contains("%2e") || rawPath.contains("..") || rawPath.toLower().contains("%5c"))
        return notFound();
    const QString path = QUrl::fromPercentEncoding(rawPath);

    auto under = [&](const QString &prefix, Qt::CaseSensitivity cs) {
        return path.startsWith(prefix, cs) ? path.mid(prefix.size()) : QString();
    };

    if (path == QLatin1String("/") || path.isEmpty() || path == QLatin1String(".")) {
        const QByteArray host = headers.value("host");
        const bool forum = host.left(host.lastIndexOf(':') < 0 ? host.size() : host.lastIndexOf(':')).toLower() == "localhost";
        return fileResponse(ServedFile::under(m_store.path(QStringLiteral("pages")),
                                      forum ? QStringLiteral("forum.html") : QStringLiteral("site.html")),
                            "text/html; charset=utf-8");
    }
    for (const char *page : {"/feedback.html", "/thanks.html", "/forum.html", "/site.html"}) {
        if (path == QLatin1String(page))
            return fileResponse(ServedFile::under(m_store.path(QStringLiteral("pages")), path.mid(1)), "text/html; charset=utf-8");
    }
    if (path.compare(QLatin1String("/ZidudUzuDede/UserInfo/trainStatistic.html"), Qt::CaseInsensitive) == 0)
        return statisticsPage(query);
    const QString picture = under(QStringLiteral("/Webservice/wsktImages/"), Qt::CaseInsensitive);
    if (!picture.isEmpty()) {
        const QString file = ServedFile::under(m_store.path(QStringLiteral("wsktImages")), picture);
        return fileResponse(file, typeOf(file));
    }
    if (path == QLatin1String("/update/list")) {
        Answer reply;
        reply.later = m_updateList->request(
            [](const QByteArray &list) { return httpResponse(200, "OK", "text/plain; charset=gbk", list); });
        return reply;
    }
    const QString update = under(QStringLiteral("/update/"), Qt::CaseSensitive);
    if (!update.isEmpty())
        return fileResponse(ServedFile::under(m_store.path(QStringLiteral("update")), update), "application/octet-stream");
    return notFound();
}

QByteArray WebServiceServer::statisticsPage(const QByteArray &query)
{
    const QUrlQuery items(QString::fromUtf8(query));
    const QString userid = items.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded);
    const QString password = items.queryItemValue(QStringLiteral("userpwd"), QUrl::FullyDecoded);
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>训练统计</title>"
                                  "<style>body{font-family:sans-serif;margin:16px;}table{border-collapse:collapse;}"
                                  "td,th{border:1px solid #88c6fb;padding:4px 10px;}th{background:#d5edf9;}</style>"
                                  "</head><body>");
    const auto it = m_store.accounts.constFind(userid.trimmed());
    if (!m_ready || userid.trimmed().isEmpty() || it == m_store.accounts.constEnd()
        || it->value(QStringLiteral("password")).toString() != password) {
        html += QStringLiteral("<h2>训练统计</h2><p>帐号或密码错误，无法查看训练统计。</p></body></html>");
        return httpResponse(200, "OK", "text/html; charset=utf-8", html.toUtf8());
    }
    html += QStringLiteral("<h2>%1 的训练统计</h2>").arg(it->value(QStringLiteral("nameCN")).toString().toHtmlEscaped());
    html += QStringLiteral("<p>当前速度等级：第 %1 级</p>").arg(it->value(QStringLiteral("level")).toInt(1));
    html += QStringLiteral("<table><tr><th>上传时间</th><th>速度等级</th><th>水平测试次数</th><th>平均成绩</th></tr>");
    int rows = 0;
    for (const UploadSummary &upload : qAsConst(m_store.uploadSummaries)) {
        if (upload.userid != userid.trimmed())
            continue;
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(upload.time.toHtmlEscaped(), upload.speedlevel.toHtmlEscaped(), QString::number(upload.levelTests),
                         upload.levelTests ? QStringLiteral("%1%").arg(upload.levelSum / upload.levelTests)
                                           : QStringLiteral("—"));
        ++rows;
    }
    if (!rows)
        html += QStringLiteral("<tr><td colspan=\"4\">还没有上传过训练数据。</td></tr>");
    html += QStringLiteral("</table></body></html>");
    return httpResponse(200, "OK", "text/html; charset=utf-8", html.toUtf8());
}

