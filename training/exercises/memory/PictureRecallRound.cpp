#include "PictureRecallRound.h"

#include "RandomSource.h"

#include <QDir>

QStringList PictureRecallRound::listFiles(const QString &programDir)
{
    const QString folderName = QStringLiteral("resource/xztp/");
    const QDir folder(QDir(programDir).filePath(folderName));
    QStringList files;
    if (!folder.exists())
        return files;
    const QStringList names = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        if (!name.startsWith(QLatin1String("temp_")))
            files.append(folderName + name);
    return files;
}

bool PictureRecallRound::draw(QStringList *files, const Loader &load)
{
    images.clear();
    paths.clear();
    answerIndex = -1;

    QImage target;
    QString targetPath;
    while (target.isNull()) {
        if (files->size() < pictureCount)
            return false;
        const int t = RandomSource::pickIndex(files->size());
        target = load(files->at(t));
        if (target.isNull())
            files->removeAt(t);
        else
            targetPath = files->at(t);
    }

    QStringList pool = *files;
    pool.removeOne(targetPath);
    const int row = RandomSource::pickIndex(side);
    const int column = RandomSource::pickIndex(side);
    const int answer = row * side + column;

    QList<QImage> drawnImages;
    QStringList drawnPaths;
    for (int cell = 0; cell < pictureCount; ++cell) {
        if (cell == answer) {
            drawnImages.append(target);
            drawnPaths.append(targetPath);
            continue;
        }
        QImage image;
        while (image.isNull()) {
            if (pool.isEmpty())
                return false;
            const int k = RandomSource::pickIndex(pool.size());
            const QString path = pool.takeAt(k);
            image = load(path);
            if (image.isNull())
                files->removeOne(path);
            else
                drawnPaths.append(path);
        }
        drawnImages.append(image);
    }
    images = drawnImages;
    paths = drawnPaths;
    answerIndex = answer;
    return true;
}
