#include "CoursewarePackage.h"

#include "AccountReply.h"
#include "Article.h"
#include "Question.h"
#include "TextScrambler.h"
#include "User.h"

#include <QDomElement>
#include <QDomNode>

namespace {

Article *readArticle(const QDomElement &record)
{
    auto *article = new Article;
    for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
        const QString name = field.tagName();
        if (name == QLatin1String("ID"))
            article->setOriginalId(AccountReply::number(field.text()));
        else if (name == QLatin1String("Category"))
            article->setCategory(field.text());
        else if (name == QLatin1String("Content"))
            article->setContent(field.text());
    }
    return article;
}

Question *readQuestion(const QDomElement &record)
{
    auto *question = new Question;
    for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
        const QString name = field.tagName();
        const QString text = field.text();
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

CoursewarePackage::~CoursewarePackage()
{
    qDeleteAll(testArticles);
    qDeleteAll(readArticles);
    qDeleteAll(shortArticles);
    qDeleteAll(questions);
}

void CoursewarePackage::read(const QDomNode &firstRecord, const TextScrambler &scrambler)
{
    for (QDomNode node = firstRecord; !node.isNull(); node = node.nextSibling()) {
        const QDomElement record = node.toElement();
        if (record.isNull())
            continue;
        const QString kind = record.tagName();
        if (kind == QLatin1String("TestArticle")) {
            testArticles.append(readArticle(record));
        } else if (kind == QLatin1String("ReadArticle")) {
            readArticles.append(readArticle(record));
        } else if (kind == QLatin1String("ShortArticle")) {
            shortArticles.append(readArticle(record));
        } else if (kind == QLatin1String("Questions")) {
            questions.append(readQuestion(record));
        } else if (kind == QLatin1String("UserInfo")) {
            hasUserInfo = true;
            for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
                const QString name = field.tagName();
                // A blank account or password would leave a user who can
                // never log in again: such a field counts as missing.
                if (name == QLatin1String("UserID")) {
                    if (!field.text().trimmed().isEmpty()) {
                        hasAccount = true;
                        account = field.text();
                    }
                } else if (name == QLatin1String("UserPwd")) {
                    const QString deciphered = scrambler.decodeWithKey(field.text());
                    if (!deciphered.isEmpty()) {
                        hasPassword = true;
                        password = deciphered;
                    }
                } else if (name == QLatin1String("UserNameCN")) {
                    hasNameCN = true;
                    nameCN = field.text();
                } else if (name == QLatin1String("SpeedLevel")) {
                    if (AccountReply::level(scrambler.decodeWithKey(field.text()), &level))
                        hasLevel = true;
                } else if (name == QLatin1String("LocalData")) {
                    localData = field.text();
                }
            }
        } else if (kind == QLatin1String("UpgradeInfo")) {
            hasUpgradeInfo = true;
            for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
                const QString name = field.tagName();
                if (name == QLatin1String("NewLevel")) {
                    if (AccountReply::level(scrambler.decodeWithKey(field.text()), &level))
                        hasLevel = true;
                } else if (name == QLatin1String("SysMessage")) {
                    sysMessage = field.text();
                } else if (name == QLatin1String("FbtUrl")) {
                    feedbackUrl = field.text();
                }
            }
        } else if (kind == QLatin1String("UsedArticle")) {
            for (QDomElement field = record.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
                const QString name = field.tagName();
                if (name == QLatin1String("Usedtestid"))
                    usedTestIds = field.text();
                else if (name == QLatin1String("Usedreadid"))
                    usedReadIds = field.text();
                else if (name == QLatin1String("Usedshortid"))
                    usedShortIds = field.text();
            }
        }
    }
}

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
    if (hasUserInfo || hasUpgradeInfo)
        user->setDictName(dictName);
}
