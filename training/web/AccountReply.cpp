/*
 * Turns the rows the result document kept into one AccountReply. The password and the speed level
 * are deciphered with the scrambler, and the other fields are taken as sent.
 */
#include "AccountReply.h"

#include "SpeedLevels.h"
#include "TextScrambler.h"

SoapXmlDocument::DataSetForm AccountReply::form()
{
    return SoapXmlDocument::DataSetForm::storedRecords(
        QStringLiteral("Table"), {QStringLiteral("UserPwd"), QStringLiteral("UserNameCN"), QStringLiteral("SpeedLevel"),
                                  QStringLiteral("NeedDownArticle"), QStringLiteral("LocalData"),
                                  QStringLiteral("DuplicateUploadScore")});
}

AccountReply AccountReply::read(const QVector<SoapXmlDocument::Fields> &rows, const TextScrambler &scrambler)
{
    AccountReply reply;
    // Rows are read in order. A field in a later row replaces an earlier one, while a field the
    // later row lacks keeps its earlier value.
    for (const SoapXmlDocument::Fields &row : rows) {
        for (const auto &field : row) {
            const QString &name = field.first;
            const QString &text = field.second;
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
                // speedLevel is written only when the text is a number. Otherwise hasSpeedLevel
                // stays false.
                if (level(scrambler.decodeWithKey(text), &reply.speedLevel))
                    reply.hasSpeedLevel = true;
            } else if (name == QLatin1String("NeedDownArticle")) {
                // " 1 " trims to 1 and gives 1. "2", "x" and an empty text all give 0.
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
    // Surrounding whitespace is ignored before parsing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool AccountReply::level(const QString &text, int *level)
{
    bool ok = false;
    // Parsing as a long long lets a number beyond int range still clamp instead of failing:
    // "99999999999" gives speedLevelCount.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    *level = int(qBound<qlonglong>(1, value, speedLevelCount));
    return true;
}
