#pragma once

#include <QString>

class TextScrambler;
class User;

// The text in which a user's codes, best scores, sound options and font size
// travel to and from the server: seven items joined by the separator, the
// four texts in the keyed codec or "NULL" when blank.
class SettingsString
{
public:
    static QString fromUser(const User &user, const TextScrambler &scrambler, const QString &separator);

    // Applies the items present to the user. A blank text changes nothing
    // and gives false; a shorter text than the writer's leaves the
    // properties of the missing items as they were.
    static bool applyToUser(User &user, const QString &text, const TextScrambler &scrambler,
                            const QString &separator);
};
