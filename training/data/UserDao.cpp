#include "UserDao.h"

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
    return takeRows<User>();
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
    return findRecordById<User>(id);
}
