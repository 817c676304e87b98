// The account check's reader on arbitrary XML: whatever rows the reply
// holds, reading ends with values (0 for what is no number), never a crash
// or a hang.

#include "AccountReply.h"
#include "TextScrambler.h"

#include <QDomDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    document.setContent(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    const AccountReply reply = AccountReply::read(document.documentElement(), TextScrambler());
    return reply.hasPassword && reply.password.isEmpty() ? 1 : 0;
}
