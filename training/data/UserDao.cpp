#include "UserDao.h"

#include <QDebug>

namespace {

// The longest value each text of a user takes in real use: a name of a few
// dozen characters, codes and scores that written out in full come to some
// 20,000, a music list of a few hundred paths. A longer stored value can
// only have come from a server reply that the trainer now refuses. Read cut
// to these, and stored cut at once, such a row no longer carries its
// megabytes into the windows, the reads and the writes of every login.
//
// A cut must leave a value that still means what it meant:
// - the Chinese name is only shown, and the next account check brings it
//   anew; the courseware name past its length names no courseware the
//   server can send, whole or cut. Both are cut to whole characters.
// - the codes, the best scores and the music list are lists whose entries
//   are joined by U+001E: half an entry would be another code, score or
//   path, so they are cut after their last whole entry.
// - the account and the password are never cut: a cut account names
//   another trainee, a cut password locks its trainee out. See typedLength.
constexpr int nameLength = 256;
constexpr int codesLength = 65536;
constexpr int musicListLength = 262144;

// The most a line edit takes (QLineEdit's maxLength), the login's account
// and password fields among them. An account or password longer than that
// can never be typed, nor filled in from the record: such a row cannot be
// used. It is refused, left out of every read and left as stored.
constexpr int typedLength = 32767;

const QChar entrySeparator(0x1E);

enum class Cut { WholeCharacters, WholeEntries };

bool cut(User *user, QString (User::*getter)() const, void (User::*setter)(const QString &), int length, Cut how)
{
    const QString value = (user->*getter)();
    if (value.size() <= length)
        return false;
    int kept = length;
    if (how == Cut::WholeEntries)
        kept = qMax(0, value.lastIndexOf(entrySeparator, length));
    else if (value.at(length - 1).isHighSurrogate())
        kept = length - 1; // never half a character: a pair of surrogates stays whole or goes
    (user->*setter)(value.left(kept));
    return true;
}

// Whether anything was cut.
bool cutToSaneLengths(User *user)
{
    bool changed = false;
    changed |= cut(user, &User::nameCN, &User::setNameCN, nameLength, Cut::WholeCharacters);
    changed |= cut(user, &User::dictName, &User::setDictName, nameLength, Cut::WholeCharacters);
    changed |= cut(user, &User::numberCodes, &User::setNumberCodes, codesLength, Cut::WholeEntries);
    changed |= cut(user, &User::homeCodes, &User::setHomeCodes, codesLength, Cut::WholeEntries);
    changed |= cut(user, &User::humanPokeCodes, &User::setHumanPokeCodes, codesLength, Cut::WholeEntries);
    changed |= cut(user, &User::bestScore, &User::setBestScore, codesLength, Cut::WholeEntries);
    changed |= cut(user, &User::myMusics, &User::setMyMusics, musicListLength, Cut::WholeEntries);
    return changed;
}

// Why a row cannot be used, or an empty text when it can.
QString unusable(const User &user)
{
    const char *field = user.account().size() > typedLength    ? "帐号"
                        : user.password().size() > typedLength ? "密码"
                                                               : nullptr;
    if (!field)
        return QString();
    return QStringLiteral("本地第%1条用户记录的%2超过%3个字符，无法输入，该记录未读入（原样保留）。")
        .arg(user.id())
        .arg(QString::fromUtf8(field))
        .arg(typedLength);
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
    m_refusedAccounts.clear();
    if (!exec(QStringLiteral("select * from ") + table))
        return {};
    QList<User *> users = takeRows<User>();
    for (auto it = users.begin(); it != users.end();) {
        if (usable(*it)) {
            repairLengths(*it);
            ++it;
        } else {
            delete *it;
            it = users.erase(it);
        }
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
    // What is said is why this account's row was refused, if it was.
    QStringList refusals;
    for (int i = 0; !found && i < m_refusals.size(); ++i) {
        if (m_refusedAccounts.at(i).trimmed().toLower() == wanted)
            refusals << m_refusals.at(i);
    }
    m_refusals = refusals;
    m_refusedAccounts.clear();
    return found;
}

User *UserDao::findById(int id)
{
    m_refusals.clear();
    m_refusedAccounts.clear();
    User *user = findRecordById<User>(id);
    if (user && !usable(user)) {
        delete user;
        return nullptr;
    }
    repairLengths(user);
    return user;
}

QStringList UserDao::refusals() const
{
    return m_refusals;
}

bool UserDao::usable(const User *user)
{
    const QString why = unusable(*user);
    if (why.isEmpty())
        return true;
    qWarning().noquote() << why;
    m_refusals.append(why);
    m_refusedAccounts.append(user->account());
    return false;
}

void UserDao::repairLengths(User *user)
{
    // A failed write leaves the row as it was; the record read is cut
    // either way, and the next save tries again.
    if (user && cutToSaneLengths(user))
        update(user);
}
