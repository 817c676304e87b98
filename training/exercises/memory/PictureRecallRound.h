#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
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

    // Room left between two pictures of the grid, and the frame around
    // each picture that marks an answer: around it, never over it.
    static constexpr int gap = 8;
    static constexpr int frameWidth = 3;
    // The room for each picture when the grid fills `area`: per row and
    // column, `side` pictures in their frames, a gap between two and one
    // at either edge. At least 1 x 1.
    static QSize pictureSize(const QSize &area);
    // A picture of `image` size shown in that room: its own shape, scaled
    // down to fit, never up.
    static QSize shownSize(const QSize &image, const QSize &room);

    // The frame of a picture button. Open: still to be chosen, white under
    // the pointer; Plain: answered, no frame shown; Right and Wrong: the
    // red of the answer marks' cross and the green of their tick, a shade
    // darker, so that both stand out 3:1 on the drill area's grey. The
    // frame is frameWidth wide in every state, so no picture moves when one
    // is marked. The colour of each; transparent for Plain.
    enum class Frame { Open, Plain, Right, Wrong };
    static QColor frameColour(Frame frame);
    // The answer mark shown in the corner of a Right or Wrong picture;
    // empty for the others.
    static QString markPicture(Frame frame);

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
