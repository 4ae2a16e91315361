// The lookups that combine several tables or rows: enhancement cost, the wait
// after a battle, dungeon map points, the dungeon list and the general-slaying
// room list.
#include <cmath>
#include <limits>

#include "gamedata/ConfigNumbers.h"
#include "gamedata/ConfigQueries.h"
#include "gamedata/GameConfig.h"
#include "protocol/Json.h"

namespace wz3 {

namespace {

// Returned whenever the break row's requirements are not met, no positive wait can be derived, or
// the derived wait does not fit in int32.
constexpr int32_t kDefaultBattleWaitMs = 20000;

// NaN becomes 0. Values at or beyond the int32 limits saturate, for example 3e9 becomes
// 2147483647. Anything in between is truncated toward zero, so -2.7 gives -2.
int32_t Clamp32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// Only a JSON true or the exact string "true" count. The number 1 and the string "1" do not.
bool IsTrue(const Json::Value& v) {
    return (v.isBool() && v.asBool()) || (v.isString() && v.asString() == "true");
}

// The number of actions in the rounds of one battle report.
int64_t ActionsOf(const Json::Value& report) {
    // String reports have every backslash removed before parsing, so escaped quotes inside them
    // become plain quotes. For example, rounds [{"actions":[a,b]},{"actions":[c]}] count 3. A
    // round whose "actions" is not an array adds nothing.
    Json::Value parsed;
    if (report.isString()) {
        std::string text = report.asString();
        std::erase(text, '\\');
        parsed = ParseJson(text);
    } else {
        parsed = report;
    }
    int64_t count = 0;
    const Json::Value& rounds = query::Member(parsed, "rounds");
    if (!rounds.isArray()) return 0;
    for (const Json::Value& round : rounds) {
        const Json::Value& actions = query::Member(round, "actions");
        if (actions.isArray()) count += actions.size();
    }
    return count;
}

// Strings are taken as they are. Other values go through IdText, so the number 7 becomes its JSON
// text.
std::string ValueText(const Json::Value& v) {
    return v.isString() ? v.asString() : query::IdText(v);
}

}  // namespace

// The factor comes from the equipment row and the per-level cost from the JSON array in
// ConfigValue "EQUIP:ENHANCE_COSTS", at index targetLevel-1. For example, factor 1.5 with costs
// [100,200,300] and level 2 gives ceil(1.5*200) = 300.
int32_t GameConfig::EnhanceCost(const ConfigId& equipBaseId, int32_t targetLevel) const {
    const auto data = Snapshot();
    const double factor = TextToReal(query::Text(data.get(), "equip.EquipConfig",
                                                 equipBaseId.Text(), "id", "enhanceCostFactor"));
    const Json::Value costs = ParseJson(
        query::Text(data.get(), "common.ConfigValue", "EQUIP:ENHANCE_COSTS", "id", "content"));
    int64_t cost = 0;
    // Level 0 or below, a level past the array, or content that is not an array all leave the cost
    // at 0, so the result is 0.
    if (costs.isArray() && targetLevel >= 1 && Json::ArrayIndex(targetLevel - 1) < costs.size())
        cost = AsInt(costs[Json::ArrayIndex(targetLevel - 1)]);
    return Clamp32(std::ceil(factor * double(cost)));
}

int32_t GameConfig::BattleWaitMs(const ConfigId& breakId, const ConfigId& configValueId,
                                 const Json::Value& reports, int32_t playerLevel,
                                 int32_t vipLevel) const {
    const auto data = Snapshot();
    // RowOrFirst means an unknown break id uses the table's first row, not no row.
    const Json::Value row =
        query::RowOrFirst(data.get(), "fight.BattleBreak", breakId.Text(), "id");
    if (playerLevel < MemberInt(query::Member(row, "level")) ||
        vipLevel < MemberInt(query::Member(row, "vip")))
        return kDefaultBattleWaitMs;
    const int32_t seconds = MemberInt(query::Member(row, "time"));
    if (seconds >= 1) {
        // Multiplying in int64 keeps large values from overflowing. Thirty seconds gives 30000 ms,
        // while 3,000,000 seconds exceeds int32 and falls back to the default.
        const int64_t ms = int64_t(seconds) * 1000;
        return ms > 0 && ms <= std::numeric_limits<int32_t>::max() ? int32_t(ms)
                                                                   : kDefaultBattleWaitMs;
    }
    // A row with no positive "time" only computes a wait when "real" is true.
    if (!IsTrue(query::Member(row, "real"))) return kDefaultBattleWaitMs;
    int64_t actions = 0;
    // An array of reports sums the actions of all of them. A single non-null report is counted on
    // its own, and null counts 0, which later gives the default.
    if (reports.isArray()) {
        for (const Json::Value& report : reports) actions += ActionsOf(report);
    } else if (!reports.isNull()) {
        actions = ActionsOf(reports);
    }
    const int64_t perAction = TextToInt(
        query::Text(data.get(), "common.ConfigValue", configValueId.Text(), "id", "content"));
    // For example, 500 ms per action times 12 actions gives 6000. Zero actions or a missing or
    // non-positive per-action value fall back to the default.
    const int64_t ms = perAction * actions;
    return ms > 0 && ms <= std::numeric_limits<int32_t>::max() ? int32_t(ms) : kDefaultBattleWaitMs;
}

void GameConfig::ClassifyMapPoints(const Json::Value& pointIds,
                                   std::vector<MATTLE_UCT>& out) const {
    if (!pointIds.isArray()) return;
    const auto data = Snapshot();
    for (const Json::Value& pointId : pointIds) {
        // The record starts as an unknown enemy carrying the requested id text. A point without an
        // exact row is kept with these values.
        MATTLE_UCT point{query::IdText(pointId), "ENEMY", "未知", 0};
        // Only the point's own row classifies it: another point's row would
        // put the wrong id into the record and send the fight elsewhere.
        const Json::Value row =
            query::ExactRow(data.get(), "battle.BattlePointConfig", point.id, "id");
        // ExactRow is taken as found only when the result has an "id" member.
        if (row.isMember("id")) {
            point.id = ValueText(row["id"]);
            point.type = ValueText(row["type"]);
            // An ENEMY point takes the type of its enemy from the enemy table. Only NORMAL, RARE,
            // ELITE and BOSS get a label, and any other resulting type keeps the unknown text.
            if (point.type == "ENEMY") {
                if (row.isMember("enemy"))
                    point.type = query::Text(data.get(), "battle.BattleEnemyConfig",
                                             ValueText(row["enemy"]), "id", "type");
                if (point.type == "NORMAL") point.text = "普通怪物";
                if (point.type == "RARE") point.text = "稀有怪物";
                if (point.type == "ELITE") point.text = "精英怪物";
                if (point.type == "BOSS") point.text = "BOSS";
            } else if (point.type == "TASK") {
                if (row.isMember("organName")) point.text = ValueText(row["organName"]);
            } else if (point.type == "EVENT") {
                // An EVENT point is labelled as a chest when its "movieEffect" is "baoxiang",
                // otherwise as a question mark.
                point.text = ValueText(row["movieEffect"]) == "baoxiang" ? "宝箱" : "问号";
            } else if (point.type == "BLOCK") {
                point.text = "障碍";
            }
        }
        out.push_back(std::move(point));
    }
}

// Lists every battle whose "level" is at or below `level`, in table order. The campaign name gets
// the hard suffix only when "hard" is the string "true", not a JSON true as IsTrue would accept.
Json::Value GameConfig::CampaignList(int32_t level) const {
    const auto data = Snapshot();
    Json::Value list(Json::arrayValue);
    const ConfigTable* battles = data ? data->Table("battle.BattleInfoConfig") : nullptr;
    if (!battles) return list;
    for (uint32_t r = 0; r < battles->RowCount(); ++r) {
        const Json::Value battle = battles->Row(r);
        if (MemberInt(battle["level"]) > level) continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = battle["id"];
        entry["campaignId"] = battle["campaignId"];
        entry["level"] = battle["level"];
        const Json::Value campaign = query::ExactRow(data.get(), "battle.CampaignConfig",
                                                     ValueText(battle["campaignId"]), "id");
        std::string name = ValueText(query::Member(campaign, "name"));
        const Json::Value& hard = query::Member(campaign, "hard");
        if (hard.isString() && hard.asString() == "true") name += "(困难)";
        entry["name"] = name;
        std::string rewards;
        // Reward names are the item names of each reward's "code", joined with commas. The loop
        // below trims all trailing commas, so empty names at the end vanish while empty names in
        // the middle leave doubled commas.
        for (const Json::Value& reward : battle["singleBattles"])
            rewards += query::Text(data.get(), "pack.ItemConfig",
                                   query::IdText(query::Member(reward, "code")), "id", "name") +
                       ",";
        while (!rewards.empty() && rewards.back() == ',') rewards.pop_back();
        entry["rewards"] = rewards;
        list.append(entry);
    }
    return list;
}

// Appends whole house rows that have type CHOP, have a first "recLevel" at or below `level`, and
// have a chop row with the same id. Nothing is appended when `progress` is not an object, and
// `out` is never cleared.
void GameConfig::TeamHouseList(int32_t level, const Json::Value& progress, Json::Value& out) const {
    const auto data = Snapshot();
    const ConfigTable* houses = data ? data->Table("team.Teamhouse") : nullptr;
    if (!houses || !progress.isObject()) return;
    for (uint32_t r = 0; r < houses->RowCount(); ++r) {
        const Json::Value house = houses->Row(r);
        if (ValueText(house["type"]) != "CHOP") continue;
        const Json::Value& levels = house["recLevel"];
        const Json::Value firstLevel =
            levels.isArray() && !levels.empty() ? levels[0] : Json::Value();
        if (MemberInt(firstLevel) > level) continue;
        const Json::Value chop =
            query::ExactRow(data.get(), "chop.ChopBattleConfig", ValueText(house["id"]), "id");
        if (chop.isNull()) continue;
        const std::string guard = ValueText(chop["guardId"]);
        // A guard absent from `progress` is skipped rather than treated as zero waves.
        if (!progress.isMember(guard)) continue;
        // With "guardWave" 3, progress {"g":3} includes the house, while 2 does not.
        if (MemberInt(progress[guard]) >= MemberInt(chop["guardWave"])) out.append(house);
    }
}

}  // namespace wz3
