#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Everything the process logs while the recorder lives, in order, and kept
// from the test's own output. One recorder at a time.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();

    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    // The texts logged with the type, in order.
    QStringList lines(QtMsgType type) const;
    // Whether any line of any type contains the text.
    bool contains(const QString &text) const;

private:
    QtMessageHandler m_previous;
};
