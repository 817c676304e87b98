/*
 * Pure helpers for the holistic-perception drill: stage size, item counts, the split of items
 * among shapes, answer options, the character passage and free-place search on the stage. The
 * functions keep no state of their own; placeRandomRect changes only the placed list it is given
 * and reads the time from Clock::current(). Random choices all go through RandomSource::pickIndex,
 * and each call passes it the number of values to choose from.
 */
#include "HolisticRules.h"

#include "Clock.h"
#include "RandomSource.h"

#include <QFile>

#include <cmath>

int HolisticRules::stageSide(int viewHeight)
{
    // 2 * (viewHeight - 1) + 2 equals 2 * viewHeight, so this is two thirds rounded down: a view
    // of 301 gives 602 / 3 = 200.
    return (2 * (viewHeight - 1) + 2) / 3;
}

QRectF HolisticRules::stageRect(int side)
{
    return QRectF(-side / 2.0, -side / 2.0, side, side);
}

int HolisticRules::startCountLevel(int countLevel)
{
    return qMax(4, countLevel);
}

int HolisticRules::countLevel(int userLevel, int tickedOption)
{
    if (tickedOption < 0 || tickedOption > 2)
        return userLevel;
    // Divisors 2, 4 and 6 for options 0, 1 and 2: a level of 24 with option 1 ticked gives 24 / 4
    // = 6.
    return userLevel / (2 * tickedOption + 2);
}

int HolisticRules::itemCount(int countLevel)
{
    const int low = countLevel / 2;
    // countLevel + 1 - low is how many values lie from low to countLevel inclusive: with 9, low is
    // 4 and pickIndex gets 6.
    return low + RandomSource::pickIndex(countLevel + 1 - low);
}

QVector<int> HolisticRules::shapeSplit(int n)
{
    const int low = n / 6;
    const int high = n / 3;
    // The first count lies between n/6 and n/3. It is at most n/3, so it equals n only when n is
    // 0, and then the other two stay 0.
    QVector<int> counts{low + RandomSource::pickIndex(high - low + 1), 0, 0};
    if (counts[0] != n) {
        counts[1] = low + RandomSource::pickIndex(high - low + 1);
        // The third count takes whatever is left: with n 12 and draws of 3 and 4, it gets 5.
        counts[2] = n - counts[0] - counts[1];
    }
    return counts;
}

QVector<int> HolisticRules::answerOptions(int rightValue, bool zeroAllowed)
{
    const int lowest = zeroAllowed ? 0 : 1;
    int place = RandomSource::pickIndex(4);
    // When fewer than four values lie between the lowest allowed option and the right value, the
    // right value's place is drawn only from places that keep the first option at or above the
    // lowest. With right 2 and no zero, place is 0 or 1, giving 2 to 5 or 1 to 4.
    if (rightValue <= 0)
        place = 0;
    else if (rightValue - lowest < 3)
        place = RandomSource::pickIndex(rightValue - lowest + 1);
    QVector<int> options;
    for (int k = 0; k < 4; ++k)
        options << rightValue - place + k;
    return options;
}

QString HolisticRules::passage()
{
    QFile file(QStringLiteral(":/texts/holistic"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // simplified() collapses line breaks and runs of whitespace to single spaces, and those spaces
    // are then removed too. A resource that cannot be opened gives an empty passage.
    return QString::fromUtf8(file.readAll()).simplified().remove(QLatin1Char(' '));
}

QString HolisticRules::randomTextGroup(const QString &passage, int length)
{
    if (passage.size() <= length)
        return passage;
    return passage.mid(RandomSource::pickIndex(passage.size() - length + 1), length);
}

bool HolisticRules::collides(const QRectF &a, const QRectF &b)
{
    // The comparisons are inclusive, so two boxes that share only an edge or a corner still
    // collide.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

HolisticRules::Placement HolisticRules::placeRandomRect(const QRectF &stage, QList<QRectF> &placed, double width,
                                                        double height, const std::function<bool()> &beforeTry)
{
    Placement result;
    // The offsets count from the stage's left and top edges. With a stage of 200 and a box of 20,
    // the range is 180 starting from -100.
    const int xRange = int(std::trunc(stage.width() - width));
    const int yRange = int(std::trunc(stage.height() - height));
    if (xRange < 1 || yRange < 1)
        return result;
    Clock *clock = Clock::current();
    const qint64 begin = clock->monotonicMsecs();
    // The try limit bounds the search even when the clock does not advance. The time limit bounds
    // it when each try is slow.
    for (int tries = 0; tries < placementTryLimit && clock->monotonicMsecs() - begin < placementTimeLimit; ++tries) {
        if (beforeTry && !beforeTry()) {
            result.stopped = true;
            return result;
        }
        const double x = RandomSource::pickIndex(xRange) - stage.width() / 2;
        const double y = RandomSource::pickIndex(yRange) - stage.height() / 2;
        const QRectF candidate(x, y, width, height);
        bool free = true;
        for (const QRectF &other : qAsConst(placed)) {
            if (collides(candidate, other)) {
                free = false;
                break;
            }
        }
        if (free) {
            placed.append(candidate);
            result.rect = candidate;
            return result;
        }
    }
    return result;
}
