#include "ScrambledImage.h"

#include "TextScrambler.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

QImage loadScrambledImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return QImage::fromData(TextScrambler().xorBytes(file.readAll()));
}

bool isScrambledImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = TextScrambler().xorBytes(file.readAll());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}
