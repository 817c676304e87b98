#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// A reply the service makes off its event loop (the update list, whose
// files a worker hashes): the connection that asked waits for it, ahead of
// its later requests, while every other connection is served.
class LaterReply : public QObject
{
    Q_OBJECT

public:
    // Turns what was made into bytes of the reply.
    using Shape = std::function<QByteArray(const QByteArray &)>;

    explicit LaterReply(Shape shape, QObject *parent = nullptr);

    // Shaped further once made (HEAD keeps the head alone).
    void then(Shape more);
    // On the loop's thread: the reply is made; ready() follows at once.
    void give(const QByteArray &made);
    bool isReady() const;
    QByteArray bytes() const;

signals:
    void ready();

private:
    Shape m_shape;
    QByteArray m_bytes;
    bool m_ready = false;
};
