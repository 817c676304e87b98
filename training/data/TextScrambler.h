#pragma once

#include <QByteArray>
#include <QString>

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
    QString encodeWithKey(const QString &text) const;
    QString decodeWithKey(const QString &text) const;

    QByteArray xorBytes(const QByteArray &bytes) const;
    QString decodeFile(const QString &path) const;

private:
    quint8 xorValue;
    QString keyString;
};
