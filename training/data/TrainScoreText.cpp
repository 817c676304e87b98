#include "TrainScoreText.h"

#include <QStringList>

namespace {

int percentPart(const QStringList &parts, int index)
{
    if (index >= parts.size())
        return 0;
    const QString part = parts.at(index);
    if (!part.endsWith(QLatin1Char('%')))
        return 0;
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
    const QStringList parts = score.split(QStringLiteral(" | "), Qt::KeepEmptyParts);
    return (percentPart(parts, 0) + percentPart(parts, 1)) / 2;
}

int TrainScoreText::plainNumber(const QString &score)
{
    bool ok = false;
    const int value = score.toInt(&ok, 10);
    return ok ? value : 0;
}
