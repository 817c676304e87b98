#pragma once

#include "ServiceBase.h"
#include "TextScrambler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class User;
class UserDao;

// The service of the user records: add, fetch, update, delete and list
// users, keep the auto-login and last-login marks on one user each, and
// carry a user's settings to and from the server's settings text.
class UserService : public ServiceBase
{
public:
    explicit UserService(QObject *parent = nullptr);
    ~UserService() override;

    QString message() override;

    int addUser(User *user);
    User *getUserById(int id);
    // Matches without regard to letter case and surrounding blanks.
    User *getUserByAccount(const QString &account);
    // The refused row of this account, when no usable row holds it, read as
    // far as it can be: its id and every value within its bound, the others
    // as a new record has them. Storing it with updateUser mends the row in
    // place. Null when the account has no refused row.
    User *getRefusedUserByAccount(const QString &account);
    bool updateUser(User *user);
    bool deleteUser(User *user);
    QList<User *> listUsers();
    // Why rows the last read left out cannot be used (an account or a
    // password too long to type): one text a row, said in message() too.
    // Such a row is left as stored.
    QStringList refusals() const;
    // Marks the stored user with the argument's id and clears the mark on
    // every other row, all or nothing. The argument itself is not written;
    // null or an unstored record leaves nobody marked.
    void setAutoLoginUser(User *user);
    void setLastLoginUser(User *user);
    // Null when no usable row is marked; autoLoginRefusals() then says why
    // a marked row could not be used, if one was.
    User *findAutoLoginUser();
    QStringList autoLoginRefusals() const;

    QString userToSettingsString(User *user);
    // A blank text changes and stores nothing.
    void settingsStringToUser(User *user, const QString &text);

private:
    void setSingleMark(User *user, const char *property);
    // The refusals of the last read, or message when there were none.
    QString refusedOr(const QString &message) const;

    QString m_message;
    std::unique_ptr<UserDao> m_dao;
    QString m_separator;
    TextScrambler m_scrambler;
};
