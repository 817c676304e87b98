#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// One question of the digit-counting drill ("3、寻找同数"): 25 cells of five
// random digits, a two-digit target written into them 5 to 20 times, how
// often it occurs in all, and the four answers offered.
class DigitCountQuestion
{
public:
    static constexpr int cellCount = 25;
    static constexpr int digitsPerCell = 5;
    static constexpr int optionCount = 4;

    // Draws a question from RandomSource: the target (one of targets()), the
    // 125 digits, the number of insertions (5 + pick of 16) and the place of
    // each, then the place of the right answer among the options.
    static DigitCountQuestion draw();

    // The 81 numbers 10 … 98 whose two digits differ, first digit outermost.
    static QStringList targets();
    // Occurrences of target inside the cells, each cell counted alone, so an
    // occurrence never spans two cells.
    static int countIn(const QStringList &cells, const QString &target);
    // Four consecutive counts in ascending order with the right one at
    // rightPlace (0 … 3).
    static QList<int> optionsFor(int rightCount, int rightPlace);
    // "第5题：“37”出现的次数？" for the fifth question about 37.
    static QString questionText(int number, const QString &target);
    // The cell's digits with every occurrence of target shown red (rich text).
    static QString highlighted(const QString &cell, const QString &target);

    // The drill area's grey the answer row stands on.
    static QColor background();

    QString target;
    QStringList cells;
    // How many times the target was written in; the right count is at least this.
    int inserted = 0;
    int rightCount = 0;
    QList<int> options;
};
