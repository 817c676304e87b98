/*
 * Holds the six reading parameters of one speed level with plain accessors. It also turns level,
 * line count and characters per line into a Chinese description of one glance. The setters check
 * nothing; description() relies on m_level to choose its wording.
 */
#include "SpeedLevelTable.h"

SpeedLevelTable::SpeedLevelTable(QObject *parent)
    : QObject(parent)
{
}

int SpeedLevelTable::level() const
{
    return m_level;
}

void SpeedLevelTable::setLevel(int level)
{
    m_level = level;
}

int SpeedLevelTable::eyeStopTime() const
{
    return m_eyeStopTime;
}

void SpeedLevelTable::setEyeStopTime(int eyeStopTime)
{
    m_eyeStopTime = eyeStopTime;
}

int SpeedLevelTable::eyeJumpTime() const
{
    return m_eyeJumpTime;
}

void SpeedLevelTable::setEyeJumpTime(int eyeJumpTime)
{
    m_eyeJumpTime = eyeJumpTime;
}

int SpeedLevelTable::lineCount() const
{
    return m_lineCount;
}

void SpeedLevelTable::setLineCount(int lineCount)
{
    m_lineCount = lineCount;
}

int SpeedLevelTable::charsPerLine() const
{
    return m_charsPerLine;
}

void SpeedLevelTable::setCharsPerLine(int charsPerLine)
{
    m_charsPerLine = charsPerLine;
}

int SpeedLevelTable::speed() const
{
    return m_speed;
}

void SpeedLevelTable::setSpeed(int speed)
{
    m_speed = speed;
}

QString SpeedLevelTable::description() const
{
    const QString chars = QString::number(m_charsPerLine);
    // Levels up to 24 describe a single glance of characters: charsPerLine 5 gives "一眼看5个字". Zero
    // and negative levels land here too.
    if (m_level <= 24)
        return QStringLiteral("一眼看") + chars + QStringLiteral("个字");
    // Levels 64 and above have no description.
    if (m_level >= 64)
        return QString();
    // Levels 61 to 63 are the only ones whose text uses m_lineCount. For example, 12 lines of 20
    // characters gives "一目一页  每页12行  每行20个字".
    if (m_level >= 61)
        return QStringLiteral("一目一页  每页") + QString::number(m_lineCount) + QStringLiteral("行  每行") + chars
             + QStringLiteral("个字");

    // Up to level 60 the number of lines belongs to the band's fixed text.
    const char *lines;
    // Levels 25 to 60 fall into fixed bands. Level 45 gives "两", 50 gives "四", 58 gives "十三" and
    // 60 gives "十九". So level 45 with 10 characters reads "一目两行  每行10个字".
    if (m_level <= 40)
        lines = "一";
    else if (m_level <= 46)
        lines = "两";
    else if (m_level <= 49)
        lines = "三";
    else if (m_level <= 51)
        lines = "四";
    else if (m_level <= 53)
        lines = "五";
    else if (m_level == 54)
        lines = "六";
    else if (m_level == 55)
        lines = "七";
    else if (m_level == 56)
        lines = "八";
    else if (m_level == 57)
        lines = "十";
    else if (m_level == 58)
        lines = "十三";
    else if (m_level == 59)
        lines = "十六";
    else
        lines = "十九";
    return QStringLiteral("一目") + QString::fromUtf8(lines) + QStringLiteral("行  每行") + chars
         + QStringLiteral("个字");
}
