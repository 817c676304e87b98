#include "UserDao.h"

#include "CharacterCount.h"
#include "SecretSqlDriver.h"

#include <QDebug>

namespace {

// The longest value each column of a user's row takes in real use, in
// characters (one beyond the basic plane counting once). A longer stored
// value is no value the trainer writes: the server's replies are held to
// shorter limits still (training/web/ReplyFieldLimits), and what a trainee
// types is a name, a code, a path. Such a row is refused where it is read:
// left out of every read and left as stored, never cut, for a cut account
// names another trainee, a cut password locks its trainee out, a cut list
// holds half an entry, and whatever was meant by the value is lost. Its
// trainee's account check mends the row in place (findRefusedByAccount)
// with what the server sends.
struct ColumnBound
{
    const char *property;
    int characters;
    // What the refusal names, and why a value past the bound is none.
    const char *name;
    const char *why;
    // Counted as a line edit counts (UTF-16 units) where the value must
    // fit one; as characters elsewhere, as the server's limits count.
    bool inUnits = false;
};

// The most a line edit takes (QLineEdit's maxLength), the login's account
// and password fields among them: a longer one can never be typed, nor
// filled in from the record.
constexpr int typedLength = 32767;
// A name of a few dozen characters; the server sends at most 256.
constexpr int nameLength = 256;
// Codes and best scores written out in full come to some 20,000; the
// server's settings text, which carries all of them, is held to 65,536.
constexpr int codesLength = 65536;
// A few hundred paths.
constexpr int musicListLength = 262144;
// A number or a flag ("true"), a dozen characters at most.
constexpr int numberLength = 64;

const char *const untypeable = "无法输入";
const char *const unsound = "远超任何正常的值";

const ColumnBound columnBounds[] = {
    {"account", typedLength, "帐号", untypeable, true},
    {"password", typedLength, "密码", untypeable, true},
    {"rememberPwd", numberLength, "“记住密码”", unsound},
    {"autoLogin", numberLength, "“自动登录”", unsound},
    {"level", numberLength, "级别", unsound},
    {"numberCodes", codesLength, "数字编码", unsound},
    {"homeCodes", codesLength, "地点编码", unsound},
    {"humanPokeCodes", codesLength, "扑克牌人物编码", unsound},
    {"dictName", nameLength, "课件名称", unsound},
    {"nameCN", nameLength, "中文姓名", unsound},
    {"bestScore", codesLength, "最好成绩", unsound},
    {"fontSize", numberLength, "字号", unsound},
    {"tipSound", numberLength, "“训练提示音效”", unsound},
    {"rhythmSound", numberLength, "“消音节奏音效”", unsound},
    {"selfArticle", numberLength, "“使用自选文章训练”", unsound},
    {"currentSelfAricleId", numberLength, "当前自选文章", unsound},
    {"musicDisabled", numberLength, "背景音乐开关", unsound},
    {"myMusics", musicListLength, "背景音乐列表", unsound},
    {"musicIndex", numberLength, "当前乐曲", unsound},
    {"skinIndex", numberLength, "皮肤", unsound},
    {"lastLogin", numberLength, "“上次登录”", unsound},
};

// The most bytes a column holds for a value of `characters`: the plain
// codec stores the Base64 of its UTF-8, four bytes a character at most.
constexpr qint64 storedBytes(int characters)
{
    return (qint64(characters) * 4 + 2) / 3 * 4;
}

bool overLong(const QString &text, const ColumnBound &bound)
{
    return bound.inUnits ? text.size() > bound.characters : CharacterCount::over(text, bound.characters);
}

QString refusalText(int id, const ColumnBound &bound)
{
    return QStringLiteral("本地第%1条用户记录的%2超过%3个字符，%4，该记录未读入（原样保留）。")
        .arg(id)
        .arg(QString::fromUtf8(bound.name))
        .arg(bound.characters)
        .arg(QString::fromUtf8(bound.why));
}

} // namespace

UserDao::UserDao()
{
    init();
}

QMap<QString, FieldConfig *> UserDao::fieldConfigs()
{
    return User::fieldConfigs();
}

QString UserDao::tableName()
{
    return QStringLiteral("table8");
}

const QMetaObject *UserDao::entityMetaObject()
{
    return &User::staticMetaObject;
}

bool UserDao::deleteUser(User *user)
{
    return user && deleteById(user->id());
}

QList<User *> UserDao::findUsers()
{
    m_refusals.clear();
    // The ids alone first: a select of whole rows would read every value
    // of every row before any could be judged.
    if (!exec(QStringLiteral("select id from ") + table))
        return {};
    QList<int> ids;
    while (next())
        ids << value(0).toInt();
    QList<User *> users;
    for (const int id : qAsConst(ids)) {
        if (User *user = readUsable(id))
            users << user;
    }
    return users;
}

User *UserDao::findByAccount(const QString &account)
{
    const QString wanted = account.trimmed().toLower();
    const QList<User *> users = findUsers();
    User *found = nullptr;
    for (User *user : users) {
        if (!found && user->account().trimmed().toLower() == wanted)
            found = user;
        else
            delete user;
    }
    // What is said is why this account's row was refused, if it was. No
    // automatic login was looked for.
    QList<Refusal> refusals;
    for (int i = 0; !found && i < m_refusals.size(); ++i) {
        if (m_refusals.at(i).account.trimmed().toLower() == wanted)
            refusals.append({m_refusals.at(i).id, m_refusals.at(i).why, m_refusals.at(i).account, false});
    }
    m_refusals = refusals;
    return found;
}

User *UserDao::findById(int id)
{
    m_refusals.clear();
    return readUsable(id);
}

User *UserDao::findRefusedByAccount(const QString &account)
{
    // A usable row of the account is the account's row: nothing to mend.
    if (User *usable = findByAccount(account)) {
        delete usable;
        return nullptr;
    }
    return m_refusals.isEmpty() ? nullptr : readWithinBounds(m_refusals.first().id);
}

QStringList UserDao::refusals() const
{
    QStringList all;
    for (const Refusal &refusal : m_refusals)
        all << refusal.why;
    return all;
}

QStringList UserDao::autoLoginRefusals() const
{
    QStringList marked;
    for (const Refusal &refusal : m_refusals) {
        if (refusal.autoLogin)
            marked << refusal.why;
    }
    return marked;
}

User *UserDao::readUsable(int id)
{
    // Judged by the sizes the row's header gives first, so that a value
    // past its bound is never read, whatever its size; then, read, by its
    // characters.
    for (const ColumnBound &bound : columnBounds) {
        if (SecretSqlDriver::storedSize(db, table, column(QLatin1String(bound.property)), id) > storedBytes(bound.characters)) {
            refuse(id, refusalText(id, bound), storedAccount(id), storedAutoLogin(id));
            return nullptr;
        }
    }
    ParamValuePair byId(QStringLiteral("id"), id);
    if (!execPrepared(QStringLiteral("select * from ") + table + QStringLiteral(" where id = ?"), {&byId}) || !next())
        return nullptr;
    // The texts as stored: a number or a flag reads as 0 or false whatever
    // its text, so its length shows only here.
    for (const ColumnBound &bound : columnBounds) {
        if (overLong(columnValue(QLatin1String(bound.property)), bound)) {
            refuse(id, refusalText(id, bound), columnValue(QStringLiteral("account")),
                   columnValue(QStringLiteral("autoLogin")) == QLatin1String("true"));
            return nullptr;
        }
    }
    return recordToObject<User>();
}

User *UserDao::readWithinBounds(int id)
{
    // Only the columns within their bound by the sizes the header gives are
    // selected; those left out keep a new record's values.
    QStringList selected{column(QStringLiteral("id"))};
    for (const ColumnBound &bound : columnBounds) {
        const QString valueColumn = column(QLatin1String(bound.property));
        if (SecretSqlDriver::storedSize(db, table, valueColumn, id) <= storedBytes(bound.characters))
            selected << valueColumn;
    }
    ParamValuePair byId(QStringLiteral("id"), id);
    if (!execPrepared(QStringLiteral("select ") + selected.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
                          + QStringLiteral(" where id = ?"),
                      {&byId})
        || !next())
        return nullptr;
    User *user = recordToObject<User>();
    const User blank;
    for (const ColumnBound &bound : columnBounds) {
        const QString property = QLatin1String(bound.property);
        if (selected.contains(column(property)) && overLong(columnValue(property), bound))
            user->setProperty(bound.property, blank.property(bound.property));
    }
    return user;
}

QString UserDao::storedAccount(int id)
{
    // Only where it is within its own bound; a longer one can never be
    // typed at the login, so no login asks after it.
    return storedText(id, QStringLiteral("account"), typedLength);
}

bool UserDao::storedAutoLogin(int id)
{
    // A mark past its bound is no mark: nothing says what it meant.
    return storedText(id, QStringLiteral("autoLogin"), numberLength) == QLatin1String("true");
}

QString UserDao::storedText(int id, const QString &property, int characters)
{
    const QString valueColumn = column(property);
    if (SecretSqlDriver::storedSize(db, table, valueColumn, id) > storedBytes(characters))
        return QString();
    ParamValuePair byId(QStringLiteral("id"), id);
    if (!execPrepared(QStringLiteral("select ") + valueColumn + QStringLiteral(" from ") + table
                          + QStringLiteral(" where id = ?"),
                      {&byId})
        || !next())
        return QString();
    return scrambler.decode(value(0).toString());
}

void UserDao::refuse(int id, const QString &why, const QString &account, bool autoLogin)
{
    qWarning().noquote() << why;
    m_refusals.append({id, why, account, autoLogin});
}
