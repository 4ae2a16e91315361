#pragma once

#include <cstdint>

namespace wz3 {

// The exclusive activity an account takes part in (`currentActivity`), which
// is also its position in the evening's activity chain. Values above 9 occur
// only while the chain is being walked.
enum class ActivityKind : int32_t {
    Idle = -1,
    WorldBoss = 0,
    PalaceContest = 1,
    CorpsCityWar = 2,
    BridalChamber = 3,
    BrideRaid = 4,
    UnrivalledCampaign = 5,
    GeneralStar = 6,
    DemonInvasion = 7,
    SingleLane = 8,
    Dungeon = 9,
};

constexpr int32_t kIdle = -1;
constexpr int32_t kChainPositions = 10;  // positions 0..9

// "空闲", "南蛮入侵" ... "副本"; "未知" for any other value.
const char* ActivityDisplayName(int32_t activity);
// The game module whose queued requests are dropped when the activity is left;
// -1 for values without one.
int32_t ActivityModule(int32_t activity);

}  // namespace wz3
