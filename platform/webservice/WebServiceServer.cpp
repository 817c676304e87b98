#include "WebServiceServer.h"

#include "ServiceConnection.h"
#include "ServiceEndpoint.h"
#include "SoapCallReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QUrl>
#include <QUrlQuery>
#include <QTcpSocket>
#include <QXmlStreamReader>

namespace {

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &contentType, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return out + body;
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

// The file under folder that the decoded relative path names, or an empty
// text when the path leaves the folder or names no ordinary file.
QString fileUnder(const QString &folder, const QString &relative)
{
    if (relative.isEmpty() || relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)))
        return QString();
    for (const QString &segment : relative.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(QDir(folder).filePath(relative));
    const QString canonical = info.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !info.isFile() || !canonical.startsWith(root + QLatin1Char('/')))
        return QString();
    return canonical;
}

QByteArray fileResponse(const QString &path, const QByteArray &contentType)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return notFound();
    return httpResponse(200, "OK", contentType, file.readAll());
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
    , m_namespace(ServiceEndpoint().serviceNamespace())
{
    connect(this, &QTcpServer::newConnection, this, &WebServiceServer::takeConnections);
}

WebServiceServer::~WebServiceServer()
{
    // The connections still open answer nothing more: they go before the
    // store and the operations they would call.
    close();
    qDeleteAll(findChildren<ServiceConnection *>(QString(), Qt::FindDirectChildrenOnly));
}

void WebServiceServer::takeConnections()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        if (m_perPeer.value(peer) >= m_maxPerPeer && !makeRoom(peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections >= m_maxConnections) {
            // The address holding the most gives way.
            QString busiest;
            for (auto it = m_perPeer.cbegin(); it != m_perPeer.cend(); ++it) {
                if (busiest.isNull() || it.value() > m_perPeer.value(busiest))
                    busiest = it.key();
            }
            if (busiest.isNull() || !makeRoom(busiest)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
        }
        ++m_connections;
        ++m_perPeer[peer];
        auto *connection = new ServiceConnection(socket, this, {m_idleLimitMs, m_requestLimitMs, m_answerLimitMs}, this);
        m_open.append(connection);
        connect(connection, &QObject::destroyed, this, [this, peer, connection] {
            m_open.removeOne(connection);
            --m_connections;
            if (--m_perPeer[peer] <= 0)
                m_perPeer.remove(peer);
        });
    }
}

bool WebServiceServer::makeRoom(const QString &peer)
{
    ServiceConnection *oldest = nullptr;
    for (ServiceConnection *connection : qAsConst(m_open)) {
        if (connection->peer() == peer && (!oldest || connection->since() < oldest->since()))
            oldest = connection;
    }
    if (!oldest)
        return false;
    // Deleted here, not later: its place counts as free at once. No
    // connection is inside its own code while another one connects.
    oldest->evict();
    delete oldest;
    return true;
}

bool WebServiceServer::reserveInput(ServiceConnection *connection, qint64 size)
{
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
        if (held <= m_inputBudget)
            return true;
        if (largest == connection)
            return false;
        largest->refuseForBudget();
    }
}

bool WebServiceServer::reserveOutput(ServiceConnection *connection, qint64 size)
{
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
        if (held <= m_outputBudget)
            return true;
        if (largest == connection)
            return false;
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
    return load;
}

bool WebServiceServer::start(quint16 port)
{
    if (!listen(QHostAddress::LocalHost, port)) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(errorString());
        return false;
    }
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

QByteArray WebServiceServer::respond(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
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
        QByteArray reply = respondGet(headers, target);
        const int end = reply.indexOf("\r\n\r\n");
        if (end >= 0)
            reply.truncate(end + 4);
        return reply;
    }
    return "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD, POST\r\nContent-Length: 0\r\n\r\n";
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

QByteArray WebServiceServer::respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target)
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
        return fileResponse(fileUnder(m_store.path(QStringLiteral("pages")),
                                      forum ? QStringLiteral("forum.html") : QStringLiteral("site.html")),
                            "text/html; charset=utf-8");
    }
    for (const char *page : {"/feedback.html", "/thanks.html", "/forum.html", "/site.html"}) {
        if (path == QLatin1String(page))
            return fileResponse(fileUnder(m_store.path(QStringLiteral("pages")), path.mid(1)), "text/html; charset=utf-8");
    }
    if (path.compare(QLatin1String("/ZidudUzuDede/UserInfo/trainStatistic.html"), Qt::CaseInsensitive) == 0)
        return statisticsPage(query);
    const QString picture = under(QStringLiteral("/Webservice/wsktImages/"), Qt::CaseInsensitive);
    if (!picture.isEmpty()) {
        const QString file = fileUnder(m_store.path(QStringLiteral("wsktImages")), picture);
        return fileResponse(file, typeOf(file));
    }
    if (path == QLatin1String("/update/list"))
        return httpResponse(200, "OK", "text/plain; charset=gbk", updateList());
    const QString update = under(QStringLiteral("/update/"), Qt::CaseSensitive);
    if (!update.isEmpty())
        return fileResponse(fileUnder(m_store.path(QStringLiteral("update")), update), "application/octet-stream");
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

QByteArray WebServiceServer::updateList()
{
    const QString folder = m_store.path(QStringLiteral("update"));
    QStringList paths;
    // Only what GET serves: regular files inside the folder, never a link
    // (whose target may lie anywhere).
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(folder).relativeFilePath(it.next());
        if (!it.fileInfo().isSymLink() && !fileUnder(folder, path).isEmpty())
            paths << path;
    }
    paths.sort();
    QStringList records;
    for (const QString &path : paths) {
        QFile file(QDir(folder).filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        const QString digest = QString::fromLatin1(hash.result().toHex());
        records << digest.left(16) + QLatin1Char('|') + path + QLatin1Char('|') + digest;
    }
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QString text = records.join(QChar(0x1E));
    return gbk ? gbk->fromUnicode(text) : text.toUtf8();
}

#include "WebServiceServer.moc"
