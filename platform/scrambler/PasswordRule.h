#pragma once

#include "CharacterCount.h"

#include <QString>

// How long a password may be where a trainee chooses one: the change-password
// window and the web service take the same bound, so that what one accepts
// the other does too.
//
// The password travels in the account reply in the keyed codec, whose text
// the trainer refuses past ReplyFieldLimits::password. That limit is taken
// from the bound here, so that no password the window and the service accept
// can make the account check (and with it every download) refuse the reply.
namespace PasswordRule {

// The most characters (code points, not UTF-16 units) a new password may
// hold. 64 is far beyond a password one types and remembers (common advice
// asks for 12 to 16), while its keyed form stays a few hundred characters
// whatever characters it holds.
constexpr int maxLength = 64;

// The most UTF-8 bytes one character takes.
constexpr int maxCharacterBytes = 4;

// Room left in the keyed limit for the codec's key, which the settings may
// change (the shipped one has 12 bytes).
constexpr int keyRoomBytes = 512;

// The length of the keyed codec's text for a plain text and key of `bytes`
// UTF-8 bytes together: their Base64 and one inserted character.
constexpr int keyedLength(int bytes)
{
    return (bytes + 2) / 3 * 4 + 1;
}

// The longest keyed text of a password within the bound: 64 characters of
// four bytes each and a key of up to 512 bytes come to 1,025 characters, so
// the 1,024 the trainer took before still fits, and every password that
// passed then passes now.
constexpr int maxKeyedLength = keyedLength(maxLength * maxCharacterBytes + keyRoomBytes);

inline bool tooLong(const QString &password)
{
    return CharacterCount::over(password, maxLength);
}

} // namespace PasswordRule
