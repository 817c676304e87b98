#include "TextScrambler.h"

#include "ConfigTable.h"

#include <QFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// The shipped settings until the program sets its own.
QString s_defaultKey = ConfigTable::row(Config::ScramblerKey).defaultVariant().toString();
quint8 s_defaultXor = static_cast<quint8>(ConfigTable::row(Config::ScramblerByte).defaultVariant().toInt());

const QChar recordSeparator(0x1E);
const QChar unitSeparator(0x1F);

bool isBlank(const QString &text)
{
    // QString::trimmed() strips exactly the white space the codecs ignore
    // (U+0009..U+000D, U+0085 and the Zs/Zl/Zp categories). A stored value
    // starts with no space, which tells it without a trimmed copy.
    if (!text.isEmpty() && !text.front().isSpace())
        return false;
    return text.trimmed().isEmpty();
}

// Read backwards character by character: the two halves of a character
// beyond the basic plane keep their order. Turned round unit by unit they
// became two lone halves, which UTF-8 writes as '?', so such a character
// never came through the keyed codec.
QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    QChar *data = text.data();
    const int size = text.size();
    for (int i = 0; i + 1 < size; ++i) {
        if (data[i].isLowSurrogate() && data[i + 1].isHighSurrogate()) {
            std::swap(data[i], data[i + 1]);
            ++i;
        }
    }
    return text;
}

// Lenient Base64: characters outside the alphabet (padding included) are
// skipped, leftover bits at the end are dropped; never fails.
struct Base64Table
{
    // The value of each byte in the alphabet, -1 outside it.
    qint8 value[256];

    Base64Table()
    {
        std::fill(std::begin(value), std::end(value), qint8(-1));
        for (int i = 0; i < 26; ++i) {
            value['A' + i] = qint8(i);
            value['a' + i] = qint8(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            value['0' + i] = qint8(52 + i);
        value[uchar('+')] = 62;
        value[uchar('/')] = 63;
    }
};

const Base64Table base64Table;

// Gathers six bits a character and writes out each whole byte.
struct Base64Sextets
{
    quint32 buffer = 0;
    int bits = 0;

    void add(int value, char *&to)
    {
        buffer = (buffer << 6) | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *to++ = char((buffer >> bits) & 0xFF);
        }
    }
};

// Base64 decoded in the buffer itself, passing over whatever is no Base64
// character: every byte written stands behind the characters already read,
// so a package needs no second buffer here.
void lenientFromBase64InPlace(QByteArray &text)
{
    char *to = text.data();
    const char *from = to;
    const char *end = to + text.size();
    Base64Sextets sextets;
    for (; from != end; ++from) {
        const int v = base64Table.value[uchar(*from)];
        if (v >= 0)
            sextets.add(v, to);
    }
    text.truncate(int(to - text.constData()));
}

// A zero byte ends the text.
QString utf8UpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

TextScrambler::TextScrambler()
    : xorValue(s_defaultXor)
    , keyString(s_defaultKey)
{
}

TextScrambler::TextScrambler(int value)
    : xorValue(quint8(value & 0xFF))
    , keyString(s_defaultKey)
{
}

void TextScrambler::setDefaults(const QString &key, int xorValue)
{
    s_defaultKey = key;
    s_defaultXor = quint8(xorValue & 0xFF);
}

QString TextScrambler::bytesToString(const QByteArray &bytes) const
{
    if (bytes.isEmpty())
        return QString();
    return QString::fromUtf8(bytes);
}

QByteArray TextScrambler::stringToBytes(const QString &text) const
{
    if (text.isEmpty())
        return QByteArray();
    return text.toUtf8();
}

QString TextScrambler::encode(const QString &text) const
{
    if (isBlank(text))
        return text;
    const QString base64 = QString::fromLatin1(text.toUtf8().toBase64());
    QString result = bytesToString(xorBytes(stringToBytes(reversed(base64))));
    result.replace(QLatin1Char('='), recordSeparator);
    result.replace(QLatin1Char('a'), unitSeparator);
    return result;
}

bool TextScrambler::decodeAscii(const QString &text, QVarLengthArray<char, 512> &plainBytes) const
{
    // Stored values are ASCII on both sides of the byte: then every step of
    // decode is one byte for one character, and the Base64 text is the
    // scrambled text xored and read backwards, decoded in the same pass
    // into a buffer on the stack.
    const int size = text.size();
    plainBytes.resize(size * 3 / 4 + 1);
    char *to = plainBytes.data();
    const QChar *from = text.constData();
    Base64Sextets sextets;
    for (int i = size - 1; i >= 0; --i) {
        ushort c = from[i].unicode();
        if (c == recordSeparator.unicode())
            c = '=';
        else if (c == unitSeparator.unicode())
            c = 'a';
        const ushort plain = c ^ xorValue;
        if (c >= 0x80 || plain >= 0x80)
            return false;
        const int v = base64Table.value[plain];
        if (v < 0)
            continue;
        sextets.add(v, to);
    }
    const char *start = plainBytes.constData();
    const char *zero = static_cast<const char *>(std::memchr(start, 0, size_t(to - start)));
    plainBytes.resize(int((zero ? zero : to) - start));
    return true;
}

QString TextScrambler::decode(const QString &text) const
{
    if (isBlank(text))
        return text;
    // Every history row comes through here several times, so the one
    // allocation left on the usual path is the result's.
    QVarLengthArray<char, 512> plainBytes;
    if (decodeAscii(text, plainBytes))
        return QString::fromUtf8(plainBytes.constData(), plainBytes.size());

    QString work = text;
    work.replace(recordSeparator, QLatin1Char('='));
    work.replace(unitSeparator, QLatin1Char('a'));
    const QString base64 = reversed(bytesToString(xorBytes(stringToBytes(work))));
    QByteArray bytes = base64.toUtf8();
    lenientFromBase64InPlace(bytes);
    return utf8UpToZero(bytes);
}

int TextScrambler::decodeInt(const QString &text, bool *ok) const
{
    // Most stored numbers are a few plain digits: read without making a
    // string of them. Anything else takes QString's reading, as before.
    QVarLengthArray<char, 512> plainBytes;
    if (!isBlank(text) && decodeAscii(text, plainBytes) && plainBytes.size() > 0 && plainBytes.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (const char c : plainBytes) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (digits) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return decode(text).toInt(ok, 10);
}

QString TextScrambler::encodeWithKey(const QString &text) const
{
    return isBlank(text) ? text : QString::fromLatin1(encodeWithKeyUtf8(text));
}

QByteArray TextScrambler::encodeWithKeyUtf8(QString text) const
{
    if (isBlank(text))
        return text.toUtf8();
    text = reversed(std::move(text));
    text += keyString;
    QByteArray bytes = text.toUtf8();
    text = QString();
    bytes = bytes.toBase64();
    // Base64 is ASCII: read backwards byte by byte, the padding then in
    // front is moved to the end, and an 'x' goes in the middle.
    std::reverse(bytes.begin(), bytes.end());
    int padding = 0;
    while (padding < 2 && padding < bytes.size() && bytes.at(padding) == '=')
        ++padding;
    if (padding > 0) {
        bytes.remove(0, padding);
        bytes.append(QByteArray(padding, '='));
    }
    bytes.insert(bytes.size() / 2, 'x');
    return bytes;
}

QString TextScrambler::decodeWithKey(const QString &text) const
{
    if (isBlank(text))
        return text;
    // Undoes encodeWithKey in one pass over the text, without copies of it
    // (a courseware package is tens of megabytes): the inserted 'x' is
    // left out and the rest read backwards. The padding that encoding moved
    // to the front needs no moving back, since Base64 decoding skips it as
    // it skips every character outside its alphabet; a character beyond
    // ASCII would only add bytes of 0x80 and above, which it skips as well.
    const int inserted = (text.size() - 1) / 2;
    QByteArray base64;
    base64.reserve(text.size());
    for (int i = text.size() - 1; i >= 0; --i) {
        const ushort c = text.at(i).unicode();
        if (i != inserted && c < 0x80)
            base64.append(char(c));
    }
    return decodeKeyedBase64(std::move(base64));
}

QString TextScrambler::decodeWithKeyLatin1(QByteArray text) const
{
    if (text.trimmed().isEmpty())
        return QString::fromLatin1(text);
    // As above, in the text's own buffer: the inserted 'x' and every byte
    // beyond ASCII are squeezed out, then the rest is turned round.
    const int inserted = (text.size() - 1) / 2;
    char *data = text.data();
    int kept = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (i != inserted && uchar(data[i]) < 0x80)
            data[kept++] = data[i];
    }
    text.truncate(kept);
    std::reverse(text.begin(), text.end());
    return decodeKeyedBase64(std::move(text));
}

QString TextScrambler::decodeKeyedBase64(QByteArray base64) const
{
    lenientFromBase64InPlace(base64);
    QString plain = utf8UpToZero(base64);
    base64 = QByteArray();
    // Decoding reserved a character for every byte; Chinese text needs a
    // third of that.
    plain.squeeze();
    // The key's characters are cut, not compared; a text shorter than the key
    // keeps everything.
    const int keep = plain.size() - keyString.size();
    if (keep >= 0)
        plain.truncate(keep);
    return reversed(std::move(plain));
}

QByteArray TextScrambler::xorBytes(QByteArray bytes) const
{
    // In place, eight bytes at a time: pictures and lecture pages are read
    // through here whole, mostly straight from readAll(), and byte by byte
    // this was most of a picture's reading.
    const int size = bytes.size();
    const quint8 key = xorValue;
    const quint64 keys = key * Q_UINT64_C(0x0101010101010101);
    char *data = bytes.data();
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        word ^= keys;
        std::memcpy(data + i, &word, sizeof word);
    }
    for (; i < size; ++i)
        data[i] = char(quint8(data[i]) ^ key);
    return bytes;
}

QString TextScrambler::decodeFile(const QString &path) const
{
    QFile source(path);
    QByteArray content;
    if (source.open(QIODevice::ReadOnly))
        content = source.readAll();
    content = xorBytes(std::move(content));

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString copyPath = path.left(slash + 1) + QStringLiteral("temp_") + path.mid(slash + 1);
    if (QFile::exists(copyPath))
        QFile::remove(copyPath);
    QFile copy(copyPath);
    if (copy.open(QIODevice::WriteOnly))
        copy.write(content);
    return copyPath;
}
