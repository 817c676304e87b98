/*
 * Draws one digit-counting question and supplies the helpers that ask and mark it. draw() fills
 * 125 random digits and writes the target at two-digit places that never overlap and each stay
 * inside one cell. It then cuts the digits into cells and counts with countIn, so the right count
 * also includes any occurrences the random digits formed by chance. optionsFor then sets four
 * answers around that count.
 */
#include "DigitCountQuestion.h"

#include "RandomSource.h"

DigitCountQuestion DigitCountQuestion::draw()
{
    DigitCountQuestion question;
    const QStringList all = targets();
    question.target = all.at(RandomSource::pickIndex(all.size()));

    const int length = cellCount * digitsPerCell;
    QString digits;
    digits.reserve(length);
    for (int i = 0; i < length; ++i)
        digits.append(QChar(QLatin1Char('0').unicode() + RandomSource::pickIndex(10)));

    // The places a target may still start at: the first four of each cell.
    QList<int> candidates;
    // Offsets 0 … 3 of each cell give 100 places. At offset 4 the target's second digit would fall
    // into the next cell, where countIn would miss it.
    for (int k = 0; k < cellCount; ++k)
        for (int offset = 0; offset < digitsPerCell - 1; ++offset)
            candidates.append(k * digitsPerCell + offset);

    question.inserted = 5 + RandomSource::pickIndex(16);
    for (int n = 0; n < question.inserted && !candidates.isEmpty(); ++n) {
        const int idx = RandomSource::pickIndex(candidates.size());
        const int p = candidates.at(idx);
        digits.replace(p, 2, question.target);
        // Neither the place itself nor its neighbours inside the cell may
        // take a later target, which would overwrite half of this one.
        QList<int> dropped;
        // The list entries on either side of the chosen one are dropped. Each side is dropped only
        // when the chosen place is not already at the cell's edge on that side.
        if (idx > 0 && p % digitsPerCell != 0)
            dropped.append(candidates.at(idx - 1));
        dropped.append(p);
        if (idx + 1 < candidates.size() && p % digitsPerCell != digitsPerCell - 2)
            dropped.append(candidates.at(idx + 1));
        for (int value : qAsConst(dropped))
            candidates.removeOne(value);
    }

    for (int k = 0; k < cellCount; ++k)
        question.cells.append(digits.mid(k * digitsPerCell, digitsPerCell));
    question.rightCount = countIn(question.cells, question.target);
    question.options = optionsFor(question.rightCount, RandomSource::pickIndex(optionCount));
    return question;
}

QStringList DigitCountQuestion::targets()
{
    QStringList list;
    // 9 × 10 pairs less the 9 with equal digits leave 81. Two different digits can't overlap
    // themselves, so QString::count, which counts overlapping matches, finds just the visible
    // occurrences.
    for (int a = 1; a <= 9; ++a)
        for (int b = 0; b <= 9; ++b)
            if (a != b)
                list.append(QString::number(a * 10 + b));
    return list;
}

int DigitCountQuestion::countIn(const QStringList &cells, const QString &target)
{
    // An empty target would match at every position.
    if (target.isEmpty())
        return 0;
    int count = 0;
    for (const QString &cell : cells)
        count += cell.count(target);
    return count;
}

QList<int> DigitCountQuestion::optionsFor(int rightCount, int rightPlace)
{
    QList<int> options;
    // Example: rightCount 12 with rightPlace 1 gives 11, 12, 13, 14.
    for (int i = 0; i < optionCount; ++i)
        options.append(rightCount + (i - rightPlace));
    return options;
}

QString DigitCountQuestion::questionText(int number, const QString &target)
{
    return QStringLiteral("第%1题：“%2”出现的次数？").arg(number).arg(target);
}

QString DigitCountQuestion::highlighted(const QString &cell, const QString &target)
{
    QString text = cell;
    if (!target.isEmpty())
        text.replace(target, QStringLiteral("<font color=red>") + target + QStringLiteral("</font>"));
    return text;
}

QColor DigitCountQuestion::background()
{
    return QColor(0xC9, 0xC9, 0xC9);
}
