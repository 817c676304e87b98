/*
 * Builds a number code book from cut-down reference words and stores it with a new remembered,
 * auto-logged-in user; success is addUser returning more than zero.
 */
#include "CodeTrainee.h"

#include "NumberCodeBook.h"
#include "User.h"
#include "UserService.h"

#include <QChar>

bool storeCodeTrainee()
{
    NumberCodeBook book;
    for (int k = 0; k < NumberCodeBook::keyCount; ++k)
        book.setCode(k, NumberCodeBook::referenceWords(k).section(QChar(0x3001), 0, 0).section(QChar(0xFF08), 0, 0));
    User fresh;
    fresh.setAccount(QStringLiteral("lisi"));
    fresh.setPassword(QStringLiteral("123456"));
    fresh.setLevel(12);
    fresh.setRememberPwd(true);
    fresh.setLastLogin(true);
    fresh.setNumberCodes(book.storedText());
    return UserService().addUser(&fresh) > 0;
}
