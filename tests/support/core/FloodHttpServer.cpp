/*
 * Serves HTTP over raw POSIX sockets, with threads of its own. listen() binds a loopback port
 * chosen by the system and starts an accept thread, which gives each connection a thread running
 * serve(). serve() reads up to the blank line and looks the target up among the routes under
 * m_mutex. It writes the head, then either the body once or the piece until sending fails or the
 * server stops. The destructor ends the accept thread first, so no new connection threads appear,
 * then wakes and joins the rest before closing their descriptors.
 */
#include "FloodHttpServer.h"

#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Deflates size zero bytes by feeding one 1 MiB block of zeros again and again. windowBits picks
// the wrapper: MAX_WBITS gives a zlib stream and MAX_WBITS + 16 gives gzip. Z_RLE suits a run of
// one byte value, and a failed init gives an empty result.
QByteArray compressZeros(qint64 size, int windowBits)
{
    z_stream stream = {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_RLE) != Z_OK)
        return QByteArray();
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        // For 2.5 MiB the block goes in as 1 MiB, 1 MiB, then 0.5 MiB with Z_FINISH. Size 0 makes
        // one pass that only finishes the stream.
        const int take = int(qMin<qint64>(left, zeros.size()));
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(take);
        // Output is drained until deflate leaves room in the buffer: a full buffer means more may
        // be waiting for this input.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

FloodHttpServer::FloodHttpServer() = default;

FloodHttpServer::~FloodHttpServer()
{
    // Set first so that the accept thread, woken below, and every flood loop see it and stop.
    m_stopping = true;
    // Shutting the listening socket down makes a blocked accept4 fail, which ends acceptLoop.
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        // A connection blocked in send() wakes up failing.
        QMutexLocker lock(&m_mutex);
        for (int fd : m_connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Joined before the descriptors close, so no thread still uses a number the system could hand
    // out again.
    for (std::thread &thread : m_threads)
        thread.join();
    for (int fd : m_connections)
        ::close(fd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool FloodHttpServer::listen()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, read back below by getsockname.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

quint16 FloodHttpServer::port() const
{
    return m_port;
}

void FloodHttpServer::setAnswer(const QByteArray &path, const QByteArray &head, const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    // A later call for the same path replaces the route, whether it is an answer or a flood.
    m_routes.insert(path, Route{head, body, false});
}

void FloodHttpServer::setFlood(const QByteArray &path, const QByteArray &head, const QByteArray &piece)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, Route{head, piece, true});
}

qint64 FloodHttpServer::bodyBytesSent() const
{
    return m_sent;
}

QStringList FloodHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray FloodHttpServer::chunk(const QByteArray &piece)
{
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

QByteArray FloodHttpServer::gzipOfZeros(qint64 size)
{
    // The cache is shared by every caller and kept for the life of the process; the lock covers
    // both the check and the insert.
    static QMutex mutex;
    static QMap<qint64, QByteArray> made;
    QMutexLocker lock(&mutex);
    if (!made.contains(size))
        made.insert(size, compressZeros(size, MAX_WBITS + 16));
    return made.value(size);
}

QByteArray FloodHttpServer::deflateOfZeros(qint64 size)
{
    return compressZeros(size, MAX_WBITS);
}

void FloodHttpServer::acceptLoop()
{
    while (!m_stopping) {
        // Fails once the destructor has shut the listening socket down, which ends the loop.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        QMutexLocker lock(&m_mutex);
        // A connection accepted just as the server stops gets no thread and is closed at once.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

void FloodHttpServer::serve(int fd)
{
    QByteArray request;
    char buffer[4096];
    // Only the head up to the blank line is waited for; any body the client sends is not read.
    while (!request.contains("\r\n\r\n")) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        request.append(buffer, int(got));
    }
    // "GET /path HTTP/1.1"
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // A request line with no second word gives an empty target, which matches only a route set for
    // the empty path and otherwise gets 404.
    const QByteArray target = words.size() > 1 ? words.at(1) : QByteArray();
    Route route;
    bool found = false;
    {
        QMutexLocker lock(&m_mutex);
        // Every target is recorded, those that get 404 included.
        m_requests << QString::fromUtf8(target);
        found = m_routes.contains(target);
        if (found)
            route = m_routes.value(target);
    }
    if (!found) {
        sendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", false);
    } else if (sendAll(fd, route.head, false)) {
        if (route.flood) {
            // Goes on until the client stops taking bytes or closes, or until the destructor shuts
            // the socket down.
            while (!m_stopping && sendAll(fd, route.body, true)) {
            }
        } else {
            sendAll(fd, route.body, true);
        }
    }
    ::shutdown(fd, SHUT_WR);
    // The client reads to the end before it closes; wait for that.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::shutdown(fd, SHUT_RDWR);
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL makes a write to a closed peer
// fail instead of raising SIGPIPE. Body bytes are added to m_sent as they go, so bodyBytesSent
// sees a growing total while a flood runs.
bool FloodHttpServer::sendAll(int fd, const QByteArray &bytes, bool body)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += sent;
        if (body)
            m_sent += sent;
    }
    return true;
}
