// The courseware package as the download reads it: the result document in
// its text form, then the package read from that text as it goes, and
// written into a user. Records of any kind, order and number end as
// articles, questions and texts, or as a refusal when a field is over its
// limit, never a crash or a hang; a package taken holds exactly the records
// of the data set a tree of the text shows, a refused one nothing; and the
// user gets no blank account or password and no level outside the level
// table.

#include "CoursewarePackage.h"
#include "FuzzCheck.h"
#include "PackageCheck.h"
#include "SoapXmlDocument.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"
#include "TreeOracle.h"
#include "User.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const SoapXmlDocument document(text, SoapXmlDocument::DataSetForm::wholeText());
    if (document.resultText.isEmpty())
        return 0;
    const TextScrambler scrambler;
    CoursewarePackage package;
    if (readPackageChecked(package, document.resultText, scrambler)) {
        const TreeOracle tree(text);
        FUZZ_CHECK(tree.count(QStringLiteral("TestArticle")) == package.testArticles.size(),
                   "the test articles of the tree's data set");
        FUZZ_CHECK(tree.count(QStringLiteral("ReadArticle")) == package.readArticles.size(),
                   "the reading articles of the tree's data set");
        FUZZ_CHECK(tree.count(QStringLiteral("ShortArticle")) == package.shortArticles.size(),
                   "the short articles of the tree's data set");
        FUZZ_CHECK(tree.count(QStringLiteral("Questions")) == package.questions.size(),
                   "the questions of the tree's data set");
    }

    User user;
    user.setAccount(QStringLiteral("stored"));
    user.setPassword(QStringLiteral("stored"));
    user.setLevel(1);
    package.applyTo(&user, QStringLiteral("课件"));
    FUZZ_CHECK(!user.account().trimmed().isEmpty(), "a user keeps an account to log in with");
    FUZZ_CHECK(!user.password().isEmpty(), "a user keeps a password to log in with");
    FUZZ_CHECK(user.level() >= 1 && user.level() <= speedLevelCount, "a level is one of the table's");
    return 0;
}
