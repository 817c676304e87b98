/*
 * Derives each reading-speed level's figures from its number and builds one SpeedLevelTable record
 * per level into AppConst::speedLevels. Every rule clamps its level first, so the step tables
 * below are indexed only in range. initSpeedLevels() must run before speedLevelRecord() returns
 * anything but null.
 */
#include "SpeedLevels.h"

#include "AppConst.h"
#include "SpeedLevelTable.h"

#include <QtGlobal>

namespace {

int clampLevel(int level)
{
    // Levels below 1 read as 1 and levels above speedLevelCount as speedLevelCount.
    return qBound(1, level, speedLevelCount);
}

} // namespace

int eyeJumpTimeOfLevel(int level)
{
    level = clampLevel(level);
    if (level <= 5)
        return 300;
    if (level <= 10)
        return 250;
    if (level <= 20)
        return 200;
    if (level <= 30)
        return 150;
    return 100;
}

int charsPerLineOfLevel(int level)
{
    level = clampLevel(level);
    if (level == 1)
        return 2;
    if (level <= 40)
        return level;
    // Indexed by level - 41, so its seven entries cover levels 41 to 47; levels 48 and above take
    // 40 characters.
    static const int fromLevel41[] = {10, 12, 15, 20, 26, 32, 38};
    if (level <= 47)
        return fromLevel41[level - 41];
    return 40;
}

int lineCountOfLevel(int level)
{
    level = clampLevel(level);
    if (level <= 40)
        return 1;
    if (level <= 46)
        return 2;
    if (level <= 49)
        return 3;
    if (level <= 51)
        return 4;
    if (level <= 53)
        return 5;
    // Indexed by level - 54, so its ten entries cover levels 54 to 63.
    static const int fromLevel54[] = {6, 7, 8, 10, 13, 16, 19, 22, 29, 42};
    return fromLevel54[level - 54];
}

int speedOfLevel(int level)
{
    level = clampLevel(level);
    if (level <= 40)
        return 100 * level;
    // Up to level 40 the speed grows by 100 per level; these 23 entries, indexed by level - 41,
    // cover levels 41 to 63.
    static const int fromLevel41[] = {2400,  2800,  3500,  4400,  5600,  7000,   8700,   10600,
                                      12600, 15000, 17900, 21300, 25400, 30200,  36000,  42900,
                                      51100, 60900, 72500, 86400, 102800, 122500, 154700};
    return fromLevel41[level - 41];
}

int eyeStopTimeOfLevel(int level)
{
    // The largest product, 40 characters by 42 lines at level 63, gives 100,800,000, which fits in
    // 32 bits.
    const qint32 glance = qint32(charsPerLineOfLevel(level)) * lineCountOfLevel(level) * 60000;
    // Integer division truncates: level 1 gives 2 × 1 × 60000 / 100 - 300 = 900, level 40 gives 40
    // × 1 × 60000 / 4000 - 100 = 500.
    return glance / speedOfLevel(level) - eyeJumpTimeOfLevel(level);
}

void initSpeedLevels()
{
    // A second run would append a second set of records.
    if (!AppConst::speedLevels.isEmpty())
        return;
    // The records live as long as the process. Made on the first call, this
    // owner ends before the list it empties, after main() has returned.
    static const struct RecordsOwner {
        ~RecordsOwner()
        {
            qDeleteAll(AppConst::speedLevels);
            AppConst::speedLevels.clear();
        }
    } owner;
    // Records are appended in level order, so level n sits at index n - 1, which
    // speedLevelRecord() relies on.
    for (int level = 1; level <= speedLevelCount; ++level) {
        auto *record = new SpeedLevelTable;
        record->setLevel(level);
        record->setEyeJumpTime(eyeJumpTimeOfLevel(level));
        record->setCharsPerLine(charsPerLineOfLevel(level));
        record->setLineCount(lineCountOfLevel(level));
        record->setSpeed(speedOfLevel(level));
        record->setEyeStopTime(eyeStopTimeOfLevel(level));
        AppConst::speedLevels.append(record);
    }
}

SpeedLevelTable *speedLevelRecord(int level)
{
    if (AppConst::speedLevels.isEmpty())
        return nullptr;
    // Clamps to the list's own size rather than to speedLevelCount, so the index stays valid for
    // whatever the list holds.
    return AppConst::speedLevels.at(qBound(1, level, int(AppConst::speedLevels.size())) - 1);
}
