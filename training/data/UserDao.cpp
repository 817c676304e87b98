#include "UserDao.h"

namespace {

// The longest value each text of a user takes in real use: an account or
// name of a few dozen characters, codes and scores that written out in
// full come to some 20,000, a music list of a few hundred paths. A longer
// stored value can only have come from a server reply that the trainer now
// refuses. Read cut to these, and stored cut at once, such a row no longer
// carries its megabytes into the windows, the reads and the writes of every
// login.
constexpr int nameLength = 256;
constexpr int passwordLength = 1024;
constexpr int codesLength = 65536;
constexpr int musicListLength = 262144;

bool cut(User *user, QString (User::*getter)() const, void (User::*setter)(const QString &), int length)
{
    const QString value = (user->*getter)();
    if (value.size() <= length)
        return false;
    // Never half a character: a pair of surrogates stays whole or goes.
    const int kept = value.at(length - 1).isHighSurrogate() ? length - 1 : length;
    (user->*setter)(value.left(kept));
    return true;
}

// Whether anything was cut.
bool cutToSaneLengths(User *user)
{
    bool changed = false;
    changed |= cut(user, &User::account, &User::setAccount, nameLength);
    changed |= cut(user, &User::password, &User::setPassword, passwordLength);
    changed |= cut(user, &User::nameCN, &User::setNameCN, nameLength);
    changed |= cut(user, &User::dictName, &User::setDictName, nameLength);
    changed |= cut(user, &User::numberCodes, &User::setNumberCodes, codesLength);
    changed |= cut(user, &User::homeCodes, &User::setHomeCodes, codesLength);
    changed |= cut(user, &User::humanPokeCodes, &User::setHumanPokeCodes, codesLength);
    changed |= cut(user, &User::bestScore, &User::setBestScore, codesLength);
    changed |= cut(user, &User::myMusics, &User::setMyMusics, musicListLength);
    return changed;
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
    if (!exec(QStringLiteral("select * from ") + table))
        return {};
    const QList<User *> users = takeRows<User>();
    for (User *user : users)
        repairLengths(user);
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
    return found;
}

User *UserDao::findById(int id)
{
    User *user = findRecordById<User>(id);
    repairLengths(user);
    return user;
}

void UserDao::repairLengths(User *user)
{
    // A failed write leaves the row as it was; the record read is cut
    // either way, and the next save tries again.
    if (user && cutToSaneLengths(user))
        update(user);
}
