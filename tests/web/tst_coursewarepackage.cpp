/*
 * Checks how a server result document is read into a CoursewarePackage and an AccountReply. The
 * package side covers sorting records into three article lists and questions, applying user fields
 * to a User, and keeping texts as received. Both readers are checked for per-field length limits,
 * counted in characters, and for a per-kind record bound; either one refuses the whole reply.
 * Helpers in the unnamed namespace wrap records in a resultXml envelope and flatten the read
 * objects into bar-joined strings, so QCOMPARE can compare plain string lists. Scrambled fields
 * are encoded with key() before embedding, because both readers decode them with a default
 * TextScrambler.
 */
#include "AccountReply.h"
#include "Article.h"
#include "CoursewarePackage.h"
#include "Question.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"
#include "User.h"

#include <QtTest>

#include <memory>

namespace {

// The account check's reading of a reply made of the given rows: the
// result document in the check's form, then its rows; a refused reply's
// reason in `refusal`.
struct AccountRead
{
    // What AccountReply::read made of the document's rows; it is filled even when the document was
    // refused.
    AccountReply reply;
    // Empty when the document counted as a success, otherwise the document's tip.
    QString refusal;
};

// Wraps the rows in a result document whose success element says TRUE and reads them with the
// account form and a default scrambler.
AccountRead accountOf(const QString &rows)
{
    // Success is always written as TRUE, so a non-empty refusal can only come from the document's
    // own checks, such as a field over its length limit.
    const SoapXmlDocument document(
        QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet></resultXml>").arg(rows),
        AccountReply::form());
    // The rows are read even on refusal, so the tests can check that a refused reply keeps none of
    // them.
    return {AccountReply::read(document.rows, TextScrambler()), document.success ? QString() : document.tip};
}

// The package read from a result text holding the records, or none when
// the text did not read.
std::unique_ptr<CoursewarePackage> packageOf(const QString &records)
{
    // Heap-held so a failed read can hand back nullptr, which makes the caller's QVERIFY fail that
    // data row.
    auto package = std::make_unique<CoursewarePackage>();
    // The empty tip element sits after the data set; the reader is expected to accept it.
    const bool read = package->readText(
        QStringLiteral("<resultXml><success>TRUE</success><NewDataSet>%1</NewDataSet><tip/></resultXml>").arg(records),
        TextScrambler());
    // The explicit move is needed because an operand of the conditional operator is not implicitly
    // moved from in a return.
    return read ? std::move(package) : nullptr;
}

// Scrambles a plain value the way the readers expect passwords and levels, so each data row can
// state the decoded value it wants back.
QString key(const QString &text)
{
    return TextScrambler().encodeWithKey(text);
}

// Gives "id|category|content"; a missing field leaves nothing between its bars, as in "2||b".
QString articleText(const Article *a)
{
    // The number goes in first through its own arg(); the two-string arg() then fills the lowest
    // remaining placeholders, %2 and %3.
    return QStringLiteral("%1|%2|%3").arg(a->originalId()).arg(a->category(), a->content());
}

// Keeps list order, so comparisons also check the order records arrived in.
QStringList articleTexts(const QList<Article *> &articles)
{
    QStringList texts;
    for (const Article *a : articles)
        texts << articleText(a);
    return texts;
}

// Each question becomes "articleId|type|title|option1|option2|option3|option4", with empty options
// left blank between bars.
QStringList questionTexts(const QList<Question *> &questions)
{
    QStringList texts;
    for (const Question *q : questions)
        texts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(q->articleOriginalId())
                     .arg(q->type())
                     .arg(q->title(), q->option1(), q->option2(), q->option3(), q->option4());
    return texts;
}

// Flattens the five fields applyTo may touch, in the order the userFields rows give them.
QString userText(const User &u)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(u.account(), u.password(), u.nameCN()).arg(u.level()).arg(u.dictName());
}

} // namespace

// QtTest pairs each slot with the slot of the same name plus _data and runs it once per data row.
class TestCoursewarePackage : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void userFields_data();
    void userFields();
    void texts_data();
    void texts();
    void accountReply_data();
    void accountReply();
    void textReaderKeepsTheLastDataSet();
    void textThatDoesNotParseIsRefused();
    void fieldOverItsLimitRefusesThePackage_data();
    void fieldOverItsLimitRefusesThePackage();
    void fieldOverItsLimitRefusesTheAccountReply_data();
    void fieldOverItsLimitRefusesTheAccountReply();
    void fieldLengthCountsCharacters_data();
    void fieldLengthCountsCharacters();
    void recordsOfAKindAreBounded_data();
    void recordsOfAKindAreBounded();
};

// Each list column is the expected flattened content of one package list, compared exactly, so
// count and order both matter.
void TestCoursewarePackage::records_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("tests");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("shorts");
    QTest::addColumn<QStringList>("questions");

    // The kinds are interleaved on purpose; each list must hold only its own kind, in arrival
    // order, so the tests list is 11 then 12.
    QTest::newRow("each kind in package order")
        << QStringLiteral("<ShortArticle><ID>31</ID><Category>短篇类</Category><Content>短</Content></ShortArticle>"
                          "<TestArticle><ID>11</ID><Category>测试类</Category><Title>不读</Title><Content>测</Content></TestArticle>"
                          "<Questions><ArticleID>11</ArticleID><QuestionType>2</QuestionType><Question>问</Question>"
                          "<Option1>甲</Option1><Option2>乙</Option2><Option3>丙</Option3><Option4>丁</Option4></Questions>"
                          "<ReadArticle><ID>21</ID><Category>阅读类</Category><Content>读</Content></ReadArticle>"
                          "<TestArticle><ID>12</ID><Category>测试类</Category><Content>测二</Content></TestArticle>")
        << QStringList{QStringLiteral("11|测试类|测"), QStringLiteral("12|测试类|测二")}
        << QStringList{QStringLiteral("21|阅读类|读")} << QStringList{QStringLiteral("31|短篇类|短")}
        << QStringList{QStringLiteral("11|2|问|甲|乙|丙|丁")};
    // The record, not its category field, decides the list.
    QTest::newRow("record decides the list")
        << QStringLiteral("<ReadArticle><ID>5</ID><Category>测试类</Category><Content>x</Content></ReadArticle>")
        << QStringList() << QStringList{QStringLiteral("5|测试类|x")} << QStringList() << QStringList();
    // Within one record a repeated field overwrites the earlier one; the absent Category leaves
    // that part empty.
    QTest::newRow("doubled field: the later wins")
        << QStringLiteral("<TestArticle><ID>1</ID><ID>2</ID><Content>a</Content><Content>b</Content></TestArticle>")
        << QStringList{QStringLiteral("2||b")} << QStringList() << QStringList() << QStringList();
    // "七" and "1x" both read as 0, as does an empty QuestionType; absent options read as empty.
    QTest::newRow("non-numbers read as 0")
        << QStringLiteral("<TestArticle><ID>七</ID><Content>a</Content></TestArticle>"
                          "<Questions><ArticleID>1x</ArticleID><QuestionType></QuestionType><Question>q</Question></Questions>")
        << QStringList{QStringLiteral("0||a")} << QStringList() << QStringList()
        << QStringList{QStringLiteral("0|0|q||||")};
    // The lowercase testarticle and the unknown Extra record add nothing, and inside ShortArticle
    // only the exact ID counts, so the lowercase id and content are ignored.
    QTest::newRow("names are case-sensitive, unknown ones skipped")
        << QStringLiteral("<testarticle><ID>1</ID></testarticle><Extra><ID>2</ID></Extra>"
                          "<ShortArticle><id>3</id><ID>4</ID><content>no</content></ShortArticle>")
        << QStringList() << QStringList() << QStringList{QStringLiteral("4||")} << QStringList();
    // Questions are not matched against the package's articles, so ArticleID 99 is kept as is.
    QTest::newRow("question of no article of the package still read")
        << QStringLiteral("<Questions><ArticleID>99</ArticleID><QuestionType>1</QuestionType><Question>q</Question>"
                          "<Option1>a</Option1><Option2>b</Option2></Questions>")
        << QStringList() << QStringList() << QStringList() << QStringList{QStringLiteral("99|1|q|a|b||")};
    // Loose text and a comment between records are passed over without refusing the package.
    QTest::newRow("text and comments between records")
        << QStringLiteral("text<!-- c --><ShortArticle><ID>3</ID></ShortArticle>")
        << QStringList() << QStringList() << QStringList{QStringLiteral("3||")} << QStringList();
}

// Beyond the lists, every read article must start unused, with usedCount and uid both 0.
void TestCoursewarePackage::records()
{
    QFETCH(QString, records);
    QFETCH(QStringList, tests);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, shorts);
    QFETCH(QStringList, questions);

    const auto package = packageOf(records);
    QVERIFY(package);
    QCOMPARE(articleTexts(package->testArticles), tests);
    QCOMPARE(articleTexts(package->readArticles), reads);
    QCOMPARE(articleTexts(package->shortArticles), shorts);
    QCOMPARE(questionTexts(package->questions), questions);
    // Concatenating the three lists checks every article whatever its kind.
    for (const Article *a : package->testArticles + package->readArticles + package->shortArticles) {
        QCOMPARE(a->usedCount(), 0);
        QCOMPARE(a->uid(), 0);
    }
}

// Each expected value is the flattened user after applyTo, starting from the user that userFields
// sets up.
void TestCoursewarePackage::userFields_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("expected"); // account|password|nameCN|level|dictName

    // The user starts as "old|oldpw|旧名|5|旧课件"; the courseware chosen is "新课件".
    QTest::newRow("no UserInfo: nothing changes")
        << QStringLiteral("<TestArticle><ID>1</ID></TestArticle>") << QStringLiteral("old|oldpw|旧名|5|旧课件");
    // The password and the level arrive scrambled and come out decoded, and dictName takes the
    // courseware passed to applyTo.
    QTest::newRow("UserInfo")
        << QStringLiteral("<UserInfo><UserID>new</UserID><UserPwd>%1</UserPwd><UserNameCN>新名</UserNameCN>"
                          "<SpeedLevel>%2</SpeedLevel></UserInfo>")
               .arg(key(QStringLiteral("newpw")), key(QStringLiteral("7")))
        << QStringLiteral("new|newpw|新名|7|新课件");
    // The courseware name is set whenever UserInfo or UpgradeInfo is present; with neither, as in
    // the first row, dictName stays as it was.
    QTest::newRow("UpgradeInfo alone sets level and courseware")
        << QStringLiteral("<UpgradeInfo><NewLevel>%1</NewLevel></UpgradeInfo>").arg(key(QStringLiteral("9")))
        << QStringLiteral("old|oldpw|旧名|9|新课件");
    // Whichever level field is read later decides the level, as this row and the next one show by
    // swapping the order.
    QTest::newRow("NewLevel after SpeedLevel wins")
        << QStringLiteral("<UserInfo><SpeedLevel>%1</SpeedLevel></UserInfo><UpgradeInfo><NewLevel>%2</NewLevel></UpgradeInfo>")
               .arg(key(QStringLiteral("7")), key(QStringLiteral("8")))
        << QStringLiteral("old|oldpw|旧名|8|新课件");
    QTest::newRow("SpeedLevel after NewLevel wins")
        << QStringLiteral("<UpgradeInfo><NewLevel>%2</NewLevel></UpgradeInfo><UserInfo><SpeedLevel>%1</SpeedLevel></UserInfo>")
               .arg(key(QStringLiteral("7")), key(QStringLiteral("8")))
        << QStringLiteral("old|oldpw|旧名|7|新课件");
    // Fields are merged across records: the password from the first UserInfo stays, the name from
    // the second wins, and the account is never touched.
    QTest::newRow("second UserInfo: later values win, missing ones stay")
        << QStringLiteral("<UserInfo><UserNameCN>甲</UserNameCN><UserPwd>%1</UserPwd></UserInfo>"
                          "<UserInfo><UserNameCN>乙</UserNameCN></UserInfo>")
               .arg(key(QStringLiteral("p1")))
        << QStringLiteral("old|p1|乙|5|新课件");
    // A decoded level that is not a number leaves the stored 5.
    QTest::newRow("level that is no number keeps the stored one")
        << QStringLiteral("<UserInfo><SpeedLevel>%1</SpeedLevel></UserInfo>").arg(key(QStringLiteral("abc")))
        << QStringLiteral("old|oldpw|旧名|5|新课件");
    // Levels are clamped to the table's range, so 99999 becomes the top level, 63.
    QTest::newRow("level above the table is the highest")
        << QStringLiteral("<UserInfo><SpeedLevel>%1</SpeedLevel></UserInfo>").arg(key(QStringLiteral("99999")))
        << QStringLiteral("old|oldpw|旧名|63|新课件");
    // At the other end, -7 is raised to the lowest level, 1.
    QTest::newRow("new level below the table is the lowest")
        << QStringLiteral("<UpgradeInfo><NewLevel>%1</NewLevel></UpgradeInfo>").arg(key(QStringLiteral("-7")))
        << QStringLiteral("old|oldpw|旧名|1|新课件");
    // Blank account or password would lock the trainee out.
    QTest::newRow("blank account and password keep the stored ones")
        << QStringLiteral("<UserInfo><UserID>  </UserID><UserPwd></UserPwd><UserNameCN></UserNameCN></UserInfo>")
        << QStringLiteral("old|oldpw||5|新课件");
}

// Starts from known values so the expected string shows which of them applyTo replaced.
void TestCoursewarePackage::userFields()
{
    QFETCH(QString, records);
    QFETCH(QString, expected);

    const auto package = packageOf(records);
    QVERIFY(package);
    User user;
    user.setAccount(QStringLiteral("old"));
    user.setPassword(QStringLiteral("oldpw"));
    user.setNameCN(QStringLiteral("旧名"));
    user.setLevel(5);
    user.setDictName(QStringLiteral("旧课件"));
    package->applyTo(&user, QStringLiteral("新课件"));
    QCOMPARE(userText(user), expected);
}

// Each expected list holds six texts in the order texts() gathers them; absent ones are null
// strings.
void TestCoursewarePackage::texts_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("expected"); // localData, sysMessage, feedbackUrl, used test, read, short

    QTest::newRow("none") << QStringLiteral("<TestArticle/>") << QStringList{QString(), QString(), QString(), QString(), QString(), QString()};
    // Nothing is trimmed or parsed: the spaces stay, &#30; becomes the control character 0x1E, and
    // used ids stay comma-joined strings.
    QTest::newRow("all, as received")
        << QStringLiteral("<UserInfo><LocalData> a&#30;b </LocalData></UserInfo>"
                          "<UpgradeInfo><SysMessage> 公告 </SysMessage><FbtUrl> http://x/f.html </FbtUrl></UpgradeInfo>"
                          "<UsedArticle><Usedtestid>1,2</Usedtestid><Usedreadid>3</Usedreadid><Usedshortid>0</Usedshortid></UsedArticle>")
        << QStringList{QStringLiteral(" a") + QChar(0x1E) + QStringLiteral("b "),
                       QStringLiteral(" 公告 "), QStringLiteral(" http://x/f.html "), QStringLiteral("1,2"),
                       QStringLiteral("3"), QStringLiteral("0")};
    // Usedreadid from the first record survives because the second one lacks it.
    QTest::newRow("second UsedArticle wins field by field")
        << QStringLiteral("<UsedArticle><Usedtestid>1</Usedtestid><Usedreadid>2</Usedreadid></UsedArticle>"
                          "<UsedArticle><Usedtestid>5</Usedtestid></UsedArticle>")
        << QStringList{QString(), QString(), QString(), QStringLiteral("5"), QStringLiteral("2"), QString()};
}

// The texts are gathered in the same order as the expected column.
void TestCoursewarePackage::texts()
{
    QFETCH(QString, records);
    QFETCH(QStringList, expected);

    const auto package = packageOf(records);
    QVERIFY(package);
    const QStringList got{package->localData,   package->sysMessage,  package->feedbackUrl,
                          package->usedTestIds, package->usedReadIds, package->usedShortIds};
    QCOMPARE(got, expected);
}

// The expected string flattens the reply, with the two booleans written as 0 or 1.
void TestCoursewarePackage::accountReply_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expected"); // hasPassword|password|nameCN|hasLevel|level|need|localData|duplicate

    // A row holding every field; the password and the level arrive scrambled.
    QTest::newRow("one row")
        << QStringLiteral("<Table><UserID>a</UserID><UserPwd>%1</UserPwd><UserNameCN>张三</UserNameCN><SpeedLevel>%2</SpeedLevel>"
                          "<NeedDownArticle>1</NeedDownArticle><LocalData>ld</LocalData>"
                          "<DuplicateUploadScore>1</DuplicateUploadScore></Table>")
               .arg(key(QStringLiteral("pw")), key(QStringLiteral("12")))
        << QStringLiteral("1|pw|张三|1|12|1|ld|1");
    // Fields not sent leave the flags false and the numbers 0.
    QTest::newRow("missing fields") << QStringLiteral("<Table><UserNameCN>李四</UserNameCN></Table>")
                                    << QStringLiteral("0||李四|0|0|0||0");
    // Rows merge field by field: the later name wins, and NeedDownArticle from the first row is
    // kept.
    QTest::newRow("later row wins")
        << QStringLiteral("<Table><UserNameCN>甲</UserNameCN><NeedDownArticle>1</NeedDownArticle></Table>"
                          "<Table><UserNameCN>乙</UserNameCN></Table>")
        << QStringLiteral("0||乙|0|0|1||0");
    // A level that does not decode to a number leaves hasSpeedLevel false; "yes" and "1.5" give 0
    // for the flags.
    QTest::newRow("non-numbers: no level, flags 0")
        << QStringLiteral("<Table><SpeedLevel>%1</SpeedLevel><NeedDownArticle>yes</NeedDownArticle>"
                          "<DuplicateUploadScore>1.5</DuplicateUploadScore></Table>")
               .arg(key(QStringLiteral("x")))
        << QStringLiteral("0|||0|0|0||0");
    // Out-of-range levels are clamped to 63 with hasSpeedLevel set, while flags outside 0 and 1,
    // such as 2 and -1, fall to 0.
    QTest::newRow("numbers out of range")
        << QStringLiteral("<Table><SpeedLevel>%1</SpeedLevel><NeedDownArticle>2</NeedDownArticle>"
                          "<DuplicateUploadScore>-1</DuplicateUploadScore></Table>")
               .arg(key(QStringLiteral("99999")))
        << QStringLiteral("0|||1|63|0||0");
    // A value too big for int still clamps the level to 63, while the same digits in a flag give
    // 0.
    QTest::newRow("level beyond int")
        << QStringLiteral("<Table><SpeedLevel>%1</SpeedLevel><NeedDownArticle>99999999999</NeedDownArticle></Table>")
               .arg(key(QStringLiteral("99999999999")))
        << QStringLiteral("0|||1|63|0||0");
    // " 0 " with spaces still reads as the number 0 and is raised to the lowest level, 1.
    QTest::newRow("level 0 is the lowest")
        << QStringLiteral("<Table><SpeedLevel>%1</SpeedLevel></Table>").arg(key(QStringLiteral(" 0 ")))
        << QStringLiteral("0|||1|1|0||0");
    // An empty password leaves hasPassword false, not true with an empty value.
    QTest::newRow("empty password counts as none")
        << QStringLiteral("<Table><UserPwd></UserPwd></Table>") << QStringLiteral("0|||0|0|0||0");
    // Only rows named exactly Table count, so Table1 and the lowercase table are skipped.
    QTest::newRow("rows of other names are skipped")
        << QStringLiteral("<Table1><UserNameCN>甲</UserNameCN></Table1><table><UserNameCN>乙</UserNameCN></table>")
        << QStringLiteral("0|||0|0|0||0");
}

// None of these rows may be refused; only the fields differ.
void TestCoursewarePackage::accountReply()
{
    QFETCH(QString, rows);
    QFETCH(QString, expected);

    const AccountRead read = accountOf(rows);
    QCOMPARE(read.refusal, QString());
    const AccountReply &r = read.reply;
    const QString got = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(int(r.hasPassword))
                            .arg(r.password, r.nameCN)
                            .arg(int(r.hasSpeedLevel))
                            .arg(r.speedLevel)
                            .arg(r.needDownArticle)
                            .arg(r.localData)
                            .arg(r.duplicateUploadScore);
    QCOMPARE(got, expected);
}

void TestCoursewarePackage::textReaderKeepsTheLastDataSet()
{
    // As the result document's tree does: the last data set is the one.
    CoursewarePackage package;
    // The first set's test article and user name are both dropped, and the tip between the sets
    // does not stop the reading; a text with no success element still reads.
    QVERIFY(package.readText(
        QStringLiteral("<resultXml><NewDataSet><TestArticle><ID>1</ID></TestArticle><UserInfo><UserNameCN>甲</UserNameCN>"
                       "</UserInfo></NewDataSet><tip>x</tip><NewDataSet><ReadArticle><ID>2</ID></ReadArticle>"
                       "</NewDataSet></resultXml>"),
        TextScrambler()));
    QVERIFY(package.testArticles.isEmpty());
    QCOMPARE(articleTexts(package.readArticles), QStringList{QStringLiteral("2||")});
    QVERIFY(!package.hasNameCN);
}

void TestCoursewarePackage::textThatDoesNotParseIsRefused()
{
    CoursewarePackage package;
    // The ReadArticle element is closed by the wrong tag, so the XML does not parse and readText
    // returns false.
    QVERIFY(!package.readText(QStringLiteral("<resultXml><NewDataSet><TestArticle><ID>1</ID></TestArticle>"
                                             "<ReadArticle><ID>2</ReadArticle></NewDataSet></resultXml>"),
                              TextScrambler()));
    // The record before the broken one parsed, but nothing from the text is kept in the read list.
    QVERIFY(package.readArticles.isEmpty());
}

// Each limit is the longest length that still reads; the test tries the limit and then one
// character more.
void TestCoursewarePackage::fieldOverItsLimitRefusesThePackage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");

    QTest::newRow("account") << QStringLiteral("UserInfo") << QStringLiteral("UserID") << 256;
    QTest::newRow("name") << QStringLiteral("UserInfo") << QStringLiteral("UserNameCN") << 256;
    QTest::newRow("password") << QStringLiteral("UserInfo") << QStringLiteral("UserPwd") << 1025;
    QTest::newRow("level") << QStringLiteral("UserInfo") << QStringLiteral("SpeedLevel") << 64;
    QTest::newRow("settings") << QStringLiteral("UserInfo") << QStringLiteral("LocalData") << 65536;
    QTest::newRow("new level") << QStringLiteral("UpgradeInfo") << QStringLiteral("NewLevel") << 64;
    QTest::newRow("notice") << QStringLiteral("UpgradeInfo") << QStringLiteral("SysMessage") << 16384;
    QTest::newRow("feedback address") << QStringLiteral("UpgradeInfo") << QStringLiteral("FbtUrl") << 2048;
    QTest::newRow("used ids") << QStringLiteral("UsedArticle") << QStringLiteral("Usedreadid") << 262144;
    QTest::newRow("article id") << QStringLiteral("ShortArticle") << QStringLiteral("ID") << 64;
    QTest::newRow("category") << QStringLiteral("ReadArticle") << QStringLiteral("Category") << 256;
    QTest::newRow("article text") << QStringLiteral("TestArticle") << QStringLiteral("Content") << 1048576;
    QTest::newRow("question") << QStringLiteral("Questions") << QStringLiteral("Question") << 4096;
    QTest::newRow("option") << QStringLiteral("Questions") << QStringLiteral("Option4") << 4096;
    QTest::newRow("question type") << QStringLiteral("Questions") << QStringLiteral("QuestionType") << 64;
}

void TestCoursewarePackage::fieldOverItsLimitRefusesThePackage()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(int, limit);

    // Records before and after the long one, so that a refusal that kept
    // either would show.
    const auto records = [&](int length) {
        return QStringLiteral("<TestArticle><ID>1</ID><Content>前</Content></TestArticle>"
                              "<UserInfo><UserNameCN>甲</UserNameCN></UserInfo>"
                              "<%1><%2>%3</%2></%1>"
                              "<Questions><ArticleID>1</ArticleID><Question>后</Question></Questions>")
            .arg(kind, field, QString(length, QLatin1Char('7')));
    };

    // At its limit the field reads.
    CoursewarePackage atLimit;
    // At the limit every record reads, including the question that comes after the long field.
    QVERIFY(atLimit.readText(QStringLiteral("<resultXml><NewDataSet>%1</NewDataSet></resultXml>").arg(records(limit)),
                             TextScrambler()));
    QVERIFY(atLimit.refusal.isEmpty());
    QVERIFY(!atLimit.testArticles.isEmpty());
    QVERIFY(!atLimit.questions.isEmpty());
    QCOMPARE(atLimit.questions.last()->title(), QStringLiteral("后"));

    // One character more and nothing of the package is kept, even after a
    // later data set that is fine.
    CoursewarePackage over;
    // The reply is refused even though a later data set would replace this one in a normal read.
    QVERIFY(!over.readText(QStringLiteral("<resultXml><NewDataSet>%1</NewDataSet><NewDataSet><ReadArticle><ID>2</ID>"
                                          "</ReadArticle></NewDataSet></resultXml>")
                               .arg(records(limit + 1)),
                           TextScrambler()));
    // The refusal names the field and its actual length.
    QVERIFY2(over.refusal.startsWith(QStringLiteral("服务器回复中的“%1”一项有 %2 个字符").arg(field).arg(limit + 1)),
             qPrintable(over.refusal));
    QVERIFY(over.testArticles.isEmpty());
    QVERIFY(over.readArticles.isEmpty());
    QVERIFY(over.shortArticles.isEmpty());
    QVERIFY(over.questions.isEmpty());
    QVERIFY(!over.hasUserInfo && !over.hasUpgradeInfo && !over.hasNameCN && !over.hasLevel);
    QVERIFY(over.localData.isEmpty() && over.sysMessage.isEmpty() && over.feedbackUrl.isEmpty());
    QVERIFY(over.usedReadIds.isEmpty());
    // A refused package changes nothing on applyTo: the default User's empty account, level 0 and
    // empty dictName stay, and 新课件 is not applied.
    User user;
    user.setNameCN(QStringLiteral("旧名"));
    over.applyTo(&user, QStringLiteral("新课件"));
    QCOMPARE(userText(user), QStringLiteral("||旧名|0|"));
}

// The fields the account reply shares with UserInfo have the same limits as in the package.
void TestCoursewarePackage::fieldOverItsLimitRefusesTheAccountReply_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");

    QTest::newRow("password") << QStringLiteral("UserPwd") << 1025;
    QTest::newRow("name") << QStringLiteral("UserNameCN") << 256;
    QTest::newRow("level") << QStringLiteral("SpeedLevel") << 64;
    QTest::newRow("download flag") << QStringLiteral("NeedDownArticle") << 64;
    QTest::newRow("settings") << QStringLiteral("LocalData") << 65536;
    QTest::newRow("duplicate flag") << QStringLiteral("DuplicateUploadScore") << 64;
}

void TestCoursewarePackage::fieldOverItsLimitRefusesTheAccountReply()
{
    QFETCH(QString, field);
    QFETCH(int, limit);

    // The first row is valid and the second carries the long field, so a refusal must also drop
    // values read before it.
    const auto rows = [&](int length) {
        return QStringLiteral("<Table><UserNameCN>甲</UserNameCN><NeedDownArticle>1</NeedDownArticle>"
                              "<SpeedLevel>%1</SpeedLevel></Table><Table><%2>%3</%2></Table>")
            .arg(key(QStringLiteral("9")), field, QString(length, QLatin1Char('1')));
    };
    // At its limit the field is accepted with no refusal.
    QCOMPARE(accountOf(rows(limit)).refusal, QString());

    const AccountRead over = accountOf(rows(limit + 1));
    QVERIFY2(over.refusal.startsWith(QStringLiteral("服务器回复中的“%1”一项有 %2 个字符").arg(field).arg(limit + 1)),
             qPrintable(over.refusal));
    const AccountReply &r = over.reply;
    // Not even the rows before it count.
    QVERIFY(!r.hasPassword && r.password.isEmpty() && r.nameCN.isEmpty() && !r.hasSpeedLevel);
    QCOMPARE(r.needDownArticle, 0);
    QVERIFY(r.localData.isEmpty());
    QCOMPARE(r.duplicateUploadScore, 0);
}

// Limits count Unicode characters: U+20000 takes two UTF-16 units, so 256 of them are 512 units
// and still fit the name's limit of 256.
void TestCoursewarePackage::fieldLengthCountsCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");

    const QString astral = QStringLiteral("\U00020000");
    const QString over = QStringLiteral("服务器回复中的“UserNameCN”一项有 257 个字符，超过了允许的 256 个，回复未被采用。");
    QTest::newRow("256 beyond the basic plane") << astral.repeated(256) << QString();
    QTest::newRow("257 beyond the basic plane") << astral.repeated(257) << over;
    // 128 astral plus 128 basic-plane characters make 256 characters, though 384 UTF-16 units.
    QTest::newRow("mixed, at the limit") << astral.repeated(128) + QStringLiteral("甲").repeated(128) << QString();
    QTest::newRow("mixed, one over") << astral.repeated(129) + QStringLiteral("甲").repeated(128) << over;
    // A surrogate without its other half is a character of its own.
    QTest::newRow("lone surrogates") << QString(QChar(0xd800)).repeated(257) << over;
}

void TestCoursewarePackage::fieldLengthCountsCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);

    CoursewarePackage package;
    // The package reader accepts exactly when no refusal is expected.
    QCOMPARE(package.readText(QStringLiteral("<resultXml><NewDataSet><UserInfo><UserNameCN>%1</UserNameCN></UserInfo>"
                                             "</NewDataSet></resultXml>").arg(name),
                              TextScrambler()),
             refusal.isEmpty());
    QVERIFY2(package.refusal.startsWith(refusal), qPrintable(package.refusal));

    // The account reader counts the same way, so one data row checks both readers.
    const AccountRead read = accountOf(QStringLiteral("<Table><UserNameCN>%1</UserNameCN></Table>").arg(name));
    QVERIFY2(read.refusal.startsWith(refusal), qPrintable(read.refusal));
    // An accepted name is stored unchanged; a refused reply keeps no name.
    QCOMPARE(read.reply.nameCN, refusal.isEmpty() ? name : QString());
}

// Each row gives the kind to repeat, its record, how many to send, and whether the reply should
// read.
void TestCoursewarePackage::recordsOfAKindAreBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("taken");

    const int most = 100000; // the records of a kind a reply may bring, as the README names them
    const QString question = QStringLiteral("<Questions/>");
    const QString article = QStringLiteral("<ShortArticle/>");
    QTest::newRow("questions at the bound") << QStringLiteral("Questions") << question << most << true;
    QTest::newRow("questions past it") << QStringLiteral("Questions") << question << most + 1 << false;
    QTest::newRow("articles past it") << QStringLiteral("ShortArticle") << article << most + 1 << false;
}

// The other kind is filled to the bound first, so a pass proves the bound is counted per kind and
// not across kinds.
void TestCoursewarePackage::recordsOfAKindAreBounded()
{
    QFETCH(QString, kind);
    QFETCH(QString, record);
    QFETCH(int, count);
    QFETCH(bool, taken);

    // Empty records cost a few bytes of the reply each but an object each
    // kept: millions of them took the trainer to gigabytes. Another kind
    // at the bound beside them counts apart.
    const int most = 100000; // the records of a kind a reply may bring, as the README names them
    // A Questions row gets test articles as the other kind, and the article row gets questions.
    const QString other = kind == QLatin1String("Questions") ? QStringLiteral("<TestArticle/>") : QStringLiteral("<Questions/>");
    CoursewarePackage package;
    const bool read = package.readText(
        QStringLiteral("<resultXml><NewDataSet>%1%2<UserInfo><UserNameCN>甲</UserNameCN></UserInfo></NewDataSet></resultXml>")
            .arg(other.repeated(most), record.repeated(count)),
        TextScrambler());
    QCOMPARE(read, taken);
    if (taken) {
        QVERIFY(package.refusal.isEmpty());
        // Both kinds at the bound are all kept, 2 × 100000 records.
        QCOMPARE(package.questions.size() + package.testArticles.size(), 2 * most);
        QVERIFY(package.hasNameCN);
        return;
    }
    // The refusal names the kind that went past the bound.
    QCOMPARE(package.refusal,
             QStringLiteral("服务器回复中的“%1”记录超过了允许的 100000 条，回复未被采用。").arg(kind));
    QVERIFY(package.questions.isEmpty() && package.testArticles.isEmpty() && package.shortArticles.isEmpty());
    // The UserInfo after the records is not kept on refusal either.
    QVERIFY(!package.hasUserInfo && !package.hasNameCN);
}

QTEST_GUILESS_MAIN(TestCoursewarePackage)
#include "tst_coursewarepackage.moc"
