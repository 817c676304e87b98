#pragma once

#include <QString>

class QWidget;

// The two standard boxes of a failed server exchange, titled "联网错误":
// no reply document at all, and a fault (SOAP fault, transport failure,
// unusable reply) whose text is shown between "（" and "）". The fault
// text comes from the server or the network layer, so it is shown as plain
// text, never as markup.
class NetErrorBox
{
public:
    static void showNoReply(QWidget *parent);
    static void showFault(QWidget *parent, const QString &fault);

    static QString noReplyText();
    static QString faultText(const QString &fault);
};
