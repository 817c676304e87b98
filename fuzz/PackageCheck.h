#pragma once

#include "CoursewarePackage.h"
#include "FuzzCheck.h"
#include "ReplyFieldLimits.h"
#include "ResultTextReader.h"
#include "TextScrambler.h"

#include <QString>

#include <algorithm>
#include <iterator>

// Reads a result text that parsed into a courseware package, as the
// download does, and checks what must hold either way. A package with a
// field over its limit is refused: that is a result the reader means to
// give, not a broken property. What must never happen: a text that parsed
// not reading to its end, a refusal without a field over its limit, a field
// over its limit taken, or a refused package keeping anything.
// True when the package was taken.
inline bool readPackageChecked(CoursewarePackage &package, const QString &resultText, const TextScrambler &scrambler)
{
    // The records the package keeps; the fields of any other are skipped.
    static const QString kinds[] = {QStringLiteral("TestArticle"), QStringLiteral("ReadArticle"),
                                    QStringLiteral("ShortArticle"), QStringLiteral("Questions"),
                                    QStringLiteral("UserInfo"),    QStringLiteral("UpgradeInfo"),
                                    QStringLiteral("UsedArticle")};
    bool overLimit = false;
    ResultTextReader walk;
    walk.record = [&](const QString &kind, const ResultTextReader::Fields &fields) {
        if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds))
            return;
        for (const auto &field : fields)
            overLimit = overLimit || !ReplyFieldLimits::refusal(field.first, field.second).isEmpty();
    };
    FUZZ_CHECK(walk.read(resultText), "a result that parsed reads to its end");

    const bool taken = package.readText(resultText, scrambler);
    FUZZ_CHECK(taken != overLimit, "a package is refused exactly when a field is over its limit");
    FUZZ_CHECK(taken == package.refusal.isEmpty(), "a refused package says why, a taken one has no refusal");
    if (!taken) {
        FUZZ_CHECK(package.testArticles.isEmpty() && package.readArticles.isEmpty() && package.shortArticles.isEmpty()
                       && package.questions.isEmpty(),
                   "a refused package keeps no record");
        FUZZ_CHECK(!package.hasUserInfo && !package.hasUpgradeInfo && !package.hasAccount && !package.hasPassword
                       && !package.hasNameCN && !package.hasLevel && package.localData.isEmpty()
                       && package.sysMessage.isEmpty() && package.feedbackUrl.isEmpty()
                       && package.usedTestIds.isEmpty() && package.usedReadIds.isEmpty()
                       && package.usedShortIds.isEmpty(),
                   "a refused package keeps no field");
    }
    return taken;
}
