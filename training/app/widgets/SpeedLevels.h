#pragma once

class SpeedLevelTable;

// The 63 reading-speed levels. Each rule takes a level from 1 to
// speedLevelCount; levels outside are read as the nearest one.
constexpr int speedLevelCount = 63;

int eyeJumpTimeOfLevel(int level);
int charsPerLineOfLevel(int level);
int lineCountOfLevel(int level);
int speedOfLevel(int level);
// One glance plus one jump take as long as reading the glance's characters
// at the level's speed, in whole milliseconds.
int eyeStopTimeOfLevel(int level);

// Appends one record per level to AppConst::speedLevels, once per process.
void initSpeedLevels();

// The record of a level, clamped to the table; null before initSpeedLevels().
SpeedLevelTable *speedLevelRecord(int level);
