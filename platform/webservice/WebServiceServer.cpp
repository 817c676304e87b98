#include "WebServiceServer.h"

#include "ServedFile.h"
#include "ServiceConnection.h"
#include "ServiceEndpoint.h"
#include "SoapCallReader.h"
#include "ServiceUpdateList.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <dirent.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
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
    , m_documents([this](QFile &document, const QByteArray &soapAction) { return respondSoap(soapAction, document); })
{
    Admission::Limits limits;
    limits.perPeer = defaultMaxConnectionsPerPeer;
    limits.total = defaultMaxConnections;
    limits.waiting = maxWaiting;
    limits.outputBudget = defaultOutputBudget;
    limits.largestBody = HttpRequestReader::maxBodySize;
    limits.requestMs = defaultRequestLimitMs;
    m_admission.setLimits(limits);
    m_admission.setWake([this] {
        // A descriptor was given back since accepting ran out of them.
        if (!m_admission.isOutOfDescriptors())
            m_acceptRetry->stop();
        scheduleSeating();
    });
    // While clients wait: a connection may have come to move too slowly,
    // or a silent client to have waited its grace.
    m_seating = new QTimer(this);
    m_seating->setInterval(int(Admission::silentGraceMs));
    connect(m_seating, &QTimer::timeout, this, &WebServiceServer::seatWaiting);
    // Descriptors freed elsewhere (the data files, Qt's own) are not seen
    // going: tried again after a while.
    m_lookedAtSilent.start();
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(500);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] { m_admission.acceptAgain(); });
}

WebServiceServer::~WebServiceServer()
{
    // The connections still open answer nothing more: they go before the
    // store and the operations they would call.
    m_admission.setWake({});
    delete m_accepting;
    m_accepting = nullptr;
    close();
    qDeleteAll(m_watching);
    m_watching.clear();
    for (const Admission::Waiting &waiting : m_admission.takeWaiting())
        ::close(int(waiting.id));
    qDeleteAll(findChildren<ServiceConnection *>(QString(), Qt::FindDirectChildrenOnly));
}

// Accepted here, not by QTcpServer, so that accepting stops while
// maxWaiting clients wait: the rest wait in the system's queue.
void WebServiceServer::incomingConnection(qintptr descriptor)
{
    ::close(int(descriptor));
}

// The descriptors the process holds now (the folder read to count them
// not among them).
static int openDescriptors()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 0;
    int open = 0;
    while (const dirent *entry = ::readdir(folder))
        open += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(folder);
    return qMax(0, open - 1);
}

// Whether a client has sent bytes (1), nothing yet (0), or went (-1).
static int peekClient(qintptr descriptor)
{
    char byte;
    const ssize_t got = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0)
        return 1;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

// Of a waiting client's bytes with the system: its whole request, no
// longer than wholeAtOnce (Whole); the start of one that may yet be
// (Part); anything else (Not). Looked at, not read: the connection reads
// them when it is seated.
enum class Sent { Whole, Part, Not };

static Sent judgeSent(qintptr descriptor, int *held)
{
    int waiting = 0;
    if (::ioctl(int(descriptor), FIONREAD, &waiting) != 0 || waiting <= 0)
        return Sent::Not;
    *held = waiting;
    if (waiting > WebServiceServer::wholeAtOnce)
        return Sent::Not;
    QByteArray bytes(waiting, Qt::Uninitialized);
    const ssize_t got = ::recv(int(descriptor), bytes.data(), size_t(waiting), MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0)
        return Sent::Not;
    bytes.truncate(int(got));
    // The connection's own reader, with no file for a body: a body that
    // fits here is one it holds in memory.
    HttpRequestReader reader;
    reader.append(bytes);
    HttpRequest request;
    switch (reader.next(request)) {
    case HttpRequestReader::Ready:
        return Sent::Whole;
    case HttpRequestReader::NeedMore:
        return reader.bodyBound() < 0 || reader.bodyBound() <= WebServiceServer::wholeAtOnce ? Sent::Part : Sent::Not;
    case HttpRequestReader::Refused:
        break;
    }
    return Sent::Not;
}

void WebServiceServer::judgeWaiting(qintptr descriptor)
{
    int held = 0;
    switch (judgeSent(descriptor, &held)) {
    case Sent::Whole:
        m_partlySent.remove(descriptor);
        m_admission.markWhole(descriptor);
        break;
    case Sent::Part: {
        PartlySent &seen = m_partlySent[descriptor];
        if (!seen.since.isValid())
            seen.since.start();
        seen.bytes = held;
        break;
    }
    case Sent::Not:
        m_partlySent.remove(descriptor);
        break;
    }
}

// Those whose bytes grew since the last look; given up lookAgainMs after
// the first.
void WebServiceServer::judgePartlySent()
{
    const QList<qintptr> partly = m_partlySent.keys();
    for (const qintptr descriptor : partly) {
        // A copy: judgeWaiting below may change the table.
        const PartlySent seen = m_partlySent.value(descriptor);
        int held = 0;
        if (seen.since.hasExpired(lookAgainMs) || ::ioctl(int(descriptor), FIONREAD, &held) != 0)
            m_partlySent.remove(descriptor);
        else if (held != seen.bytes)
            judgeWaiting(descriptor);
    }
}

void WebServiceServer::acceptWaiting()
{
    // Closed (QTcpServer::close): its descriptor is no longer ours.
    if (!isListening()) {
        if (m_accepting)
            m_accepting->setEnabled(false);
        return;
    }
    int accepted = 0;
    while (!m_admission.isOutOfDescriptors() && accepted < acceptPerTurn) {
        // The waiting room is full: those with a place free go to it first;
        // then a client that has sent nothing makes room for the next one,
        // if one is there.
        if (!m_admission.mayAccept())
            seatFromWaiting();
        if (!m_admission.mayAccept()) {
            pollfd listening = {int(socketDescriptor()), POLLIN, 0};
            Admission::Waiting away;
            if (::poll(&listening, 1, 0) <= 0
                || !m_admission.makeRoom(away, [](qintptr descriptor) { return peekClient(descriptor) == 0; }))
                break;
            closeWaiting(away.id);
        }
        const int descriptor = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: the queue stays readable, so trying again
            // at once would spin. Accepting waits until one is given back.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                ++m_acceptFailures;
                m_admission.outOfDescriptors();
                m_acceptRetry->start();
            }
            break;
        }
        ++accepted;
        sockaddr_storage address = {};
        socklen_t size = sizeof address;
        if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
            ::close(descriptor);
            continue;
        }
        const int sent = peekClient(descriptor);
        m_admission.enqueue(descriptor, QHostAddress(reinterpret_cast<sockaddr *>(&address)).toString(), sent != 0);
        // Told when its first bytes come: then it may be given a place a
        // silent one makes.
        if (sent == 0)
            watchWaiting(descriptor);
        else if (sent > 0)
            judgeWaiting(descriptor);
    }
    // More in the queue than one turn takes: the rest at the next.
    if (accepted >= acceptPerTurn)
        scheduleSeating();
    seatWaiting();
}

void WebServiceServer::watchWaiting(qintptr descriptor)
{
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    m_watching.insert(descriptor, notifier);
    connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] { lookAtWaiting(descriptor); });
}

void WebServiceServer::lookAtWaiting(qintptr descriptor)
{
    const int sent = peekClient(descriptor);
    if (sent == 0)
        return;
    unwatch(descriptor);
    if (sent > 0) {
        m_admission.markReady(descriptor);
        judgeWaiting(descriptor);
        return;
    }
    // Gone before it was given a place.
    m_admission.remove(descriptor);
    ::close(int(descriptor));
}

void WebServiceServer::unwatch(qintptr descriptor)
{
    m_partlySent.remove(descriptor);
    if (QSocketNotifier *notifier = m_watching.take(descriptor)) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
}

// A waiting client that sent nothing: a plain close, a FIN.
void WebServiceServer::closeWaiting(qintptr descriptor)
{
    unwatch(descriptor);
    char drop[4096];
    for (int i = 0; i < 16 && ::recv(int(descriptor), drop, sizeof drop, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(int(descriptor));
}

void WebServiceServer::seatWaiting()
{
    m_seatingScheduled = false;
    // The notice of a waiting client's first bytes may never come (Qt's
    // GLib event dispatcher has been seen to drop some among many
    // notifiers): the silent ones are looked at again now and then.
    if (m_lookedAtSilent.hasExpired(lookAgainMs)) {
        m_lookedAtSilent.start();
        for (const qintptr descriptor : m_admission.silentWaiting())
            lookAtWaiting(descriptor);
    }
    // A client that has sent nothing waits no longer than a connection
    // may be silent.
    for (const Admission::Waiting &silent : m_admission.takeSilent(m_idleLimitMs))
        closeWaiting(silent.id);
    judgePartlySent();
    seatFromWaiting();
    if (m_admission.waiting() == 0)
        m_seating->stop();
    else if (!m_seating->isActive())
        m_seating->start();
    updateAccepting();
}

void WebServiceServer::seatFromWaiting()
{
    Admission::Waiting waiting;
    while (m_admission.next(waiting)) {
        unwatch(waiting.id);
        auto *socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(waiting.id)) {
            ::close(int(waiting.id));
            delete socket;
            continue;
        }
        // It takes its place in the admission itself.
        new ServiceConnection(socket, this, m_admission,
                              {m_idleLimitMs, m_requestLimitMs, m_answerLimitMs, m_lingerLimitMs}, this, waiting.whole);
    }
}

void WebServiceServer::updateAccepting()
{
    if (m_accepting)
        m_accepting->setEnabled(isListening() && !m_admission.isOutOfDescriptors()
                                && (m_admission.mayAccept() || m_admission.hasSilentWaiting()));
}

// Later, never from inside a connection's own code or a deletion.
void WebServiceServer::scheduleSeating()
{
    if (m_seatingScheduled)
        return;
    m_seatingScheduled = true;
    QMetaObject::invokeMethod(this, &WebServiceServer::acceptWaiting, Qt::QueuedConnection);
}

void WebServiceServer::setConnectionLimits(int perPeer, int total)
{
    Admission::Limits limits = m_admission.limits();
    limits.perPeer = perPeer;
    limits.total = total;
    m_admission.setLimits(limits);
}

void WebServiceServer::setIdleLimit(int ms)
{
    m_idleLimitMs = qMax(1, ms);
}

void WebServiceServer::setRequestLimit(int ms)
{
    m_requestLimitMs = qMax(1, ms);
    Admission::Limits limits = m_admission.limits();
    limits.requestMs = m_requestLimitMs;
    m_admission.setLimits(limits);
}

void WebServiceServer::setAnswerLimit(int ms)
{
    m_answerLimitMs = qMax(1, ms);
}

void WebServiceServer::setLingerLimit(int ms)
{
    m_lingerLimitMs = qMax(1, ms);
}

void WebServiceServer::setJudgementAge(int ms)
{
    Admission::Limits limits = m_admission.limits();
    limits.judgedAfterMs = qMax(1, ms);
    m_admission.setLimits(limits);
    // The waiting are looked at a few times within each age.
    m_seating->setInterval(qBound(1, ms / 4, int(Admission::silentGraceMs)));
}

void WebServiceServer::setOutputBudget(qint64 bytes)
{
    Admission::Limits limits = m_admission.limits();
    limits.outputBudget = bytes;
    m_admission.setLimits(limits);
}

void WebServiceServer::setDescriptorLimit(int descriptors)
{
    Admission::Limits limits = m_admission.limits();
    limits.descriptors = descriptors;
    m_admission.setLimits(limits);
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
    load.places = m_admission.seats();
    load.waiting = m_admission.waiting();
    load.files = m_admission.files();
    load.bodies = m_admission.bodies();
    load.waitingWithRequest = m_admission.readyWaiting();
    load.acceptFailures = m_acceptFailures;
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
    // What the process's limit leaves of descriptors, less a few for the
    // data files being written and Qt's own.
    rlimit files = {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        setDescriptorLimit(int(qMin<rlim_t>(files.rlim_cur, INT_MAX / 4)) - openDescriptors() - descriptorsForOthers);
    }
    m_accepting = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &WebServiceServer::acceptWaiting);
    m_operations = std::make_unique<ServiceOperations>(m_store, origin());
    // Damaged data files are left as they are: every call then answers a
    // fault, and nothing is written. The uploads the index lacks are read
    // once the service runs, and one found damaged then has the same
    // effect from that moment.
    m_store.setDamagedHandler([this](const QString &error) {
        m_ready = false;
        m_error = error;
        qWarning("webservice: the data folder is not usable, every call will fail: %s", qPrintable(error));
    });
    m_ready = m_store.load();
    m_error = m_store.error();
    // Bodies go to a folder of their own, emptied of what a run before
    // left; the places are as many as the disk holds a largest body for,
    // less a margin for the data files.
    m_spool.setFolder(m_store.path(QStringLiteral("bodies")));
    if (m_spool.prepare()) {
        Admission::Limits limits = m_admission.limits();
        const qint64 free = m_bodyDiskFree >= 0 ? m_bodyDiskFree : m_spool.freeSpace();
        limits.bodyDisk = qMax<qint64>(0, free - diskMargin);
        m_admission.setLimits(limits);
    }
    return true;
}

DocumentQueue &WebServiceServer::documents()
{
    return m_documents;
}

const BodySpool *WebServiceServer::bodySpool() const
{
    return &m_spool;
}

void WebServiceServer::setBodyWriteLimit(qint64 bytes)
{
    m_spool.setWriteLimit(bytes);
}

void WebServiceServer::setBodyDiskFree(qint64 bytes)
{
    m_bodyDiskFree = bytes;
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

WebServiceServer::Answer WebServiceServer::answer(const HttpRequest &request)
{
    const QMap<QByteArray, QByteArray> &headers = request.headers;
    const QByteArray method = headers.value("_requestType");
    QByteArray target = headers.value("_path");
    if (method == "POST")
        return answerSoap(request);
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

WebServiceServer::Answer WebServiceServer::answerSoap(const HttpRequest &request)
{
    const QByteArray target = request.headers.value("_path");
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (QString::fromLatin1(path).compare(ServiceEndpoint::servicePath(), Qt::CaseInsensitive) != 0)
        return notFound();
    if (!m_ready)
        return soapFault(QStringLiteral("soap:Server"), QStringLiteral("Server was unable to process request. The service data is damaged."));
    const QByteArray soapAction = request.headers.value("soapaction");
    if (request.bodyFile) {
        Answer reply;
        reply.later = m_documents.add(request.bodyFile, soapAction);
        return reply;
    }
    // Read as a file is, a piece at a time: given the bytes whole, the scan
    // and the reader would each first make one text of all of them.
    QBuffer body;
    body.setData(request.body);
    body.open(QIODevice::ReadOnly);
    return respondSoap(soapAction, body);
}

QByteArray WebServiceServer::respondSoap(const QByteArray &soapAction, QIODevice &document)
{
    QByteArray action = soapAction.trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    SoapCall call = readSoapCall(document, m_namespace, ServiceOperations::operations(), QString::fromUtf8(action),
                                 maxXmlDepth);
    if (call.refused())
        return soapFault(call.faultCode, call.faultString);
    const QString &operation = call.operation;
    QString resultXml;
    m_operations->handleEnciphered(operation, std::move(call.arguments), resultXml);
    const QByteArray name = operation.toUtf8();
    const QByteArray before = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><"
                            + name + "Response xmlns=\"" + xmlText(m_namespace) + "\"><" + name + "Result>";
    const QByteArray after = "</" + name + "Result></" + name + "Response></soap:Body></soap:Envelope>";
    // The result goes out enciphered: Base64 with an 'x' (or, were it
    // blank, its white space), which holds nothing XML would escape. The
    // answer is written once, at its length: an upload's is megabytes.
    QByteArray result = TextScrambler().encodeWithKeyUtf8(std::move(resultXml));
    const int length = before.size() + result.size() + after.size();
    QByteArray reply = httpHead(200, "OK", "text/xml; charset=utf-8", length);
    reply.reserve(reply.size() + length);
    reply += before;
    reply += result;
    result = QByteArray();
    reply += after;
    return reply;
}

// The path of a GET or HEAD: percent-decoded, or empty where it could only
// mean to leave a folder (an encoded dot-dot or backslash).
static QString decodedPath(const QByteArray &target, QByteArray *query)
{
    const int q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    if (query)
        *query = q < 0 ? QByteArray() : target.mid(q + 1);
    if (rawPath.toLower().contains("%2e") || rawPath.contains("..") || rawPath.toLower().contains("%5c"))
        return QString();
    const QString path = QUrl::fromPercentEncoding(rawPath);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString WebServiceServer::fileFor(const QMap<QByteArray, QByteArray> &headers, const QString &path,
                                  QByteArray *type) const
{
    auto under = [&](const QString &prefix, Qt::CaseSensitivity cs) {
        return path.startsWith(prefix, cs) ? path.mid(prefix.size()) : QString();
    };
    const QString pages = m_store.path(QStringLiteral("pages"));
    *type = "text/html; charset=utf-8";
    if (path == QLatin1String("/") || path == QLatin1String(".")) {
        const QByteArray host = headers.value("host");
        const bool forum = host.left(host.lastIndexOf(':') < 0 ? host.size() : host.lastIndexOf(':')).toLower() == "localhost";
        return ServedFile::under(pages, forum ? QStringLiteral("forum.html") : QStringLiteral("site.html"));
    }
    for (const char *page : {"/feedback.html", "/thanks.html", "/forum.html", "/site.html"}) {
        if (path == QLatin1String(page))
            return ServedFile::under(pages, path.mid(1));
    }
    const QString picture = under(QStringLiteral("/Webservice/wsktImages/"), Qt::CaseInsensitive);
    if (!picture.isEmpty()) {
        const QString file = ServedFile::under(m_store.path(QStringLiteral("wsktImages")), picture);
        *type = typeOf(file);
        return file;
    }
    const QString update = under(QStringLiteral("/update/"), Qt::CaseSensitive);
    if (!update.isEmpty() && path != QLatin1String("/update/list")) {
        *type = "application/octet-stream";
        return ServedFile::under(m_store.path(QStringLiteral("update")), update);
    }
    return QString();
}

bool WebServiceServer::sendsFile(const QMap<QByteArray, QByteArray> &headers) const
{
    const QByteArray method = headers.value("_requestType");
    if (method != "GET" && method != "HEAD")
        return false;
    const QString path = decodedPath(headers.value("_path"), nullptr);
    QByteArray type;
    return !path.isEmpty() && !fileFor(headers, path, &type).isEmpty();
}

WebServiceServer::Answer WebServiceServer::respondGet(const QMap<QByteArray, QByteArray> &headers, const QByteArray &target)
{
    QByteArray query;
    const QString path = decodedPath(target, &query);
    if (path.isEmpty())
        return notFound();
    QByteArray type;
    const QString file = fileFor(headers, path, &type);
    if (!file.isEmpty())
        return fileResponse(file, type);
    if (path.compare(QLatin1String("/ZidudUzuDede/UserInfo/trainStatistic.html"), Qt::CaseInsensitive) == 0)
        return statisticsPage(query);
    if (path == QLatin1String("/update/list")) {
        Answer reply;
        reply.later = m_updateList->request(
            [](const QByteArray &list) { return httpResponse(200, "OK", "text/plain; charset=gbk", list); });
        return reply;
    }
    return notFound();
}

WebServiceServer::Answer WebServiceServer::statisticsPage(const QByteArray &query)
{
    // Right after the start the uploads the index lacked may still be being
    // read: the page waits for them, the other connections served meanwhile.
    if (!m_store.uploadsKnown()) {
        Answer reply;
        reply.later = std::make_shared<LaterReply>([](const QByteArray &page) { return page; });
        m_store.whenUploadsKnown([this, query, later = std::weak_ptr<LaterReply>(reply.later)] {
            if (const std::shared_ptr<LaterReply> reply = later.lock())
                reply->give(statisticsPageNow(query));
        });
        return reply;
    }
    return statisticsPageNow(query);
}

QByteArray WebServiceServer::statisticsPageNow(const QByteArray &query)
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
    const QList<UploadSummary> uploads = m_store.uploadSummaries();
    for (const UploadSummary &upload : uploads) {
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

