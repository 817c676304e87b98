#include "TrainScoreText.h"

#include <QStringRef>

namespace {

// A whole number followed by "%", or 0.
int percentPart(const QStringRef &part)
{
    if (!part.endsWith(QLatin1Char('%')))
        return 0;
    // Plain digits, as the level test writes them, read without the
    // locale-aware reading below.
    const int digits = part.size() - 1;
    if (digits > 0 && digits <= 9) {
        int value = 0;
        int i = 0;
        for (; i < digits; ++i) {
            const ushort c = part.at(i).unicode();
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
        }
        if (i == digits)
            return value;
    }
    bool ok = false;
    const int value = part.left(part.size() - 1).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QString TrainScoreText::minutes(int minutes)
{
    return QString::number(minutes) + QStringLiteral("分钟");
}

QString TrainScoreText::gridSize(int side)
{
    return QString::number(side) + QChar(0x00D7) + QString::number(side);
}

QString TrainScoreText::notPassed()
{
    return QStringLiteral("未通过");
}

QString TrainScoreText::levelTest(int articlePercent, int blinkPercent)
{
    return percent(articlePercent) + QStringLiteral(" | ") + percent(blinkPercent);
}

QString TrainScoreText::percent(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

QString TrainScoreText::fullWidthPercent(int percent)
{
    return QString::number(percent) + QChar(0xFF05);
}

QString TrainScoreText::number(int number)
{
    return QString::number(number);
}

int TrainScoreText::percentOf(int right, int total)
{
    return total > 0 ? right * 100 / total : 0;
}

int TrainScoreText::levelTestValue(const QString &score)
{
    // The first two parts between " | ", anything after a second one left
    // out; read in place, since the training-data text reads every level
    // test the user ever took.
    const QLatin1String separator(" | ");
    const int first = score.indexOf(separator);
    if (first < 0)
        return percentPart(score.midRef(0)) / 2;
    const int start = first + separator.size();
    const int second = score.indexOf(separator, start);
    const QStringRef secondPart = second < 0 ? score.midRef(start) : score.midRef(start, second - start);
    return (percentPart(score.leftRef(first)) + percentPart(secondPart)) / 2;
}

int TrainScoreText::plainNumber(const QString &score)
{
    bool ok = false;
    const int value = score.toInt(&ok, 10);
    return ok ? value : 0;
}
