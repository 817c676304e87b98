#pragma once

#include "ResultTextReader.h"

#include <QList>
#include <QString>

class Article;
class Question;
class TextScrambler;
class User;

// The courseware package that both the download and the upload bring back:
// the records under the reply's "NewDataSet", in any order and number.
// Article and question records become new objects, owned here until the
// package goes; the user fields, the settings text, the notice, the
// feedback address and the used-article lists are held for the import.
// A field or record that occurs twice leaves the value read last; a field
// that does not read as a number is 0. Unknown records and fields are
// skipped.
class CoursewarePackage
{
public:
    CoursewarePackage() = default;
    ~CoursewarePackage();

    CoursewarePackage(const CoursewarePackage &) = delete;
    CoursewarePackage &operator=(const CoursewarePackage &) = delete;

    // Reads the records of the "NewDataSet" under the root of a result
    // text as it goes, with no tree of it (a large package's tree is many
    // times its text), keeping only the records and fields of picks(); of
    // several data sets, the last counts. The nesting of the text must be
    // checked before (SoapXmlDocument does); a text that does not parse
    // stops the reading there, and then false. A field read that is longer
    // than its limit (ReplyFieldLimits) refuses the whole package: false,
    // and nothing kept. Either way `refusal` then says why.
    bool readText(const QString &resultXml, const TextScrambler &scrambler);

    // The records a package is made of and, of each, the fields read.
    static const QVector<ResultTextReader::Pick> &picks();

    // The fields of one record: name and text, in their order.
    using Fields = ResultTextReader::Fields;

    // Writes the user fields the package carried into the user, and the
    // courseware name once a "UserInfo" or "UpgradeInfo" record was read;
    // fields the package did not carry stay as they were.
    void applyTo(User *user, const QString &dictName) const;

    QList<Article *> testArticles;
    QList<Article *> readArticles;
    QList<Article *> shortArticles;
    QList<Question *> questions;

    bool hasUserInfo = false;
    bool hasUpgradeInfo = false;
    bool hasAccount = false;
    QString account;
    bool hasPassword = false;
    QString password;
    bool hasNameCN = false;
    QString nameCN;
    // "SpeedLevel" of "UserInfo" or "NewLevel" of "UpgradeInfo", whichever
    // came last.
    bool hasLevel = false;
    int level = 0;

    QString localData;
    QString sysMessage;
    QString feedbackUrl;
    QString usedTestIds;
    QString usedReadIds;
    QString usedShortIds;

    // Why the last readText() failed; empty after one that read well.
    QString refusal;

private:
    void readRecord(const QString &kind, const Fields &fields, const TextScrambler &scrambler);
    // Back to an empty package.
    void clear();
};
