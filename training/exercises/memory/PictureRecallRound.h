#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One question of the picture-recall drill ("4、寻找图片"): the picture shown
// first and the 5 × 5 grid of 25 different pictures it is hidden in. The
// pictures are the scrambled files of "resource/xztp/", decoded in memory.
class PictureRecallRound
{
public:
    static constexpr int side = 5;
    static constexpr int pictureCount = side * side;

    using Loader = std::function<QImage(const QString &)>;

    // "resource/xztp/" + name for every regular file of the program
    // folder's "resource/xztp/" (no links, no folders), in name order. The
    // "temp_" copies an older version left beside the pictures are no
    // pictures. Empty when the folder is missing.
    static QStringList listFiles(const QString &programDir);

    // Draws a question from `files` with RandomSource: the target, then the
    // answer's row and column, then each other cell's picture from those
    // not taken yet. A file that `load` cannot decode is removed from
    // `files`, so it is not drawn again, and another is drawn in its place.
    // False, with nothing drawn, once too few files are left for a grid.
    bool draw(QStringList *files, const Loader &load);

    // draw() in its two steps, for a window that shows the target alone
    // before the grid: the target and the answer's place, then the grid's
    // other pictures; the same draws in the same order as draw(). After
    // drawTarget() only target and answerIndex are set.
    bool drawTarget(QStringList *files, const Loader &load);
    bool drawOthers(QStringList *files, const Loader &load);

    // The 25 pictures and their files in row-major order; the shown picture
    // is at answerIndex.
    QList<QImage> images;
    QStringList paths;
    int answerIndex = -1;
    QImage target;
    QString targetPath;
};
