#include "AccountReply.h"

#include "TextScrambler.h"

#include <QDomElement>

AccountReply AccountReply::read(const QDomElement &dataSet, const TextScrambler &scrambler)
{
    AccountReply reply;
    for (QDomElement row = dataSet.firstChildElement(QStringLiteral("Table")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("Table"))) {
        for (QDomElement field = row.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
            const QString name = field.tagName();
            const QString text = field.text();
            if (name == QLatin1String("UserPwd")) {
                // An empty password deciphers to nothing and would lock the
                // trainee out just as a missing one would.
                const QString password = scrambler.decodeWithKey(text);
                if (!password.isEmpty()) {
                    reply.hasPassword = true;
                    reply.password = password;
                }
            } else if (name == QLatin1String("UserNameCN")) {
                reply.nameCN = text;
            } else if (name == QLatin1String("SpeedLevel")) {
                reply.hasSpeedLevel = true;
                reply.speedLevel = number(scrambler.decodeWithKey(text));
            } else if (name == QLatin1String("NeedDownArticle")) {
                reply.needDownArticle = number(text);
            } else if (name == QLatin1String("LocalData")) {
                reply.localData = text;
            } else if (name == QLatin1String("DuplicateUploadScore")) {
                reply.duplicateUploadScore = number(text);
            }
        }
    }
    return reply;
}

int AccountReply::number(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
