#pragma once

#include "DaoBase.h"
#include "User.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    // Why rows the last find left out could not be used (an account or a
    // password too long to type), one text a row; each is also logged.
    // After findByAccount that finds nothing: the refused rows of that
    // account only.
    QStringList refusals() const;

protected:
    // Cuts a record's texts that are longer than any real value and stores
    // it so, once, when something was cut.
    void repairLengths(User *user);
    // False, with the reason kept and logged, for a row that cannot be used.
    bool usable(const User *user);

    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;

private:
    QStringList m_refusals;
    // The account of each refused row, in the same order.
    QStringList m_refusedAccounts;
};
