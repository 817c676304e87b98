// A reply text as it comes off the wire: deciphered with the keyed codec,
// then parsed. Text the encoder never made gives a meaningless result, but
// must never crash or hang either step.

#include "SoapXmlDocument.h"
#include "TextScrambler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const TextScrambler scrambler;
    const QString plain = scrambler.decodeWithKey(text);
    SoapXmlDocument document(plain);
    return 0;
}
