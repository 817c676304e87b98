#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// The program's own reversible codecs:
// - encode/decode: the plain codec of stored column values and word lists;
// - encodeWithKey/decodeWithKey: the keyed codec of values exchanged with the
//   web service, the user settings text and the updater's settings;
// - xorBytes/decodeFile: the one-byte scrambler of exercise pictures.
// Every holder keeps its own instance; the key and the byte come from the
// program settings through setDefaults().
class TextScrambler
{
public:
    TextScrambler();
    explicit TextScrambler(int value);

    // Process-wide key and byte taken by the constructors; set once at start.
    static void setDefaults(const QString &key, int xorValue);

    QString bytesToString(const QByteArray &bytes) const;
    QByteArray stringToBytes(const QString &text) const;

    QString encode(const QString &text) const;
    QString decode(const QString &text) const;
    // decode(text).toInt(ok, 10), without the string on the usual path.
    int decodeInt(const QString &text, bool *ok = nullptr) const;
    QString encodeWithKey(const QString &text) const;
    // encodeWithKey(text).toUtf8(), made as bytes from the Base64 on, and in
    // the text's own buffer where it is handed over: a large answer is not
    // held three times over on its way out.
    QByteArray encodeWithKeyUtf8(QString text) const;
    QString decodeWithKey(const QString &text) const;
    // decodeWithKey of a text held one byte a character (Latin-1), as the
    // client keeps a large reply; bytes beyond ASCII stand for characters
    // the codec skips.
    QString decodeWithKeyLatin1(QByteArray text) const;

    QByteArray xorBytes(QByteArray bytes) const;
    QString decodeFile(const QString &path) const;

private:
    // The end of both keyed decodings: Base64 already read backwards.
    QString decodeKeyedBase64(QByteArray base64) const;
    // The plain bytes of a text scrambled from ASCII, up to a zero byte;
    // false when the text holds anything else.
    bool decodeAscii(const QString &text, QVarLengthArray<char, 512> &plainBytes) const;

    quint8 xorValue;
    QString keyString;
};
