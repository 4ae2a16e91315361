/*
 * Maps each busy-state value to its display name, its game module, its extra leave request and the
 * owners of its chain steps, all from one table indexed by value plus one. Each accessor falls
 * back to the same answer for a value outside -1..9.
 */
#include "session/ActivityKind.h"

#include "session/ModuleHandlerTable.h"
#include "session/Owners.h"

namespace wz3 {

namespace {

struct KindRow {
    const char* display;
    int32_t module;
    const char* leaveRequest;
    std::string_view eventOwner;
    std::string_view checkOwner;
};

// Indexed by value + 1: the busy state's values with what leaving each does
// and who owns its steps in the chain. This is where the chain positions'
// owners are declared.
constexpr KindRow kKinds[] = {
    {"空闲", -1, nullptr, owner::kFormations, {}},
    {"南蛮入侵", module::kWorldBoss, nullptr, owner::kWorldBoss, owner::kDailyRoutine},
    {"皇城争霸", module::kPalaceContest, nullptr, owner::kPalaceAndCityWar, owner::kDailyRoutine},
    {"军团城战", module::kCorpsCityWar, nullptr, owner::kPalaceAndCityWar, owner::kDailyRoutine},
    {"大闹洞房", module::kBridalChamber, nullptr, owner::kBrideRaidAndBridalChamber,
     owner::kDailyRoutine},
    {"东吴抢亲", module::kBrideRaid, nullptr, owner::kBrideRaidAndBridalChamber,
     owner::kDailyRoutine},
    {"三国无双", module::kUnrivalledCampaign, nullptr, owner::kUnrivalledCampaign,
     owner::kDailyRoutine},
    {"将星", module::kGeneralStar, nullptr, owner::kPassTheGates, owner::kDailyRoutine},
    {"魔神入侵", module::kDemonInvasion, nullptr, owner::kDemonInvasion, owner::kDailyRoutine},
    {"一夫当关", module::kSingleLane, "35_8", owner::kSingleLane, owner::kDailyRoutine},
    {"副本", module::kDungeons, nullptr, owner::kDungeons, owner::kDungeons},
};

// Accepts -1 through 9 only. Example: SingleLane (8) reads row 9, with module kSingleLane and
// leave request "35_8"; 10, the value past the dungeon, gets null.
const KindRow* RowOf(int32_t value) {
    if (value < -1 || value >= kChainPositions) return nullptr;
    return &kKinds[value + 1];
}

}  // namespace

// Null rows give "未知", module -1, no leave request and empty owners; Idle's row also has an empty
// check owner.
const char* ActivityDisplayName(int32_t value) {
    const KindRow* row = RowOf(value);
    return row ? row->display : "未知";
}

int32_t ActivityModule(ActivityKind kind) {
    const KindRow* row = RowOf(int32_t(kind));
    return row ? row->module : -1;
}

const char* ActivityLeaveRequest(ActivityKind kind) {
    const KindRow* row = RowOf(int32_t(kind));
    return row ? row->leaveRequest : nullptr;
}

std::string_view EventOwner(ActivityKind kind) {
    const KindRow* row = RowOf(int32_t(kind));
    return row ? row->eventOwner : std::string_view();
}

// Every event's window check belongs to the daily routine group except the dungeon's, which its
// own group holds.
std::string_view WindowCheckOwner(ActivityKind kind) {
    const KindRow* row = RowOf(int32_t(kind));
    return row ? row->checkOwner : std::string_view();
}

}  // namespace wz3
