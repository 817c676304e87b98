/*
 * Writes trainees through UserService: storeRememberedTrainee builds a remembered, last-logged-in
 * User and lets a callback add fields, and storeCodeTrainee uses it with number codes taken from
 * the reference words.
 */
#include "Trainees.h"

#include "NumberCodeBook.h"
#include "User.h"
#include "UserService.h"

#include <QChar>

int storeRememberedTrainee(const QString &account, int level, const std::function<void(User &)> &more)
{
    User fresh;
    fresh.setAccount(account);
    fresh.setPassword(QStringLiteral("123456"));
    fresh.setLevel(level);
    fresh.setRememberPwd(true);
    fresh.setLastLogin(true);
    if (more)
        more(fresh);
    return UserService().addUser(&fresh);
}

bool storeCodeTrainee()
{
    NumberCodeBook book;
    // Each key's code is its reference text cut before the first of two separator characters.
    for (int k = 0; k < NumberCodeBook::keyCount; ++k)
        book.setCode(k, NumberCodeBook::referenceWords(k).section(QChar(0x3001), 0, 0).section(QChar(0xFF08), 0, 0));
    // addUser returns the new id; only an id above 0 counts as stored.
    return storeRememberedTrainee(QStringLiteral("lisi"), 12,
                                  [&book](User &user) { user.setNumberCodes(book.storedText()); })
        > 0;
}
