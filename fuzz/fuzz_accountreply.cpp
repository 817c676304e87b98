// The account check's reading of a deciphered result, as the client hands
// it over: the result document's tree, then its rows read. Whatever rows the
// reply holds, reading ends with values the trainer can store: a password
// only when there is one, a level inside the level table, flags 0 or 1.

#include "AccountReply.h"
#include "FuzzCheck.h"
#include "SoapXmlDocument.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SoapXmlDocument document(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)),
                                   SoapXmlDocument::Tree);
    const AccountReply reply = AccountReply::read(document.dataSet, TextScrambler());
    FUZZ_CHECK(!reply.hasPassword || !reply.password.isEmpty(), "an empty password never replaces the stored one");
    FUZZ_CHECK(!reply.hasSpeedLevel || (reply.speedLevel >= 1 && reply.speedLevel <= speedLevelCount),
               "a level is one of the table's");
    FUZZ_CHECK(reply.hasSpeedLevel || reply.speedLevel == 0, "no level read, none given");
    FUZZ_CHECK(reply.needDownArticle == 0 || reply.needDownArticle == 1, "a flag is 0 or 1");
    FUZZ_CHECK(reply.duplicateUploadScore == 0 || reply.duplicateUploadScore == 1, "a flag is 0 or 1");
    return 0;
}
