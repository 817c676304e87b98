/*
 * Writes a user's settings as seven separator-joined items and reads them back. The first four
 * items are texts in the keyed codec, or the literal "NULL" when blank. Next come two flags
 * written as "true"/"false", then the font size as a decimal number. applyToUser reads the items
 * by position.
 */
#include "SettingsString.h"

#include "TextScrambler.h"
#include "User.h"

#include <QStringList>

namespace {

const QString nullItem = QStringLiteral("NULL");
const QString trueText = QStringLiteral("true");

QString textItem(const QString &value, const TextScrambler &scrambler)
{
    // A whitespace-only value also becomes "NULL"; a non-blank value is encoded untrimmed.
    return value.trimmed().isEmpty() ? nullItem : scrambler.encodeWithKey(value);
}

QString flagItem(bool value)
{
    return value ? trueText : QStringLiteral("false");
}

} // namespace

QString SettingsString::fromUser(const User &user, const TextScrambler &scrambler, const QString &separator)
{
    const QStringList items = {
        textItem(user.numberCodes(), scrambler),
        textItem(user.homeCodes(), scrambler),
        textItem(user.humanPokeCodes(), scrambler),
        textItem(user.bestScore(), scrambler),
        flagItem(user.tipSound()),
        flagItem(user.rhythmSound()),
        QString::number(user.fontSize()),
    };
    return items.join(separator);
}

bool SettingsString::applyToUser(User &user, const QString &text, const TextScrambler &scrambler,
                                 const QString &separator)
{
    if (text.trimmed().isEmpty())
        return false;
    // KeepEmptyParts keeps every position, so item i still matches the writer's i-th item even
    // when an item is empty.
    const QStringList items = text.split(separator, Qt::KeepEmptyParts);
    const int count = items.size();

    const auto applyText = [&](int index, void (User::*setter)(const QString &)) {
        // Applies a text item only when it is present and not "NULL". A "NULL" therefore leaves
        // the property unchanged, rather than clearing it.
        if (index < count && items.at(index) != nullItem)
            (user.*setter)(scrambler.decodeWithKey(items.at(index)));
    };
    applyText(0, &User::setNumberCodes);
    applyText(1, &User::setHomeCodes);
    applyText(2, &User::setHumanPokeCodes);
    applyText(3, &User::setBestScore);
    // Any item other than exactly "true" turns the sound off, "false" included.
    if (count > 4)
        user.setTipSound(items.at(4) == trueText);
    if (count > 5)
        user.setRhythmSound(items.at(5) == trueText);
    if (count > 6) {
        // toInt gives 0 for text that is not a number, so both "abc" and "0" keep the current font
        // size.
        const int size = items.at(6).toInt();
        if (size > 0)
            user.setFontSize(size);
    }
    return true;
}
