#include "AccountReply.h"

#include "ReplyFieldLimits.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"

#include <QDomElement>

#include <algorithm>
#include <iterator>

namespace {

const QString readFields[] = {QStringLiteral("UserPwd"),   QStringLiteral("UserNameCN"),
                              QStringLiteral("SpeedLevel"), QStringLiteral("NeedDownArticle"),
                              QStringLiteral("LocalData"),  QStringLiteral("DuplicateUploadScore")};

} // namespace

AccountReply AccountReply::read(const QDomElement &dataSet, const TextScrambler &scrambler)
{
    AccountReply reply;
    for (QDomElement row = dataSet.firstChildElement(QStringLiteral("Table")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("Table"))) {
        for (QDomElement field = row.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
            const QString name = field.tagName();
            if (std::find(std::begin(readFields), std::end(readFields), name) == std::end(readFields))
                continue;
            const QString text = field.text();
            const QString refusal = ReplyFieldLimits::refusal(name, text);
            if (!refusal.isEmpty()) {
                // Nothing of a refused reply is used, not even what came
                // before the field.
                AccountReply refused;
                refused.refusal = refusal;
                return refused;
            }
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
                if (level(scrambler.decodeWithKey(text), &reply.speedLevel))
                    reply.hasSpeedLevel = true;
            } else if (name == QLatin1String("NeedDownArticle")) {
                reply.needDownArticle = number(text) == 1 ? 1 : 0;
            } else if (name == QLatin1String("LocalData")) {
                reply.localData = text;
            } else if (name == QLatin1String("DuplicateUploadScore")) {
                reply.duplicateUploadScore = number(text) == 1 ? 1 : 0;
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

bool AccountReply::level(const QString &text, int *level)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    *level = int(qBound<qlonglong>(1, value, speedLevelCount));
    return true;
}
