#pragma once

#include <QVector>

class QImage;

// The ten transitions of the slideshow: which strips of the new picture each
// step copies, how many steps an effect takes and how long it rests after
// each. Kinds run from 1 to 10; any other kind has no steps and draws nothing.
class TransitionEffect
{
public:
    // A strip one pixel wide (a column) or one pixel high (a row) of the
    // picture, at picture coordinates.
    struct Strip
    {
        bool column = true;
        int index = 0;

        bool operator==(const Strip &other) const { return column == other.column && index == other.index; }
    };

    static constexpr int kindCount = 10;

    // The index of the last step at this picture size; -1 for an unknown kind.
    static int lastStep(int kind, int width, int height);
    // The rest after each step, in milliseconds; 0 for an unknown kind.
    static int pauseMs(int kind);
    // The strips of one step, in the order they are drawn.
    static QVector<Strip> strips(int kind, int step, int width, int height);

    // Copies the strips of one step from source into target at the same
    // place; both are 32-bit RGB images. Strips outside either draw nothing.
    static void drawStep(QImage &target, const QImage &source, int kind, int step);
    static void copyStrip(QImage &target, const QImage &source, const Strip &strip);
};
