/*
 * Lists the drill's picture files, draws one question's target and its 5 × 5 grid from them, and
 * gives the size and frame colour of each grid picture. drawTarget clears the previous round,
 * picks the target and the cell that holds it, and must run first: drawOthers refuses while
 * answerIndex is -1. Both steps draw through RandomSource and the caller's loader, and both remove
 * files that fail to decode from the caller's list, so later rounds skip them. The size and frame
 * helpers are static and use no round state.
 */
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
    // Sorted by name, so the list, and with it every random pick made from it, depends only on the
    // folder's contents.
    const QStringList names = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        if (!name.startsWith(QLatin1String("temp_")))
            files.append(folderName + name);
    return files;
}

bool PictureRecallRound::draw(QStringList *files, const Loader &load)
{
    return drawTarget(files, load) && drawOthers(files, load);
}

bool PictureRecallRound::drawTarget(QStringList *files, const Loader &load)
{
    images.clear();
    paths.clear();
    answerIndex = -1;
    target = QImage();
    targetPath.clear();

    QImage picture;
    QString path;
    // Each file that fails to decode shrinks the list, so the loop ends: it stops with a picture,
    // or returns false once fewer than 25 files remain. The round was already cleared above.
    while (picture.isNull()) {
        if (files->size() < pictureCount)
            return false;
        const int t = RandomSource::pickIndex(files->size());
        picture = load(files->at(t));
        if (picture.isNull())
            files->removeAt(t);
        else
            path = files->at(t);
    }
    // Row first, then column, both drawn after the target: the same RandomSource order that draw()
    // keeps.
    const int row = RandomSource::pickIndex(side);
    const int column = RandomSource::pickIndex(side);
    target = picture;
    targetPath = path;
    answerIndex = row * side + column;
    return true;
}

bool PictureRecallRound::drawOthers(QStringList *files, const Loader &load)
{
    if (answerIndex < 0)
        return false;
    const int answer = answerIndex;
    // Stays -1 until the whole grid is drawn, so a failed draw leaves a round that a second
    // drawOthers also refuses.
    answerIndex = -1;
    // A working copy without the target. takeAt removes each path once it is tried, so no picture
    // fills two cells.
    QStringList pool = *files;
    pool.removeOne(targetPath);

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

QSize PictureRecallRound::pictureSize(const QSize &area)
{
    // Worked example: a width of 600 gives (600 − 6 × 8) / 5 − 2 × 3 = 110 − 6 = 104 pixels per
    // picture.
    const auto fit = [](int length) { return qMax(1, (length - (side + 1) * gap) / side - 2 * frameWidth); };
    return QSize(fit(area.width()), fit(area.height()));
}

QSize PictureRecallRound::shownSize(const QSize &image, const QSize &room)
{
    if (image.isEmpty())
        return room;
    if (image.width() <= room.width() && image.height() <= room.height())
        return image;
    // Example: a 400 × 200 image in a 104 × 104 room is shown at 104 × 52. The 1 × 1 floor keeps a
    // very thin image from reaching zero.
    return image.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QColor PictureRecallRound::frameColour(Frame frame)
{
    switch (frame) {
    case Frame::Open:
        return QColor(Qt::white);
    case Frame::Plain:
        return QColor(Qt::transparent);
    case Frame::Right:
        return QColor(0x10, 0x78, 0x2A);
    case Frame::Wrong:
        return QColor(0xD8, 0x1E, 0x1E);
    }
    // Reached only for a value outside the four enumerators.
    return QColor(Qt::transparent);
}

QString PictureRecallRound::markPicture(Frame frame)
{
    if (frame == Frame::Right)
        return QStringLiteral(":/sdxl/gou");
    if (frame == Frame::Wrong)
        return QStringLiteral(":/sdxl/cha");
    return QString();
}
