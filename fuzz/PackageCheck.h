#pragma once

#include "CoursewarePackage.h"
#include "FuzzCheck.h"
#include "TextScrambler.h"
#include "TreeOracle.h"

#include <QString>

// Reads a result text that parsed into a courseware package, as the
// download does, and checks what must hold either way. A package with a
// field read over its limit is refused: that is a result the reader means
// to give, not a broken property. What must never happen: a refusal other
// than the first field over its limit a tree of the text shows, a field
// over its limit taken, or a refused package keeping anything.
// True when the package was taken.
inline bool readPackageChecked(CoursewarePackage &package, const QString &resultText, const TextScrambler &scrambler)
{
    const TreeOracle tree(resultText);
    FUZZ_CHECK(tree.readWell, "a result that read well reads as a tree");
    const QString overLimit = tree.refusal(CoursewarePackage::picks(), -1, true);

    const bool taken = package.readText(resultText, scrambler);
    FUZZ_CHECK(taken == overLimit.isEmpty(), "a package is refused exactly when a field read is over its limit");
    FUZZ_CHECK(TreeOracle::sameRefusal(package.refusal, overLimit),
               "a refused package says which field, a taken one has no refusal");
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
