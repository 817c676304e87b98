#pragma once

#include "SoapXmlDocument.h"

#include <QString>
#include <QVector>

class TextScrambler;

// What the account check reads of the server's answer: the "Table" rows of
// "NewDataSet", a field read later overwriting one read earlier.
//
// A field the rows never carry is told apart from an empty one where acting
// on the empty value would do harm: without a password the stored one
// stays (an empty one would lock the trainee out), and without a level the
// local level and training history stay.
//
// Numbers are checked here, before anything is stored or sent back: a level
// is clamped to 1..speedLevelCount, and one that is no number counts as
// missing. "NeedDownArticle" and "DuplicateUploadScore" are flags: 1 or 0,
// anything else (missing, no number, another number) 0.
//
// The result document keeps only the rows and fields read here (form()), and
// refuses a reply with a field longer than its limit or more rows than
// ReplyFieldLimits allows: such a reply never reaches read().
struct AccountReply
{
    bool hasPassword = false;
    QString password;
    QString nameCN;
    bool hasSpeedLevel = false;
    int speedLevel = 0;
    int needDownArticle = 0;
    QString localData;
    int duplicateUploadScore = 0;

    // What the result document is to keep for read().
    static SoapXmlDocument::DataSetForm form();
    static AccountReply read(const QVector<SoapXmlDocument::Fields> &rows, const TextScrambler &scrambler);
    // Decimal text as the service sends numbers; anything else is 0.
    static int number(const QString &text);
    // A deciphered speed level, clamped to the levels there are; false
    // when the text is no number.
    static bool level(const QString &text, int *level);
};
