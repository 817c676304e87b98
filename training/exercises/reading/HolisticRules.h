#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QVector>

#include <functional>

// The rules of the holistic-perception drill apart from any window: the
// stage, how many items a turn flashes, how course 1 shares them among the
// three shapes, the four options of a question, the difficulty options and
// where a box may stand on the stage. Random numbers come from RandomSource.
class HolisticRules
{
public:
    // Edge of a shape's box in scene units.
    static constexpr int shapeSize = 20;
    // How long one placement may search, in ms of the installed clock, and
    // how many tries it may make at most: the clock of a test does not move
    // while it searches.
    static constexpr int placementTimeLimit = 200;
    static constexpr int placementTryLimit = 2000;

    // The side of the square stage in a view of that height: two thirds.
    static int stageSide(int viewHeight);
    // The stage of that side, centred on the scene origin.
    static QRectF stageRect(int side);

    // The level a start uses: at least 4.
    static int startCountLevel(int countLevel);
    // The count level for the trainee's level with difficulty option
    // 0 (I), 1 (II) or 2 (III) ticked, or none (-1): halved, a quarter, a
    // sixth, or the level itself.
    static int countLevel(int userLevel, int tickedOption);
    // Items of one turn: between countLevel/2 and countLevel.
    static int itemCount(int countLevel);
    // Course 1: the three counts that add up to n, before they are dealt
    // to the shape kinds at random.
    static QVector<int> shapeSplit(int n);

    // The four consecutive options of a question whose right answer is
    // rightValue, the right one at a random place. The lowest option is
    // never below 0 with zeroAllowed (course 1), else never below 1; a
    // right value of 0 gets 0 to 3 in every course.
    static QVector<int> answerOptions(int rightValue, bool zeroAllowed);

    // The passage of the character course: 231 Chinese characters without
    // punctuation.
    static QString passage();
    // length characters of the passage from a random start.
    static QString randomTextGroup(const QString &passage, int length);

    // Boxes that overlap or only touch (edges and corners count).
    static bool collides(const QRectF &a, const QRectF &b);

    struct Placement
    {
        // Empty when no free place was found.
        QRectF rect;
        // beforeTry said no: the search was abandoned.
        bool stopped = false;
    };
    // Looks for a free place for a box of width x height on the stage that
    // collides with none of placed, and appends the place found. Gives up
    // at once when the stage is not larger than the box, and after the time
    // or try limit. beforeTry runs before each try (it keeps the window
    // responsive) and stops the search when it returns false.
    static Placement placeRandomRect(const QRectF &stage, QList<QRectF> &placed, double width, double height,
                                     const std::function<bool()> &beforeTry);
};
