/*
 * Builds GameRules from a JSON object of configuration tables, each an array of row objects, and
 * answers lookups on the result. FromJson reads the tables in dependency order: enemy kinds before
 * battle points, and points before the battles that list them. A missing or non-array table counts
 * as empty, and text that is not a JSON object gives empty rules. Lookups of unknown ids return
 * nullptr, 0, -1 or empty text, never an error.
 */
#include "world/GameRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Integers come back as decimal text, so an id of 12 and an id of "12" match. Any other type gives
// empty text.
std::string Text(const Json::Value& row, const char* member) {
    const Json::Value& v = row[member];
    if (v.isString()) return v.asString();
    if (v.isIntegral()) return std::to_string(v.asInt64());
    return {};
}

int64_t Number(const Json::Value& row, const char* member) {
    const Json::Value& v = row[member];
    // atoll reads a leading number: "42abc" gives 42 and "abc" gives 0.
    if (v.isString()) return std::atoll(v.asCString());
    return AsInt64(v);
}

const Json::Value& Table(const Json::Value& data, const char* name) {
    // A static empty array lets the loops below run over a missing table without a special case.
    static const Json::Value kEmpty(Json::arrayValue);
    const Json::Value& table = data[name];
    return table.isArray() ? table : kEmpty;
}

}  // namespace

std::string TaskRule::FirstKey() const {
    if (!content.isObject() || content.empty()) return {};
    // The first member in jsoncpp's sorted key order, not the order in the source text.
    return content.getMemberNames().front();
}

GameRules GameRules::Generated(double scale) {
    datagen::GameDataOptions options;
    options.scale = scale;
    return FromJson(datagen::GenerateGameDataJson(options));
}

GameRules GameRules::FromJson(const std::string& json) {
    GameRules rules;
    const Json::Value data = ParseJson(json);
    if (!data.isObject()) return rules;

    std::map<std::string, std::string> enemyKinds;
    for (const Json::Value& row : Table(data, "battle.BattleEnemyConfig"))
        enemyKinds[Text(row, "id")] = Text(row, "type");
    std::map<std::string, BattlePointRule> points;
    for (const Json::Value& row : Table(data, "battle.BattlePointConfig")) {
        BattlePointRule point{Text(row, "id"), Text(row, "type"), {}};
        // Only ENEMY points take a kind. An unknown enemy id gets an empty kind, because
        // operator[] inserts an empty entry.
        if (point.type == "ENEMY") point.enemyKind = enemyKinds[Text(row, "enemy")];
        points[point.id] = point;
    }
    for (const Json::Value& row : Table(data, "battle.BattleInfoConfig")) {
        BattleRule battle;
        battle.id = Text(row, "id");
        battle.mapId = Text(row, "content");
        // Level and stamina are clamped to at least 1, so a missing value reads as 1.
        battle.level = int32_t(std::max<int64_t>(1, Number(row, "level")));
        battle.stamina = int32_t(std::max<int64_t>(1, Number(row, "stamina")));
        for (const Json::Value& id : row["points"]) {
            // Point ids the point table lacks are skipped silently.
            auto found = points.find(id.asString());
            if (found != points.end()) battle.points.push_back(found->second);
        }
        for (const Json::Value& card : row["singleBattles"])
            battle.cards.emplace_back(Text(card, "code"), int32_t(Number(card, "amount")));
        // The first battle is the first row in table order, not the smallest id, since `battles_`
        // is a sorted map.
        if (rules.firstBattle_.empty()) rules.firstBattle_ = battle.id;
        rules.battles_[battle.id] = std::move(battle);
    }
    for (const Json::Value& row : Table(data, "task.TaskConfig")) {
        TaskRule task;
        task.id = Text(row, "id");
        if (task.id.empty()) continue;
        task.eventType = Text(row, "eventType");
        task.content = row["content"];
        for (const Json::Value& reward : row["reward"]) {
            // CURRENCY amounts add up across rewards, but for ITEM rewards only the last code is
            // kept.
            if (Text(reward, "type") == "CURRENCY") task.silver += Number(reward, "amount");
            if (Text(reward, "type") == "ITEM") task.itemId = Text(reward, "code");
        }
        // Tasks are grouped by the first character of their id. The sort below is by text, so
        // "A10" comes before "A2".
        rules.taskOrder_[task.id[0]].push_back(task.id);
        rules.tasks_[task.id] = std::move(task);
    }
    for (auto& [kind, ids] : rules.taskOrder_) std::sort(ids.begin(), ids.end());
    for (const Json::Value& row : Table(data, "player.LevelConfig"))
        rules.levelExp_.push_back(Number(row, "exp"));
    for (const Json::Value& row : Table(data, "pack.ItemConfig")) {
        ItemRule item{Text(row, "type"), Text(row, "name"), Number(row, "price"),
                      !row["sellable"].isBool() || row["sellable"].asBool()};
        rules.items_[Text(row, "id")] = std::move(item);
    }
    for (const Json::Value& row : Table(data, "equip.EquipConfig")) {
        rules.equips_[Text(row, "id")] =
            EquipRule{std::atof(Text(row, "enhanceCostFactor").c_str()),
                      int32_t(Number(row, "maxEnhance"))};
    }
    for (const Json::Value& row : Table(data, "treasure.BaseTreasure"))
        rules.treasureIds_.push_back(Text(row, "id"));
    for (const Json::Value& row : Table(data, "riding.RidingLevelConfig"))
        rules.mountExp_.push_back(Number(row, "exp"));
    for (const Json::Value& row : Table(data, "corps.BossLimit"))
        rules.corpsBeasts_[Text(row, "modelId")] = Text(row, "name");
    for (const Json::Value& row : Table(data, "fight.Enemy")) {
        EnemyRule enemy{Text(row, "id"), Text(row, "name"),
                        int32_t(std::max<int64_t>(1, Number(row, "level"))),
                        std::max<int64_t>(1, Number(row, "hp"))};
        // emplace keeps the first enemy of each name for EnemyNamed, while `enemies_` keeps every
        // row.
        rules.enemiesByName_.emplace(enemy.name, enemy);
        rules.enemies_.push_back(enemy);
    }
    for (const Json::Value& row : Table(data, "hero.BaseHero")) {
        rules.heroes_.push_back(HeroRule{Text(row, "id"), Text(row, "name"), Text(row, "model"),
                                         Text(row, "profession")});
    }
    for (const Json::Value& row : Table(data, "guard.GuardConf")) {
        rules.guards_.push_back(GuardRule{Text(row, "id"), Text(row, "guardName"),
                                          int32_t(std::max<int64_t>(1, Number(row, "waves")))});
    }
    for (const Json::Value& row : Table(data, "bushido.BushidoPointConfig"))
        rules.conquestPoints_.push_back(Text(row, "id"));
    for (const Json::Value& row : Table(data, "fight.BuffEffect"))
        rules.buffIds_.push_back(Text(row, "id"));
    for (const Json::Value& row : Table(data, "common.ConfigValue")) {
        if (Text(row, "id") == datagen::known::kActionTimeValue)
            rules.actionTimeMs_ = int32_t(Number(row, "content"));
        if (Text(row, "id") == datagen::known::kEnhanceCostsValue) {
            // The content of this row is itself JSON text holding a list of costs, one per target
            // level.
            for (const Json::Value& cost : ParseJson(Text(row, "content")))
                rules.enhanceCosts_.push_back(AsInt64(cost));
        }
    }
    return rules;
}

const BattleRule* GameRules::Battle(const std::string& id) const {
    auto found = battles_.find(id);
    return found == battles_.end() ? nullptr : &found->second;
}

const TaskRule* GameRules::Task(const std::string& id) const {
    auto found = tasks_.find(id);
    return found == tasks_.end() ? nullptr : &found->second;
}

const std::vector<std::string>& GameRules::TasksOfKind(char kind) const {
    // A static empty list stands for a kind with no tasks, so callers can hold the returned
    // reference safely.
    static const std::vector<std::string> kNone;
    auto found = taskOrder_.find(kind);
    return found == taskOrder_.end() ? kNone : found->second;
}

namespace {

int64_t ByLevel(const std::vector<int64_t>& table, int32_t level) {
    // With a table {100, 250}, level 1 gives 100, level 2 gives 250, and levels 0 or 3 give 0.
    if (level < 1 || size_t(level) > table.size()) return 0;
    return table[size_t(level) - 1];
}

}  // namespace

int64_t GameRules::LevelExp(int32_t level) const {
    return ByLevel(levelExp_, level);
}

int64_t GameRules::MountLevelExp(int32_t level) const {
    return ByLevel(mountExp_, level);
}

std::string GameRules::ItemType(const std::string& itemId) const {
    const ItemRule* item = Item(itemId);
    // An unknown item id counts as type "ITEM".
    return item ? item->type : std::string("ITEM");
}

const ItemRule* GameRules::Item(const std::string& itemId) const {
    auto found = items_.find(itemId);
    return found == items_.end() ? nullptr : &found->second;
}

int64_t GameRules::EnhanceCost(const std::string& baseId, int32_t targetLevel) const {
    auto found = equips_.find(baseId);
    // -1 marks an unknown equipment id, which keeps it apart from a real cost of 0.
    if (found == equips_.end()) return -1;
    const int64_t step = targetLevel >= 1 && size_t(targetLevel) <= enhanceCosts_.size()
                             ? enhanceCosts_[size_t(targetLevel) - 1]
                             : 0;
    // The step for target level n is `enhanceCosts_[n-1]`, or 0 when n is out of range. A factor
    // of 1.5 and a step of 101 give ceil(151.5) = 152.
    return int64_t(std::ceil(found->second.enhanceFactor * double(step)));
}

int32_t GameRules::MaxEnhance(const std::string& baseId) const {
    auto found = equips_.find(baseId);
    return found == equips_.end() ? 0 : found->second.maxEnhance;
}

std::string GameRules::CorpsBeastName(const std::string& modelId) const {
    auto found = corpsBeasts_.find(modelId);
    // An unknown model gives an empty name.
    return found == corpsBeasts_.end() ? std::string() : found->second;
}

const HeroRule* GameRules::Hero(const std::string& id) const {
    // A linear scan in table order, so the first hero with a duplicate id wins. Guard below scans
    // the same way.
    for (const HeroRule& hero : heroes_) {
        if (hero.id == id) return &hero;
    }
    return nullptr;
}

const GuardRule* GameRules::Guard(const std::string& id) const {
    for (const GuardRule& guard : guards_) {
        if (guard.id == id) return &guard;
    }
    return nullptr;
}

const EnemyRule* GameRules::EnemyNamed(const std::string& name) const {
    auto found = enemiesByName_.find(name);
    return found == enemiesByName_.end() ? nullptr : &found->second;
}

}  // namespace wz3::sim
