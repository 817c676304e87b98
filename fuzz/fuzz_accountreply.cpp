// The account check's reading of a deciphered result, as the client hands
// it over: the result document in the account check's form, keeping only
// its rows and fields, then those rows read. Whatever the reply holds
// (millions of elements included), the rows kept are within their limits,
// and reading ends with values the trainer can store: a password only when
// there is one, a level inside the level table, flags 0 or 1.

#include "AccountReply.h"
#include "FuzzCheck.h"
#include "ReplyFieldLimits.h"
#include "SoapXmlDocument.h"
#include "SpeedLevels.h"
#include "TextScrambler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SoapXmlDocument::DataSetForm form = AccountReply::form();
    const SoapXmlDocument document(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), form);
    FUZZ_CHECK(document.rows.size() <= ReplyFieldLimits::records, "no more rows than allowed");
    for (const SoapXmlDocument::Fields &row : document.rows) {
        FUZZ_CHECK(row.size() <= form.rows.fields.size(), "a row keeps each field read once");
        for (const auto &field : row) {
            FUZZ_CHECK(form.rows.fields.contains(field.first), "a row keeps only the fields read");
            FUZZ_CHECK(ReplyFieldLimits::refusal(field.first, field.second).isEmpty(), "no field over its limit");
        }
    }
    const AccountReply reply = AccountReply::read(document.rows, TextScrambler());
    FUZZ_CHECK(!reply.hasPassword || !reply.password.isEmpty(), "an empty password never replaces the stored one");
    FUZZ_CHECK(!reply.hasSpeedLevel || (reply.speedLevel >= 1 && reply.speedLevel <= speedLevelCount),
               "a level is one of the table's");
    FUZZ_CHECK(reply.hasSpeedLevel || reply.speedLevel == 0, "no level read, none given");
    FUZZ_CHECK(reply.needDownArticle == 0 || reply.needDownArticle == 1, "a flag is 0 or 1");
    FUZZ_CHECK(reply.duplicateUploadScore == 0 || reply.duplicateUploadScore == 1, "a flag is 0 or 1");
    return 0;
}
