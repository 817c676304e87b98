#include "UserDao.h"

namespace {

// The longest value each text of a user takes in real use: an account or
// name of a few dozen characters, codes and scores that written out in
// full come to some 20,000, a music list of a few hundred paths. A longer
// stored value can only have come from a server reply that the trainer now
// refuses. Read cut to these, such a row no longer carries its megabytes
// into the windows and the writes of every login, and the first save of
// the user (every login makes one) stores it cut.
constexpr int nameLength = 256;
constexpr int passwordLength = 1024;
constexpr int codesLength = 65536;
constexpr int musicListLength = 262144;

void cut(User *user, QString (User::*getter)() const, void (User::*setter)(const QString &), int length)
{
    const QString value = (user->*getter)();
    if (value.size() > length)
        (user->*setter)(value.left(length));
}

User *withSaneLengths(User *user)
{
    if (!user)
        return nullptr;
    cut(user, &User::account, &User::setAccount, nameLength);
    cut(user, &User::password, &User::setPassword, passwordLength);
    cut(user, &User::nameCN, &User::setNameCN, nameLength);
    cut(user, &User::dictName, &User::setDictName, nameLength);
    cut(user, &User::numberCodes, &User::setNumberCodes, codesLength);
    cut(user, &User::homeCodes, &User::setHomeCodes, codesLength);
    cut(user, &User::humanPokeCodes, &User::setHumanPokeCodes, codesLength);
    cut(user, &User::bestScore, &User::setBestScore, codesLength);
    cut(user, &User::myMusics, &User::setMyMusics, musicListLength);
    return user;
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
        withSaneLengths(user);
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
    return withSaneLengths(findRecordById<User>(id));
}
