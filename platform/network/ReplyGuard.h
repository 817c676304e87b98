#pragma once

#include <QNetworkReply>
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

    enum Breach { NoBreach, TooLarge, Silent, TooLong };

    ReplyGuard(QNetworkReply *reply, const Limits &limits);

    Breach breach() const;
    // The breach in words, in English like Qt's own network errors: "the
    // server sent nothing for 60 s" and so on; empty without a breach.
    QString breachText() const;

    // The guard a reply carries, if any.
    static ReplyGuard *of(const QNetworkReply *reply);
    // The breach of the guard a reply carries; NoBreach without a guard.
    static Breach breachOf(const QNetworkReply *reply);

private:
    void alive();
    void checkSize(qint64 received, qint64 total);
    void fail(Breach breach);

    QPointer<QNetworkReply> m_reply;
    Limits m_limits;
    QTimer m_silence;
    QTimer m_call;
    Breach m_breach = NoBreach;
};
