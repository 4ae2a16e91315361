#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wz3::sim {

// One point of a dungeon: what stands there decides the fight.
struct BattlePointRule {
    std::string id;
    std::string type;       // "ENEMY", "EVENT", "TASK", "BLOCK"
    std::string enemyKind;  // for enemies: "NORMAL", "ELITE", "RARE", "BOSS"
    bool Boss() const { return enemyKind == "BOSS"; }
};

struct BattleRule {
    std::string id;
    std::string mapId;  // the battle's "content"
    int32_t level = 1;
    int32_t stamina = 5;
    std::vector<BattlePointRule> points;
    // What turning the cards after a clearance gives: item id and amount.
    std::vector<std::pair<std::string, int32_t>> cards;
};

struct TaskRule {
    std::string id;
    std::string eventType;
    // The task's "content" as the game data has it: the dungeon to clear
    // (battle id -> 1), the hero to recruit, or the counter and its target.
    Json::Value content;
    int64_t silver = 0;
    std::string itemId;
    // The first member name of "content" (the dungeon of a dungeon task).
    std::string FirstKey() const;
    bool DungeonTask() const { return eventType == "3" || eventType == "30"; }
};

// A row of "fight.Enemy": the monsters of the evening siege are found by name.
struct EnemyRule {
    std::string id;
    std::string name;
    int32_t level = 1;
    int64_t hp = 1;
};

// A row of "guard.GuardConf": a single-lane stage and how many waves it has.
struct GuardRule {
    std::string id;
    std::string name;
    int32_t waves = 1;
};

// A row of "hero.BaseHero": the model the lineups show and the profession
// that decides what a hero beats.
struct HeroRule {
    std::string id;
    std::string name;
    std::string model;
    std::string profession;
};

// A row of "pack.ItemConfig": what the bag needs to know of an item.
struct ItemRule {
    std::string type = "ITEM";
    std::string name;
    int64_t price = 0;
    bool sellable = true;
};

// The parts of the game data the world plays by: dungeons and their points,
// tasks, levels, item kinds and the pause per battle action. Made from the
// same generated data set the client loads, so ids and names agree.
class GameRules {
  public:
    // The data set of gamedata-gen at `scale` with its default seed.
    static GameRules Generated(double scale);
    static GameRules FromJson(const std::string& json);

    const BattleRule* Battle(const std::string& id) const;
    const TaskRule* Task(const std::string& id) const;
    // Task ids of one kind ('M', 'B', 'E' ...) in their order.
    const std::vector<std::string>& TasksOfKind(char kind) const;
    // Experience that fills `level` (0 past the last level).
    int64_t LevelExp(int32_t level) const;
    // Experience that gives a mount of `level` its next star (0 past the last level).
    int64_t MountLevelExp(int32_t level) const;
    std::string ItemType(const std::string& itemId) const;
    // The item's row; null for an id the data does not hold.
    const ItemRule* Item(const std::string& itemId) const;
    // The silver the strengthening of equipment `baseId` to `targetLevel`
    // costs, as the client reckons it; -1 for equipment without a row.
    int64_t EnhanceCost(const std::string& baseId, int32_t targetLevel) const;
    int32_t MaxEnhance(const std::string& baseId) const;
    // The treasure rows' ids, in table order.
    const std::vector<std::string>& TreasureIds() const { return treasureIds_; }
    int32_t ActionTimeMs() const { return actionTimeMs_; }
    // The first enemy row of that name; null when none has it.
    const EnemyRule* EnemyNamed(const std::string& name) const;
    const std::vector<std::string>& BuffIds() const { return buffIds_; }
    // The single-lane stages in table order; null for an id none has.
    const std::vector<GuardRule>& Guards() const { return guards_; }
    const GuardRule* Guard(const std::string& id) const;
    // Every "hero.BaseHero" row, in table order; null for an id none has.
    const std::vector<HeroRule>& Heroes() const { return heroes_; }
    const HeroRule* Hero(const std::string& id) const;
    // Every "fight.Enemy" row, in table order.
    const std::vector<EnemyRule>& Enemies() const { return enemies_; }
    const std::string& FirstBattle() const { return firstBattle_; }
    // The world conquest's points ("bushido.BushidoPointConfig" ids), in table order.
    const std::vector<std::string>& ConquestPoints() const { return conquestPoints_; }
    // The corps cage's beasts ("corps.BossLimit"): name by model id, empty
    // for a model the game does not have.
    std::string CorpsBeastName(const std::string& modelId) const;

  private:
    std::map<std::string, std::string> corpsBeasts_;
    std::map<std::string, BattleRule> battles_;
    std::map<std::string, TaskRule> tasks_;
    std::map<char, std::vector<std::string>> taskOrder_;
    std::vector<int64_t> levelExp_;  // index level - 1
    std::map<std::string, ItemRule> items_;
    struct EquipRule {
        double enhanceFactor = 0;
        int32_t maxEnhance = 0;
    };
    std::map<std::string, EquipRule> equips_;
    std::vector<int64_t> enhanceCosts_;  // index target level - 1
    std::vector<std::string> treasureIds_;
    std::vector<int64_t> mountExp_;  // index level - 1
    std::vector<std::string> buffIds_;
    std::map<std::string, EnemyRule> enemiesByName_;
    std::vector<EnemyRule> enemies_;
    std::vector<GuardRule> guards_;
    std::vector<HeroRule> heroes_;
    std::string firstBattle_;
    std::vector<std::string> conquestPoints_;
    int32_t actionTimeMs_ = 800;
};

}  // namespace wz3::sim
