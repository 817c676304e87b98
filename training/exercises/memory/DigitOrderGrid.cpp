/*
 * Stateless rules of the number-clicking drill: the row's numbers, the next number to click, the
 * shuffled layout and the result message. The window calls them again for each new row.
 */
#include "DigitOrderGrid.h"

#include "RandomSource.h"

QList<int> DigitOrderGrid::numbers(int course, int expected)
{
    int first = expected;
    // Example for course 1: expected 7 gives first 6, so the row is 6 … 10.
    if (course == OddNumbers)
        first = expected == 1 ? 1 : expected - 1;
    QList<int> row;
    for (int i = 0; i < rows * cols; ++i)
        row.append(first + i);
    return row;
}

int DigitOrderGrid::next(int course, int expected)
{
    return expected + (course == OddNumbers ? 2 : 1);
}

QList<int> DigitOrderGrid::shuffled(QList<int> numbers)
{
    const int count = numbers.size();
    for (int i = 0; i < count; ++i) {
        const int a = RandomSource::pickIndex(count);
        const int b = RandomSource::pickIndex(count);
        numbers.swapItemsAt(a, b);
    }
    return numbers;
}

QString DigitOrderGrid::resultText(int historyBest, int runBest)
{
    QString text = QStringLiteral("本次训练最好成绩是数字“%1”。").arg(runBest);
    if (historyBest > 0)
        text.prepend(QStringLiteral("您的历史最好成绩是数字“%1”，").arg(historyBest));
    return text;
}
