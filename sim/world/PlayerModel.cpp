/*
 * Builds simulated players and turns them into the JSON of the "10_7" player data. MakePlayer
 * starts from MakeNewcomer, then uses a generator seeded from the seed and the id to draw exp,
 * wallet, souls, stamina, hero levels and treasures. Instance ids come from the player id: heroes
 * from id*100, items and treasures from id*kItemsPerPlayer, with NewId continuing from
 * id*1000+500. PlayerContent assembles the reply section by section from the fields, using
 * HeroContent, ItemJson, TreasureContent and TaskEntry, so that lineup, equipment and corps agree
 * with the model.
 */
#include "world/PlayerModel.h"

#include "world/GatesDay.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string_view>

#include "gamedata-gen/GameDataGenerator.h"
#include "world/RewardDay.h"

namespace wz3::sim {

namespace {

namespace known = datagen::known;

// The starter heroes a new player's lineup gains as the levels go by, with
// the positions it gives them.
struct Starter {
    // MakePlayer adds the starter when the player's level is at least fromLevel. A level-15 player
    // gets 35 and 36 but not 10.
    int32_t baseId;
    const char* point;
    int32_t fromLevel;
};
// The order matters, because each starter's instance id follows from how many heroes the player
// already has.
constexpr Starter kStarters[] = {
    {35, "0,0", 2},
    {36, "2,0", 10},
    {10, "1,1", 20},
};

constexpr const char* kMainPoint = "1,0";
// Item-like ids for player 3 fall in the block 3000..3999: starting items 3001 and 3002, ids from
// NewId from 3501, treasures 3800 and 3801, and the sword 3900.
constexpr int32_t kItemsPerPlayer = 1000;

// The main general is checked before the starter list. Other ids give nullptr, which leaves
// StarterHero's name empty and makes StarterProfession fall back to "ATTACK_SWORD".
const known::Hero* KnownHero(int32_t baseId) {
    if (baseId == known::kMainGeneral.id) return &known::kMainGeneral;
    for (const known::Hero& hero : known::kStarterHeroes)
        if (hero.id == baseId) return &hero;
    return nullptr;
}

// The type defaults to "ITEM". The loop does not stop at a match, so the last row with that id
// decides the type.
SimItem KnownItem(int64_t id, std::string_view baseId, int32_t amount) {
    SimItem item{id, std::atoi(std::string(baseId).c_str()), amount, "ITEM"};
    for (const known::Item& row : known::kItems)
        if (row.id == baseId) item.type = row.type;
    return item;
}

// The {"name","ordinal"} shape the client reads enum values in.
Json::Value Named(const char* name, int ordinal) {
    Json::Value v(Json::objectValue);
    v["name"] = name;
    v["ordinal"] = ordinal;
    return v;
}

}  // namespace

Json::Value HeroContent(const SimHero& hero) {
    Json::Value h(Json::objectValue);
    h["id"] = Json::Int64(hero.id);
    h["baseId"] = hero.baseId;
    h["name"] = hero.name;
    h["level"] = hero.level;
    // The main general reports type PLAYER/0; every other hero reports HERO/1.
    h["type"] = hero.main ? Named("PLAYER", 0) : Named("HERO", 1);
    h["profession"] = std::string(StarterProfession(hero.baseId));
    // "current" is "1" for a deployed hero and an empty string otherwise.
    if (!hero.point.empty()) {
        h["point"] = hero.point;
        h["current"] = "1";
    } else {
        h["current"] = "";
    }
    Json::Value skill(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (int32_t s : hero.skills) list.append(s);
    skill["skills"] = list;
    // A hero without skills reports a null current skill rather than 0.
    skill["current"] = hero.skills.empty() ? Json::Value() : Json::Value(hero.currentSkill);
    h["skill"] = skill;
    return h;
}

namespace {

// `owner` is 0 for bag items and the hero id for worn ones. "enhance" appears only for equipment
// types.
Json::Value ItemJson(const SimItem& item, int64_t owner) {
    Json::Value i(Json::objectValue);
    i["id"] = Json::Int64(item.id);
    i["baseId"] = item.baseId;
    i["amount"] = item.amount;
    i["type"] = item.type;
    i["owner"] = Json::Int64(owner);
    i["content"] = Json::Value();
    i["createTime"] = Json::Value(Json::objectValue);
    if (IsEquipmentType(item.type)) i["enhance"] = item.enhance;
    return i;
}

}  // namespace

bool IsEquipmentType(const std::string& type) {
    static const char* const kSlots[] = {"SWORD", "BOW",      "FAN",     "HELMET", "CLOTHES",
                                         "BELT",  "SHOES",    "NECKLACE", "PENDANT", "RING"};
    return std::find(std::begin(kSlots), std::end(kSlots), type) != std::end(kSlots);
}

Json::Value TreasureContent(const SimTreasure& treasure) {
    Json::Value t(Json::objectValue);
    t["id"] = Json::Int64(treasure.id);
    t["baseId"] = std::to_string(treasure.baseId);
    t["exp"] = treasure.exp;
    t["level"] = treasure.level;
    return t;
}

// The sword is not kept in `items`; PlayerContent makes it anew each time from this id and
// mainWeaponEnhance. Player 7's sword is 7900.
int64_t SimPlayer::MainWeaponId() const {
    return id * kItemsPerPlayer + 900;
}

int32_t SimPlayer::MainWeaponBaseId() {
    return std::atoi(std::string(known::kSwordItem).c_str());
}

const SimHero* SimPlayer::MainGeneral() const {
    for (const SimHero& hero : heroes) {
        if (hero.main) return &hero;
    }
    return nullptr;
}

// The pointer points into `heroes` and is invalidated by any later push_back to it.
SimHero* SimPlayer::FindHero(int64_t heroId) {
    for (SimHero& hero : heroes) {
        if (hero.id == heroId) return &hero;
    }
    return nullptr;
}

SimHero StarterHero(int32_t baseId) {
    SimHero hero;
    hero.baseId = baseId;
    if (const known::Hero* row = KnownHero(baseId)) hero.name = row->name;
    return hero;
}

std::string_view StarterProfession(int32_t baseId) {
    const known::Hero* row = KnownHero(baseId);
    return row ? row->profession : std::string_view("ATTACK_SWORD");
}

// Starts lazily, so the first id for player 7 is 7501, then 7502 and so on.
int64_t SimPlayer::NewId() {
    if (nextItemId == 0) nextItemId = id * kItemsPerPlayer + 500;
    return ++nextItemId;
}

Json::Value TaskEntry(const SimTask& task) {
    Json::Value entry(Json::objectValue);
    entry["taskId"] = task.id;
    entry["state"]["name"] = task.complete ? "COMPLETE" : "IN_PROGRESS";
    entry["state"]["ordinal"] = task.complete ? 1 : 0;
    // A null content is reported as an empty object.
    entry["content"] = task.content.isNull() ? Json::Value(Json::objectValue) : task.content;
    return entry;
}

// Only deployed heroes count, each 500 + 120 per level: a lone main general at level 20 gives 500
// + 2400 = 2900.
int64_t SimPlayer::FightPower() const {
    int64_t power = 0;
    for (const SimHero& hero : heroes) {
        if (!hero.point.empty()) power += 500 + int64_t(hero.level) * 120;
    }
    return power;
}

// The main general gets id id*100+1 and the first main-general skill. The name stays empty, and
// the only item is 5 of the small horn.
SimPlayer MakeNewcomer(int64_t id, int32_t level) {
    SimPlayer p;
    p.id = id;
    p.level = level;
    p.wallet.copper = 5000;
    p.wallet.gift = 100;
    SimHero main = StarterHero(known::kMainGeneral.id);
    main.id = id * 100 + 1;
    main.level = level;
    main.main = true;
    main.point = kMainPoint;
    main.skills = {known::kMainGeneralSkills[0]};
    main.currentSkill = known::kMainGeneralSkills[0];
    p.heroes.push_back(main);
    p.items.push_back(KnownItem(id * kItemsPerPlayer + 1, known::kSmallHornItem, 5));
    return p;
}

SimPlayer MakePlayer(int64_t id, std::string name, int32_t level, uint32_t seed) {
    // The draws happen in a fixed order, so the same id, level and seed repeat the player.
    // Inserting or moving a `between` call changes every value drawn after it. XOR with the id
    // keeps players that share a seed apart.
    std::mt19937 random(seed ^ uint32_t(id));
    auto between = [&random](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    SimPlayer p = MakeNewcomer(id, level);
    p.name = std::move(name);
    p.exp = between(0, int64_t(level) * 500);
    // VIP is a tenth of the level, capped at 12: level 45 gives 4, level 130 gives 12.
    p.vip = int32_t(std::min<int64_t>(level / 10, 12));
    p.wallet.gold = between(0, 2000);
    p.wallet.inter = between(0, 200);
    p.wallet.gift = between(100, 5000);
    p.wallet.copper = int64_t(level) * between(5000, 20000);
    p.wallet.jade = between(0, 50000);
    p.wallet.donate = between(0, 3000);
    p.wallet.honour = between(0, 3000);
    p.souls = {between(0, 500), between(0, 200), between(0, 100), between(0, 50)};
    p.stamina = int32_t(between(40, 200));
    // Level 45 gives map 1005; every level from 80 up gives 1009.
    p.mapId = 1000 + int32_t(std::min(level / 10 + 1, 9));

    SimHero& main = p.heroes.front();
    main.skills.assign(std::begin(known::kMainGeneralSkills), std::end(known::kMainGeneralSkills));
    // The current skill rotates with the level, taking the level modulo the number of skills.
    main.currentSkill = main.skills[size_t(level) % main.skills.size()];
    for (const Starter& starter : kStarters) {
        if (level < starter.fromLevel) continue;
        SimHero hero = StarterHero(starter.baseId);
        // With only the main general present, starters get id*100+3, +4 and +5; for player 7 that
        // is 703, 704 and 705. Their levels are up to 5 below the player's, never below 1.
        hero.id = id * 100 + 2 + int64_t(p.heroes.size());
        hero.level = std::max(1, level - int32_t(between(0, 5)));
        hero.point = starter.point;
        p.heroes.push_back(hero);
    }
    // "云精石", a material.
    p.items.push_back(KnownItem(id * kItemsPerPlayer + 2, "10013", int32_t(between(1, 40))));
    if (level >= 30) {
        // The corps is chosen by id modulo 3 among 500..502, and the name follows from corpsId.
        p.corpsId = 500 + id % 3;
        p.corpsName = p.corpsId == 500 ? "虎豹骑" : p.corpsId == 501 ? "白马义从" : "无当飞军";
    }
    // Two treasures from jars smashed earlier, one of them upgraded since.
    if (level >= 20) {
        // The first treasure stays at level 1 with exp 0; the upgraded one gets exp 120 and level
        // 3. Their ids take the +800 slots in order.
        for (int32_t exp : {0, 120}) {
            const int32_t baseId =
                known::kFirstTreasure + int32_t(between(0, known::kLeastTreasures - 1));
            const int64_t treasureId = id * kItemsPerPlayer + 800 + int64_t(p.treasures.size());
            p.treasures.push_back({treasureId, baseId, exp, exp > 0 ? 3 : 1});
        }
    }
    return p;
}

Json::Value PlayerContent(const SimPlayer& p) {
    Json::Value c(Json::objectValue);

    Json::Value& player = c["player"];
    player["id"] = Json::Int64(p.id);
    player["name"] = p.name;
    player["level"] = p.level;
    player["exp"] = Json::Int64(p.exp);
    player["vip"] = p.vip;
    player["country"]["name"] = p.country;

    Json::Value& wallet = c["wallet"];
    wallet["gold"] = Json::Int64(p.wallet.gold);
    wallet["gift"] = Json::Int64(p.wallet.gift);
    wallet["copper"] = Json::Int64(p.wallet.copper);
    wallet["jade"] = Json::Int64(p.wallet.jade);
    wallet["donate"] = Json::Int64(p.wallet.donate);
    wallet["honour"] = Json::Int64(p.wallet.honour);
    wallet["inter"] = Json::Int64(p.wallet.inter);

    Json::Value& action = c["actionPoint"];
    action["single"] = p.stamina;
    action["chop"] = p.chop;
    action["chakura"] = p.vigour;

    Json::Value& soul = c["soul"];
    soul["blue"] = Json::Int64(p.souls.blue);
    soul["purple"] = Json::Int64(p.souls.purple);
    soul["gold"] = Json::Int64(p.souls.gold);
    soul["orange"] = Json::Int64(p.souls.orange);
    soul["star"] = 0;
    soul["spirit"] = 0;
    soul["fight"] = 0;
    soul["divinity"] = 0;

    c["mapId"] = std::to_string(p.mapId);

    // Only an empty corpsName decides membership; a non-zero corpsId alone shows no corps.
    if (p.corpsName.empty()) {
        c["corps"] = Json::Value();
        c["corpsMember"] = Json::Value();
    } else {
        c["corps"]["id"] = Json::Int64(p.corpsId);
        c["corps"]["name"] = p.corpsName;
        c["corps"]["level"] = 3;
        c["corps"]["bossStartDate"] = Json::Value();
        Json::Value& member = c["corpsMember"]["player"];
        member["id"] = Json::Int64(p.id);
        member["name"] = p.name;
        member["corpsId"] = Json::Int64(p.corpsId);
        member["position"] = Named("MEMBER", 3);
    }

    c["heros"] = Json::Value(Json::arrayValue);
    for (const SimHero& hero : p.heroes) c["heros"].append(HeroContent(hero));

    c["items"] = Json::Value(Json::arrayValue);
    for (const SimItem& item : p.items) c["items"].append(ItemJson(item, 0));
    c["pack"]["limit"] = p.packLimit;

    // The main general wears a sword; the other heroes start bare-handed.
    c["equips"] = Json::Value(Json::objectValue);
    // The main general's sword always fills slot "item_0" under the hero's id, which is used as a
    // string key.
    if (const SimHero* main = p.MainGeneral()) {
        SimItem sword = KnownItem(p.MainWeaponId(), known::kSwordItem, 1);
        sword.enhance = p.mainWeaponEnhance;
        Json::Value worn = ItemJson(sword, main->id);
        worn["heroId"] = Json::Int64(main->id);
        c["equips"][std::to_string(main->id)]["item_0"] = worn;
    }
    // Each worn weapon takes the next free slot name after those already under its hero. An extra
    // weapon on the main general becomes "item_1"; a hero without a sword starts at "item_0",
    // since the slot object that operator[] just created is empty.
    for (const auto& [heroId, item] : p.worn) {
        Json::Value& slots = c["equips"][std::to_string(heroId)];
        Json::Value worn = ItemJson(item, heroId);
        worn["heroId"] = Json::Int64(heroId);
        worn["enhance"] = item.enhance;
        slots["item_" + std::to_string(slots.size())] = worn;
    }

    c["buffs"] = Json::Value(Json::arrayValue);
    c["treasures"] = Json::Value(Json::arrayValue);
    for (const SimTreasure& treasure : p.treasures) c["treasures"].append(TreasureContent(treasure));
    c["riding"]["id"] = std::to_string(p.riding.id);
    c["riding"]["level"] = p.riding.level;
    c["riding"]["star"] = p.riding.star;
    c["riding"]["exp"] = Json::Int64(p.riding.exp);
    c["dailyLog"] = GatesDailyLog(p);
    c["currentInfoVo"]["currents"] = Json::Value(Json::arrayValue);
    for (const SimTask& task : p.tasks) c["currentInfoVo"]["currents"].append(TaskEntry(task));
    c["currentInfoVo"]["valids"] = Json::Value(Json::arrayValue);
    for (const std::string& id : p.offeredTasks) {
        Json::Value offered(Json::objectValue);
        offered["taskId"] = id;
        c["currentInfoVo"]["valids"].append(offered);
    }
    c["sworn2"]["times"] = p.swornTimes;
    c["userGuard"]["maxWaves"] = 0;
    c["validGift"]["globals"] = GiftList(p);
    c["exchange"]["copperCount"] = p.today.copperShakes;
    c["exchange"]["jadeCount"] = p.today.jadeShakes;
    return c;
}

// Wraps the content with code 0; this function reports no failure code.
Json::Value PlayerDataReply(const SimPlayer& player) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"] = PlayerContent(player);
    return reply;
}

}  // namespace wz3::sim
