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
    // Why rows the last find left out could not be used (a value longer
    // than any real one, an account or a password too long to type), one
    // text a row; each is also logged. Such a row is left as stored.
    // After findByAccount that finds nothing: the refused rows of that
    // account only.
    QStringList refusals() const;
    // Those of the last findUsers() whose rows are marked for the automatic
    // login: the login that was to start by itself and cannot.
    QStringList autoLoginRefusals() const;
    // The first row of this account the read refuses, when no usable row
    // holds the account (letter case and surrounding blanks ignored): its
    // id and every value within its bound as stored. A value past its
    // bound is never read and stays as a new record has it, so that the
    // record, once written back, is a row every read takes. Null when the
    // account has no refused row.
    User *findRefusedByAccount(const QString &account);

protected:
    // The stored row, or null, with the reason kept and logged, when one of
    // its values is longer than any real one; such a value is never read.
    User *readUsable(int id);
    // The row with each value past its bound left as a new record has it.
    User *readWithinBounds(int id);
    // The account of a row, read alone; empty where it is itself too long.
    QString storedAccount(int id);
    bool storedAutoLogin(int id);
    // One column of a row, read alone and decoded; empty where it holds
    // more than `characters` could take.
    QString storedText(int id, const QString &property, int characters);
    void refuse(int id, const QString &why, const QString &account, bool autoLogin);

    QMap<QString, FieldConfig *> fieldConfigs() override;
    QString tableName() override;
    const QMetaObject *entityMetaObject() override;

private:
    // A row the last find left out: its id, why, its account, and whether
    // it is marked for the automatic login.
    struct Refusal
    {
        int id = 0;
        QString why;
        QString account;
        bool autoLogin = false;
    };
    QList<Refusal> m_refusals;
};
