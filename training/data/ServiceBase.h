#pragma once

#include <QObject>
#include <QString>

// Base of the services. Each service keeps the status text of its last
// reporting operation; callers decide by an operation's own result and read
// the text only to compose a message.
class ServiceBase : public QObject
{
public:
    explicit ServiceBase(QObject *parent = nullptr);

    virtual QString message() = 0;
};
