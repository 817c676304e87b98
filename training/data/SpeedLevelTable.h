#pragma once

#include <QObject>
#include <QString>

// The reading parameters of one speed level. The shell's table builder sets
// every field right after construction.
class SpeedLevelTable : public QObject
{
public:
    explicit SpeedLevelTable(QObject *parent = nullptr);

    int level() const;
    void setLevel(int level);
    int eyeStopTime() const;
    void setEyeStopTime(int eyeStopTime);
    int eyeJumpTime() const;
    void setEyeJumpTime(int eyeJumpTime);
    int lineCount() const;
    void setLineCount(int lineCount);
    int charsPerLine() const;
    void setCharsPerLine(int charsPerLine);
    int speed() const;
    void setSpeed(int speed);

    // The glance of the level in words, such as "一目两行  每行10个字".
    QString description() const;

private:
    int m_level = 0;
    int m_eyeStopTime = 0;
    int m_eyeJumpTime = 0;
    int m_lineCount = 0;
    int m_charsPerLine = 0;
    int m_speed = 0;
};
