#include "WebServiceServer.h"

#include "ServiceEndpoint.h"

#include <KDSoapServer/KDSoapServerObjectInterface.h>
#include <KDSoapServer/KDSoapServerRawXMLInterface.h>

#include <QAbstractSocket>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

const QString soapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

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

// The per-connection object KDSoap asks for: it takes every request raw,
// so that the service decides alone what a request means.
class ServiceConnection : public QObject, public KDSoapServerObjectInterface, public KDSoapServerRawXMLInterface
{
    Q_OBJECT
    Q_INTERFACES(KDSoapServerObjectInterface KDSoapServerRawXMLInterface)

public:
    explicit ServiceConnection(WebServiceServer *server)
        : m_server(server)
    {
    }

    bool newRequest(const QByteArray &, const QMap<QByteArray, QByteArray> &httpHeaders) override
    {
        m_server->trackConnection(serverSocket());
        acknowledgeNow();
        m_headers = httpHeaders;
        m_body.clear();
        return true;
    }

    void processXML(const QByteArray &xmlChunk) override
    {
        m_body += xmlChunk;
        acknowledgeNow();
    }

    void endRequest() override
    {
        QAbstractSocket *socket = serverSocket();
        if (socket && !socket->peerAddress().isLoopback()) {
            writeHTTP(httpResponse(403, "Forbidden", QByteArray(), QByteArray()));
            return;
        }
        writeHTTP(m_server->respond(m_headers, m_body));
        m_body.clear();
    }

private:
    // Clients send the headers and the body of a POST in two writes; the
    // second waits (Nagle) until the first is acknowledged, and a delayed
    // ACK would hold every call for about 40 ms.
    void acknowledgeNow()
    {
#ifdef Q_OS_LINUX
        if (QAbstractSocket *socket = serverSocket()) {
            const int one = 1;
            setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        }
#endif
    }

    WebServiceServer *m_server;
    QMap<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
};

} // namespace

WebServiceServer::WebServiceServer(const QString &dataDir, QObject *parent)
    : KDSoapServer(parent)
    , m_store(dataDir)
    , m_namespace(ServiceEndpoint().serviceNamespace())
{
    // KDSoap prints whole requests and replies when this is set.
    qunsetenv("KDSOAP_DEBUG");
}

WebServiceServer::~WebServiceServer()
{
    // KDSoap frees a connection only once its peer has gone and the event
    // loop runs again; the ones still open when the service ends go with it.
    close();
    for (const QPointer<QAbstractSocket> &socket : qAsConst(m_connections))
        delete socket.data();
}

void WebServiceServer::trackConnection(QAbstractSocket *socket)
{
    if (!socket)
        return;
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const QPointer<QAbstractSocket> &known) { return known.isNull(); }),
                        m_connections.end());
    if (std::find(m_connections.begin(), m_connections.end(), socket) == m_connections.end())
        m_connections.emplace_back(socket);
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

QObject *WebServiceServer::createServerObject()
{
    return new ServiceConnection(this);
}

QByteArray WebServiceServer::respond(const QMap<QByteArray, QByteArray> &headers, const QByteArray &body)
{
    const QByteArray method = headers.value("_requestType");
    QByteArray target = headers.value("_path");
    if (method == "POST")
        return respondSoap(headers, body);
    if (method == "GET")
        return respondGet(headers, target);
    return httpResponse(405, "Method Not Allowed", QByteArray(), QByteArray());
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

    QXmlStreamReader reader(body);
    QString operation;
    QMap<QString, QString> arguments;
    bool inEnvelope = false;
    bool inBody = false;
    while (!reader.atEnd() && operation.isEmpty()) {
        if (!reader.readNextStartElement())
            continue;
        if (!inEnvelope) {
            if (reader.name() != QLatin1String("Envelope") || reader.namespaceUri() != soapEnvelopeNs)
                break;
            inEnvelope = true;
        } else if (!inBody) {
            if (reader.name() == QLatin1String("Body") && reader.namespaceUri() == soapEnvelopeNs)
                inBody = true;
            else
                reader.skipCurrentElement();
        } else {
            if (reader.namespaceUri() != m_namespace || !ServiceOperations::operations().contains(reader.name().toString()))
                return soapFault(QStringLiteral("soap:Client"),
                                 QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: %1.").arg(soapAction));
            operation = reader.name().toString();
            while (reader.readNextStartElement()) {
                const QString name = reader.name().toString();
                if (reader.namespaceUri() != m_namespace)
                    return soapFault(QStringLiteral("soap:Client"),
                                     QStringLiteral("Server was unable to read request. Argument '%1' is not in the namespace '%2'.")
                                         .arg(name, m_namespace));
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                arguments.insert(name, TextScrambler().decodeWithKey(value));
            }
        }
    }
    if (reader.hasError() && operation.isEmpty())
        return soapFault(QStringLiteral("soap:Client"), QStringLiteral("Server was unable to read request. The request is no well-formed XML."));
    if (operation.isEmpty())
        return soapFault(QStringLiteral("soap:Client"), QStringLiteral("Server was unable to read request. No SOAP body element."));
    if (soapAction != m_namespace + QLatin1Char('/') + operation)
        return soapFault(QStringLiteral("soap:Client"),
                         QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: %1.").arg(soapAction));

    QString resultXml;
    m_operations->handle(operation, arguments, resultXml);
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
    for (const QJsonValue &value : m_store.uploads) {
        const QJsonObject upload = value.toObject();
        if (upload.value(QStringLiteral("userid")).toString() != userid.trimmed())
            continue;
        const QString data = upload.value(QStringLiteral("trainDataString")).toString();
        int tests = 0;
        int sum = 0;
        for (const QString &record : data.section(QString(2, QChar(0x1F)), 0, 0).split(QChar(0x1F), Qt::SkipEmptyParts)) {
            const QStringList fields = record.split(QChar(0x1E));
            if (fields.size() >= 3 && fields.at(1) == QStringLiteral("水平测试")) {
                ++tests;
                sum += fields.at(2).toInt();
            }
        }
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(upload.value(QStringLiteral("time")).toString().toHtmlEscaped(),
                         upload.value(QStringLiteral("speedlevel")).toString().toHtmlEscaped(),
                         QString::number(tests), tests ? QStringLiteral("%1%").arg(sum / tests) : QStringLiteral("—"));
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
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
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
