/*
 * Reads a file whole, undoes the XOR with a default TextScrambler and hands the bytes to Qt's
 * image code in memory: fully decoded for loading, header only for the check.
 */
#include "ScrambledImage.h"

#include "TextScrambler.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// The file's bytes unscrambled; empty when it cannot be read.
QByteArray unscrambledBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return TextScrambler().xorBytes(file.readAll());
}

} // namespace

QImage loadScrambledImage(const QString &path)
{
    return QImage::fromData(unscrambledBytes(path));
}

bool isScrambledImage(const QString &path)
{
    QByteArray bytes = unscrambledBytes(path);
    if (bytes.isEmpty())
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Both the format and the size come from the header. A header that gives no valid size counts
    // as no picture.
    return reader.canRead() && reader.size().isValid();
}
