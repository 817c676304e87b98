#include "ReplyFieldLimits.h"

#include "CharacterCount.h"

#include <QLatin1String>

namespace {

struct FieldLimit
{
    QLatin1String name;
    int limit;
};

// QLatin1String's constructor from a bare pointer counts the characters with
// strlen(), which only some compilers evaluate while compiling; the length
// of a literal is known, so the table stays constant under every compiler.
template <int N>
constexpr QLatin1String literal(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

// A constant table, made by the compiler: the package reader looks it up on
// a worker, which may still run while the process's statics are torn down.
constexpr FieldLimit fieldLimits[] = {
    {literal("UserID"), ReplyFieldLimits::identity},
    {literal("UserNameCN"), ReplyFieldLimits::identity},
    {literal("UserPwd"), ReplyFieldLimits::password},
    {literal("SpeedLevel"), ReplyFieldLimits::number},
    {literal("NewLevel"), ReplyFieldLimits::number},
    {literal("NeedDownArticle"), ReplyFieldLimits::number},
    {literal("DuplicateUploadScore"), ReplyFieldLimits::number},
    {literal("ID"), ReplyFieldLimits::number},
    {literal("ArticleID"), ReplyFieldLimits::number},
    {literal("QuestionType"), ReplyFieldLimits::number},
    {literal("Category"), ReplyFieldLimits::category},
    {literal("Question"), ReplyFieldLimits::question},
    {literal("Option1"), ReplyFieldLimits::question},
    {literal("Option2"), ReplyFieldLimits::question},
    {literal("Option3"), ReplyFieldLimits::question},
    {literal("Option4"), ReplyFieldLimits::question},
    {literal("LocalData"), ReplyFieldLimits::settings},
    {literal("SysMessage"), ReplyFieldLimits::notice},
    {literal("FbtUrl"), ReplyFieldLimits::address},
    {literal("Usedtestid"), ReplyFieldLimits::idList},
    {literal("Usedreadid"), ReplyFieldLimits::idList},
    {literal("Usedshortid"), ReplyFieldLimits::idList},
    {literal("Content"), ReplyFieldLimits::article},
    {literal("DictRootName"), ReplyFieldLimits::identity},
    {literal("DictRoot"), ReplyFieldLimits::number},
    {literal("Memo"), ReplyFieldLimits::notice},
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

QString ReplyFieldLimits::refusal(const QString &name, const QString &text)
{
    const int limit = forField(name);
    if (limit < 0 || !CharacterCount::over(text, limit))
        return QString();
    return refusal(name, qint64(CharacterCount::of(text)));
}

QString ReplyFieldLimits::refusal(const QString &name, qint64 characters)
{
    const int limit = forField(name);
    if (limit < 0 || characters <= limit)
        return QString();
    return QStringLiteral("服务器回复中的“%1”一项有 %2 个字符，超过了允许的 %3 个，回复未被采用。")
        .arg(name)
        .arg(characters)
        .arg(limit);
}

QString ReplyFieldLimits::recordRefusal(const QString &kind, int limit)
{
    return QStringLiteral("服务器回复中的“%1”记录超过了允许的 %2 条，回复未被采用。").arg(kind).arg(limit);
}
