/*
 * Wraps UserDao and leaves a text for message() after the add, get, update and list calls: a
 * success or failure text or, when a find returns null, the reasons the DAO kept for the rows it
 * left out. setSingleMark and findAutoLoginUser read the whole list, and they delete every record
 * they do not hand back. The settings text is built and applied by SettingsString with this
 * service's scrambler and separator, and an applied text is written back through updateUser.
 */
#include "UserService.h"

#include "SettingsString.h"
#include "User.h"
#include "UserDao.h"

UserService::UserService(QObject *parent)
    : ServiceBase(parent)
    , m_dao(std::make_unique<UserDao>())
    , m_separator(QChar(0x1E))
{
}

UserService::~UserService() = default;

QString UserService::message()
{
    return m_message;
}

int UserService::addUser(User *user)
{
    if (!user) {
        m_message = QStringLiteral("无法添加新用户！");
        return 0;
    }
    const int id = m_dao->insert(user);
    // insert returns the new row's id. Any id below 1, 0 included, picks the failure text.
    m_message = id >= 1 ? QStringLiteral("新用户添加成功！") : QStringLiteral("新用户添加失败！");
    return id;
}

User *UserService::getUserById(int id)
{
    User *user = m_dao->findById(id);
    // On null, refusedOr puts the DAO's reasons for refused rows in place of the generic failure
    // text, so the message says why the row could not be used.
    m_message = user ? QStringLiteral("获取用户信息成功！") : refusedOr(QStringLiteral("无法获取用户信息！"));
    return user;
}

User *UserService::getUserByAccount(const QString &account)
{
    User *user = m_dao->findByAccount(account);
    m_message = user ? QStringLiteral("获取用户信息成功！") : refusedOr(QStringLiteral("无法获取用户信息！"));
    return user;
}

User *UserService::getRefusedUserByAccount(const QString &account)
{
    User *user = m_dao->findRefusedByAccount(account);
    // Only the generic text here: a null from this read means the account has no refused row.
    m_message = user ? QStringLiteral("获取用户信息成功！") : QStringLiteral("无法获取用户信息！");
    return user;
}

bool UserService::updateUser(User *user)
{
    if (!user) {
        m_message = QStringLiteral("无法更新用户信息");
        return false;
    }
    const bool ok = m_dao->update(user);
    m_message = ok ? QStringLiteral("更新用户信息成功！") : QStringLiteral("更新用户信息失败！");
    return ok;
}

bool UserService::deleteUser(User *user)
{
    return user ? m_dao->deleteUser(user) : false;
}

QList<User *> UserService::listUsers()
{
    const QList<User *> users = m_dao->findUsers();
    // The count of the records returned comes first, then one line for each row the read refused.
    m_message = QStringLiteral("获取了") + QString::number(users.size()) + QStringLiteral("条用户信息！");
    for (const QString &refusal : m_dao->refusals())
        m_message += QLatin1Char('\n') + refusal;
    return users;
}

QStringList UserService::refusals() const
{
    return m_dao->refusals();
}

QString UserService::refusedOr(const QString &message) const
{
    const QStringList refusals = m_dao->refusals();
    // The refusals one per line, or the caller's fallback when the last find refused nothing.
    return refusals.isEmpty() ? message : refusals.join(QLatin1Char('\n'));
}

void UserService::setAutoLoginUser(User *user)
{
    setSingleMark(user, "autoLogin");
}

void UserService::setLastLoginUser(User *user)
{
    setSingleMark(user, "lastLogin");
}

void UserService::setSingleMark(User *user, const char *property)
{
    // A null argument gives id 0, which no stored record is taken to have, so the loop clears the
    // mark on every row.
    const int markedId = user ? user->id() : 0;
    // One transaction, so that a failure halfway cannot leave two marked
    // rows or a mark lost. Inside a caller's transaction the statements
    // simply join it.
    const bool ownTransaction = m_dao->beginTransaction();
    const QList<User *> users = m_dao->findUsers();
    for (User *stored : users) {
        // The mark is written by property name ("autoLogin" or "lastLogin"), so one loop serves
        // both. Every row is written, so a row marked before gets cleared.
        stored->setProperty(property, stored->id() == markedId);
        updateUser(stored);
    }
    // findUsers hands the records over, and they are needed only for the writes.
    qDeleteAll(users);
    // Only a transaction begun here is ended. A failed end overwrites the text the last updateUser
    // left, unless there were no rows to write.
    if (ownTransaction && !m_dao->endTransaction() && !users.isEmpty())
        m_message = QStringLiteral("更新用户信息失败！");
}

User *UserService::findAutoLoginUser()
{
    const QList<User *> users = m_dao->findUsers();
    User *found = nullptr;
    for (User *user : users) {
        // The first marked record is kept, and every later record, marked or not, is deleted. The
        // caller gets only the returned one.
        if (!found && user->autoLogin())
            found = user;
        else
            delete user;
    }
    return found;
}

QStringList UserService::autoLoginRefusals() const
{
    return m_dao->autoLoginRefusals();
}

QString UserService::userToSettingsString(User *user)
{
    return user ? SettingsString::fromUser(*user, m_scrambler, m_separator) : QString();
}

void UserService::settingsStringToUser(User *user, const QString &text)
{
    // Written back only when applyToUser returns true.
    if (user && SettingsString::applyToUser(*user, text, m_scrambler, m_separator))
        updateUser(user);
}
