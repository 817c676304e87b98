#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// An HTTP server on a free loopback port that sends as fast as the client
// takes, on threads of its own: a client's bounds are met at full speed,
// not at the pace of the test's event loop. Each path answers with a head
// (status line and headers) and then either a body, or one piece again and
// again until the client goes away. Every connection closes after its
// answer. Paths without an answer get 404.
class FloodHttpServer
{
public:
    FloodHttpServer();
    ~FloodHttpServer();

    FloodHttpServer(const FloodHttpServer &) = delete;
    FloodHttpServer &operator=(const FloodHttpServer &) = delete;

    bool listen();
    quint16 port() const;

    void setAnswer(const QByteArray &path, const QByteArray &head, const QByteArray &body);
    void setFlood(const QByteArray &path, const QByteArray &head, const QByteArray &piece);

    // Bytes handed to the sockets after the heads, over all connections.
    qint64 bodyBytesSent() const;
    // The request targets in the order they came.
    QStringList requests() const;

    // A body sent in chunks ("Transfer-Encoding: chunked") of that piece.
    static QByteArray chunk(const QByteArray &piece);
    // The gzip form of that many zero bytes, made once per size.
    static QByteArray gzipOfZeros(qint64 size);
    // The deflate (zlib) form of that many zero bytes.
    static QByteArray deflateOfZeros(qint64 size);

private:
    struct Route
    {
        QByteArray head;
        QByteArray body;
        bool flood = false;
    };

    void acceptLoop();
    void serve(int fd);
    bool sendAll(int fd, const QByteArray &bytes, bool body);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_sent{0};
    mutable QMutex m_mutex;
    QMap<QByteArray, Route> m_routes;
    QStringList m_requests;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
