// The local web service under a crowd, run as its own program so that only
// its memory counts, with clients on plain non-blocking sockets driven by
// one poll loop:
// - 64 and then 256 keep-alive clients from one address, each calling the
//   login again as soon as it is answered: calls per second, errors, p99;
// - the 256 again with 500 hostile connections held beside them from
//   127.0.0.3 (silent, trickling a head a byte at a time, asking for a
//   large file and never reading), and meanwhile a login and a 1.33 MB
//   upload on new connections from 127.0.0.2 (each load has them);
// - 500 hostile connections from the trainer's own address, and a login
//   and an upload from there;
// - a 1.33 MB upload sent at 200 KB/s while 64 connections that never send
//   a byte are opened after it from the same address, on a service that
//   lets an address hold 64;
// - a normal call while one client downloads a 50 MB file, and while 32
//   clients ask for a 256 MB file and never read; one client then takes the
//   256 MB whole, first read from the disk (cold), then from the page cache
//   (warm: the service's own cost); the service's memory meanwhile;
// - 64 and 1,024 connections sending 4 MB bodies the service refuses over
//   its budget: how much the service grows;
// - a login while the update list of a 1 GiB file is made (the file
//   changed before each of three lists, so that each hashes it anew):
//   sparse, read back as zeros from memory, or with --written-list-file
//   written whole (1 GiB more on the disk for the run);
// - and the crowd cases, each on a service and a data folder of its own:
//   600 connections posting 4 MB bodies at 6 KB/s from four other
//   addresses with the trainer's upload beside them; 64 clients posting
//   4 MB uploads at full speed beside those 600, against as many alone;
//   1,024 and 2,048 uploads of 4 MB at once with logins beside them;
//   a login on a service allowed 16 open files, alone and beside 20 idle
//   connections; the first login after a start beside 500 stored uploads
//   of 1.5 MB; 1,024 keep-alive clients from one address, to each one's
//   first answer; 2,000 idle connections opened at 1,000 a second with
//   logins among them; 104 callers on a service allowed 64 open files (its
//   CPU time); accepted calls of 4 MB of each costly shape (an upload's
//   training data, its local data, a password question, arguments of other
//   names, elements after the call: the memory of each); 1,024 connections
//   sending 4 MB bodies (how much the service grows).
// Each figure is printed beside its goal. After each load or case that
// posts bodies: the peak of the service's temporary body files beside
// their bound, and whether any is left once its connections have closed.
//
//   build/bench/bench_service [--program PATH] [--seconds N] [--loads-only] [--written-list-file]
//                             [--crowd-only | --crowd NAME,...]
//
// --program runs another build of the service (to compare with an older
// one); --seconds is how long each load runs (default 5); --loads-only
// stops after the 64 and the 256 keep-alive clients; --crowd-only runs
// the crowd cases alone, --crowd the ones named (posters, posters1200,
// mixed, stalled, stalledshort, uploads, uploads2048, descriptors,
// idlefds, stored, first, idle, files, large, large-local,
// large-question, large-names, large-after, refused). The 2,048 uploads
// take up to some 20 minutes.

#include "ServiceEndpoint.h"
#include "TextScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

quint16 servicePort = 0;
qint64 servicePid = 0;
// When the service program was last started.
Clock::time_point serviceStartedAt;

using Args = QList<QPair<QString, QString>>;

QByteArray envelope(const QString &operation, const Args &args)
{
    const QString ns = ServiceEndpoint().serviceNamespace();
    QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><%1 xmlns=\"%2\">")
                       .arg(operation, ns);
    for (const auto &arg : args)
        body += QStringLiteral("<%1>%2</%1>").arg(arg.first, TextScrambler().encodeWithKey(arg.second));
    body += QStringLiteral("</%1></soap:Body></soap:Envelope>").arg(operation);
    return body.toUtf8();
}

QByteArray post(const QString &operation, const QByteArray &body)
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1()
         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
         + (ServiceEndpoint().serviceNamespace() + QLatin1Char('/') + operation).toUtf8()
         + "\"\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

const QByteArray &loginRequest()
{
    static const QByteArray request =
        post(QStringLiteral("CheckUserAccountIsExistedToXml"),
             envelope(QStringLiteral("CheckUserAccountIsExistedToXml"),
                      {{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}}));
    return request;
}

// The head of a call whose body of size bytes follows, no XML: refused or
// answered with a fault once it is read.
QByteArray bodyHead(qint64 size)
{
    return "POST " + ServiceEndpoint::servicePath().toLatin1()
         + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"x\"\r\n"
           "Content-Length: " + QByteArray::number(size) + "\r\n\r\n";
}

// An upload of the trainer's with that many characters of training data.
QByteArray uploadOf(int dataChars)
{
    return post(QStringLiteral("ReceiveUpLoadDataToXml"),
                envelope(QStringLiteral("ReceiveUpLoadDataToXml"),
                         {{QStringLiteral("userid"), QStringLiteral("trial")},
                          {QStringLiteral("userpwd"), QStringLiteral("trial123")},
                          {QStringLiteral("dictid"), QStringLiteral("1")},
                          {QStringLiteral("speedlevel"), QStringLiteral("3")},
                          {QStringLiteral("trainDataString"), QString(dataChars, QLatin1Char('7'))}}));
}

// The trainer's largest call: about 1.33 MB of training data.
const QByteArray &uploadRequest()
{
    static const QByteArray request = uploadOf(660 * 1024);
    return request;
}

long serviceKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(servicePid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The service's peak resident set starts again from what it holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(servicePid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The service keeps a body past 64 KiB in a temporary file of its data
// folder's bodies/ while it arrives and until its call is answered. At
// most every place holds the largest body at once: 512 places of 4 MiB on
// the defaults.
constexpr qint64 bodyFilesBound = qint64(512) * 4 * 1024 * 1024;

// The service's peak memory over its idle, on the defaults: a fixed piece a
// place (16 KB of socket buffer, a head of at most 64 KiB, the 64 KiB of a
// body held in memory) and nine times the largest body for the one call
// read as a document. In KB; the README states it.
constexpr long memoryBudgetKiB = 512 * (16 + 64 + 64) + 9 * 4096;

// The files under the service's bodies/, looked at every 100 ms at most
// as the clients' loop turns: their peak on disk since begin().
struct BodyFiles
{
    QString folder; // empty: none looked at
    qint64 peak = 0;
    Clock::time_point last;

    void begin(const QString &dataDir)
    {
        folder = dataDir + QStringLiteral("/bodies");
        peak = 0;
        last = Clock::now();
    }

    // The sum of the files' sizes, and how many there are.
    qint64 measure(int *count = nullptr) const
    {
        qint64 bytes = 0;
        int files = 0;
        DIR *dir = folder.isEmpty() ? nullptr : ::opendir(QFile::encodeName(folder).constData());
        if (dir) {
            while (const dirent *entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                    continue;
                struct stat info = {};
                if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                    ++files;
                    bytes += qint64(info.st_size);
                }
            }
            ::closedir(dir);
        }
        if (count)
            *count = files;
        return bytes;
    }

    void sample()
    {
        if (folder.isEmpty() || msSince(last) < 100)
            return;
        last = Clock::now();
        peak = std::max(peak, measure());
    }
};

BodyFiles bodyFiles;

// After a case that posted bodies, its connections closed and the service
// idle: the files' peak beside the bound, and whether any is left (looked
// at for up to 10 s, while the service ends what the closed connections
// held).
void reportBodyFiles(const QString &label)
{
    int left = 0;
    qint64 bytes = bodyFiles.measure(&left);
    const auto start = Clock::now();
    while (left > 0 && msSince(start) < 10000) {
        QThread::msleep(100);
        bytes = bodyFiles.measure(&left);
    }
    bodyFiles.peak = std::max(bodyFiles.peak, bytes);
    std::printf("%-40s body files' peak %.1f MB (goal within %lld MB, the places times the largest body): %s; "
                "%d left, %lld bytes, after the case (goal none): %s\n",
                qPrintable(label), double(bodyFiles.peak) / (1024 * 1024), bodyFilesBound / (1024 * 1024),
                bodyFiles.peak <= bodyFilesBound ? "met" : "not met", left, bytes, left == 0 ? "met" : "not met");
}

// A client connection on a non-blocking socket.
struct Conn
{
    // Poster: a body sent at a pace, posted again on a new connection
    // whenever one ends.
    enum Kind { Honest, Silent, Trickle, NonReader, Body, Once, Poster };
    Kind kind = Honest;
    int fd = -1;
    bool connected = false;
    QByteArray out;
    qint64 sent = 0;
    qint64 bodyLeft = 0; // Body: bytes of filler still to send
    QByteArray in;
    qint64 received = 0; // bytes received in all
    Clock::time_point started;
    bool waiting = false; // a request is out, its answer awaited
    int status = 0;
    bool done = false;
    bool closeAfter = false;
    double tookMs = -1;
    // Upload at a pace: bytes per second, 0 for full speed.
    double pace = 0;
    // Body: the filler's whole size, for its pace.
    qint64 bodySize = 0;
    // Honest: when its first call was answered, from its first connection.
    Clock::time_point origin = Clock::now();
    double firstMs = -1;
    // Honest: the call it makes again and again (none given: the login).
    QByteArray again;

    const QByteArray &nextCall() const { return again.isEmpty() ? loginRequest() : again; }

    // Bytes it may send now: what is left, at its pace.
    qint64 allowedNow() const
    {
        qint64 allowed = out.size() - sent + bodyLeft;
        if (pace > 0)
            allowed = std::min<qint64>(allowed, qint64(pace * msSince(started) / 1000.0) - sent - (bodySize - bodyLeft));
        return allowed;
    }

    ~Conn()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool open(const char *from, int receiveBuffer = 0)
    {
        if (fd >= 0)
            ::close(fd);
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (receiveBuffer > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(servicePort);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected = false;
        in.clear();
        out.clear();
        sent = 0;
        waiting = false;
        const int r = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        return r == 0 || errno == EINPROGRESS;
    }

    // One request on a connection of its own, from 127.0.0.1.
    void once(const QByteArray &bytes)
    {
        kind = Once;
        open("127.0.0.1");
        request(bytes);
    }

    void request(const QByteArray &bytes)
    {
        out = bytes;
        sent = 0;
        in.clear();
        waiting = true;
        closeAfter = false;
        started = Clock::now();
    }

    // Whether a whole answer is in; its status and whether the service
    // said it closes after it.
    bool answered()
    {
        const int end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = in.left(end + 2).toLower();
        const int at = head.indexOf("\r\ncontent-length:");
        const qint64 length = at < 0 ? 0 : head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toLongLong();
        if (in.size() < end + 4 + length)
            return false;
        status = in.mid(9, 3).toInt();
        closeAfter = head.contains("\r\nconnection: close\r\n");
        in.remove(0, int(end + 4 + length));
        return true;
    }
};

// What one connection sends at most in a turn of the loop.
constexpr qint64 sliceATurn = 64 * 1024;

// Runs every connection given until until() says so or the time is out.
// Honest ones call the login again and again; each answer's time is kept.
struct Loop
{
    std::vector<Conn *> conns;
    std::vector<double> latencies;
    int errors = 0;
    int closedEarly = 0; // of the errors: closed before the whole answer
    int refusedConnect = 0;
    int badStatus = 0;
    qint64 calls = 0;
    const char *from = "127.0.0.1";
    bool honestGoOn = true;

    // A connection of kind from address, owned by owner and watched here.
    Conn *open(std::vector<std::unique_ptr<Conn>> &owner, Conn::Kind kind, const char *address)
    {
        owner.push_back(std::make_unique<Conn>());
        Conn *conn = owner.back().get();
        conn->kind = kind;
        conn->open(address);
        conns.push_back(conn);
        return conn;
    }

    void step(int timeoutMs)
    {
        bodyFiles.sample();
        std::vector<pollfd> fds;
        std::vector<Conn *> which;
        for (Conn *c : conns) {
            if (c->fd < 0)
                continue;
            short events = 0;
            if (!c->connected || c->allowedNow() > 0)
                events |= POLLOUT;
            if (c->kind != Conn::NonReader && c->kind != Conn::Silent && c->kind != Conn::Trickle)
                events |= POLLIN;
            fds.push_back({c->fd, events, 0});
            which.push_back(c);
        }
        if (::poll(fds.data(), nfds_t(fds.size()), timeoutMs) <= 0)
            return;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents)
                handle(*which[i], fds[i].revents);
        }
    }

    void fail(Conn &c)
    {
        if (c.kind == Conn::Once && qEnvironmentVariableIsSet("BENCH_SERVICE_DEBUG"))
            std::printf("one-shot failed: errno=%d connected=%d sent=%lld/%d in=%d after %.1f ms\n", errno, c.connected,
                        c.sent, c.out.size(), c.in.size(), msSince(c.started));
        if (c.kind == Conn::Poster) {
            posterEnded(c);
            return;
        }
        if (c.kind == Conn::Honest) {
            ++errors;
            reopen(c);
        } else {
            c.done = true;
            ::close(c.fd);
            c.fd = -1;
        }
    }

    // A poster's connection ended: counted by the status it was told (0:
    // none), and the body posted again from the same address.
    std::map<int, int> posterEnds;
    QByteArray posterHead;
    void posterEnded(Conn &c)
    {
        ++posterEnds[c.in.startsWith("HTTP/1.1 ") ? c.in.mid(9, 3).toInt() : 0];
        sockaddr_in local = {};
        socklen_t size = sizeof local;
        ::getsockname(c.fd, reinterpret_cast<sockaddr *>(&local), &size);
        char from[INET_ADDRSTRLEN] = "127.0.0.2";
        ::inet_ntop(AF_INET, &local.sin_addr, from, sizeof from);
        if (!honestGoOn) {
            ::close(c.fd);
            c.fd = -1;
            return;
        }
        c.open(from);
        c.request(posterHead);
        c.bodyLeft = c.bodySize;
    }

    void reopen(Conn &c)
    {
        if (!honestGoOn) {
            ::close(c.fd);
            c.fd = -1;
            return;
        }
        c.open(from);
        c.request(c.nextCall());
    }

    void handle(Conn &c, short revents)
    {
        if (!c.connected && (revents & (POLLOUT | POLLERR | POLLHUP))) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error) {
                ++refusedConnect;
                fail(c);
                return;
            }
            c.connected = true;
        }
        if (revents & POLLOUT) {
            // One loop stands for many clients, each on a machine of its
            // own: a connection sends at most a slice a turn, so that none
            // waits for the others' megabytes before its first byte (a
            // client's head follows its connect at once).
            qint64 allowed = std::min<qint64>(c.out.size() - c.sent, sliceATurn);
            if (c.pace > 0)
                allowed = std::min<qint64>(allowed, qint64(c.pace * msSince(c.started) / 1000.0) - c.sent);
            if (allowed > 0) {
                const ssize_t n = ::send(c.fd, c.out.constData() + c.sent, size_t(allowed), MSG_NOSIGNAL);
                if (n > 0)
                    c.sent += n;
                else if (n < 0 && errno != EAGAIN) {
                    fail(c);
                    return;
                }
            }
            if (c.sent == c.out.size() && c.bodyLeft > 0 && c.allowedNow() > 0) {
                static const QByteArray filler(64 * 1024, 'x');
                const qint64 size = std::min<qint64>(filler.size(), std::min(c.bodyLeft, c.allowedNow()));
                const ssize_t n = ::send(c.fd, filler.constData(), size_t(size), MSG_NOSIGNAL);
                if (n > 0)
                    c.bodyLeft -= n;
                else if (n < 0 && errno != EAGAIN) {
                    fail(c);
                    return;
                }
            }
        }
        if (revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    c.received += n;
                    // A download is counted, not kept.
                    if (c.kind != Conn::Once || c.in.size() < 4096)
                        c.in.append(buffer, int(n));
                    continue;
                }
                if (n < 0 && errno == EAGAIN)
                    break;
                if (c.kind == Conn::Poster) {
                    posterEnded(c);
                    return;
                }
                // Closed or reset: after a whole answer that said so, a
                // new connection.
                if (c.kind == Conn::Honest && c.waiting && c.answered()) {
                    latencies.push_back(msSince(c.started));
                    ++calls;
                    if (c.status != 200) {
                        ++errors;
                        ++badStatus;
                    } else if (c.firstMs < 0) {
                        c.firstMs = msSince(c.origin);
                    }
                    reopen(c);
                    return;
                }
                if (c.kind == Conn::Honest && (c.waiting || !c.in.isEmpty())) {
                    if (qEnvironmentVariableIsSet("BENCH_SERVICE_DEBUG"))
                        std::printf("closed: n=%zd errno=%d connected=%d sent=%lld/%d in=%d after %.1f ms\n", n, n < 0 ? errno : 0, c.connected, c.sent, c.out.size(), c.in.size(), msSince(c.started));
                    ++closedEarly;
                    fail(c);
                    return;
                }
                if (c.kind == Conn::Honest) {
                    reopen(c);
                    return;
                }
                if (c.waiting && c.answered()) {
                    c.waiting = false;
                    c.tookMs = msSince(c.started);
                }
                if (c.kind == Conn::Once && c.status == 0 && qEnvironmentVariableIsSet("BENCH_SERVICE_DEBUG"))
                    std::printf("one-shot closed unanswered: n=%zd errno=%d sent=%lld/%d in=%d after %.1f ms\n", n,
                                n < 0 ? errno : 0, c.sent, c.out.size(), c.in.size(), msSince(c.started));
                c.done = true;
                ::close(c.fd);
                c.fd = -1;
                return;
            }
            if (c.kind == Conn::Poster)
                return;
            if (c.kind == Conn::Once && !c.done) {
                if (c.status == 0 && c.in.indexOf("\r\n\r\n") >= 0) {
                    const int end = c.in.indexOf("\r\n\r\n");
                    c.status = c.in.mid(9, 3).toInt();
                    const QByteArray head = c.in.left(end + 2).toLower();
                    const int at = head.indexOf("\r\ncontent-length:");
                    const qint64 length = at < 0 ? 0 : head.mid(at + 17, head.indexOf('\r', at + 2) - at - 17).trimmed().toLongLong();
                    c.bodyLeft = -(end + 4 + length); // the whole answer's size, negated
                }
                if (c.status && c.received >= -c.bodyLeft) {
                    c.done = true;
                    c.tookMs = msSince(c.started);
                    c.bodyLeft = 0;
                }
                return;
            }
            if (c.waiting && c.answered()) {
                c.waiting = false;
                if (c.kind == Conn::Honest) {
                    latencies.push_back(msSince(c.started));
                    ++calls;
                    if (c.status != 200) {
                        ++errors;
                        ++badStatus;
                    } else if (c.firstMs < 0) {
                        c.firstMs = msSince(c.origin);
                    }
                    if (c.closeAfter)
                        reopen(c);
                    else if (honestGoOn)
                        c.request(c.nextCall());
                } else {
                    c.done = true;
                    c.tookMs = msSince(c.started);
                }
            }
        }
    }
};

struct Figures
{
    double perSecond = 0;
    int errors = 0;
    double p99 = 0;
    double tookMs = -1; // login or upload on the side
    double uploadMs = -1;
    int uploadStatus = 0;
    int loginStatus = 0;
    int closedEarly = 0;
    int badStatus = 0;
    int refusedConnect = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * values.size()))];
}

// Opens count hostile connections of the three kinds in turn, in steps,
// and gives them time to be taken.
void openHostile(std::vector<std::unique_ptr<Conn>> &hostile, Loop &loop, int count, const char *from)
{
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<Conn>();
        switch (i % 3) {
        case 0: c->kind = Conn::Silent; c->open(from); break;
        case 1: c->kind = Conn::Trickle; c->open(from); break;
        default:
            c->kind = Conn::NonReader;
            c->open(from, 2048);
            c->request("GET /update/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            break;
        }
        loop.conns.push_back(c.get());
        hostile.push_back(std::move(c));
        if (i % 50 == 49) {
            const auto start = Clock::now();
            while (msSince(start) < 100)
                loop.step(10);
        }
    }
}

// The honest clients (from 127.0.0.1) for seconds, with the hostile ones
// (if any) trickling a byte of a head every 100 ms, and a login and an
// upload on the side.
Figures run(int honest, int hostileCount, double seconds, const char *hostileFrom = "127.0.0.3",
            const char *sideFrom = "127.0.0.2")
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> hostile;
    openHostile(hostile, loop, hostileCount, hostileFrom);
    std::vector<std::unique_ptr<Conn>> clients;
    for (int i = 0; i < honest; ++i) {
        clients.push_back(std::make_unique<Conn>());
        clients.back()->open("127.0.0.1");
        clients.back()->request(loginRequest());
        loop.conns.push_back(clients.back().get());
    }
    Conn login;
    Conn upload;
    login.kind = Conn::Once;
    upload.kind = Conn::Once;
    const auto start = Clock::now();
    auto lastDrip = start;
    int dripped = 0;
    bool sideStarted = false;
    while (msSince(start) < seconds * 1000 || (sideStarted && (!login.done || !upload.done) && msSince(start) < seconds * 1000 + 60000)) {
        loop.step(5);
        if (msSince(lastDrip) >= 100) {
            lastDrip = Clock::now();
            for (auto &c : hostile) {
                if (c->kind == Conn::Trickle && c->fd >= 0 && c->connected && dripped < loginRequest().size() - 1)
                    ::send(c->fd, loginRequest().constData() + dripped, 1, MSG_NOSIGNAL);
            }
            ++dripped;
        }
        // Once the crowd is in: a login and an upload on new connections.
        if (!sideStarted && msSince(start) >= seconds * 500) {
            sideStarted = true;
            login.open(sideFrom);
            login.request(loginRequest());
            upload.open(sideFrom);
            upload.request(uploadRequest());
            loop.conns.push_back(&login);
            loop.conns.push_back(&upload);
        }
        if (msSince(start) >= seconds * 1000)
            loop.honestGoOn = false;
    }
    Figures f;
    const double elapsed = msSince(start) / 1000.0;
    f.perSecond = loop.calls / std::max(seconds, std::min(elapsed, seconds));
    f.errors = loop.errors;
    f.closedEarly = loop.closedEarly;
    f.badStatus = loop.badStatus;
    f.refusedConnect = loop.refusedConnect;
    f.p99 = percentile(loop.latencies, 0.99);
    f.tookMs = login.done ? login.tookMs : -1;
    f.loginStatus = login.status;
    f.uploadMs = upload.done ? upload.tookMs : -1;
    f.uploadStatus = upload.status;
    return f;
}

void printLoad(const char *name, const Figures &f)
{
    std::printf("%-40s %7.0f calls/s  %5d errors (goal 0)  p99 %7.1f ms\n", name, f.perSecond, f.errors, f.p99);
    if (f.errors)
        std::printf("%-40s errors: %d closed before the answer, %d not 200, %d connections refused\n", "", f.closedEarly,
                    f.badStatus, f.refusedConnect);
    std::printf("%-40s login %s in %.1f ms (goal under 1000 ms); upload %s in %.1f ms (goal answered)\n", "",
                f.loginStatus == 200 ? "answered" : "NOT answered", f.tookMs,
                f.uploadStatus == 200 ? "answered" : "NOT answered", f.uploadMs);
}

// A 1.33 MB upload at 200 KB/s; 200 ms after it began, 64 connections
// from the same address that never send a byte.
void uploadBesideNewcomers()
{
    Loop loop;
    Conn upload;
    upload.kind = Conn::Once;
    upload.pace = 200 * 1024;
    upload.open("127.0.0.1");
    upload.request(uploadRequest());
    loop.conns.push_back(&upload);
    std::vector<std::unique_ptr<Conn>> idle;
    const auto start = Clock::now();
    while (!upload.done && msSince(start) < 30000) {
        loop.step(5);
        if (idle.empty() && msSince(start) >= 200) {
            for (int i = 0; i < 64; ++i) {
                idle.push_back(std::make_unique<Conn>());
                idle.back()->kind = Conn::Silent;
                idle.back()->open("127.0.0.1");
                loop.conns.push_back(idle.back().get());
            }
        }
    }
    int open = 0;
    for (auto &c : idle)
        open += c->fd >= 0 ? 1 : 0;
    std::printf("%-40s %s (status %d) in %.0f ms, %d of 64 newcomers still open (goal answered)\n",
                "upload at 200 KB/s, 64 idle newcomers", upload.status == 200 ? "answered" : "NOT answered",
                upload.status, upload.done ? upload.tookMs : -1.0, open);
}

// The longest of count logins in a row on one connection, while loop runs
// whatever else it holds.
double longestLogin(Loop &loop, int count)
{
    Conn call;
    call.kind = Conn::Once;
    call.open("127.0.0.1");
    loop.conns.push_back(&call);
    double longest = 0;
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        call.done = false;
        call.kind = Conn::Once;
        Conn probe;
        probe.kind = Conn::Once;
        probe.open("127.0.0.1");
        probe.request(loginRequest());
        loop.conns.push_back(&probe);
        const auto start = Clock::now();
        while (!probe.done && msSince(start) < 60000)
            loop.step(5);
        loop.conns.pop_back();
        if (probe.done && probe.status == 200)
            ++answered;
        longest = std::max(longest, probe.done ? probe.tookMs : 60000.0);
    }
    loop.conns.pop_back();
    return answered == count ? longest : -1;
}

// The service's processor time so far (user and system), in ms.
double serviceCpuMs()
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(servicePid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which may hold blanks.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return 1000.0 * double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Its pages leave the page cache, so that the next read of it comes from
// the disk (or, sparse, from pages the kernel fills anew).
void dropFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// reader asks for a file of the update folder, to take it at full speed.
void askForFile(Loop &loop, Conn &reader, const char *name)
{
    reader.kind = Conn::Once;
    reader.open("127.0.0.1");
    reader.request("GET /update/" + QByteArray(name) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    loop.conns.push_back(&reader);
}

// One client taking /update/big.bin whole at full speed.
void takeWhole(const char *label, const char *measures)
{
    resetPeak();
    const long before = serviceKiB("VmRSS");
    const double cpuBefore = serviceCpuMs();
    Loop loop;
    Conn reader;
    askForFile(loop, reader, "big.bin");
    const auto start = Clock::now();
    while (!reader.done && reader.fd >= 0 && msSince(start) < 120000)
        loop.step(5);
    std::printf("%-40s %s, %lld bytes (status %d) in %.0f ms, the service's processor %.0f ms (%s); service peak "
                "grew %ld KB (goal flat)\n",
                label, reader.done && reader.status == 200 ? "served" : "NOT served", reader.received, reader.status,
                reader.done ? reader.tookMs : -1.0, serviceCpuMs() - cpuBefore, measures, serviceKiB("VmHWM") - before);
}

void downloads(const QString &bigFile)
{
    // One client taking a 50 MB file as fast as it can; a login beside it.
    {
        Loop loop;
        Conn reader;
        askForFile(loop, reader, "medium.bin");
        const auto start = Clock::now();
        while (reader.sent < reader.out.size() && msSince(start) < 10000)
            loop.step(5);
        const double longest = longestLogin(loop, 5);
        while (!reader.done && msSince(start) < 60000)
            loop.step(5);
        std::printf("%-40s longest login %.1f ms (goal under 100 ms); the 50 MB in %.0f ms\n",
                    "login beside a 50 MB download", longest, reader.done ? reader.tookMs : -1.0);
    }
    // 32 clients that ask for 256 MB and never read.
    {
        resetPeak();
        const long before = serviceKiB("VmRSS");
        Loop loop;
        std::vector<std::unique_ptr<Conn>> stuck;
        for (int i = 0; i < 32; ++i) {
            stuck.push_back(std::make_unique<Conn>());
            stuck.back()->kind = Conn::NonReader;
            stuck.back()->open("127.0.0.1", 2048);
            stuck.back()->request("GET /update/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            loop.conns.push_back(stuck.back().get());
        }
        const auto start = Clock::now();
        while (msSince(start) < 1000)
            loop.step(5);
        const double longest = longestLogin(loop, 20);
        std::printf("%-40s longest login %.1f ms (goal under 100 ms); service grew %ld KB (peak %ld)\n",
                    "login beside 32 stuck 256 MB downloads", longest, serviceKiB("VmRSS") - before,
                    serviceKiB("VmHWM") - before);
    }
    // One client taking the 256 MB whole: first with the file out of the
    // page cache (the kernel reads it in, or for this sparse file fills
    // pages with zeros, and that dominates), then again from the cache,
    // which leaves the service's own cost.
    dropFromPageCache(bigFile);
    takeWhole("a 256 MB file taken whole, cold", "the first read of the file: mostly the kernel filling its page cache");
    takeWhole("a 256 MB file taken whole, warm", "the file in the page cache: the service's own cost");
}

// count connections each sending a 4 MB body as fast as the service takes
// it: the budget holds 16; the rest are refused.
void refusedBodies(int count)
{
    resetPeak();
    const long before = serviceKiB("VmRSS");
    Loop loop;
    const qint64 body = 4000 * 1000;
    const QByteArray head = bodyHead(body);
    std::vector<std::unique_ptr<Conn>> senders;
    for (int i = 0; i < count; ++i) {
        senders.push_back(std::make_unique<Conn>());
        senders.back()->kind = Conn::Body;
        senders.back()->open(i < 512 ? "127.0.0.2" : "127.0.0.3");
        senders.back()->request(head);
        senders.back()->bodyLeft = body;
        loop.conns.push_back(senders.back().get());
    }
    const auto start = Clock::now();
    while (msSince(start) < 8000) {
        loop.step(5);
        if (std::all_of(senders.begin(), senders.end(), [](const std::unique_ptr<Conn> &c) {
                return c->fd < 0 || (c->bodyLeft == 0 && c->sent == c->out.size());
            }))
            break;
    }
    int refused = 0;
    int answered = 0;
    for (auto &c : senders) {
        refused += c->status == 503 ? 1 : 0;
        answered += c->status != 0 && c->status != 503 ? 1 : 0;
    }
    const long grew = serviceKiB("VmHWM") - before;
    std::printf("%-40s service peak grew %ld KB (goal under %ld KB, the budget): %s; %d answered, %d told 503\n",
                qPrintable(QStringLiteral("%1 connections sending 4 MB bodies").arg(count)), grew, memoryBudgetKiB,
                grew < memoryBudgetKiB ? "met" : "not met", answered, refused);
}

// Three lists of an update folder holding a 1 GiB file, each with a
// login sent on another connection once the list is asked for.
void loginWhileListing(const QString &updateDir, bool written)
{
    const QString path = updateDir + QStringLiteral("/list.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::printf("bench_service: cannot write %s\n", qPrintable(path));
        return;
    }
    const qint64 size = qint64(1) << 30;
    if (written) {
        const QByteArray piece(8 * 1024 * 1024, 'u');
        for (qint64 at = 0; at < size; at += piece.size())
            file.write(piece);
    } else {
        file.resize(size);
    }
    file.close();
    QStringList logins;
    double longest = 0;
    double slowestList = 0;
    bool allAnswered = true;
    for (int i = 0; i < 3; ++i) {
        // Another file by its identity (and the first byte): hashed again.
        if (file.open(QIODevice::ReadWrite)) {
            file.write(QByteArray(1, char('a' + i)));
            file.close();
        }
        // Past the moment the service waits for a file changed just now.
        QThread::msleep(200);
        Loop loop;
        Conn list;
        list.once("GET /update/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        loop.conns.push_back(&list);
        const auto start = Clock::now();
        while (msSince(start) < 100)
            loop.step(5);
        Conn login;
        login.once(loginRequest());
        loop.conns.push_back(&login);
        while ((!login.done || !list.done) && msSince(start) < 120000)
            loop.step(5);
        allAnswered = allAnswered && login.done && login.status == 200 && list.done && list.status == 200;
        longest = std::max(longest, login.done ? login.tookMs : 120000.0);
        logins << QString::number(login.done ? login.tookMs : 120000.0, 'f', 1);
        slowestList = std::max(slowestList, list.done ? list.tookMs : 120000.0);
    }
    QFile::remove(path);
    std::printf("%-40s longest login %.1f ms (goal under 500 ms; %s)%s; slowest list %.0f ms\n",
                written ? "login while listing 1 GiB (written)" : "login while listing 1 GiB (sparse)", longest,
                qPrintable(logins.join(QStringLiteral(", "))), allAnswered ? "" : ", NOT all answered", slowestList);
}

// openFiles: the service's limit of open files (both soft and hard), 0
// for the one it inherits.
bool startService(QProcess &service, const QString &program, const QString &dataDir, const QStringList &more,
                  int openFiles = 0)
{
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bodyFiles.begin(dataDir);
    serviceStartedAt = Clock::now();
    const QStringList args = QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0")} + more;
    if (openFiles > 0)
        service.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
                                                             QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(openFiles),
                                                             program} + args);
    else
        service.start(program, args);
    QByteArray out;
    const QByteArray mark = "listening on http://127.0.0.1:";
    // A minute: a service that reads a large data folder before it listens
    // is still measured.
    while (msSince(serviceStartedAt) < 60000) {
        service.waitForReadyRead(100);
        out += service.readAllStandardOutput();
        if (service.state() == QProcess::NotRunning && !out.contains(mark))
            return false;
        const int at = out.indexOf(mark);
        if (at >= 0 && out.indexOf(' ', at + mark.size()) > 0) {
            servicePort = quint16(out.mid(at + mark.size(), out.indexOf(' ', at + mark.size()) - at - mark.size()).toUInt());
            servicePid = service.processId();
            return servicePort != 0;
        }
    }
    return false;
}

// Asked to stop (it ends between two requests), killed when it has not
// within 5 s.
void stopService(QProcess &service)
{
    if (service.state() == QProcess::NotRunning)
        return;
    service.terminate();
    if (!service.waitForFinished(5000)) {
        service.kill();
        service.waitForFinished(5000);
    }
}

// In a crowd case: its service stopped and another started in its place on
// the same settings, on an empty data folder when freshData. False when it
// did not start.
std::function<bool(bool freshData)> restartService;
// In a crowd case: its service stopped.
std::function<void()> stopCaseService;

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

// count connections from 127.0.0.2 to 127.0.0.5 added to loop, 50 at a
// time, each posting a 4 MB body at 6 KB/s and posting again whenever a
// connection ends: past about 20 s they hold more than the requests' 64 MB,
// and beyond 512 more than the places. At that pace a 4 MB body cannot
// come within the 30 s a request has.
void openPosters(Loop &loop, std::vector<std::unique_ptr<Conn>> &posters, int count)
{
    const qint64 body = 4000 * 1000;
    loop.posterHead = bodyHead(body);
    for (int i = 0; i < count; ++i) {
        posters.push_back(std::make_unique<Conn>());
        Conn &c = *posters.back();
        c.kind = Conn::Poster;
        c.pace = 6 * 1024;
        c.bodySize = body;
        c.open(qPrintable(QStringLiteral("127.0.0.%1").arg(2 + i % 4)));
        c.request(loop.posterHead);
        c.bodyLeft = body;
        loop.conns.push_back(&c);
        if (i % 50 == 49) {
            const auto step = Clock::now();
            while (msSince(step) < 100)
                loop.step(5);
        }
    }
}

// The posters' lines: how their connections ended.
void printPosterEnds(const Loop &loop)
{
    QStringList ends;
    for (const auto &end : loop.posterEnds)
        ends << QStringLiteral("%1 ended with %2").arg(end.second).arg(end.first ? QString::number(end.first) : QStringLiteral("no answer"));
    std::printf("%-40s posters meanwhile: %s\n", "", qPrintable(ends.isEmpty() ? QStringLiteral("none ended") : ends.join(QStringLiteral(", "))));
}

// count posters, then the trainer's upload, three times, from 127.0.0.1,
// a login beside the first, on the service's defaults.
void slowPosters(int count)
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> posters;
    const auto start = Clock::now();
    openPosters(loop, posters, count);
    while (msSince(start) < 22000)
        loop.step(5);
    int answered = 0;
    std::vector<double> uploads;
    double loginMs = -1;
    int loginStatus = 0;
    for (int round = 0; round < 3; ++round) {
        Conn upload;
        upload.kind = Conn::Once;
        upload.open("127.0.0.1");
        upload.request(uploadRequest());
        loop.conns.push_back(&upload);
        Conn login;
        login.kind = Conn::Once;
        if (round == 0) {
            login.open("127.0.0.1");
            login.request(loginRequest());
            loop.conns.push_back(&login);
        }
        const auto began = Clock::now();
        while ((!upload.done || (round == 0 && !login.done)) && msSince(began) < 40000)
            loop.step(5);
        if (round == 0) {
            loop.conns.pop_back();
            loginStatus = login.status;
            loginMs = login.done ? login.tookMs : -1;
        }
        loop.conns.pop_back();
        answered += upload.done && upload.status == 200 ? 1 : 0;
        uploads.push_back(upload.done ? upload.tookMs : -1);
        if (upload.status != 200)
            std::printf("%-40s upload %d: status %d\n", "", round + 1, upload.status);
    }
    loop.honestGoOn = false;
    const bool met = answered == 3 && *std::max_element(uploads.begin(), uploads.end()) < 2000
        && *std::min_element(uploads.begin(), uploads.end()) >= 0 && loginStatus == 200 && loginMs >= 0 && loginMs < 2000;
    std::printf("%-40s upload answered %d of 3 (goal 3 of 3), in %.0f, %.0f, %.0f ms (goal each under 2000 ms); login "
                "%s in %.0f ms (goal under 2000 ms): %s\n",
                qPrintable(QStringLiteral("%1 posters at 6 KB/s, the upload").arg(count)), answered, uploads[0],
                uploads[1], uploads[2], loginStatus == 200 ? "answered" : "NOT answered", loginMs,
                met ? "met" : "not met");
    printPosterEnds(loop);
}

// 1,024 keep-alive clients from 127.0.0.1 calling the login again and
// again, four times what an address may hold; a login from 127.0.0.1 and
// one from 127.0.0.2 beside them.
void firstAnswers()
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> clients;
    const auto start = Clock::now();
    for (int i = 0; i < 1024; ++i) {
        clients.push_back(std::make_unique<Conn>());
        clients.back()->origin = start;
        clients.back()->open("127.0.0.1");
        clients.back()->request(loginRequest());
        loop.conns.push_back(clients.back().get());
    }
    Conn here;
    Conn there;
    for (Conn *login : {&here, &there}) {
        login->kind = Conn::Once;
        login->open(login == &here ? "127.0.0.1" : "127.0.0.2");
        login->request(loginRequest());
        loop.conns.push_back(login);
    }
    const auto allAnswered = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const std::unique_ptr<Conn> &c) { return c->firstMs >= 0; });
    };
    while ((!allAnswered() || !here.done || !there.done) && msSince(start) < 30000)
        loop.step(5);
    loop.honestGoOn = false;
    double last = 0;
    int unanswered = 0;
    for (const auto &c : clients) {
        last = std::max(last, c->firstMs);
        unanswered += c->firstMs < 0 ? 1 : 0;
    }
    std::printf("%-40s every first answer within %.0f ms (goal under 3000 ms), %d never answered, %d errors (goal 0): %s\n",
                "1,024 keep-alive clients, one address", last, unanswered, loop.errors,
                last < 3000 && unanswered == 0 && loop.errors == 0 ? "met" : "not met");
    if (loop.errors)
        std::printf("%-40s errors: %d closed before the answer, %d not 200, %d connections refused\n", "",
                    loop.closedEarly, loop.badStatus, loop.refusedConnect);
    const bool loginsMet = here.done && here.status == 200 && here.tookMs < 1000 && there.done && there.status == 200
        && there.tookMs < 1000;
    std::printf("%-40s login from 127.0.0.1 %s in %.0f ms, from 127.0.0.2 %s in %.0f ms (goal under 1000 ms): %s\n", "",
                here.status == 200 ? "answered" : "NOT answered", here.done ? here.tookMs : -1.0,
                there.status == 200 ? "answered" : "NOT answered", there.done ? there.tookMs : -1.0,
                loginsMet ? "met" : "not met");
}

// 2,000 connections that never send a byte, opened from 127.0.0.1 at
// about 1,000 a second, and nine logins from there meanwhile.
void idleFlood()
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> idle;
    std::vector<std::unique_ptr<Conn>> logins;
    const auto start = Clock::now();
    const auto loginsDone = [&] {
        return logins.size() == 9
            && std::all_of(logins.begin(), logins.end(), [](const std::unique_ptr<Conn> &c) { return c->done; });
    };
    while (!loginsDone() && msSince(start) < 40000) {
        while (idle.size() < 2000 && double(idle.size()) < msSince(start)) {
            idle.push_back(std::make_unique<Conn>());
            idle.back()->kind = Conn::Silent;
            idle.back()->open("127.0.0.1");
            loop.conns.push_back(idle.back().get());
        }
        if (logins.size() < 9 && msSince(start) >= 200.0 * double(logins.size() + 1)) {
            logins.push_back(std::make_unique<Conn>());
            logins.back()->kind = Conn::Once;
            logins.back()->open("127.0.0.1");
            logins.back()->request(loginRequest());
            loop.conns.push_back(logins.back().get());
        }
        loop.step(1);
    }
    std::vector<double> took;
    int answered = 0;
    for (const auto &c : logins) {
        answered += c->done && c->status == 200 ? 1 : 0;
        took.push_back(c->done && c->status == 200 ? c->tookMs : 40000.0);
    }
    std::printf("%-40s %d of 9 logins answered, median %.0f ms (goal under 1000 ms), longest %.0f ms\n",
                "2,000 idle newcomers at 1,000/s", answered, median(took), *std::max_element(took.begin(), took.end()));
}

// 104 clients, each with a login, on a service allowed 64 open files: the
// service's CPU time over 5 s while most wait, and whether every call is
// answered as places free (the answered clients then close).
void outOfDescriptors()
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> clients;
    for (int i = 0; i < 104; ++i)
        loop.open(clients, Conn::Once, "127.0.0.1")->request(loginRequest());
    const auto answered = [&] {
        return int(std::count_if(clients.begin(), clients.end(),
                                 [](const std::unique_ptr<Conn> &c) { return c->done && c->status == 200; }));
    };
    // The first answers come; then 5 s measured.
    auto start = Clock::now();
    while (msSince(start) < 1000)
        loop.step(5);
    const double cpuBefore = serviceCpuMs() / 1000.0;
    start = Clock::now();
    while (msSince(start) < 5000)
        loop.step(5);
    const double cpu = serviceCpuMs() / 1000.0 - cpuBefore;
    const int early = answered();
    for (auto &c : clients) {
        if (c->done && c->fd >= 0) {
            ::close(c->fd);
            c->fd = -1;
        }
    }
    start = Clock::now();
    while (answered() < 104 && msSince(start) < 30000)
        loop.step(5);
    std::printf("%-40s service CPU %.2f s in 5 s (goal under 0.5 s), %d answered by then; all 104 %s %.0f ms after "
                "the answered closed (answered %d)\n",
                "104 callers, 64 open files", cpu, early, answered() == 104 ? "answered" : "NOT answered", msSince(start),
                answered());
}

// An accepted call of about 4 MB (the body limit) of a costly shape, on a
// service of its own: how much the service grows for one, against the room
// it keeps for the call it reads as a document.
void largeCall(int shapeIndex)
{
    const QString fill(3100 * 1000, QLatin1Char('7'));
    const Args login{{QStringLiteral("userid"), QStringLiteral("trial")}, {QStringLiteral("userpwd"), QStringLiteral("trial123")}};
    const auto others = [] {
        QByteArray elements;
        for (int i = 0; elements.size() < 4000 * 1000; ++i)
            elements += QStringLiteral("<a%1>x</a%1>").arg(i, 0, 36).toUtf8();
        return elements;
    };
    const QString upload = QStringLiteral("ReceiveUpLoadDataToXml");
    const QString question = QStringLiteral("SubmitPasswordProtectionToXml");
    const QString check = QStringLiteral("CheckUserAccountIsExistedToXml");
    const QByteArray checkEnd = "</" + check.toUtf8() + ">";
    // Only the shape measured is made: each is 4 MB.
    const struct
    {
        const char *name;
        std::function<QByteArray()> request;
    } shapes[] = {
        {"one accepted call of 4 MB", [] { return uploadOf(3100 * 1000); }},
        {"an upload of 4 MB of local data",
         [&] {
             return post(upload, envelope(upload, login + Args{{QStringLiteral("dictid"), QStringLiteral("1")},
                                                               {QStringLiteral("trainDataString"), QStringLiteral("7")},
                                                               {QStringLiteral("localData"), fill}}));
         }},
        {"a question of 4 MB",
         [&] {
             return post(question, envelope(question, login + Args{{QStringLiteral("question"), fill},
                                                                   {QStringLiteral("anwser"), QStringLiteral("a")}}));
         }},
        {"4 MB of arguments of other names",
         [&] { return post(check, envelope(check, login).replace(checkEnd, others() + checkEnd)); }},
        {"4 MB of elements after the call",
         [&] { return post(check, envelope(check, login).replace("</soap:Body>", others() + "</soap:Body>")); }},
    };
    Loop loop;
    Conn call;
    call.kind = Conn::Once;
    call.open("127.0.0.1");
    loop.conns.push_back(&call);
    {
        const auto &shape = shapes[shapeIndex];
        const QByteArray request = shape.request();
        const qint64 body = request.size() - request.indexOf("\r\n\r\n") - 4;
        // Two calls: the second's growth is what a call costs once the
        // first has settled the service (the goal); beside it, the peak
        // over the service's memory before the first, which also holds the
        // body, what the store keeps and what the heap keeps of the first.
        const long idle = serviceKiB("VmRSS");
        long overIdle = 0;
        for (int round = 0; round < 2; ++round) {
            resetPeak();
            const long before = serviceKiB("VmRSS");
            call.done = false;
            call.status = 0;
            call.received = 0;
            call.in.clear();
            call.request(request);
            const auto start = Clock::now();
            while (!call.done && call.fd >= 0 && msSince(start) < 30000)
                loop.step(5);
            overIdle = std::max(overIdle, serviceKiB("VmHWM") - idle);
            if (round == 1) {
                // The room the service keeps for the call read as a
                // document: nine times the largest body.
                const long grew = serviceKiB("VmHWM") - before;
                const long goal = 9 * 4096;
                std::printf("%-40s status %d, service peak grew %ld KB for a body of %lld KB (%.1f times its size; "
                            "goal under %ld KB, the room kept for it): %s; %ld KB over idle in two calls\n",
                            shape.name, call.status, grew, body / 1024, double(grew) * 1024.0 / double(body), goal,
                            call.status != 0 && grew < goal ? "met" : "not met", overIdle);
            }
            if (call.fd < 0)
                call.open("127.0.0.1");
        }
    }
}

// 8 connections from 127.0.0.2 each sending a 4 MiB body but for its last
// short bytes, then nothing (each sent again once the service closes it).
// Then three rounds, each once they have all stopped for a second: the
// trainer's upload (upload) or a login from 127.0.0.1.
void stalledBodies(qint64 shortBy, bool upload)
{
    const qint64 body = 4 * 1024 * 1024;
    const QByteArray head = bodyHead(body);
    Loop loop;
    std::vector<std::unique_ptr<Conn>> stalled;
    const auto send = [&](Conn &c, qint64 left) {
        c.kind = Conn::Body;
        c.open("127.0.0.2");
        c.request(head);
        c.bodyLeft = left;
        c.done = false;
        c.status = 0;
    };
    for (int i = 0; i < 8; ++i) {
        stalled.push_back(std::make_unique<Conn>());
        send(*stalled.back(), body - (i == 7 && !upload ? 1 : shortBy));
        loop.conns.push_back(stalled.back().get());
    }
    std::vector<double> took;
    int answered = 0;
    int cut = 0;
    for (int round = 0; round < 3; ++round) {
        // Those the service closed come back.
        for (size_t i = 0; i < stalled.size(); ++i) {
            if (stalled[i]->fd < 0) {
                ++cut;
                send(*stalled[i], body - (i == 7 && !upload ? 1 : shortBy));
            }
        }
        const auto sending = Clock::now();
        while (msSince(sending) < 20000
               && !std::all_of(stalled.begin(), stalled.end(), [](const std::unique_ptr<Conn> &c) {
                      return c->fd < 0 || (c->bodyLeft == 0 && c->sent == c->out.size());
                  }))
            loop.step(5);
        const auto still = Clock::now();
        while (msSince(still) < 1000)
            loop.step(5);
        Conn call;
        call.kind = Conn::Once;
        call.open("127.0.0.1");
        call.request(upload ? uploadRequest() : loginRequest());
        loop.conns.push_back(&call);
        const auto began = Clock::now();
        while (!call.done && msSince(began) < 40000)
            loop.step(5);
        loop.conns.pop_back();
        answered += call.done && call.status == 200 ? 1 : 0;
        took.push_back(call.done ? call.tookMs : -1);
    }
    const double goal = upload ? 2000 : 1000;
    const bool met = answered == 3 && *std::max_element(took.begin(), took.end()) < goal
        && *std::min_element(took.begin(), took.end()) >= 0;
    std::printf("%-40s %s answered %d of 3 in %.0f, %.0f, %.0f ms (goal each under %.0f ms): %s; stalled bodies "
                "closed %d times\n",
                upload ? "8 bodies stalled at 3.5 MiB of 4 MiB" : "8 bodies stalled a few bytes short",
                upload ? "upload" : "login", answered, took[0], took[1], took[2], goal, met ? "met" : "not met", cut);
}

// count uploads of about 4 MB (the body limit), all at once from eight
// addresses at full speed: each must be answered 200; a login from
// 127.0.0.1 a second after they began and every 5 s while they go on (at
// most eight), each answered within 2 s; the service's peak memory beside
// its budget. Cut off after cutOffSeconds.
void honestUploads(int count, double cutOffSeconds)
{
    const QByteArray request = uploadOf(3100 * 1000);
    resetPeak();
    const long before = serviceKiB("VmRSS");
    Loop loop;
    std::vector<std::unique_ptr<Conn>> uploads;
    for (int i = 0; i < count; ++i) {
        uploads.push_back(std::make_unique<Conn>());
        uploads.back()->kind = Conn::Once;
        uploads.back()->open(qPrintable(QStringLiteral("127.0.0.%1").arg(2 + i % 8)));
        uploads.back()->request(request);
        loop.conns.push_back(uploads.back().get());
    }
    std::vector<std::unique_ptr<Conn>> logins;
    const auto start = Clock::now();
    const auto finished = [&] {
        return std::all_of(uploads.begin(), uploads.end(), [](const std::unique_ptr<Conn> &c) { return c->done; });
    };
    const auto loginsDone = [&] {
        return std::all_of(logins.begin(), logins.end(), [](const std::unique_ptr<Conn> &c) { return c->done; });
    };
    double uploadsMs = -1;
    while ((!finished() || !loginsDone()) && msSince(start) < cutOffSeconds * 1000) {
        loop.step(5);
        if (uploadsMs < 0 && finished())
            uploadsMs = msSince(start);
        if (uploadsMs < 0 && logins.size() < 8 && msSince(start) >= 1000.0 + 5000.0 * double(logins.size())) {
            logins.push_back(std::make_unique<Conn>());
            logins.back()->once(loginRequest());
            loop.conns.push_back(logins.back().get());
        }
    }
    if (uploadsMs < 0)
        uploadsMs = msSince(start);
    std::map<int, int> statuses;
    for (const auto &c : uploads)
        ++statuses[c->done ? c->status : -1];
    QStringList counts;
    for (const auto &status : statuses)
        counts << QStringLiteral("%1 %2").arg(status.second).arg(status.first < 0 ? QStringLiteral("unanswered")
                                                                                 : status.first == 0 ? QStringLiteral("reset")
                                                                                                     : QString::number(status.first));
    const long grew = serviceKiB("VmHWM") - before;
    const QString label = QStringLiteral("%1 honest 4 MB uploads at once").arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(count));
    std::printf("%-40s %s in %.0f s (goal all 200): %s; service peak grew %ld KB (goal under %ld KB, the budget): %s\n",
                qPrintable(label), qPrintable(counts.join(QStringLiteral(", "))), uploadsMs / 1000,
                statuses.size() == 1 && statuses.count(200) ? "met" : "not met", grew, memoryBudgetKiB,
                grew < memoryBudgetKiB ? "met" : "not met");
    QStringList took;
    double longest = 0;
    bool loginsMet = !logins.empty();
    for (const auto &c : logins) {
        const bool answered = c->done && c->status == 200;
        took << (answered ? QString::number(c->tookMs, 'f', 0) : QStringLiteral("NOT answered"));
        longest = std::max(longest, answered ? c->tookMs : cutOffSeconds * 1000);
        loginsMet = loginsMet && answered && c->tookMs < 2000;
    }
    std::printf("%-40s logins beside them in %s ms, longest %.0f ms (goal each under 2000 ms): %s\n", "",
                qPrintable(took.join(QStringLiteral(", "))), longest, loginsMet ? "met" : "not met");
}

// Three logins, one after another, each on a connection of its own: how
// long each took, -1 for one not answered within cutoffMs.
std::vector<double> threeLogins(Loop &loop, double cutoffMs)
{
    std::vector<double> took;
    for (int round = 0; round < 3; ++round) {
        Conn login;
        login.once(loginRequest());
        loop.conns.push_back(&login);
        const auto began = Clock::now();
        while (!login.done && msSince(began) < cutoffMs)
            loop.step(5);
        loop.conns.pop_back();
        took.push_back(login.done && login.status == 200 ? login.tookMs : -1);
    }
    return took;
}

// A login on a service allowed 16 open files, three times.
void fewDescriptors()
{
    Loop loop;
    const std::vector<double> took = threeLogins(loop, 30000);
    const bool met = *std::min_element(took.begin(), took.end()) >= 0 && *std::max_element(took.begin(), took.end()) < 1000;
    std::printf("%-40s logins in %.0f, %.0f, %.0f ms (-1: not answered; goal each under 1000 ms): %s\n",
                "16 open files", took[0], took[1], took[2], met ? "met" : "not met");
}

// Whether the service still holds a connection the client never read
// from: neither its close nor its reset has come.
bool stillOpen(const Conn &c)
{
    if (c.fd < 0)
        return false;
    char byte = 0;
    const ssize_t n = ::recv(c.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// 20 connections from 127.0.0.2 that never send a byte, held on a service
// allowed 16 open files; then a login from 127.0.0.1, three times, each on
// a connection of its own.
void idleOnFewDescriptors()
{
    Loop loop;
    std::vector<std::unique_ptr<Conn>> idle;
    for (int i = 0; i < 20; ++i)
        loop.open(idle, Conn::Silent, "127.0.0.2");
    const auto settle = Clock::now();
    while (msSince(settle) < 500)
        loop.step(5);
    const std::vector<double> took = threeLogins(loop, 40000);
    const int held = int(std::count_if(idle.begin(), idle.end(), [](const std::unique_ptr<Conn> &c) { return stillOpen(*c); }));
    const bool met = *std::min_element(took.begin(), took.end()) >= 0 && *std::max_element(took.begin(), took.end()) < 1000;
    std::printf("%-40s logins in %.0f, %.0f, %.0f ms (-1: not answered in 40 s; goal each under 1000 ms): %s; %d of "
                "the 20 idle still open\n",
                "20 idle held, 16 open files", took[0], took[1], took[2], met ? "met" : "not met", held);
}

// 64 clients from 127.0.0.1, each posting an upload of about 4 MB (the
// body limit) again as soon as it is answered, at full speed, for 30 s: on
// a service alone, then on a fresh one (an empty data folder) once 600
// posters (above) have posted for 22 s. Goal: beside the posters at least
// half as many answered as alone.
void postsBesidePosters()
{
    const double seconds = 30;
    const QByteArray request = uploadOf(3100 * 1000);
    // The uploads answered 200 within the time, the loop's other
    // connections going on beside them.
    const auto answeredIn = [&](Loop &loop) {
        std::vector<std::unique_ptr<Conn>> clients;
        for (int i = 0; i < 64; ++i) {
            clients.push_back(std::make_unique<Conn>());
            clients.back()->again = request;
            clients.back()->open("127.0.0.1");
            clients.back()->request(request);
            loop.conns.push_back(clients.back().get());
        }
        const auto start = Clock::now();
        while (msSince(start) < seconds * 1000)
            loop.step(5);
        const qint64 answered = loop.calls - loop.badStatus;
        loop.conns.erase(std::remove_if(loop.conns.begin(), loop.conns.end(),
                                        [](Conn *c) { return c->kind == Conn::Honest; }),
                         loop.conns.end());
        return answered;
    };
    const auto printErrors = [](const Loop &loop) {
        if (loop.errors)
            std::printf("%-40s errors: %d closed before the answer, %d not 200, %d connections refused\n", "",
                        loop.closedEarly, loop.badStatus, loop.refusedConnect);
    };
    qint64 aloneAnswered = 0;
    {
        Loop alone;
        aloneAnswered = answeredIn(alone);
        std::printf("%-40s %lld answered in %.0f s, %d errors\n", "64 full-speed 4 MB posts alone", aloneAnswered,
                    seconds, alone.errors);
        printErrors(alone);
    }
    reportBodyFiles(QStringLiteral("  after the posts alone"));
    if (!restartService(true)) {
        std::printf("bench_service: the service program did not start\n");
        return;
    }
    Loop crowd;
    std::vector<std::unique_ptr<Conn>> posters;
    const auto start = Clock::now();
    openPosters(crowd, posters, 600);
    while (msSince(start) < 22000)
        crowd.step(5);
    const qint64 beside = answeredIn(crowd);
    crowd.honestGoOn = false;
    std::printf("%-40s %lld answered in %.0f s, %d errors; alone %lld (goal at least %lld): %s\n",
                "64 posts beside 600 posters at 6 KB/s", beside, seconds, crowd.errors, aloneAnswered,
                (aloneAnswered + 1) / 2, aloneAnswered > 0 && 2 * beside >= aloneAnswered ? "met" : "not met");
    printErrors(crowd);
    printPosterEnds(crowd);
}

// 500 uploads of about 1.5 MB stored through the service (eight at a time),
// then the service started again beside them twice: on the folder as it
// left it, then on its uploads alone (what it keeps beside them, an index
// say, removed, as a folder of an older service has it). Each time a login
// is sent as soon as it listens: the time from the program's start to its
// answer.
void startBesideStored(const QString &dataDir)
{
    // For comparison: the start of this service, on a folder it seeded.
    {
        Loop loop;
        Conn login;
        login.once(loginRequest());
        loop.conns.push_back(&login);
        while (!login.done && msSince(serviceStartedAt) < 60000)
            loop.step(5);
        std::printf("%-40s first login %s %.0f ms after the start, on a new folder\n", "start beside 500 stored uploads",
                    login.status == 200 ? "answered" : "NOT answered", msSince(serviceStartedAt));
    }
    const int count = 500;
    const QByteArray request = uploadOf(1500 * 1000);
    int stored = 0;
    int failed = 0;
    {
        Loop loop;
        std::vector<std::unique_ptr<Conn>> senders(8);
        int sent = 0;
        const auto start = Clock::now();
        while ((sent < count || stored + failed < sent) && failed < 20 && msSince(start) < 600000) {
            for (auto &c : senders) {
                if (c && !c->done)
                    continue;
                if (c) {
                    loop.conns.erase(std::find(loop.conns.begin(), loop.conns.end(), c.get()));
                    ++(c->status == 200 ? stored : failed);
                    c.reset();
                }
                if (sent < count) {
                    c = std::make_unique<Conn>();
                    c->once(request);
                    loop.conns.push_back(c.get());
                    ++sent;
                }
            }
            loop.step(5);
        }
        std::printf("%-40s %d of %d uploads of %lld KB stored in %.0f s (%d not)\n", "", stored, count,
                    qint64(request.size()) / 1024, msSince(start) / 1000, failed);
    }
    reportBodyFiles(QStringLiteral("  after storing them"));
    const auto timedStart = [&](const char *folder) {
        if (!restartService(false)) {
            std::printf("bench_service: the service program did not start\n");
            return;
        }
        const double listening = msSince(serviceStartedAt);
        Loop loop;
        Conn login;
        login.once(loginRequest());
        loop.conns.push_back(&login);
        while (!login.done && msSince(serviceStartedAt) < 60000)
            loop.step(5);
        const double first = msSince(serviceStartedAt);
        const bool answered = login.done && login.status == 200;
        std::printf("%-40s first login %s %.0f ms after the start (goal under 1000 ms): %s; listening after %.0f ms; %s\n",
                    "", answered ? "answered" : "NOT answered", first, answered && first < 1000 ? "met" : "not met",
                    listening, folder);
    };
    timedStart("the folder as the service left it");
    stopCaseService();
    // The data folder's own layout and the uploads' numbered files stay.
    const QStringList layout{QStringLiteral("accounts.json"), QStringLiteral("coursewares.json"), QStringLiteral("uploads"),
                             QStringLiteral("uploads.json"), QStringLiteral("articles"), QStringLiteral("pages"),
                             QStringLiteral("wsktImages"), QStringLiteral("update")};
    const QRegularExpression upload(QStringLiteral("^\\d{8}\\.json$"));
    QStringList removed;
    const auto remove = [&](const QFileInfo &entry, const QString &name) {
        removed << name;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    };
    const auto every = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo &entry : QDir(dataDir).entryInfoList(every)) {
        if (!layout.contains(entry.fileName()))
            remove(entry, entry.fileName());
    }
    for (const QFileInfo &entry : QDir(dataDir + QStringLiteral("/uploads")).entryInfoList(every)) {
        if (!upload.match(entry.fileName()).hasMatch())
            remove(entry, QStringLiteral("uploads/") + entry.fileName());
    }
    timedStart(removed.isEmpty() ? "its uploads alone: nothing beside them to remove"
                                 : qPrintable(QStringLiteral("its uploads alone: removed %1").arg(removed.join(QStringLiteral(", ")))));
}

// The crowd cases named (all when none is), each on a service of its own,
// so that what one leaves behind (connections closing, budgets held) never
// meets the next; and each on a data folder of its own under baseDir,
// removed after it, so that what one stores (a thousand uploads of 4 MB)
// never slows the next one's start nor fills the disk.
void crowdCases(const QString &program, const QString &baseDir, const QStringList &names = {})
{
    QString dataDir;
    struct Case
    {
        QString name;
        std::function<void()> run;
        QStringList options;
        int openFiles;
        bool postsBodies;
    };
    const QList<Case> cases{
        {QStringLiteral("posters"), [] { slowPosters(600); }, {}, 0, true},
        {QStringLiteral("posters1200"), [] { slowPosters(1200); }, {}, 0, true},
        {QStringLiteral("mixed"), postsBesidePosters, {}, 0, true},
        {QStringLiteral("stalled"), [] { stalledBodies(512 * 1024, true); }, {}, 0, true},
        {QStringLiteral("stalledshort"), [] { stalledBodies(50, false); }, {}, 0, true},
        {QStringLiteral("uploads"), [] { honestUploads(1024, 900); }, {}, 0, true},
        {QStringLiteral("uploads2048"), [] { honestUploads(2048, 1200); }, {}, 0, true},
        {QStringLiteral("descriptors"), fewDescriptors, {}, 16, false},
        {QStringLiteral("idlefds"), idleOnFewDescriptors, {}, 16, false},
        {QStringLiteral("stored"), [&dataDir] { startBesideStored(dataDir); }, {}, 0, false},
        {QStringLiteral("first"), firstAnswers, {}, 0, false},
        {QStringLiteral("idle"), idleFlood, {}, 0, false},
        {QStringLiteral("files"), outOfDescriptors, {}, 64, false},
        {QStringLiteral("large"), [] { largeCall(0); }, {}, 0, true},
        {QStringLiteral("large-local"), [] { largeCall(1); }, {}, 0, true},
        {QStringLiteral("large-question"), [] { largeCall(2); }, {}, 0, true},
        {QStringLiteral("large-names"), [] { largeCall(3); }, {}, 0, true},
        {QStringLiteral("large-after"), [] { largeCall(4); }, {}, 0, true},
        {QStringLiteral("refused"), [] { refusedBodies(1024); }, {}, 0, true}};
    for (const QString &name : names) {
        if (std::none_of(cases.begin(), cases.end(), [&](const Case &c) { return c.name == name; }))
            std::printf("bench_service: no crowd case %s\n", qPrintable(name));
    }
    for (const Case &crowdCase : cases) {
        if (!names.isEmpty() && !names.contains(crowdCase.name))
            continue;
        dataDir = baseDir + QLatin1Char('/') + crowdCase.name;
        QDir(dataDir).removeRecursively();
        QProcess service;
        restartService = [&](bool freshData) {
            stopService(service);
            if (freshData)
                QDir(dataDir).removeRecursively();
            return startService(service, program, dataDir, crowdCase.options, crowdCase.openFiles);
        };
        stopCaseService = [&] { stopService(service); };
        if (startService(service, program, dataDir, crowdCase.options, crowdCase.openFiles)) {
            crowdCase.run();
            if (crowdCase.postsBodies)
                reportBodyFiles(QStringLiteral("  after the case %1").arg(crowdCase.name));
        } else {
            std::printf("bench_service: the service program did not start\n");
        }
        stopService(service);
        int left = 0;
        const qint64 bytes = bodyFiles.measure(&left);
        if (left > 0)
            std::printf("%-40s %d body files, %lld bytes, left after the service stopped (goal none): not met\n", "",
                        left, bytes);
        restartService = nullptr;
        stopCaseService = nullptr;
        QDir(dataDir).removeRecursively();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A run takes up to an hour: each line shows as it is printed, also
    // when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString program = QStringLiteral(WEBSERVICE_PROGRAM);
    double seconds = 5;
    const QStringList args = app.arguments();
    const bool loadsOnly = args.contains(QStringLiteral("--loads-only"));
    bool crowdOnly = args.contains(QStringLiteral("--crowd-only"));
    QStringList crowdNames;
    const bool writtenListFile = args.contains(QStringLiteral("--written-list-file"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--program"))
            program = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toDouble();
        else if (args.at(i) == QLatin1String("--crowd")) {
            crowdOnly = true;
            crowdNames = args.at(i + 1).split(QLatin1Char(','));
        }
    }
    // Clients and the service's places together pass the common 1,024.
    rlimit files = {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &files);

    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    QProcess service;
    if (!startService(service, program, dataDir, {})) {
        std::printf("bench_service: the service program did not start\n");
        return 1;
    }
    std::printf("service %s, each load %.0f s\n", qPrintable(program), seconds);
    if (crowdOnly) {
        stopService(service);
        crowdCases(program, dir.path(), crowdNames);
        return 0;
    }
    // Each load below posts bodies beside its calls: the files they took
    // once it has ended, and the peak counted afresh for the next.
    const auto bodiesAfter = [](const char *load) {
        reportBodyFiles(QStringLiteral("  after ") + QLatin1String(load));
        bodyFiles.peak = 0;
    };
    // First, on a service that has nothing else to do, the file alone in
    // its update folder.
    QDir(dataDir + QStringLiteral("/update")).removeRecursively();
    QDir().mkpath(dataDir + QStringLiteral("/update"));
    if (!loadsOnly)
        loginWhileListing(dataDir + QStringLiteral("/update"), writtenListFile);
    // Written once the service has seeded its folder; sparse, so nothing is
    // written to the disk: a first read has the kernel fill its page cache
    // with zeros, a later one finds them there.
    for (const auto &file : {qMakePair(QStringLiteral("big.bin"), qint64(256) * 1000 * 1000),
                             qMakePair(QStringLiteral("medium.bin"), qint64(50) * 1000 * 1000)}) {
        QFile f(dataDir + QStringLiteral("/update/") + file.first);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(file.second)) {
            std::printf("bench_service: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    const Figures f64 = run(64, 0, seconds);
    printLoad("64 keep-alive clients", f64);
    bodiesAfter("the 64");
    const Figures f256 = run(256, 0, seconds);
    printLoad("256 keep-alive clients", f256);
    bodiesAfter("the 256");
    std::printf("%-40s %.0f%% of the 64's (goal at least 100%%)\n", "", 100.0 * f256.perSecond / std::max(1.0, f64.perSecond));
    if (loadsOnly) {
        stopService(service);
        return 0;
    }
    const Figures crowd = run(256, 500, seconds);
    printLoad("256 keep-alive beside 500 hostile", crowd);
    bodiesAfter("the 256 beside 500 hostile");
    const Figures alone = run(0, 500, seconds, "127.0.0.1", "127.0.0.1");
    std::printf("%-40s login %s in %.1f ms (goal under 1000 ms); upload %s in %.1f ms (goal answered)\n",
                "500 hostile on the trainer's address", alone.loginStatus == 200 ? "answered" : "NOT answered",
                alone.tookMs, alone.uploadStatus == 200 ? "answered" : "NOT answered", alone.uploadMs);
    bodiesAfter("the 500 hostile");
    downloads(dataDir + QStringLiteral("/update/big.bin"));
    refusedBodies(64);
    bodiesAfter("the 64 bodies");
    refusedBodies(1024);
    bodiesAfter("the 1,024 bodies");
    stopService(service);

    // The newcomers' case on a service that lets an address hold 64.
    QProcess small;
    if (!startService(small, program, dataDir, {QStringLiteral("--max-per-peer"), QStringLiteral("64")})) {
        std::printf("bench_service: the service program did not start\n");
        return 1;
    }
    for (int i = 0; i < 3; ++i)
        uploadBesideNewcomers();
    bodiesAfter("the uploads beside newcomers");
    stopService(small);
    crowdCases(program, dir.path());
    return 0;
}
