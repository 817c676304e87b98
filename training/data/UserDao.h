#pragma once

#include "DaoBase.h"
#include "User.h"

#include <QList>
#include <QString>

// Data access of "table8", the user records.
class UserDao : public DaoBase
{
public:
    UserDao();

    bool deleteUser(User *user);
    QList<User *> findUsers();
    // Accounts are stored encoded, so letter case and surrounding blanks can
    // only be ignored on the decoded records.
    User *findByAccount(const QString &account);
    User *findById(int id);

protected:
    // Cuts a record's texts that are longer than any real value and stores
    // it so, once, when something was cut.
    void repairLengths(User *user);

    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;
};
