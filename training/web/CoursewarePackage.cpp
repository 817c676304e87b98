/*
 * Reads a result XML text into owned articles and questions, account fields and used-article ids,
 * then copies the account fields onto a user. readText sets up a ResultTextReader with the record
 * kinds and fields from picks() and hooks that run when a data set starts and for each record.
 * readRecord sorts each record by its kind. The has-flags mark which account fields actually came,
 * so applyTo writes only those. clear() frees the owned objects and resets every flag, so the
 * package never mixes data from two reads.
 */
#include "CoursewarePackage.h"

#include "AccountReply.h"
#include "Article.h"
#include "Question.h"
#include "ResultTextReader.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"
#include "User.h"

namespace {

// Returns a new Article that the caller owns. Field names not listed here are ignored, and a field
// that is absent leaves the Article's default value.
Article *readArticle(const CoursewarePackage::Fields &fields)
{
    auto *article = new Article;
    for (const auto &field : fields) {
        const QString &name = field.first;
        if (name == QLatin1String("ID"))
            article->setOriginalId(AccountReply::number(field.second));
        else if (name == QLatin1String("Category"))
            article->setCategory(field.second);
        else if (name == QLatin1String("Content"))
            article->setContent(field.second);
    }
    return article;
}

// Like readArticle, this returns a new Question for readRecord to append to questions, where
// clear() later frees it. Both ArticleID and QuestionType pass through AccountReply::number.
Question *readQuestion(const CoursewarePackage::Fields &fields)
{
    auto *question = new Question;
    for (const auto &field : fields) {
        const QString &name = field.first;
        const QString &text = field.second;
        if (name == QLatin1String("ArticleID"))
            question->setArticleOriginalId(AccountReply::number(text));
        else if (name == QLatin1String("QuestionType"))
            question->setType(AccountReply::number(text));
        else if (name == QLatin1String("Question"))
            question->setTitle(text);
        else if (name == QLatin1String("Option1"))
            question->setOption1(text);
        else if (name == QLatin1String("Option2"))
            question->setOption2(text);
        else if (name == QLatin1String("Option3"))
            question->setOption3(text);
        else if (name == QLatin1String("Option4"))
            question->setOption4(text);
    }
    return question;
}

} // namespace

// The lists hold raw owning pointers, so clear() has to delete them here.
CoursewarePackage::~CoursewarePackage()
{
    clear();
}

// Returns true when the reader accepts the whole text. On failure, refusal holds the explanation
// and the package is left empty, so a caller never sees half a package.
bool CoursewarePackage::readText(const QString &resultXml, const TextScrambler &scrambler)
{
    // Starting empty means a reused package holds only what this text brings; refusal is not
    // covered by clear(), so it is reset on its own.
    clear();
    refusal.clear();
    ResultTextReader reader;
    reader.picks = picks();
    reader.fieldLimits = true;
    bool dataSetSeen = false;
    // For example, two data sets that each hold one TestArticle leave testArticles with only the
    // second one.
    reader.dataSetStarted = [&] {
        // A tree would keep the last data set of a result: so does this.
        if (dataSetSeen)
            clear();
        dataSetSeen = true;
    };
    reader.record = [&](const QString &kind, const Fields &fields) { readRecord(kind, fields, scrambler); };
    if (reader.read(resultXml))
        return true;
    // No later data set makes a refused package good again.
    refusal = reader.refusal.isEmpty()
                ? SoapXmlDocument::parseErrorText(reader.errorLine, reader.errorColumn, reader.errorMessage)
                : reader.refusal;
    clear();
    return false;
}

const QVector<ResultTextReader::Pick> &CoursewarePackage::picks()
{
    // Made once and never freed: the package is read on a worker, which
    // may still run while the process's statics are torn down.
    const QStringList article{QStringLiteral("ID"), QStringLiteral("Category"), QStringLiteral("Content")};
    // The three article kinds share one field list. The local list is rebuilt on every call, but
    // only the first call uses it, because the static pointer is initialized once.
    static const QVector<ResultTextReader::Pick> *const picks = new QVector<ResultTextReader::Pick>{
        {QStringLiteral("TestArticle"), article},
        {QStringLiteral("ReadArticle"), article},
        {QStringLiteral("ShortArticle"), article},
        {QStringLiteral("Questions"),
         {QStringLiteral("ArticleID"), QStringLiteral("QuestionType"), QStringLiteral("Question"),
          QStringLiteral("Option1"), QStringLiteral("Option2"), QStringLiteral("Option3"), QStringLiteral("Option4")}},
        {QStringLiteral("UserInfo"),
         {QStringLiteral("UserID"), QStringLiteral("UserPwd"), QStringLiteral("UserNameCN"), QStringLiteral("SpeedLevel"),
          QStringLiteral("LocalData")}},
        {QStringLiteral("UpgradeInfo"), {QStringLiteral("NewLevel"), QStringLiteral("SysMessage"), QStringLiteral("FbtUrl")}},
        {QStringLiteral("UsedArticle"),
         {QStringLiteral("Usedtestid"), QStringLiteral("Usedreadid"), QStringLiteral("Usedshortid")}}};
    return *picks;
}

// Each pointer is deleted before its list is emptied, so no list is left holding freed objects.
// Resetting the flags also makes applyTo a no-op after a clear.
void CoursewarePackage::clear()
{
    qDeleteAll(testArticles);
    qDeleteAll(readArticles);
    qDeleteAll(shortArticles);
    qDeleteAll(questions);
    testArticles.clear();
    readArticles.clear();
    shortArticles.clear();
    questions.clear();
    hasUserInfo = hasUpgradeInfo = hasAccount = hasPassword = hasNameCN = hasLevel = false;
    account.clear();
    password.clear();
    nameCN.clear();
    level = 0;
    localData.clear();
    sysMessage.clear();
    feedbackUrl.clear();
    usedTestIds.clear();
    usedReadIds.clear();
    usedShortIds.clear();
}

// Any kind not named here is dropped without notice. UserInfo and UpgradeInfo can both set level,
// and the record that comes later wins.
void CoursewarePackage::readRecord(const QString &kind, const Fields &fields, const TextScrambler &scrambler)
{
    if (kind == QLatin1String("TestArticle")) {
        testArticles.append(readArticle(fields));
    } else if (kind == QLatin1String("ReadArticle")) {
        readArticles.append(readArticle(fields));
    } else if (kind == QLatin1String("ShortArticle")) {
        shortArticles.append(readArticle(fields));
    } else if (kind == QLatin1String("Questions")) {
        questions.append(readQuestion(fields));
    } else if (kind == QLatin1String("UserInfo")) {
        hasUserInfo = true;
        for (const auto &field : fields) {
            const QString &name = field.first;
            const QString &text = field.second;
            // A blank account or password would leave a user who can
            // never log in again: such a field counts as missing.
            if (name == QLatin1String("UserID")) {
                if (!text.trimmed().isEmpty()) {
                    hasAccount = true;
                    account = text;
                }
            } else if (name == QLatin1String("UserPwd")) {
                // The password arrives scrambled. If decoding yields an empty string, the field
                // counts as missing.
                const QString deciphered = scrambler.decodeWithKey(text);
                if (!deciphered.isEmpty()) {
                    hasPassword = true;
                    password = deciphered;
                }
            } else if (name == QLatin1String("UserNameCN")) {
                // Unlike the account, a blank name still counts as present and will overwrite the
                // user's name.
                hasNameCN = true;
                nameCN = text;
            } else if (name == QLatin1String("SpeedLevel")) {
                // hasLevel is set only when AccountReply::level accepts the decoded text.
                if (AccountReply::level(scrambler.decodeWithKey(text), &level))
                    hasLevel = true;
            } else if (name == QLatin1String("LocalData")) {
                localData = text;
            }
        }
    } else if (kind == QLatin1String("UpgradeInfo")) {
        hasUpgradeInfo = true;
        for (const auto &field : fields) {
            const QString &name = field.first;
            if (name == QLatin1String("NewLevel")) {
                if (AccountReply::level(scrambler.decodeWithKey(field.second), &level))
                    hasLevel = true;
            } else if (name == QLatin1String("SysMessage")) {
                sysMessage = field.second;
            } else if (name == QLatin1String("FbtUrl")) {
                feedbackUrl = field.second;
            }
        }
    } else if (kind == QLatin1String("UsedArticle")) {
        // The used-id fields are kept as raw text with no presence flag, and a repeated record
        // overwrites the earlier one.
        for (const auto &field : fields) {
            const QString &name = field.first;
            if (name == QLatin1String("Usedtestid"))
                usedTestIds = field.second;
            else if (name == QLatin1String("Usedreadid"))
                usedReadIds = field.second;
            else if (name == QLatin1String("Usedshortid"))
                usedShortIds = field.second;
        }
    }
}

// A null user is ignored. Fields that never came leave the user's current values alone.
void CoursewarePackage::applyTo(User *user, const QString &dictName) const
{
    if (!user)
        return;
    if (hasAccount)
        user->setAccount(account);
    if (hasPassword)
        user->setPassword(password);
    if (hasNameCN)
        user->setNameCN(nameCN);
    if (hasLevel)
        user->setLevel(level);
    // The dictionary name is set whenever either account record came, even one that carried no
    // usable field.
    if (hasUserInfo || hasUpgradeInfo)
        user->setDictName(dictName);
}
