/*
 * Tests the User record and how UserService and UserDao store it in table8, whose columns are
 * encoded with TextScrambler. The tests cover the round trip through the columns, lookup by
 * account, status texts, and the autoLogin and lastLogin marks, which a service call leaves on one
 * row at most. The largest part checks rows whose stored value is past its bound. Such rows are
 * left out of every read, reported through refusals() and message(), never rewritten, and can only
 * be fetched through getRefusedUserByAccount for mending. These tests write straight into table8
 * with SQL, as damaged data would be, and use SecretSqlDriver::bytesReturned to prove that an
 * overlong value was never fetched.
 */
#include "CurrentUser.h"
#include "DataTest.h"
#include "DbConn.h"
#include "SecretSqlDriver.h"
#include "TextScrambler.h"
#include "User.h"
#include "UserDao.h"
#include "UserService.h"

#include <QMetaProperty>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Stores one user per account, in order, and returns their ids.
QList<int> storeAccounts(const QStringList &accounts)
{
    // Each account gets a new default User, so nothing carries over between rows. The ids come
    // from addUser, which is 0 for a null user and negative when the insert fails.
    UserService service;
    QList<int> ids;
    for (const QString &account : accounts) {
        User user;
        user.setAccount(account);
        ids << service.addUser(&user);
    }
    return ids;
}

bool runSql(const QString &sql)
{
    // The query is discarded after it runs; only success or failure is reported.
    QSqlQuery query(DbConn::database);
    return query.exec(sql);
}

// The ids of the rows whose flag column holds the encoded "true".
QList<int> markedIds(const char *property)
{
    // Reads through findUsers, so rows that the read refuses are never counted as marked. The flag
    // is read by Qt property name, so "autoLogin" and "lastLogin" share one helper.
    UserDao dao;
    QList<int> ids;
    const QList<User *> users = dao.findUsers();
    for (User *user : users) {
        if (user->property(property).toBool())
            ids << user->id();
    }
    qDeleteAll(users);
    return ids;
}

} // namespace

class TestUser : public DataTest
{
    Q_OBJECT

private slots:
    void defaultRecord();
    void currentUserStartsAsDefaultRecord();
    void fieldConfigsAreFreshEachCall();
    void roundTripThroughEncodedColumns();
    void findByAccountIgnoresCaseAndBlanks_data();
    void findByAccountIgnoresCaseAndBlanks();
    void findByIdAndDelete();
    void statusTexts();
    void addAndUpdateReportFailures();
    void singleMarkHolder_data();
    void singleMarkHolder();
    void markWritesFreshRecordsOnly();
    void markIsAllOrNothing();
    void nullOrUnstoredMarkClearsEveryRow();
    void findAutoLoginUserTakesFirstMarked();
    void overlongStoredValueRefusesTheRow_data();
    void overlongStoredValueRefusesTheRow();
    void boundCountsCharactersBeyondTheBasicPlaneOnce();
    void longAccountOrPasswordIsNeverCut_data();
    void longAccountOrPasswordIsNeverCut();
    void untypeableAccountOrPasswordRefusesTheRow_data();
    void untypeableAccountOrPasswordRefusesTheRow();
    void refusedRowIsReadForMending_data();
    void refusedRowIsReadForMending();
    void onlyTheAccountsOwnRefusedRowIsMended();
    void valueAtItsBoundIsReadForMending();
};

void TestUser::defaultRecord()
{
    const User user;
    QCOMPARE(user.id(), 0);
    // A font size of 15 and the tip sound on are the non-zero defaults that this test checks;
    // everything else it checks starts at zero, false or empty.
    QCOMPARE(user.fontSize(), 15);
    QVERIFY(user.tipSound());
    QCOMPARE(user.level(), 0);
    QCOMPARE(user.skinIndex(), 0);
    QCOMPARE(user.musicIndex(), 0);
    QCOMPARE(user.currentSelfAricleId(), 0);
    QVERIFY(!user.rememberPwd() && !user.autoLogin() && !user.rhythmSound() && !user.selfArticle()
            && !user.musicDisabled() && !user.lastLogin());
    QVERIFY(user.account().isEmpty() && user.password().isEmpty() && user.bestScore().isEmpty()
            && user.myMusics().isEmpty() && user.numberCodes().isEmpty());
}

void TestUser::currentUserStartsAsDefaultRecord()
{
    QVERIFY(CurrentUser::user);
    QCOMPARE(CurrentUser::user->id(), 0);
    QCOMPARE(CurrentUser::user->skinIndex(), 0);
    // The global current user exists before any login as a default record and does not count as
    // logged in.
    QVERIFY(!CurrentUser::isLoggedIn());
}

void TestUser::fieldConfigsAreFreshEachCall()
{
    const auto a = User::fieldConfigs();
    const auto b = User::fieldConfigs();
    // 22 configs, each newly allocated on every call: no key shares a pointer between the two
    // maps, so each map must be freed on its own.
    QCOMPARE(a.size(), 22);
    QVERIFY(a.value(QStringLiteral("id"))->isPrimaryKey());
    QVERIFY(!a.value(QStringLiteral("id"))->isEncoded());
    QCOMPARE(a.value(QStringLiteral("skinIndex"))->columnName(), QStringLiteral("f23"));
    QCOMPARE(a.value(QStringLiteral("lastLogin"))->columnName(), QStringLiteral("f24"));
    for (const QString &key : a.keys())
        QVERIFY(a.value(key) != b.value(key));
    qDeleteAll(a);
    qDeleteAll(b);
}

void TestUser::roundTripThroughEncodedColumns()
{
    User user;
    // Blanks in the account and a password of only blanks must survive storage unchanged; trimming
    // applies only when matching accounts.
    user.setAccount(QStringLiteral("  Trainee01 "));
    user.setPassword(QStringLiteral("   "));
    user.setFontSize(18);
    user.setRhythmSound(true);
    user.setCurrentSelfAricleId(42);
    user.setSkinIndex(3);
    user.setLastLogin(true);
    // Two entries joined by the control character 0x1E, which the music list must store and return
    // intact.
    user.setMyMusics(QStringLiteral("a.mp3") + QChar(0x1E) + QStringLiteral("音乐/b.mp3"));
    UserService service;
    const int id = service.addUser(&user);
    QVERIFY(id >= 1);
    // addUser does not write the new id back into its argument.
    QCOMPARE(user.id(), 0); // the caller takes the id from the result

    QSqlQuery raw(DbConn::database);
    // The test table holds only this one row, so the first next() gives it.
    QVERIFY(raw.exec(QStringLiteral("select id, f1, f12, f14 from table8")));
    QVERIFY(raw.next());
    QCOMPARE(raw.value(0).toInt(), id);
    const TextScrambler scrambler;
    QCOMPARE(raw.value(1).toString(), scrambler.encode(QStringLiteral("  Trainee01 ")));
    // Numbers and booleans are stored as their text ("18", "true") and then encoded.
    QCOMPARE(raw.value(2).toString(), scrambler.encode(QStringLiteral("18")));
    QCOMPARE(raw.value(3).toString(), scrambler.encode(QStringLiteral("true")));
    // Ends the raw read before the service queries the same connection.
    raw.finish();

    std::unique_ptr<User> back(service.getUserById(id));
    QVERIFY(back);
    QCOMPARE(back->id(), id);
    QCOMPARE(back->account(), QStringLiteral("  Trainee01 "));
    QCOMPARE(back->password(), QStringLiteral("   "));
    QCOMPARE(back->fontSize(), 18);
    QVERIFY(back->rhythmSound());
    // The tip sound was never changed from its default, so it comes back true.
    QVERIFY(back->tipSound());
    QCOMPARE(back->currentSelfAricleId(), 42);
    QCOMPARE(back->skinIndex(), 3);
    QVERIFY(back->lastLogin());
    QCOMPARE(back->myMusics(), user.myMusics());
}

void TestUser::findByAccountIgnoresCaseAndBlanks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("expectedRow"); // 1-based position in the stored list, 0 = none

    // Stored: "Alice", "  bob ", "CAROL", "carol", "   "
    QTest::newRow("exact") << "Alice" << 1;
    QTest::newRow("case") << "aLICE" << 1;
    QTest::newRow("blanks around query") << "  alice\t" << 1;
    QTest::newRow("blanks around stored") << "Bob" << 2;
    QTest::newRow("two differing only in case: first row") << "carol" << 3;
    QTest::newRow("empty finds blank account") << "" << 5;
    QTest::newRow("unknown") << "dave" << 0;
    QTest::newRow("inner blank matters") << "al ice" << 0;
}

void TestUser::findByAccountIgnoresCaseAndBlanks()
{
    QFETCH(QString, query);
    QFETCH(int, expectedRow);
    const QList<int> ids = storeAccounts({QStringLiteral("Alice"), QStringLiteral("  bob "), QStringLiteral("CAROL"),
                                          QStringLiteral("carol"), QStringLiteral("   ")});
    UserService service;
    std::unique_ptr<User> found(service.getUserByAccount(query));
    if (expectedRow == 0) {
        QVERIFY(!found);
        // The failure text; the success text follows in the other branch.
        QCOMPARE(service.message(), QStringLiteral("无法获取用户信息！"));
    } else {
        QVERIFY(found);
        QCOMPARE(found->id(), ids.at(expectedRow - 1));
        QCOMPARE(service.message(), QStringLiteral("获取用户信息成功！"));
    }
}

void TestUser::findByIdAndDelete()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a"), QStringLiteral("b")});
    UserService service;
    // Id 0, the id of an unstored record, and an unknown id both give null.
    QVERIFY(!service.getUserById(0));
    QVERIFY(!service.getUserById(999));
    QCOMPARE(service.message(), QStringLiteral("无法获取用户信息！"));

    User ghost;
    ghost.setId(999);
    // Deleting an id with no row counts as success; only a null user fails.
    QVERIFY(service.deleteUser(&ghost)); // no row, nothing deleted
    QVERIFY(!service.deleteUser(nullptr));
    // deleteUser leaves the last message unchanged, so the text from the failed getUserById above
    // still stands.
    QCOMPARE(service.message(), QStringLiteral("无法获取用户信息！")); // untouched by deletes

    std::unique_ptr<User> first(service.getUserById(ids.at(0)));
    QVERIFY(service.deleteUser(first.get()));
    const QList<User *> left = service.listUsers();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0)->id(), ids.at(1));
    qDeleteAll(left);
}

void TestUser::statusTexts()
{
    UserService service;
    const QList<User *> none = service.listUsers();
    QVERIFY(none.isEmpty());
    // The message reports the count, including 0 for an empty table.
    QCOMPARE(service.message(), QStringLiteral("获取了0条用户信息！"));

    storeAccounts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const QList<User *> three = service.listUsers();
    QCOMPARE(three.size(), 3);
    QCOMPARE(three.at(0)->account(), QStringLiteral("a"));
    QCOMPARE(service.message(), QStringLiteral("获取了3条用户信息！"));
    qDeleteAll(three);

    User user;
    QVERIFY(service.addUser(&user) >= 1);
    QCOMPARE(service.message(), QStringLiteral("新用户添加成功！"));
    // A null user gives 0, which differs from the negative value that a failed insert returns (see
    // addAndUpdateReportFailures).
    QCOMPARE(service.addUser(nullptr), 0);
    QCOMPARE(service.message(), QStringLiteral("无法添加新用户！"));
    QVERIFY(!service.updateUser(nullptr));
    QCOMPARE(service.message(), QStringLiteral("无法更新用户信息"));
}

void TestUser::addAndUpdateReportFailures()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a")});
    UserService service;
    std::unique_ptr<User> user(service.getUserById(ids.at(0)));
    QVERIFY(user);
    user->setLevel(12);
    QVERIFY(service.updateUser(user.get()));
    QCOMPARE(service.message(), QStringLiteral("更新用户信息成功！"));

    // Dropping the table makes every later write fail, so the failure texts of update and add can
    // be checked.
    QVERIFY(runSql(QStringLiteral("drop table table8")));
    user->setLevel(13);
    QVERIFY(!service.updateUser(user.get()));
    QCOMPARE(service.message(), QStringLiteral("更新用户信息失败！"));
    User fresh;
    // A failed insert returns a negative value, not 0.
    QVERIFY(service.addUser(&fresh) < 0);
    QCOMPARE(service.message(), QStringLiteral("新用户添加失败！"));
    // With the table gone, listUsers gives an empty list rather than failing.
    QVERIFY(service.listUsers().isEmpty());
}

void TestUser::singleMarkHolder_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("autoLogin") << QByteArray("autoLogin");
    QTest::newRow("lastLogin") << QByteArray("lastLogin");
}

void TestUser::singleMarkHolder()
{
    QFETCH(QByteArray, property);
    const QList<int> ids = storeAccounts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Marks on rows 1 and 3 written behind the service's back.
    UserService service;
    // Marks rows 1 and 3 through updateUser, which writes what it is given, so two rows hold the
    // mark before the call under test.
    for (int i : {0, 2}) {
        std::unique_ptr<User> user(service.getUserById(ids.at(i)));
        user->setProperty(property.constData(), true);
        QVERIFY(service.updateUser(user.get()));
    }
    User argument;
    argument.setId(ids.at(1));
    // The property name picks which of the two mark setters is tested.
    if (property == "autoLogin")
        service.setAutoLoginUser(&argument);
    else
        service.setLastLoginUser(&argument);
    // After the call only row 2 holds the mark; both earlier marks are cleared.
    QCOMPARE(markedIds(property.constData()), QList<int>{ids.at(1)});
    // The argument itself is not changed: the service writes records it reads from the store, not
    // the object passed in.
    QVERIFY(!argument.property(property.constData()).toBool());
    QCOMPARE(service.message(), QStringLiteral("更新用户信息成功！"));
}

void TestUser::markWritesFreshRecordsOnly()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a")});
    UserService service;
    std::unique_ptr<User> user(service.getUserById(ids.at(0)));
    // A change that was never saved; setLastLoginUser must not store it along with the mark.
    user->setFontSize(30);
    service.setLastLoginUser(user.get());
    std::unique_ptr<User> back(service.getUserById(ids.at(0)));
    QVERIFY(back->lastLogin());
    // The stored font size is still the default 15, while the mark did reach the row.
    QCOMPARE(back->fontSize(), 15);
    QVERIFY(!user->lastLogin());
}

void TestUser::markIsAllOrNothing()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    UserService service;
    User third;
    // An unstored User with only an id set is enough to choose the row.
    third.setId(ids.at(2));
    service.setAutoLoginUser(&third);
    QCOMPARE(markedIds("autoLogin"), QList<int>{ids.at(2)});

    // Row 1 would take the mark before the write of row 3 fails; done row by
    // row without a transaction that would leave two marked rows.
    QVERIFY(runSql(QStringLiteral("create trigger refuse before update on table8 when old.id = %1 "
                                  "begin select raise(abort, 'refused'); end")
                       .arg(ids.at(2))));
    User first;
    first.setId(ids.at(0));
    service.setAutoLoginUser(&first);
    QCOMPARE(service.message(), QStringLiteral("更新用户信息失败！"));
    // The failed call leaves row 3 as the only marked row, and row 1 unmarked.
    QCOMPARE(markedIds("autoLogin"), QList<int>{ids.at(2)});
}

void TestUser::nullOrUnstoredMarkClearsEveryRow()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a"), QStringLiteral("b")});
    UserService service;
    User second;
    second.setId(ids.at(1));
    service.setAutoLoginUser(&second);
    service.setLastLoginUser(&second);
    // Both marks now sit on row 2; the autoLogin one is checked here.
    QCOMPARE(markedIds("autoLogin"), QList<int>{ids.at(1)});

    // A null argument clears the mark from every row.
    service.setAutoLoginUser(nullptr);
    QVERIFY(markedIds("autoLogin").isEmpty());
    User unstored;
    // A record never stored has id 0 and matches no row, so every lastLogin mark is cleared as
    // well.
    service.setLastLoginUser(&unstored);
    QVERIFY(markedIds("lastLogin").isEmpty());
}

void TestUser::findAutoLoginUserTakesFirstMarked()
{
    const QList<int> ids = storeAccounts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    UserService service;
    // With no marked row the lookup gives null.
    QVERIFY(!service.findAutoLoginUser());
    for (int i : {1, 2}) {
        std::unique_ptr<User> user(service.getUserById(ids.at(i)));
        user->setAutoLogin(true);
        QVERIFY(service.updateUser(user.get()));
    }
    // Rows 2 and 3 are both marked; the row stored earlier, with the lower id, is returned.
    std::unique_ptr<User> found(service.findAutoLoginUser());
    QVERIFY(found);
    QCOMPARE(found->id(), ids.at(1));
}

void TestUser::overlongStoredValueRefusesTheRow_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("bound");
    // Just past the bound, or far past it: then the value is never read.
    QTest::addColumn<bool>("huge");

    // field is the wording the refusal message uses for the column, and bound is the largest
    // character count read.
    const struct
    {
        const char *row;
        const char *column;
        const char *field;
        int bound;
    } columns[] = {
        {"number codes", "f6", "数字编码", 65536},
        {"home codes", "f7", "地点编码", 65536},
        {"card codes", "f8", "扑克牌人物编码", 65536},
        {"courseware", "f9", "课件名称", 256},
        {"name", "f10", "中文姓名", 256},
        {"best scores", "f11", "最好成绩", 65536},
        {"music list", "f18", "背景音乐列表", 262144},
        {"level", "f5", "级别", 64},
        {"font size", "f12", "字号", 64},
        {"prompt sound", "f13", "“训练提示音效”", 64},
        {"skin", "f23", "皮肤", 64},
        {"last login", "f24", "“上次登录”", 64},
    };
    // Each column gets two rows: one just past the bound by a single character, and one of 4 MB.
    for (const auto &c : columns) {
        QTest::newRow(c.row) << QString::fromLatin1(c.column) << QString::fromUtf8(c.field) << c.bound << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, 4 MB").arg(QLatin1String(c.row))))
            << QString::fromLatin1(c.column) << QString::fromUtf8(c.field) << c.bound << true;
    }
}

void TestUser::overlongStoredValueRefusesTheRow()
{
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(int, bound);
    QFETCH(bool, huge);

    // As a server reply could once have had it stored, or a damaged file
    // holds it: the value written straight into the column, past every
    // check. One row holds a value at the bound, one a value past it.
    const QList<int> ids = storeAccounts({QStringLiteral("atbound"), QStringLiteral("over")});
    // The at-bound value is exactly bound characters and must still be read.
    const QString atBound = QString(bound, QChar(0x540D));
    // The huge value is 4 × 1024 × 1024 = 4,194,304 digit characters, so even the number columns
    // hold text far past their bound.
    const QString over = huge ? QString(4 * 1024 * 1024, QLatin1Char('7')) : QString(bound + 1, QChar(0x540D));
    const TextScrambler scrambler;
    QStringList stored;
    // The column name is put into the text because a placeholder cannot stand for a column; the
    // values are bound.
    for (int i = 0; i < 2; ++i) {
        stored << scrambler.encode(i == 0 ? atBound : over);
        QSqlQuery query(DbConn::database);
        QVERIFY(query.prepare(QStringLiteral("update table8 set %1 = ? where id = ?").arg(column)));
        query.addBindValue(stored.last());
        query.addBindValue(ids.at(i));
        QVERIFY(query.exec());
    }

    UserService service;
    // The driver counts the bytes it hands out, so the difference measures what listUsers fetched.
    const quint64 bytesBefore = SecretSqlDriver::bytesReturned();
    const QList<User *> listed = service.listUsers();
    const quint64 bytesRead = SecretSqlDriver::bytesReturned() - bytesBefore;
    // Only the at-bound row is listed; the overlong row is left out and not deleted.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first()->id(), ids.at(0));
    qDeleteAll(listed);
    // The value past the bound was never read: the bytes handed out are
    // the other row's.
    if (huge)
        QVERIFY2(bytesRead < quint64(stored.first().size()) + 4096, qPrintable(QString::number(bytesRead)));

    // Said, by row, value and bound, where it is read.
    QCOMPARE(service.refusals().size(), 1);
    const QString why = service.refusals().first();
    // For example, with the name column and row id 2, the text names the row 2, 中文姓名 and 256.
    QCOMPARE(why, QStringLiteral("本地第%1条用户记录的%2超过%3个字符，远超任何正常的值，该记录未读入（原样保留）。")
                      .arg(ids.at(1))
                      .arg(field)
                      .arg(bound));
    // Looking the refused row up by id also gives null and sets the message to the same refusal.
    QVERIFY(!service.getUserById(ids.at(1)));
    QCOMPARE(service.message(), why);
    QVERIFY(!service.getUserByAccount(QStringLiteral("over")));
    // Repeated reads of the same row still leave a single refusal, not duplicates.
    QCOMPARE(service.refusals(), QStringList{why});
    QVERIFY(std::unique_ptr<User>(service.getUserById(ids.at(0))));

    // Marking every row (as a login does) passes it by: nothing of it is
    // cut or written.
    std::unique_ptr<User> other(service.getUserById(ids.at(0)));
    // setLastLoginUser writes a mark to every row, but the refused row is skipped, and its stored
    // text must stay byte for byte as written.
    service.setLastLoginUser(other.get());
    QVERIFY(service.updateUser(other.get()));
    QSqlQuery row(DbConn::database);
    QVERIFY(row.exec(QStringLiteral("select %1 from table8 where id = %2").arg(column).arg(ids.at(1))));
    QVERIFY(row.next());
    QVERIFY(row.value(0).toString() == stored.last());
}

void TestUser::boundCountsCharactersBeyondTheBasicPlaneOnce()
{
    // 256 characters beyond the basic plane are 512 UTF-16 units: the name
    // the server may send, read whole; one more is past the bound.
    const QList<int> ids = storeAccounts({QStringLiteral("wide"), QStringLiteral("wider")});
    // U+20000 lies outside the basic plane and takes two UTF-16 units, so the bound must count
    // code points rather than QString length.
    const QString wide = QString::fromUcs4(U"\U00020000");
    QString name;
    for (int i = 0; i < 256; ++i)
        name += wide;
    for (int i = 0; i < 2; ++i) {
        QSqlQuery query(DbConn::database);
        QVERIFY(query.prepare(QStringLiteral("update table8 set f10 = ? where id = ?")));
        query.addBindValue(TextScrambler().encode(i == 0 ? name : name + wide));
        query.addBindValue(ids.at(i));
        QVERIFY(query.exec());
    }

    UserService service;
    const std::unique_ptr<User> user(service.getUserById(ids.at(0)));
    QVERIFY(user);
    QCOMPARE(user->nameCN(), name);
    // 257 such characters are one past the bound of 256, and the message names that bound.
    QVERIFY(!service.getUserById(ids.at(1)));
    QVERIFY(service.message().contains(QStringLiteral("超过256个字符")));
}

void TestUser::longAccountOrPasswordIsNeverCut_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");

    // A password chosen before its length was bounded: the change was
    // stored whole, and a cut one would refuse the next login.
    QTest::newRow("password of 2,000 characters") << QStringLiteral("password") << QStringLiteral("f2")
                                                 << QString(2000, QChar(0x5BC6));
    // 32767 is QLineEdit's default maximum length, so this is the longest password the login field
    // accepts.
    QTest::newRow("password the login field just takes") << QStringLiteral("password") << QStringLiteral("f2")
                                                        << QString(32767, QLatin1Char('p'));
    // A cut account would name another trainee.
    QTest::newRow("account of 300 characters") << QStringLiteral("account") << QStringLiteral("f1")
                                              << QString(300, QLatin1Char('a'));
}

void TestUser::longAccountOrPasswordIsNeverCut()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, value);

    const int id = storeAccounts({QStringLiteral("trainee")}).first();
    UserService service;
    {
        const std::unique_ptr<User> user(service.getUserById(id));
        // Sets the field by its Qt property name, so one test body serves both account and
        // password.
        QVERIFY(user->setProperty(property.toLatin1(), value));
        QVERIFY(service.updateUser(user.get()));
    }
    QSqlQuery before(DbConn::database);
    QVERIFY(before.exec(QStringLiteral("select %1 from table8 where id = %2").arg(column).arg(id)));
    QVERIFY(before.next());
    // Keeps the stored text so that it can be compared after the value is saved again.
    const QString stored = before.value(0).toString();

    const std::unique_ptr<User> byId(service.getUserById(id));
    QVERIFY(byId);
    QCOMPARE(byId->property(property.toLatin1()).toString(), value);
    const QList<User *> listed = service.listUsers();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first()->property(property.toLatin1()).toString(), value);
    qDeleteAll(listed);
    // The long account still finds its own row.
    const std::unique_ptr<User> byAccount(service.getUserByAccount(byId->account()));
    QVERIFY(byAccount);
    QCOMPARE(byAccount->id(), id);

    // Saved again as it was read: the row holds the whole value still.
    QVERIFY(service.updateUser(byId.get()));
    QSqlQuery after(DbConn::database);
    QVERIFY(after.exec(QStringLiteral("select %1 from table8 where id = %2").arg(column).arg(id)));
    QVERIFY(after.next());
    QCOMPARE(after.value(0).toString(), stored);
    // The stored text is unchanged and decodes to the whole value.
    QCOMPARE(TextScrambler().decode(stored), value);
}

void TestUser::untypeableAccountOrPasswordRefusesTheRow_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");

    QTest::newRow("password") << QStringLiteral("f2") << QStringLiteral("密码");
    QTest::newRow("account") << QStringLiteral("f1") << QStringLiteral("帐号");
}

void TestUser::untypeableAccountOrPasswordRefusesTheRow()
{
    QFETCH(QString, column);
    QFETCH(QString, field);

    // One character more than a line edit takes: nobody can type it at the
    // login, and a cut would not be it.
    const QList<int> ids = storeAccounts({QStringLiteral("other"), QStringLiteral("trainee")});
    // 32768 is one character more than QLineEdit's default maximum of 32767.
    const QString stored = TextScrambler().encode(QString(32768, QLatin1Char('p')));
    QSqlQuery query(DbConn::database);
    QVERIFY(query.prepare(QStringLiteral("update table8 set %1 = ? where id = ?").arg(column)));
    query.addBindValue(stored);
    query.addBindValue(ids.at(1));
    QVERIFY(query.exec());

    UserService service;
    const QList<User *> listed = service.listUsers();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first()->id(), ids.at(0));
    qDeleteAll(listed);
    QCOMPARE(service.refusals().size(), 1);
    const QString why = service.refusals().first();
    // The refusal names the field and the limit of 32767 characters.
    QVERIFY2(why.contains(field) && why.contains(QStringLiteral("32767")), qPrintable(why));
    QVERIFY(service.message().contains(why));

    QVERIFY(!service.getUserById(ids.at(1)));
    QCOMPARE(service.message(), why);
    // Marking every row (as a login does) passes it by too.
    std::unique_ptr<User> other(service.getUserById(ids.at(0)));
    QVERIFY(other);
    // The mark pass over every row must leave the refused row's stored value as written.
    service.setLastLoginUser(other.get());

    QSqlQuery row(DbConn::database);
    QVERIFY(row.exec(QStringLiteral("select %1 from table8 where id = %2").arg(column).arg(ids.at(1))));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), stored);
}

void TestUser::refusedRowIsReadForMending_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("characters");

    QTest::newRow("name of 300 characters") << QStringLiteral("nameCN") << QStringLiteral("f10") << 300;
    // Values over 100000 characters are built from '7' characters in the test below; the 4 MB and
    // 1 MB cases check that they are not fetched.
    QTest::newRow("name of 4 MB") << QStringLiteral("nameCN") << QStringLiteral("f10") << 4 * 1024 * 1024;
    // One past the 32767 limit of an account or password.
    QTest::newRow("untypeable password") << QStringLiteral("password") << QStringLiteral("f2") << 32768;
    // 65537 is one past the 65536 bound of the number codes.
    QTest::newRow("number codes past their bound") << QStringLiteral("numberCodes") << QStringLiteral("f6") << 65537;
    QTest::newRow("level of a megabyte") << QStringLiteral("level") << QStringLiteral("f5") << 1024 * 1024;
}

// The row of an account that the read refuses is read for the account check
// that mends it: its id and every value within its bound as stored, the
// value past its bound unread and as a new record has it. Written back, the
// row is read again like any other.
void TestUser::refusedRowIsReadForMending()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(int, characters);

    const QList<int> ids = storeAccounts({QStringLiteral("other"), QStringLiteral("Trainee")});
    UserService service;
    // expected records every value of the row as stored, with the one overlong property reset
    // below.
    User expected;
    {
        const std::unique_ptr<User> user(service.getUserById(ids.at(1)));
        user->setPassword(QStringLiteral("pw"));
        user->setRememberPwd(true);
        user->setAutoLogin(true);
        user->setLevel(7);
        user->setNumberCodes(QStringLiteral("00 11 22"));
        user->setHomeCodes(QStringLiteral("门 窗"));
        user->setHumanPokeCodes(QStringLiteral("红桃A"));
        user->setDictName(QStringLiteral("课件1"));
        user->setNameCN(QStringLiteral("张三"));
        user->setBestScore(QStringLiteral("9;8"));
        user->setFontSize(21);
        user->setMyMusics(QStringLiteral("resource/music/a.wma"));
        user->setSkinIndex(2);
        QVERIFY(service.updateUser(user.get()));
        const QMetaObject *meta = user->metaObject();
        // Starts at propertyOffset, so only User's own properties are copied, not objectName
        // inherited from QObject.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            meta->property(i).write(&expected, meta->property(i).read(user.get()));
    }
    // The value past its bound is expected back as a new User has it, not as stored.
    expected.setProperty(property.toLatin1(), User().property(property.toLatin1()));
    const QString over = characters > 100000 ? QString(characters, QLatin1Char('7')) : QString(characters, QChar(0x540D));
    QSqlQuery query(DbConn::database);
    QVERIFY(query.prepare(QStringLiteral("update table8 set %1 = ? where id = ?").arg(column)));
    query.addBindValue(TextScrambler().encode(over));
    query.addBindValue(ids.at(1));
    QVERIFY(query.exec());
    // The normal lookup refuses the row once the overlong value is in place.
    QVERIFY(!std::unique_ptr<User>(service.getUserByAccount(QStringLiteral("trainee"))));

    const quint64 bytesBefore = SecretSqlDriver::bytesReturned();
    // The refused-row lookup matches the account the same way as the normal one, ignoring case and
    // surrounding blanks.
    const std::unique_ptr<User> refused(service.getRefusedUserByAccount(QStringLiteral(" TRAINEE ")));
    const quint64 bytesRead = SecretSqlDriver::bytesReturned() - bytesBefore;
    QVERIFY(refused);
    const QMetaObject *meta = refused->metaObject();
    // Every own property must equal the stored value, except the reset one, which must equal its
    // default.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        QVERIFY2(field.read(refused.get()) == field.read(&expected), field.name());
    }
    // A value of megabytes past its bound is left in the file, unread.
    if (characters > 100000)
        QVERIFY2(bytesRead < 1024 * 1024, qPrintable(QString::number(bytesRead)));

    // Stored, the row is usable under its own id, and nothing is refused.
    QVERIFY(service.updateUser(refused.get()));
    // Saving the mended record overwrote the overlong value, so both rows are listed again.
    const QList<User *> listed = service.listUsers();
    QCOMPARE(listed.size(), 2);
    qDeleteAll(listed);
    // The new listing replaces the earlier refusals, leaving none.
    QVERIFY(service.refusals().isEmpty());
    const std::unique_ptr<User> mended(service.getUserByAccount(QStringLiteral("trainee")));
    QVERIFY(mended);
    QCOMPARE(mended->id(), ids.at(1));
    QCOMPARE(mended->numberCodes(), expected.numberCodes());
    // Once mended, the row is no longer refused, so the refused-row lookup finds nothing.
    QVERIFY(!service.getRefusedUserByAccount(QStringLiteral("trainee")));
}

void TestUser::onlyTheAccountsOwnRefusedRowIsMended()
{
    // "refused" is left out at every read; "both" has a usable row and,
    // later, a refused one.
    const QList<int> ids = storeAccounts(
        {QStringLiteral("refused"), QStringLiteral("trainee"), QStringLiteral("both"), QStringLiteral("BOTH")});
    // Rows 1 and 4 get a name of 300 characters, past the bound of 256.
    for (int index : {0, 3}) {
        QSqlQuery query(DbConn::database);
        QVERIFY(query.prepare(QStringLiteral("update table8 set f10 = ? where id = ?")));
        query.addBindValue(TextScrambler().encode(QString(300, QChar(0x540D))));
        query.addBindValue(ids.at(index));
        QVERIFY(query.exec());
    }

    UserService service;
    // An account whose only row is usable, and an unknown account, both give null.
    QVERIFY(!service.getRefusedUserByAccount(QStringLiteral("trainee")));
    QVERIFY(!service.getRefusedUserByAccount(QStringLiteral("nobody")));
    // The usable row is the account's: a refused one beside it is not its.
    QVERIFY(!service.getRefusedUserByAccount(QStringLiteral("both")));
    // The account's only row is refused, so that row is returned under its own id.
    const std::unique_ptr<User> refused(service.getRefusedUserByAccount(QStringLiteral("refused")));
    QVERIFY(refused);
    QCOMPARE(refused->id(), ids.at(0));
}

// A value of exactly as many characters as its bound, each of four bytes,
// stored takes the most bytes its column may hold: read for mending like
// any other value within its bound, not left out with the one past it.
void TestUser::valueAtItsBoundIsReadForMending()
{
    const QList<int> ids = storeAccounts({QStringLiteral("Trainee")});
    QString atBound;
    // 256 characters outside the basic plane reach the courseware bound of 256 exactly.
    for (int i = 0; i < 256; ++i)
        atBound += QString::fromUcs4(U"\U0001F600", 1);
    UserService service;
    {
        const std::unique_ptr<User> user(service.getUserById(ids.at(0)));
        user->setDictName(atBound);
        QVERIFY(service.updateUser(user.get()));
    }
    QSqlQuery query(DbConn::database);
    QVERIFY(query.prepare(QStringLiteral("update table8 set f10 = ? where id = ?")));
    // A name of 300 characters puts the row past the name's bound of 256.
    query.addBindValue(TextScrambler().encode(QString(300, QChar(0x540D))));
    query.addBindValue(ids.at(0));
    QVERIFY(query.exec());
    QVERIFY(!std::unique_ptr<User>(service.getUserByAccount(QStringLiteral("trainee"))));

    const std::unique_ptr<User> refused(service.getRefusedUserByAccount(QStringLiteral("trainee")));
    QVERIFY(refused);
    // The at-bound courseware name is read whole, while the refused name comes back empty as in a
    // new record.
    QCOMPARE(refused->dictName(), atBound);
    QVERIFY(refused->nameCN().isEmpty());
}

// The test class is declared in this .cpp file, so its moc output is included after the main.
QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
