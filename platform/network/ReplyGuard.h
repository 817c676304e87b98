#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// Bounds one exchange of a QNetworkReply: the size of its body, the time it
// may go without a sign of life, and the time of the whole call. Past any of
// them the reply is aborted, so that it finishes as a failure
// (OperationCanceledError) through the caller's usual path; breach() then
// tells which limit ended it.
//
// A server that trickles one byte now and then keeps a silence limit from
// ever expiring, and one that never ends its body would be held in memory
// or on disk until nothing is left: each limit covers what the others
// cannot.
//
// A compressed body would be counted only once expanded, after Qt's network
// thread has expanded it whole in memory: every request asks for none
// (prepare()), and a reply that is compressed all the same fails as soon as
// its headers arrive (Unrequested).
//
// The guard is a child of the reply and dies with it. Counting starts at
// construction; construct it right after the request goes out.
class ReplyGuard : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // Bytes of the body (as delivered, after any decompression);
        // 0 for none. A larger announced Content-Length fails at once.
        qint64 bytes = 0;
        // Milliseconds without a byte sent or received; 0 for none.
        int silence = 0;
        // Milliseconds from the request to the last byte; 0 for none.
        int call = 0;
    };

    enum Breach { NoBreach, TooLarge, Silent, TooLong, Unrequested };

    // The read buffer of a reply whose body is taken as it arrives, asked of
    // Qt so that it reads the socket no faster than the reply is taken (its
    // HTTP stack may still hold more of a fast reply), and the slice a
    // reader takes at a time.
    static const qint64 streamBufferBytes;

    ReplyGuard(QNetworkReply *reply, const Limits &limits);

    // Asks for the body as it is (Accept-Encoding: identity). Without it Qt
    // asks for gzip and deflate on its own.
    static void prepare(QNetworkRequest &request);

    // What has arrived, counted against the size limit, for a reader that
    // takes the body as it comes: Qt tells the progress at most every
    // 100 ms, by which time a fast server is far past the limit. Nothing
    // beyond the limit is ever returned; a reply that goes past it fails
    // (TooLarge) before this returns, finishing through the caller's usual
    // path. Without a guard, plain read. At most `most` bytes when it is
    // positive: a reader that does real work on each piece takes it in
    // slices and lets the event loop run between them.
    static QByteArray take(QNetworkReply *reply, qint64 most = 0);

    Breach breach() const;
    // The breach in words, in English like Qt's own network errors: "the
    // server sent nothing for 60 s" and so on, naming the limit met (the
    // silence before the headers came whole is a limit on the headers);
    // empty without a breach.
    QString breachText() const;

    // The guard a reply carries, if any.
    static ReplyGuard *of(const QNetworkReply *reply);
    // The breach of the guard a reply carries; NoBreach without a guard.
    static Breach breachOf(const QNetworkReply *reply);

private:
    void alive();
    void checkSize(qint64 received, qint64 total);
    void checkEncoding();
    QByteArray takeCounted(qint64 most);
    void fail(Breach breach);

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    // Bytes handed out by take().
    qint64 m_taken = 0;
    // The Content-Encoding of a refused reply, as shown in breachText().
    QString m_encoding;
    QTimer m_silence;
    QTimer m_call;
    Breach m_breach = NoBreach;
    // Whether the status line and headers have come whole.
    bool m_headersArrived = false;
};
