#pragma once

#include <QImage>
#include <QString>

// Loads an exercise picture stored scrambled ("resource/wskt/",
// "resource/xztp/"): the file's bytes are unscrambled with the text
// scrambler's one-byte XOR and decoded in memory, so no unscrambled copy
// ever reaches the disk. A null image when the file cannot be read or its
// bytes are no picture.
QImage loadScrambledImage(const QString &path);

// Whether the file unscrambles to a picture, as far as its header tells:
// read and unscrambled, but not decoded.
bool isScrambledImage(const QString &path);
