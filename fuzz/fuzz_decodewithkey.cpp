// A reply text as it comes off the wire: deciphered with the keyed codec,
// then parsed. Text the encoder never made gives a meaningless result, but
// must never crash or hang either step; the client's one-byte-a-character
// decoding of a large reply reads an ASCII text as the plain one does; and
// a text enciphered deciphers to itself, as a password sent to the service
// and given back must.

#include "FuzzCheck.h"
#include "SoapXmlDocument.h"
#include "TextScrambler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // With its size: the QByteArray overload would stop at a zero byte.
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    const TextScrambler scrambler;
    const QString plain = scrambler.decodeWithKey(text);
    SoapXmlDocument document(plain);

    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        FUZZ_CHECK(scrambler.decodeWithKeyLatin1(bytes) == plain, "both keyed decodings agree on ASCII");

    // Both codecs give back every text of the Basic Multilingual Plane
    // without U+0000: a zero ends a deciphered text, and the keyed codec
    // reverses the text one UTF-16 unit at a time, as the service does, which
    // parts a surrogate pair.
    bool plane0 = !text.contains(QChar(0));
    for (const QChar c : text)
        plane0 = plane0 && !c.isSurrogate();
    if (plane0) {
        FUZZ_CHECK(scrambler.decodeWithKey(scrambler.encodeWithKey(text)) == text, "the keyed codec is reversible");
        FUZZ_CHECK(scrambler.decode(scrambler.encode(text)) == text, "the plain codec is reversible");
    }
    return 0;
}
