#pragma once

#include <QPointF>
#include <QVector>

// The sizes and steps of the visual-span drills, apart from any window:
// the figure of the dot and ring courses, the Schulte grid's first side
// and run length, and the line lengths of the text courses.
class VisionRangeRules
{
public:
    // The speed level as the rules read it: 1 to 63.
    static int clampedLevel(int level);

    // The figure's step: a tenth of the centre's smaller side less a dot,
    // and half of that.
    static int stepUnit(int smallerSide, int dotRadius);
    static int stepLength(int stepUnit);
    // The largest figure in steps for a speed level: 2, 4, 6, 8 or 10.
    static int maxStepIndex(int level);

    // The sixteen dots on a square of half side d, clockwise from the top
    // centre.
    static QVector<QPointF> squarePoints(double d);
    // The ring's radius after one more drawing.
    static int nextRingRadius(int ringRadius, int stepIndex, int stepLength, int dotRadius, bool shrinking);

    // One step of a size that bounces between low and high: turns at either
    // end, then moves one. The figure runs 0..K..0, the lines min..max..min.
    static void bounce(int &value, bool &shrinking, int low, int high);

    // The first Schulte grid side for a speed level: the square root rounded
    // up, at least 2 and at most maxSide.
    static int firstGridSide(int level, int maxSide = 10);
    // The run time of a Schulte run that starts on a grid of this side.
    static int gridRunLength(int side, int sessionLength);

    // The shortest line of the text courses for the longest.
    static int minCharsPerLine(int maxCharsPerLine);
};
