/*
 * Tests UserService's conversion between a User's settings and one string of seven items joined by
 * sep. The items are numberCodes, homeCodes, humanPokeCodes, bestScore, tipSound, rhythmSound and
 * fontSize, in that order. Writing encodes each non-blank text with the keyed codec and writes
 * blank ones as NULL. Reading applies the items onto a stored user: NULL keeps a text, an empty
 * item clears it, flags are true only for "true", and a font size is taken only when it is a
 * positive number. The user is then stored, which is why read checks both the object and a fresh
 * copy from the database.
 */
#include "DataTest.h"
#include "TextScrambler.h"
#include "User.h"
#include "UserService.h"

#include <QtTest>

#include <memory>

namespace {

// Separator between items. The plain texts may contain it too, because the encoded items never do.
const QChar sep(0x1E);

QString key(const QString &text)
{
    // The form a non-blank text item is expected to take in the settings string.
    return TextScrambler().encodeWithKey(text);
}

QString join(const QStringList &items)
{
    return items.join(sep);
}

// Stores a user with known settings and returns its id.
int storeKnownUser()
{
    User user;
    user.setAccount(QStringLiteral("trainee"));
    user.setNumberCodes(QStringLiteral("n0"));
    user.setHomeCodes(QStringLiteral("h0"));
    user.setHumanPokeCodes(QStringLiteral("p0"));
    user.setBestScore(QStringLiteral("b0"));
    // These baseline values n0 h0 p0 b0 true true 20 differ from what the read rows set, so each
    // expected list shows whether a field was kept or overwritten.
    user.setTipSound(true);
    user.setRhythmSound(true);
    user.setFontSize(20);
    return UserService().addUser(&user);
}

QStringList state(const User &user)
{
    // Flattens a user into the settings string's item order, with flags as "true"/"false" and the
    // size in decimal, so one QCOMPARE checks every field.
    return {user.numberCodes(), user.homeCodes(), user.humanPokeCodes(), user.bestScore(),
            user.tipSound() ? QStringLiteral("true") : QStringLiteral("false"),
            user.rhythmSound() ? QStringLiteral("true") : QStringLiteral("false"), QString::number(user.fontSize())};
}

} // namespace

class TestSettingsString : public DataTest
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void roundTrip();
    void read_data();
    void read();
    void blankTextChangesAndStoresNothing();
    void nullUserIsRefused();
};

void TestSettingsString::write_data()
{
    QTest::addColumn<QStringList>("texts"); // numberCodes, homeCodes, humanPokeCodes, bestScore
    QTest::addColumn<bool>("tip");
    QTest::addColumn<bool>("rhythm");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("expected");

    // Empty texts go out as the literal NULL, not as encoded text.
    QTest::newRow("defaults") << QStringList{"", "", "", ""} << true << false << 15
                              << join({"NULL", "NULL", "NULL", "NULL", "true", "false", "15"});
    // Texts made only of spaces, tabs or line breaks count as blank as well.
    QTest::newRow("blank texts are NULL") << QStringList{"  ", "\t", "\r\n", " \n"} << false << true << 18
                                          << join({"NULL", "NULL", "NULL", "NULL", "false", "true", "18"});
    // Non-blank texts are encoded whole, untrimmed and with any inner separators. The font size is
    // written as it stands, even when negative (-3).
    const QString codes = QStringLiteral("猫") + sep + sep + QStringLiteral(" 狗 ");
    QTest::newRow("texts in the keyed codec, untrimmed")
        << QStringList{codes, "h", "", "36=4" + QString(sep) + "37=9"} << true << true << -3
        << join({key(codes), key("h"), "NULL", key("36=4" + QString(sep) + "37=9"), "true", "true", "-3"});
}

void TestSettingsString::write()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, tip);
    QFETCH(bool, rhythm);
    QFETCH(int, fontSize);
    QFETCH(QString, expected);
    User user;
    user.setNumberCodes(texts.at(0));
    user.setHomeCodes(texts.at(1));
    user.setHumanPokeCodes(texts.at(2));
    user.setBestScore(texts.at(3));
    user.setTipSound(tip);
    user.setRhythmSound(rhythm);
    user.setFontSize(fontSize);
    UserService service;
    const QString text = service.userToSettingsString(&user);
    QCOMPARE(text, expected);
    // Exactly six separators mean seven items whatever the texts hold, which shows the encoded
    // items contain no separator.
    QCOMPARE(text.count(sep), 6);
    // Writing the string leaves the service's message empty.
    QVERIFY(service.message().isEmpty());
}

void TestSettingsString::roundTrip()
{
    User source;
    source.setNumberCodes(QStringLiteral("铃铛") + sep + QStringLiteral("鸭子"));
    source.setHomeCodes(QStringLiteral("  "));
    source.setHumanPokeCodes(QStringLiteral("K=国王"));
    source.setBestScore(QStringLiteral("16=88"));
    source.setTipSound(false);
    source.setRhythmSound(false);
    source.setFontSize(22);

    // The target comes from the database, so applying the string onto it also stores it under this
    // id.
    const int id = storeKnownUser();
    UserService service;
    std::unique_ptr<User> target(service.getUserById(id));
    // Source's blank homeCodes goes out as NULL, so the target keeps h0 while the other fields are
    // overwritten.
    service.settingsStringToUser(target.get(), service.userToSettingsString(&source));
    QCOMPARE(service.message(), QStringLiteral("更新用户信息成功！"));

    std::unique_ptr<User> stored(service.getUserById(id));
    // A numberCodes value containing the separator survives the round trip intact.
    QCOMPARE(state(*stored), (QStringList{source.numberCodes(), "h0", "K=国王", "16=88", "false", "false", "22"}));
}

void TestSettingsString::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // the known user starts as n0 h0 p0 b0 true true 20

    // All NULL keeps the four texts, while the flags and size items are still applied.
    QTest::newRow("all NULL") << join({"NULL", "NULL", "NULL", "NULL", "true", "false", "15"})
                              << QStringList{"n0", "h0", "p0", "b0", "true", "false", "15"};
    // An empty item, unlike NULL, clears the field.
    QTest::newRow("empty first item clears") << join({"", "NULL", "NULL", "NULL", "true", "true", "20"})
                                             << QStringList{"", "h0", "p0", "b0", "true", "true", "20"};
    // Only the upper-case NULL means "keep"; "null" is decoded with the keyed codec like any other
    // text.
    QTest::newRow("null is case-sensitive") << join({key("x"), "null", "NULL", "NULL", "true", "true", "20"})
                                            << QStringList{"x", TextScrambler().decodeWithKey("null"), "p0", "b0",
                                                           "true", "true", "20"};
    // A flag is true only for the exact text "true", so "True" and "1" both set false.
    QTest::newRow("capital True") << join({"NULL", "NULL", "NULL", "NULL", "True", "1", "20"})
                                  << QStringList{"n0", "h0", "p0", "b0", "false", "false", "20"};
    // A size of 0, a negative size or a non-number leaves the current 20 in place.
    QTest::newRow("size 0") << join({"NULL", "NULL", "NULL", "NULL", "true", "true", "0"})
                            << QStringList{"n0", "h0", "p0", "b0", "true", "true", "20"};
    QTest::newRow("size negative") << join({"NULL", "NULL", "NULL", "NULL", "true", "true", "-4"})
                                   << QStringList{"n0", "h0", "p0", "b0", "true", "true", "20"};
    QTest::newRow("size not a number") << join({"NULL", "NULL", "NULL", "NULL", "true", "true", "大"})
                                       << QStringList{"n0", "h0", "p0", "b0", "true", "true", "20"};
    // Items after the seventh are ignored.
    QTest::newRow("extra items ignored") << join({"NULL", "NULL", "NULL", key("b1"), "false", "true", "17", "99", "x"})
                                         << QStringList{"n0", "h0", "p0", "b1", "false", "true", "17"};
    // When items are missing from the end, the fields they would set keep their current values.
    QTest::newRow("one item") << key("n1") << QStringList{"n1", "h0", "p0", "b0", "true", "true", "20"};
    QTest::newRow("two items") << join({"NULL", key("h1")}) << QStringList{"n0", "h1", "p0", "b0", "true", "true", "20"};
    QTest::newRow("five items") << join({"NULL", "NULL", "NULL", "NULL", "false"})
                                << QStringList{"n0", "h0", "p0", "b0", "false", "true", "20"};
    QTest::newRow("six items") << join({"NULL", "NULL", "NULL", "NULL", "true", "false"})
                               << QStringList{"n0", "h0", "p0", "b0", "true", "false", "20"};
}

void TestSettingsString::read()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const int id = storeKnownUser();
    UserService service;
    std::unique_ptr<User> user(service.getUserById(id));
    service.settingsStringToUser(user.get(), text);
    QCOMPARE(state(*user), expected);
    // Reading the user back from the database shows that settingsStringToUser also stored the
    // change.
    std::unique_ptr<User> stored(service.getUserById(id));
    QCOMPARE(state(*stored), expected);
}

void TestSettingsString::blankTextChangesAndStoresNothing()
{
    const int id = storeKnownUser();
    UserService service;
    std::unique_ptr<User> user(service.getUserById(id));
    // If a blank string caused a store, the stored size would become 30 instead of 20.
    user->setFontSize(30); // an unsaved change that a store would write
    const QString before = service.message();
    // A blank or null string changes nothing on the user, sets no message and stores nothing.
    service.settingsStringToUser(user.get(), QStringLiteral(" \t "));
    service.settingsStringToUser(user.get(), QString());
    QCOMPARE(service.message(), before);
    QCOMPARE(user->fontSize(), 30);
    std::unique_ptr<User> stored(service.getUserById(id));
    QCOMPARE(stored->fontSize(), 20);
}

void TestSettingsString::nullUserIsRefused()
{
    UserService service;
    QVERIFY(service.userToSettingsString(nullptr).isEmpty());
    // A null user must be refused without a crash; writing its string gives an empty text.
    service.settingsStringToUser(nullptr, QStringLiteral("NULL"));
}

QTEST_GUILESS_MAIN(TestSettingsString)
#include "tst_settingsstring.moc"
