/*
 * Pure arithmetic for the visual-span drills. Each function maps plain numbers to a size, a step
 * or a duration, and only bounce changes its caller's state, through its two references.
 */
#include "VisionRangeRules.h"

#include <QtGlobal>

#include <cmath>

int VisionRangeRules::clampedLevel(int level)
{
    return qBound(1, level, 63);
}

int VisionRangeRules::stepUnit(int smallerSide, int dotRadius)
{
    // Integer division: a smaller side of 605 with a dot radius of 5 gives 60, and stepLength then
    // halves that to 30.
    return (smallerSide - dotRadius) / 10;
}

int VisionRangeRules::stepLength(int stepUnit)
{
    return stepUnit / 2;
}

int VisionRangeRules::maxStepIndex(int level)
{
    const int l = clampedLevel(level);
    // Levels above the 1..63 range are already clamped to 63 here. Level 25 fails the first two
    // tests, meets l > 20 and gives 6.
    if (l > 40)
        return 10;
    if (l > 30)
        return 8;
    if (l > 20)
        return 6;
    if (l > 10)
        return 4;
    return 2;
}

QVector<QPointF> VisionRangeRules::squarePoints(double d)
{
    const double h = d / 2.0;
    return {{0, -d}, {h, -d}, {d, -d}, {d, -h}, {d, 0},  {d, h},   {d, d},   {h, d},
            {0, d},  {-h, d}, {-d, d}, {-d, h}, {-d, 0}, {-d, -h}, {-d, -d}, {-h, -d}};
}

int VisionRangeRules::nextRingRadius(int ringRadius, int stepIndex, int stepLength, int dotRadius, bool shrinking)
{
    // Growing never passes stepIndex steps. A ring of 25 at index 1 with a step length of 30 gives
    // min(55, 30) = 30.
    const int limit = stepIndex * stepLength;
    if (!shrinking)
        return qMin(ringRadius + stepLength, limit);
    const int smaller = ringRadius - stepLength;
    if (stepIndex >= 1)
        return qMax(smaller, limit);
    // At index 0 a shrinking ring stops at the dot's radius, not at zero.
    return qMax(smaller, dotRadius);
}

void VisionRangeRules::bounce(int &value, bool &shrinking, int low, int high)
{
    if (value >= high)
        shrinking = true;
    if (value <= low)
        shrinking = false;
    // The turn is tested before the move, so a value already at high steps down to high - 1 on the
    // same call.
    value += shrinking ? -1 : 1;
}

int VisionRangeRules::firstGridSide(int level, int maxSide)
{
    // Level 10 gives a square root of 3.16, rounded up to 4. Level 1 gives 1, which is raised to
    // 2.
    const int side = int(std::ceil(std::sqrt(double(clampedLevel(level)))));
    if (side <= 1)
        return 2;
    return qMin(side, maxSide);
}

int VisionRangeRules::gridRunLength(int side, int sessionLength)
{
    switch (side) {
    case 7:
        return 180000;
    case 8:
        return 200000;
    case 9:
        return 250000;
    case 10:
        return 300000;
    default:
        // Sides below 7 run for the whole session length.
        return sessionLength;
    }
}

int VisionRangeRules::minCharsPerLine(int maxCharsPerLine)
{
    return qMax(2, maxCharsPerLine - 10);
}
