#include "activities/dungeon/DungeonCalendar.h"

#include "activities/common/TextFormat.h"
#include "gamedata/ConfigNumbers.h"
#include "gamedata/GameConfig.h"
#include "session/SettingValue.h"

namespace wz3 {

namespace {

struct MinuteRange {
    int from;
    int to;  // inclusive
};

constexpr int At(int hour, int minute) {
    return hour * 60 + minute;
}

constexpr MinuteRange kBlocked[] = {
    {At(13, 30), At(13, 59)}, {At(14, 0), At(14, 30)}, {At(15, 30), At(15, 59)},
    {At(16, 0), At(16, 30)},  {At(19, 0), At(19, 50)}, {At(20, 30), At(20, 59)},
    {At(21, 0), At(21, 59)},  {At(22, 0), At(22, 10)},
};

}  // namespace

bool DungeonBlockedAt(int hour, int minute) {
    const int now = At(hour, minute);
    for (const MinuteRange& range : kBlocked) {
        if (now >= range.from && now <= range.to) return true;
    }
    return false;
}

std::string NewestDungeon(const GameConfig& config, int32_t level) {
    std::string newest;
    int32_t best = 0;
    for (const Json::Value& battle : config.CampaignList(level)) {
        const int32_t battleLevel = MemberInt(MemberOf(battle, "level"));
        if (!newest.empty() && battleLevel <= best) continue;
        const std::string id = IdOf(MemberOf(battle, "id"));
        if (id.empty()) continue;
        newest = id;
        best = battleLevel;
    }
    return newest;
}

int32_t BattleCooldownMs(const GameConfig& config, const Json::Value& reports, int32_t level,
                         int32_t vip) {
    return config.BattleWaitMs("BATTLE_SINGLE", "BATTLE:ACTION_TIME", reports, level, vip);
}

}  // namespace wz3
