#include "ReplyFieldLimits.h"

#include <QHash>

int ReplyFieldLimits::forField(const QString &name)
{
    static const QHash<QString, int> limits = {
        {QStringLiteral("UserID"), identity},
        {QStringLiteral("UserNameCN"), identity},
        {QStringLiteral("UserPwd"), password},
        {QStringLiteral("SpeedLevel"), number},
        {QStringLiteral("NewLevel"), number},
        {QStringLiteral("NeedDownArticle"), number},
        {QStringLiteral("DuplicateUploadScore"), number},
        {QStringLiteral("ID"), number},
        {QStringLiteral("ArticleID"), number},
        {QStringLiteral("QuestionType"), number},
        {QStringLiteral("Category"), category},
        {QStringLiteral("Question"), question},
        {QStringLiteral("Option1"), question},
        {QStringLiteral("Option2"), question},
        {QStringLiteral("Option3"), question},
        {QStringLiteral("Option4"), question},
        {QStringLiteral("LocalData"), settings},
        {QStringLiteral("SysMessage"), notice},
        {QStringLiteral("FbtUrl"), address},
        {QStringLiteral("Usedtestid"), idList},
        {QStringLiteral("Usedreadid"), idList},
        {QStringLiteral("Usedshortid"), idList},
        {QStringLiteral("Content"), article},
        {QStringLiteral("DictRootName"), identity},
        {QStringLiteral("DictRoot"), number},
        {QStringLiteral("Memo"), notice},
    };
    return limits.value(name, -1);
}

namespace {

// Characters, not UTF-16 units: one beyond the basic plane is one.
int characters(const QString &text)
{
    int count = text.size();
    const QChar *data = text.constData();
    for (int i = 1; i < text.size(); ++i) {
        if (data[i].isLowSurrogate() && data[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

} // namespace

QString ReplyFieldLimits::refusal(const QString &name, const QString &text)
{
    const int limit = forField(name);
    // No text holds more characters than units.
    if (limit < 0 || text.size() <= limit)
        return QString();
    const int count = characters(text);
    if (count <= limit)
        return QString();
    return QStringLiteral("服务器回复中的“%1”一项有 %2 个字符，超过了允许的 %3 个，回复未被采用。")
        .arg(name)
        .arg(count)
        .arg(limit);
}

QString ReplyFieldLimits::recordRefusal(const QString &kind, int limit)
{
    return QStringLiteral("服务器回复中的“%1”记录超过了允许的 %2 条，回复未被采用。").arg(kind).arg(limit);
}
