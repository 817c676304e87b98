#include "ReplyFieldLimits.h"

#include <QLatin1String>

namespace {

struct FieldLimit
{
    QLatin1String name;
    int limit;
};

// A constant table, made by the compiler: the package reader looks it up on
// a worker, which may still run while the process's statics are torn down.
constexpr FieldLimit fieldLimits[] = {
    {QLatin1String("UserID"), ReplyFieldLimits::identity},
    {QLatin1String("UserNameCN"), ReplyFieldLimits::identity},
    {QLatin1String("UserPwd"), ReplyFieldLimits::password},
    {QLatin1String("SpeedLevel"), ReplyFieldLimits::number},
    {QLatin1String("NewLevel"), ReplyFieldLimits::number},
    {QLatin1String("NeedDownArticle"), ReplyFieldLimits::number},
    {QLatin1String("DuplicateUploadScore"), ReplyFieldLimits::number},
    {QLatin1String("ID"), ReplyFieldLimits::number},
    {QLatin1String("ArticleID"), ReplyFieldLimits::number},
    {QLatin1String("QuestionType"), ReplyFieldLimits::number},
    {QLatin1String("Category"), ReplyFieldLimits::category},
    {QLatin1String("Question"), ReplyFieldLimits::question},
    {QLatin1String("Option1"), ReplyFieldLimits::question},
    {QLatin1String("Option2"), ReplyFieldLimits::question},
    {QLatin1String("Option3"), ReplyFieldLimits::question},
    {QLatin1String("Option4"), ReplyFieldLimits::question},
    {QLatin1String("LocalData"), ReplyFieldLimits::settings},
    {QLatin1String("SysMessage"), ReplyFieldLimits::notice},
    {QLatin1String("FbtUrl"), ReplyFieldLimits::address},
    {QLatin1String("Usedtestid"), ReplyFieldLimits::idList},
    {QLatin1String("Usedreadid"), ReplyFieldLimits::idList},
    {QLatin1String("Usedshortid"), ReplyFieldLimits::idList},
    {QLatin1String("Content"), ReplyFieldLimits::article},
    {QLatin1String("DictRootName"), ReplyFieldLimits::identity},
    {QLatin1String("DictRoot"), ReplyFieldLimits::number},
    {QLatin1String("Memo"), ReplyFieldLimits::notice},
};

} // namespace

int ReplyFieldLimits::forField(const QString &name)
{
    for (const FieldLimit &field : fieldLimits) {
        if (name == field.name)
            return field.limit;
    }
    return -1;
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
