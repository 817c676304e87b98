#pragma once

#include <QList>
#include <QString>

// The rules of the digit-order drill (courses "1、点选数字" and "2、点选奇数"
// of the basic memory training): which five numbers the row shows, which
// one is clicked next, how the row is shuffled and what the messages say of
// the best results.
class DigitOrderGrid
{
public:
    enum Course { AllNumbers = 0, OddNumbers = 1 };

    static constexpr int rows = 1;
    static constexpr int cols = 5;

    // The row's numbers in ascending order while `expected` is the number to
    // click. Course 0 shows expected … expected + 4. Course 1 shows 1 … 5 at
    // the start and afterwards expected − 1 … expected + 3, so the odd
    // number to click stands between even neighbours.
    static QList<int> numbers(int course, int expected);
    // The number to click after a right click on `expected`: the next one
    // (course 0) or the next odd one (course 1).
    static int next(int course, int expected);
    // The row in the order it is laid out: as many swaps as there are cells,
    // each of two places drawn from RandomSource.
    static QList<int> shuffled(QList<int> numbers);
    // The result part of the drill's messages: "本次训练最好成绩是数字“runBest”。",
    // preceded by the best recorded result when there is one.
    static QString resultText(int historyBest, int runBest);
};
