#include "ServiceConnection.h"

#include "WebServiceServer.h"

#include <QFile>
#include <QTcpSocket>

#include <chrono>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#endif

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes a socket's queue holds in the system (FIONREAD: come in, not yet
// read; SIOCOUTQ: gone out, not yet acknowledged); 0 where it cannot say.
qint64 systemQueue(const QTcpSocket *socket, unsigned long request)
{
    int queued = 0;
    const int descriptor = int(socket->socketDescriptor());
    if (descriptor < 0 || ::ioctl(descriptor, request, &queued) != 0)
        return 0;
    return qMax(0, queued);
}

} // namespace

ServiceConnection::ServiceConnection(QTcpSocket *socket, WebServiceServer *server, Admission &admission,
                                     const Limits &limits, QObject *parent, bool whole)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
    , m_admission(admission)
    , m_limits(limits)
    , m_peer(socket->peerAddress().toString())
{
    m_admission.seat(this, m_peer, whole);
    m_reader.setSpool(server->bodySpool());
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, systemSendBuffer);
    // Qt stops taking bytes from the system once this much waits unread,
    // and the client's writes then wait in TCP.
    m_socket->setReadBufferSize(headPiece);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleMs);
    m_requestDeadline.setSingleShot(true);
    m_answerDeadline.setSingleShot(true);
    m_linger.setSingleShot(true);
    m_linger.setInterval(m_limits.lingerMs);
    // The client neither closes nor stops sending: dropped.
    connect(&m_linger, &QTimer::timeout, this, [this] {
        reset();
        deleteLater();
    });
    // The timers are started again only when they run out, never on each
    // byte: a restart costs a search through every connection's timers.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        const qint64 left = m_stirredAt + m_limits.idleMs - steadyMs();
        if (left > 0)
            m_idle.start(int(left));
        else if (m_later || m_admission.isPaused(this))
            m_idle.start(m_limits.idleMs); // the wait is ours, not the client's
        else
            closeIdle();
    });
    connect(&m_requestDeadline, &QTimer::timeout, this, &ServiceConnection::requestTimedOut);
    connect(&m_answerDeadline, &QTimer::timeout, this, &ServiceConnection::answerTimedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServiceConnection::stirred);
    // Answers drained: the requests held back can be read now.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ServiceConnection::taken);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_stirredAt = steadyMs();
    m_idle.start();
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        deleteLater();
        return;
    }
    // Seated whole, it holds no place: read and answered now, not at a
    // later turn of the loop.
    if (whole && m_socket->bytesAvailable() <= 0)
        m_socket->waitForReadyRead(0);
    if (m_socket->bytesAvailable() > 0)
        readRequests();
}

// Its place, bytes and descriptors are free once it is gone.
ServiceConnection::~ServiceConnection()
{
    m_admission.leave(this);
}

qint64 ServiceConnection::heldInput() const
{
    return m_reader.buffered() + m_socket->bytesAvailable();
}

qint64 ServiceConnection::heldOutput() const
{
    return m_evicted ? 0 : m_socket->bytesToWrite();
}

bool ServiceConnection::isHeldBack() const
{
    return !m_closing && heldBack();
}

bool ServiceConnection::heldBack() const
{
    return m_file || m_parked || (m_later && !m_later->isReady()) || m_socket->bytesToWrite() >= maxUnsentOutput;
}

bool ServiceConnection::inProgress() const
{
    return m_reader.inRequest() || !m_pending.empty() || m_file || m_parked || m_later || m_socket->bytesToWrite() > 0
        || m_socket->bytesAvailable() > 0;
}

QString ServiceConnection::peer() const
{
    return m_peer;
}

// A request the system holds, not yet read, is business too.
qint64 ServiceConnection::unread() const
{
    return m_socket->bytesAvailable() + systemQueue(m_socket, FIONREAD);
}

// What went to the system of its answers and its client has not
// acknowledged.
qint64 ServiceConnection::untaken() const
{
#ifdef SIOCOUTQ
    return systemQueue(m_socket, SIOCOUTQ);
#else
    return 0;
#endif
}

void ServiceConnection::report()
{
    Admission::Holding holding;
    holding.inProgress = inProgress();
    holding.closing = m_closing;
    holding.shut = m_shutDown;
    holding.output = heldOutput();
    holding.awaitingUs = m_later != nullptr;
    m_admission.report(this, holding);
}

void ServiceConnection::resume()
{
    if (m_resuming)
        return;
    m_resuming = true;
    // Its client's silence is counted from now: until the call below
    // reads, the wait is still ours, even where the idle timer runs out
    // in the same turn of the loop, before it.
    m_stirredAt = steadyMs();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resuming = false;
            readRequests();
        },
        Qt::QueuedConnection);
}

void ServiceConnection::stirred()
{
    m_stirredAt = steadyMs();
    if (!m_idle.isActive())
        m_idle.start(m_limits.idleMs);
    readRequests();
}

void ServiceConnection::taken()
{
    drained();
    stirred();
}

// What has gone to the system is what was written less what Qt still
// holds: counted so, not from bytesWritten, which Qt does not emit for a
// flush made while it emits it.
void ServiceConnection::drained()
{
    const qint64 taken = m_queued - m_socket->bytesToWrite();
    if (taken > m_taken) {
        m_admission.moved(this, taken - m_taken, false);
        m_taken = taken;
    }
    bool done = false;
    while (!m_pending.empty() && m_pending.front().end <= m_taken) {
        m_pending.pop_front();
        done = true;
    }
    pump();
    if (done && m_pending.empty() && !m_file)
        m_admission.finished(this);
    watchAnswers();
    shutDownOnceWritten();
    report();
}

void ServiceConnection::readRequests()
{
    if (m_reading)
        return;
    m_reading = true;
    // A request that waited for a descriptor goes first.
    if (m_parked && !m_closing && m_admission.mayOpenFile(this)) {
        const std::unique_ptr<HttpRequest> parked = std::move(m_parked);
        answerRequest(*parked);
    }
    qint64 readThisTurn = 0;
    while (!m_closing) {
        HttpRequest request;
        while (!m_closing && !heldBack()) {
            if (laterIsReady()) {
                WebServiceServer::Answer answer = takeLater(request);
                if (!sendAnswer(answer, request))
                    break;
                continue;
            }
            if (m_reader.next(request) != HttpRequestReader::Ready)
                break;
            m_admission.requestRead(this);
            m_admission.holdBody(this, 0);
            m_requestDeadline.stop();
            // Every descriptor taken, for a request answered with a file: it
            // waits for one (resume), and so do the requests after it.
            if (m_server->sendsFile(request.headers) && !m_admission.mayOpenFile(this)) {
                m_parked = std::make_unique<HttpRequest>(std::move(request));
                break;
            }
            if (!answerRequest(request))
                break;
        }
        if (m_closing)
            break;
        if (m_reader.state() == HttpRequestReader::Refused) {
            writeStatus(m_reader.refusalStatus(), m_reader.refusalReason());
            break;
        }
        // Bytes left over from the last request begin the next one, read
        // from now on: its clock starts.
        if (m_reader.inRequest() && !heldBack())
            m_admission.requestBegins(this);
        // The head is in and asked to be let go on with its body.
        if (m_reader.takeContinue())
            write("HTTP/1.1 100 Continue\r\n\r\n", false);
        // A request in progress takes what more the system holds now, up
        // to readPerTurn: Qt's buffer is small, and one turn of the event
        // loop a piece would make a large body slow beside many clients.
        if (!heldBack() && m_socket->bytesAvailable() <= 0 && m_reader.inRequest() && readThisTurn < readPerTurn
            && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->waitForReadyRead(0);
        // Held back, or nothing more to read for the request in progress.
        if (heldBack() || m_socket->bytesAvailable() <= 0)
            break;
        const qint64 size = qMin(m_socket->bytesAvailable(), m_reader.bodyToCome() < 0 ? headPiece : socketBufferSize);
        acknowledgeNow();
        // A body is taken from the system a whole buffer at a time.
        const bool body = m_reader.bodyToCome() > 0;
        if (body)
            m_reader.makeRoomForBody();
        m_reader.append(m_socket->read(size));
        // A head is taken from the system no more than a piece at a time:
        // Qt's buffer keeps a block of its own and adds another whenever
        // bytes come while part of the last is still unread, so an idle
        // place with a few bytes read of a full buffer would hold two.
        m_socket->setReadBufferSize(body && m_reader.bodyToCome() > 0 ? socketBufferSize : headPiece);
        m_admission.moved(this, size, true);
        readThisTurn += size;
    }
    // After a refusal the rest of the stream means nothing: read and
    // dropped, never kept, while the answer goes out.
    if (m_closing)
        dropInput();
    // A chunked body's length is not known: it is judged by its pace alone.
    // A whole body waiting for its answer holds its file's room on disk.
    if (m_later)
        m_admission.holdBody(this, m_laterRequest.bodyFile ? m_laterRequest.bodyFile->size() : 0);
    else
        m_admission.holdBody(this, m_reader.bodyTaken(), m_reader.bodyLengthKnown() ? m_reader.bodyToCome() : -1);
    watchRequest();
    report();
    m_reading = false;
}

// The descriptor for a file was granted for a request that sends one:
// given back at once when the answer has no file after all.
bool ServiceConnection::answerRequest(HttpRequest &request)
{
    const bool granted = m_server->sendsFile(request.headers);
    WebServiceServer::Answer answer;
    if (!m_socket->peerAddress().isLoopback())
        answer = WebServiceServer::Answer("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    else
        answer = m_server->answer(request);
    if (granted && !answer.file)
        m_admission.closedFile(this);
    return sendAnswer(answer, request);
}

bool ServiceConnection::sendAnswer(WebServiceServer::Answer &answer, HttpRequest &request)
{
    if (awaitLater(answer, request))
        return false;
    const bool keepAlive = request.keepAlive;
    const bool http10 = request.http10;
    // Its body is let go before the answer goes out.
    request = HttpRequest();
    if (!m_admission.mayHold(this, heldOutput(), answer.bytes.size())) {
        if (answer.file)
            m_admission.closedFile(this);
        writeStatus(503, "Service Unavailable");
        return false;
    }
    // A client waiting for a place gets this one once the answer is out:
    // nothing is lost, and the client knows to reconnect.
    send(answer, !keepAlive || m_admission.closeAfterAnswer(this), http10);
    // Out now, not at the next turn of the event loop.
    m_socket->flush();
    drained();
    return !m_closing;
}

bool ServiceConnection::awaitLater(WebServiceServer::Answer &answer, const HttpRequest &request)
{
    if (!answer.later)
        return false;
    if (answer.later->isReady()) {
        answer.bytes = answer.later->bytes();
        answer.later.reset();
        return false;
    }
    m_later = std::move(answer.later);
    m_laterRequest = request;
    // Read on at the next turn of the loop, whoever gives the reply.
    connect(m_later.get(), &LaterReply::ready, this, &ServiceConnection::readRequests, Qt::QueuedConnection);
    return true;
}

bool ServiceConnection::laterIsReady() const
{
    return m_later && m_later->isReady();
}

WebServiceServer::Answer ServiceConnection::takeLater(HttpRequest &request)
{
    const WebServiceServer::Answer answer(m_later->bytes());
    request = m_laterRequest;
    m_laterRequest = HttpRequest();
    m_later->disconnect(this);
    m_later.reset();
    return answer;
}

void ServiceConnection::dropInput()
{
    while (m_socket->bytesAvailable() > 0)
        m_socket->skip(m_socket->bytesAvailable());
}

// The clock of a request is the Admission's: it runs from its first byte
// to its last. Bytes of a next request that came with the last one are not
// read while the last one's answers hold the connection back: its clock
// starts when they are.
void ServiceConnection::watchRequest()
{
    if (m_closing || !m_reader.inRequest() || heldBack())
        m_requestDeadline.stop();
    else if (!m_requestDeadline.isActive())
        m_requestDeadline.start(int(qBound<qint64>(1, m_admission.requestTimeLeft(this), m_limits.requestMs)));
}

void ServiceConnection::watchAnswers()
{
    if (m_pending.empty()) {
        if (m_answerDeadline.isActive())
            m_answerDeadline.stop();
        return;
    }
    if (!m_answerDeadline.isActive())
        m_answerDeadline.start(
            int(qBound<qint64>(0, m_pending.front().writtenAt + m_limits.answerMs - steadyMs(), m_limits.answerMs)));
}

void ServiceConnection::send(const WebServiceServer::Answer &answer, bool closeAfter, bool http10)
{
    if (!answer.file) {
        write(answer.bytes, closeAfter, http10);
        return;
    }
    write(answer.bytes, closeAfter, http10, true);
    if (closeAfter) {
        // Said in the head; done once the file is out.
        m_closing = true;
        m_reader.release();
        m_requestDeadline.stop();
    }
    m_file = answer.file;
    m_fileLeft = answer.fileSize;
    m_closeAfterFile = closeAfter;
    pump();
}

void ServiceConnection::releaseFile()
{
    if (!m_file)
        return;
    m_file.reset();
    m_admission.closedFile(this);
}

void ServiceConnection::pump()
{
    while (m_file && !m_evicted && m_socket->bytesToWrite() < filePiece) {
        const qint64 size = qMin(m_fileLeft, filePiece);
        if (!m_admission.mayHold(this, heldOutput(), size)) {
            evict();
            deleteLater();
            return;
        }
        const QByteArray piece = m_file->read(size);
        if (piece.size() != size) {
            // The file was cut while it was sent: the length said cannot be
            // kept, and only a reset tells the client so.
            evict();
            deleteLater();
            return;
        }
        m_socket->write(piece);
        m_fileLeft -= size;
        m_queued += size;
        m_pending.push_back({m_queued, steadyMs()});
        if (m_fileLeft == 0) {
            releaseFile();
            if (m_closeAfterFile)
                beginClose();
        }
    }
    watchAnswers();
}

void ServiceConnection::write(QByteArray reply, bool closeAfter, bool http10, bool fileFollows)
{
    const int endOfStatus = reply.indexOf("\r\n");
    if (endOfStatus >= 0 && !reply.startsWith("HTTP/1.1 1")) {
        // Every final answer says when it was made (clients and caches
        // date what they keep by it).
        QByteArray fields = "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
        // A 1.0 client that asked to keep the connection is told it stays;
        // otherwise it waits for a close that never comes.
        if (closeAfter || http10)
            fields += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        reply.insert(endOfStatus + 2, fields);
    }
    m_socket->write(reply);
    m_queued += reply.size();
    m_pending.push_back({m_queued, steadyMs()});
    watchAnswers();
    if (closeAfter && !fileFollows)
        beginClose();
}

void ServiceConnection::beginClose()
{
    m_closing = true;
    m_reader.release();
    m_requestDeadline.stop();
    shutDownOnceWritten();
}

// Our side is shut once every byte of the last answer has gone to the
// system, which sends them before the FIN. Reading goes on, dropping what
// comes, so that the close is not made a reset by bytes left unread.
void ServiceConnection::shutDownOnceWritten()
{
    if (!m_closing || m_shutDown || m_evicted || m_file || m_socket->bytesToWrite() > 0)
        return;
    m_shutDown = true;
    if (m_socket->socketDescriptor() >= 0)
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_linger.start();
    dropInput();
}

void ServiceConnection::writeStatus(int status, const QByteArray &reason)
{
    const QByteArray text = QByteArray::number(status) + ' ' + reason;
    write("HTTP/1.1 " + text + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
              + QByteArray::number(text.size()) + "\r\n\r\n" + text,
          true);
}

// Dropped with a reset: what the system still holds for the client is let
// go too, where a plain close would go on sending it to a client that
// takes it a byte at a time.
void ServiceConnection::reset()
{
#ifdef Q_OS_LINUX
    const struct linger now = {1, 0};
    if (m_socket->socketDescriptor() >= 0)
        setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
#endif
    m_socket->abort();
}

void ServiceConnection::evict()
{
    m_closing = true;
    m_evicted = true;
    releaseFile();
    m_parked.reset();
    m_reader.release();
    m_idle.stop();
    m_requestDeadline.stop();
    m_answerDeadline.stop();
    m_linger.stop();
    reset();
}

void ServiceConnection::giveWay(bool quietly)
{
    if (quietly)
        closeQuietly();
    else
        evict();
    deleteLater();
}

void ServiceConnection::drop()
{
    evict();
    deleteLater();
}

// Nothing in progress: what the client sent since is read and dropped (a
// close with bytes unread would be a reset), then a plain close, a FIN.
void ServiceConnection::closeQuietly()
{
    m_closing = true;
    m_evicted = true;
    m_reader.release();
    m_idle.stop();
    m_requestDeadline.stop();
    m_answerDeadline.stop();
    m_linger.stop();
    dropInput();
    const int descriptor = int(m_socket->socketDescriptor());
    if (descriptor >= 0) {
        char drop[16384];
        for (int i = 0; i < 64 && ::recv(descriptor, drop, sizeof drop, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    m_socket->abort();
}

// The client trickles its request, or never sends its end: told so, and
// closed.
void ServiceConnection::requestTimedOut()
{
    if (m_closing || !m_reader.inRequest())
        return;
    // Begun later than the timer: what is left of its time.
    const qint64 left = m_admission.requestTimeLeft(this);
    if (left > 0) {
        m_requestDeadline.start(int(qMin<qint64>(left, m_limits.requestMs)));
        return;
    }
    m_reader.refuse(408, "Request Timeout");
    writeStatus(408, "Request Timeout");
}

// The client does not take its answers: nothing more can be said to it.
void ServiceConnection::answerTimedOut()
{
    if (m_pending.empty())
        return;
    // Run out for an answer taken since: the next one's own time is left.
    const qint64 left = m_pending.front().writtenAt + m_limits.answerMs - steadyMs();
    if (left > 0)
        m_answerDeadline.start(int(left));
    else
        closeIdle();
}

// A client that neither sends nor takes anything holds a socket of a
// bounded number. With nothing left to send it is closed quietly; answers
// it has not taken are given up with a reset.
void ServiceConnection::closeIdle()
{
    if (m_pending.empty() && !m_file && m_socket->bytesToWrite() == 0)
        closeQuietly();
    else {
        m_closing = true;
        m_reader.release();
        reset();
    }
    deleteLater();
}

// Clients send the head and the body of a POST in two writes; the second
// waits (Nagle) until the first is acknowledged, and a delayed ACK would
// hold every call for about 40 ms.
void ServiceConnection::acknowledgeNow()
{
#ifdef Q_OS_LINUX
    const int one = 1;
    setsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
}
