#include "ScrambledImage.h"

#include "TextScrambler.h"

#include <QFile>

QImage loadScrambledImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return QImage::fromData(TextScrambler().xorBytes(file.readAll()));
}
