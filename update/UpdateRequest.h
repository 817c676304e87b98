#pragma once

#include "ReplyGuard.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// One request of the updater at a time, within its bounds (ReplyGuard): the
// list or one file. Its bytes are taken as they arrive; it ends once, after
// any box the end brings up has let go of it.
class UpdateRequest : public QObject
{
    Q_OBJECT

public:
    explicit UpdateRequest(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~UpdateRequest() override;

    // Gives up any request still out and sends this one. Past sizeLimit
    // bytes, or callTimeout milliseconds in all, or the silence bound, it
    // fails as a network failure.
    void send(const QUrl &url, qint64 sizeLimit, int callTimeout);
    bool isOut() const;

    // What has arrived since the last take. False when taking it ended the
    // request (a bound passed) or none is out: nothing more comes of it.
    bool take(QByteArray *data);
    // Whether the request failed, at a bound or on the network.
    bool failed() const;
    ReplyGuard::Breach breach() const;
    // The reason of a failure in the user's words.
    QString failureText() const;
    // The reply's answer: its HTTP status, its announced length (-1: none).
    int status() const;
    qint64 announcedLength() const;

    // Lets go of the request; one still running is aborted, and its
    // connection goes with it.
    void release();
    // Released, and no connection to that server kept for a next request.
    void giveUp();

signals:
    void readyRead();
    // Queued: a reply that fails at a limit finishes inside its abort(),
    // which tells Qt's network thread to drop the connection only after the
    // finished signal returns. The boxes of giving up wait for the user, and
    // the connection would stay open (and the server's bytes flow) for as
    // long as they are up. A reply let go of meanwhile never finishes here.
    void finished();

private:
    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
};
