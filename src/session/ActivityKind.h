#pragma once

#include <cstdint>
#include <string_view>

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

constexpr int32_t kChainPositions = 10;  // positions 0..9

// The next position of the chain; past the dungeon the chain ends.
constexpr ActivityKind Next(ActivityKind kind) {
    return ActivityKind(int32_t(kind) + 1);
}
constexpr bool InChain(ActivityKind kind) {
    return int32_t(kind) >= 0 && int32_t(kind) < kChainPositions;
}

// "空闲", "南蛮入侵" ... "副本"; "未知" for any other value.
const char* ActivityDisplayName(int32_t value);
inline const char* ActivityDisplayName(ActivityKind kind) {
    return ActivityDisplayName(int32_t(kind));
}
// The game module whose queued requests are dropped when the activity is
// left; -1 for values without one.
int32_t ActivityModule(ActivityKind kind);
// What leaving the activity sends besides the usual map moves ("35_8" for the
// single lane); null when nothing.
const char* ActivityLeaveRequest(ActivityKind kind);

// Who owns what the chain does at a position (Owners.h): the group of the
// event enters it once its window is open and has its own leave step; Idle's
// owner puts the default formation back when the session falls idle. The
// window check is the calendar's, position 9's the dungeon group's. Empty
// outside the chain.
std::string_view EventOwner(ActivityKind kind);
std::string_view WindowCheckOwner(ActivityKind kind);

}  // namespace wz3
