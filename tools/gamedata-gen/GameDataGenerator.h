#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The synthetic game data set: the one large JSON object of tables that the
// game ships as its data resource, made up but shaped like the real thing
// (Chinese names, ids as JSON texts, cross-references that hold). The same
// seed and scale always give the same bytes.
namespace wz3::datagen {

struct GameDataOptions {
    uint64_t seed = 0x6A69'6C75'616E'0001;
    // 1.0 is the size of a real game of this kind: over 20 MB of JSON and
    // more than a hundred thousand rows. Small fractions make test fixtures;
    // every table keeps a minimum number of rows and the well-known rows.
    double scale = 1.0;
};

// The JSON text of the whole data set: one object whose members are tables
// ("group.Name") holding arrays of row objects.
std::string GenerateGameDataJson(const GameDataOptions& options = {});

struct GameDataFiles {
    // "local.o": a bare zlib stream of the JSON text, as the codec peer
    // writes it after decoding the resource.
    std::vector<uint8_t> localData;
    // "localData.kqx": the downloadable resource of the payload codec.
    std::vector<uint8_t> resource;
};

GameDataFiles EncodeGameDataFiles(std::string_view json);

// The words the data set uses for kinds of things, as the client tells them
// apart. Item "type": goods ("ITEM", "MATERIAL"), gems (starting "GEM" or
// "DRAGON"), weapons ("SWORD", "BOW", "FAN") and the other equipment slots.
// Hero "profession": the player's own hero is "MAJOR"; other heroes attack,
// assist or defend ("ATTACK_...", "ASSIST_...", "DEFENSE_..."), and the
// leaders the game fields against the player are "MAJOR_ATTACK" or
// "MAJOR_DEFENSE".
bool IsItemType(std::string_view type);
bool IsHeroProfession(std::string_view profession);

// Writes "local.o" and "localData.kqx" into `dir` (created when missing).
// Gives an empty text on success, else what went wrong.
std::string WriteGameDataFiles(const std::filesystem::path& dir, std::string_view json);

// Rows that every generated data set holds, whatever its scale, so that tests
// and the simulated game world can name them.
namespace known {
inline constexpr std::string_view kSmallHornItem = "10008";    // "小号角"
inline constexpr std::string_view kLevel10GiftItem = "10101";  // "10级礼包"
inline constexpr std::string_view kLevel20GiftItem = "10102";  // "20级礼包"
inline constexpr std::string_view kSwordItem = "10202";        // an equipment row too
inline constexpr std::string_view kWhipItem = "10003";         // "神马鞭", mount training
inline constexpr std::string_view kDewItem = "10011";          // "神露", the god dew
inline constexpr std::string_view kFireworksItem = "10021";    // "天门礼花", bought for coupons
inline constexpr std::string_view kPackItem = "10022";         // "扩充背包", bought for honour
inline constexpr std::string_view kDemonToken = "10033";       // "魔神令", summons a demon
inline constexpr std::string_view kFirstBattle = "1001";
inline constexpr std::string_view kFirstCampaign = "1";
inline constexpr std::string_view kBattleBreak = "BATTLE_SINGLE";
inline constexpr std::string_view kActionTimeValue = "BATTLE:ACTION_TIME";
inline constexpr std::string_view kEnhanceCostsValue = "EQUIP:ENHANCE_COSTS";
inline constexpr std::string_view kReviveBuff = "G001";

struct Buff {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
};
// The buffs the single-lane defence sells beside the numbered ones: every
// data set holds these rows, after the generated ones.
inline constexpr Buff kGuardBuffs[] = {
    {"COUNTER0.25", "反击", "受到攻击时反击25%伤害"},
    {"SUCK0.15", "吸血", "造成伤害的15%转为兵力"},
    {"SUCK-0.35", "破血", "敌方吸血效果降低35%"},
    {"G009", "铁壁", "防御提高30%"},
    {"G016", "猛攻", "攻击提高30%"},
    {"G017", "神速", "先手值提高50%"},
};
inline constexpr int kMaxLevel = 150;
// The treasures are numbered from here, and every data set holds at least
// this many.
inline constexpr int kFirstTreasure = 70001;
inline constexpr int kLeastTreasures = 10;

struct Item {
    std::string_view id;
    std::string_view name;
    std::string_view type;
};
// Items with fixed ids: the level gifts the client opens, the goods it sells
// by name, and what a new character carries; the game buys every one of them.
inline constexpr Item kItems[] = {
    {kSmallHornItem, "小号角", "ITEM"},     {kDewItem, "神露", "ITEM"},
    {"10012", "无双碎片", "MATERIAL"},      {"10013", "云精石", "MATERIAL"},
    {"10014", "装备碎片", "MATERIAL"},      {kLevel10GiftItem, "10级礼包", "ITEM"},
    {kLevel20GiftItem, "20级礼包", "ITEM"}, {kSwordItem, "青铜剑", "SWORD"},
    {kWhipItem, "神马鞭", "ITEM"},          {kFireworksItem, "天门礼花", "ITEM"},
    {kPackItem, "扩充背包", "ITEM"},        {kDemonToken, "魔神令", "ITEM"},
    // Besides the whip, the corps shop sells these two.
    {"10016", "寻宝符", "ITEM"},            {"10017", "一级宝石盒子", "ITEM"},
};

struct Hero {
    int32_t id;
    std::string_view name;
    std::string_view profession;
    std::string_view weapon;
};
// The player's own hero: every character's main general has this config row.
inline constexpr Hero kMainGeneral = {1, "主公", "MAJOR", "SWORD"};
// Its skills, in the order of its skill list.
inline constexpr int32_t kMainGeneralSkills[] = {20001, 20002, 20003};
// The starter heroes the early main tasks recruit and the client places.
inline constexpr Hero kStarterHeroes[] = {
    {35, "关平", "ATTACK_SWORD", "SWORD"},
    {36, "周仓", "DEFENSE_SWORD", "SWORD"},
    {10, "廖化", "ASSIST_BOW", "BOW"},
    {37, "王平", "DEFENSE_BOW", "BOW"},
};

// Leaders the game fields against the player (in the unrivalled campaign),
// of both leader professions, whatever the scale; models "hero9001" on.
inline constexpr Hero kLeaders[] = {
    {901, "吕布", "MAJOR_ATTACK", "SWORD"},
    {902, "典韦", "MAJOR_DEFENSE", "SWORD"},
    {903, "张辽", "MAJOR_ATTACK", "BOW"},
    {904, "曹仁", "MAJOR_DEFENSE", "SWORD"},
};
inline constexpr int32_t kFirstLeaderModel = 9001;

struct RecruitTask {
    std::string_view taskId;
    int32_t heroId;
};
// The main tasks that ask for a starter hero (event type "11").
inline constexpr RecruitTask kRecruitTasks[] = {{"M0001", 35}, {"M0005", 36}, {"M0013", 10}};

struct SiegeEnemy {
    std::string_view id;
    std::string_view name;
    int32_t level;
    int32_t hp;
};
// The monsters of the evening siege ("南蛮入侵"), rows of "fight.Enemy" after
// the generated ones: the wolf riders have a finishing-blow threshold of their
// own and the last one, "孟获", ends the evening.
inline constexpr SiegeEnemy kSiegeEnemies[] = {
    {"399001", "南蛮藤甲兵", 60, 1500000}, {"399002", "南蛮象兵", 70, 2000000},
    {"399003", "南蛮狼骑", 75, 2500000},   {"399004", "兀突骨", 80, 6000000},
    {"399005", "祝融", 85, 8000000},       {"399006", "孟获", 90, 12000000},
};
}  // namespace known

}  // namespace wz3::datagen
