#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A misbehaving HTTP server on a free loopback port, for the bounds of the
// programs' clients: every request gets the head (status line, headers,
// perhaps the start of a body) and then one piece after each pause, for as
// long as the client stays. One byte every few hundred milliseconds keeps a
// silence limit from expiring; big pieces make a body that never ends.
// A request for a path given an answer gets that answer whole instead.
class EndlessHttpServer : public QObject
{
public:
    EndlessHttpServer(const QByteArray &head, const QByteArray &piece, int pause, QObject *parent = nullptr);

    bool listen();
    quint16 port() const;
    // A whole HTTP answer (status line, headers, body) for requests of that
    // path, after which the connection closes.
    void setAnswer(const QByteArray &path, const QByteArray &answer);
    // Every byte of the endless answers handed to the sockets so far.
    qint64 written() const;
    // Connections the client has not closed yet.
    int openConnections() const;

private:
    void readFrom(QTcpSocket *socket);
    void sendEndlessly(QTcpSocket *socket);

    QByteArray m_head;
    QByteArray m_piece;
    int m_pause;
    QMap<QByteArray, QByteArray> m_answers;
    qint64 m_written = 0;
    QTcpServer m_server;
};
