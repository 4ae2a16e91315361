/*
 * Builds a synthetic game data set as one JSON object of named tables and turns it into the two
 * files a data folder holds. A Generator writes every table through a JsonText writer in a fixed
 * order. It reseeds its splitmix64 stream for each table from the seed and the table's name, so
 * the same options give the same text. Row ids come from shared id helpers, so references between
 * tables (battles to points, points to enemy rows, tasks to battles and heroes) name rows that are
 * written. BattlePoints must run before BattleEnemies, because it fills the list the latter walks.
 * EncodeGameDataFiles runs the payload codec over the JSON, and WriteGameDataFiles stores both
 * results in a folder.
 */
#include "gamedata-gen/GameDataGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "codec/PayloadCodec.h"
#include "gamedata-gen/JsonText.h"

namespace wz3::datagen {

namespace {

// splitmix64: tiny, fast and the same on every platform (the standard
// library's distributions are not).
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    // Each call adds a fixed step to the state and mixes the result with two multiply-xorshift
    // rounds. The output depends only on the seed and on how many calls came before, so any extra
    // or missing draw shifts every later value of the stream.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [lo, hi].
    int64_t Range(int64_t lo, int64_t hi) { return lo + int64_t(Next() % uint64_t(hi - lo + 1)); }
    // One draw per call; a percent of 0 never holds and 100 always does.
    bool Chance(int percent) { return Range(1, 100) <= percent; }
    // Takes Next() modulo N, one draw per call.
    template <typename T, size_t N>
    const T& Pick(const std::array<T, N>& from) {
        return from[Next() % N];
    }

  private:
    // The whole stream state; copying an Rng forks an identical stream.
    uint64_t state_;
};

// Splits a UTF-8 text of Chinese characters into single characters.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The width comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, otherwise four. The characters used here are three-byte sequences, so each
        // one becomes one entry.
        const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.emplace_back(text.substr(i, width));
        i += width;
    }
    return out;
}

// Built once on first use and shared by every generator; names draw an index into it with Next()
// modulo its size.
const std::vector<std::string>& Surnames() {
    static const auto chars = Characters(
        "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦许何吕施张孔曹严华金魏陶姜谢邹柏窦章云苏潘葛范彭"
        "鲁韦马苗方俞任袁柳鲍史唐费岑薛雷贺倪汤殷罗毕郝安常乐于傅齐康伍余顾孟黄穆萧尹夏");
    return chars;
}

const std::vector<std::string>& GivenChars() {
    static const auto chars = Characters(
        "羽飞云超忠操权备亮瑜肃蒙逊昭辽晃郃禁典允布卓绍术表璋统维延平岱兴苞翼仪琬祎攸彧嘉诩昱"
        "质泰宁盖韬略勇武文德仁义礼智信达坚策瑾宝贵元伯仲叔季子明孝俊");
    return chars;
}

// The character stock for Prose's phrase list, full-width comma and stop included; every entry is
// three UTF-8 bytes, which Prose's length count relies on.
const std::vector<std::string>& ProseChars() {
    static const auto chars = Characters(
        "天下大势分久必合合久必分周末七国分争并入于秦及秦灭之后楚汉分争又并入于汉汉朝自高祖斩白"
        "蛇而起义一统天下后来光武中兴传至献帝遂分为三国推其致乱之由殆始于桓灵二帝禁锢善类崇信宦"
        "官可使用获得提升攻击防御生命速度暴击闪避命中兵力士气将军主公城池粮草战马铠甲宝物，。");
    return chars;
}

constexpr std::array<std::string_view, 12> kItemPrefixes = {
    "青铜", "精钢", "玄铁", "赤金", "紫晶", "龙鳞", "凤羽", "破军", "天罡", "无双", "寒冰", "烈焰"};
// Item kinds in turn, by the row's place: ten equipment slots, then goods,
// materials and gems.
constexpr std::array<std::string_view, 16> kItemKinds = {
    "SWORD",   "BOW",  "FAN",  "HELMET", "CLOTHES",  "BELT",     "SHOES",      "NECKLACE",
    "PENDANT", "RING", "ITEM", "ITEM",   "MATERIAL", "MATERIAL", "GEM_ATTACK", "DRAGON_EYE"};
// The first kEquipSlots entries of kItemKinds are the equipment kinds, in the same order as
// kEquipWords; IsEquipment and the item names both rely on that.
constexpr size_t kEquipSlots = 10;
constexpr std::array<std::string_view, kEquipSlots> kEquipWords = {"剑", "弓", "扇", "盔", "袍",
                                                                   "带", "靴", "链", "佩", "戒"};
constexpr std::array<std::string_view, 8> kGoodsWords = {"丹",   "符",   "卷轴", "宝箱",
                                                         "令牌", "灵石", "药",   "残页"};
constexpr std::array<std::string_view, 10> kEnemyPlaces = {"黄巾", "山贼", "西凉", "南蛮", "乌桓",
                                                           "鲜卑", "羌胡", "匈奴", "白波", "黑山"};
constexpr std::array<std::string_view, 8> kEnemyRanks = {"兵",   "弓手", "骑兵", "力士",
                                                         "头目", "术士", "统领", "死士"};
constexpr std::array<std::string_view, 10> kPlaceNames = {
    "涿郡", "虎牢关", "下邳", "官渡", "长坂坡", "赤壁", "合肥", "汉中", "夷陵", "五丈原"};
constexpr std::array<std::string_view, 3> kCountries = {"SHU", "WEI", "WU"};
// These roles are also what IsHeroProfession accepts before the underscore.
constexpr std::array<std::string_view, 3> kHeroRoles = {"ATTACK", "ASSIST", "DEFENSE"};
constexpr std::array<std::string_view, 2> kLeaderProfessions = {"MAJOR_ATTACK", "MAJOR_DEFENSE"};
constexpr std::array<std::string_view, 3> kWeapons = {"SWORD", "BOW", "FAN"};
// Every this many generated heroes one is a leader the game fields against
// the player.
constexpr int kLeaderEvery = 25;

// The beasts of the corps cage one may summon first; "梼杌" is the one an
// account's settings name by default.
constexpr std::string_view kCageBeasts[] = {"梼杌", "穷奇", "混沌", "饕餮"};

// Chat templates with the placeholders that system announcements fill in.
constexpr std::array<std::string_view, 12> kChatTemplates = {
    "恭喜%player%击败了$army$，获得$rewards$！",
    "%player%在$guard$中坚守到第$number$波，威震天下！",
    "%players_0%、%players_1%、%players_2%结为异姓兄弟，获得$rewards_0$与$rewards_1$！",
    "%player%鸿运当头，开出了%treasure%！",
    "$country$的%player%在国战中连斩$numbers_0$人，获得$item$！",
    "世界BOSS$boss$已被%player%最后一击击杀！",
    "$corps$军团在城战中大获全胜，全员获得$rewards$！",
    "$corp$军团招兵买马，欢迎各路英雄加入！",
    "%player%在演武场取得$numbers_0$胜$numbers_1$负$numbers_2$平的战绩！",
    "服务器即将维护，请各位主公提前下线。",
    "%player%强化装备成功，获得$item$！",
    "$boss$出现在$country$边境，各位主公速去讨伐！"};

// Row counts per table, all derived from the one scale factor by CountsFor.
struct Counts {
    int items, enemies, campaigns, heroes, skills, buffs, tasks, treasures, mounts, killStages,
        teamHouses, guards, bushidoMaps, chatPosts, configValues, corpsBosses, equips, maps,
        positions, npcs, shopRows, sounds, guideSteps;
};

Counts CountsFor(double scale) {
    // Rounds full * scale to the nearest integer and never goes below the table's minimum. At
    // scale 0.004, items give 200, raised to 320, and heroes give 12, raised to 30.
    auto n = [scale](int full, int minimum) {
        return std::max(minimum, int(std::lround(full * scale)));
    };
    return Counts{.items = n(50000, 320),
                  .enemies = n(20000, 60),
                  .campaigns = n(150, 4),
                  .heroes = n(3000, 30),
                  .skills = n(5000, 30),
                  .buffs = n(1500, 12),
                  .tasks = n(8000, 100),  // the recruit tasks reach "M0013"
                  .treasures = n(600, known::kLeastTreasures),
                  .mounts = n(500, 8),
                  .killStages = n(200, 4),
                  .teamHouses = n(120, 8),
                  .guards = n(40, 4),
                  .bushidoMaps = n(60, 3),
                  .chatPosts = n(600, 14),
                  .configValues = n(800, 10),
                  .corpsBosses = n(80, 4),
                  .equips = n(4000, 20),
                  .maps = n(300, 10),
                  .positions = n(120, 5),
                  .npcs = n(3000, 10),
                  .shopRows = n(2000, 10),
                  .sounds = n(500, 5),
                  .guideSteps = n(1000, 5)};
}

// Every battle has kPointsPerBattle points, so point ids and the list of enemy rows both follow
// from these two constants.
constexpr int kBattlesPerCampaign = 10;
constexpr int kPointsPerBattle = 10;
constexpr int kPointsPerKillStage = 12;
constexpr int kPointsPerBushidoMap = 20;
// Id bases per table; the id helpers add a row's index to these, so item 0 is "10001".
constexpr int kFirstItemId = 10001;
constexpr int kFirstEnemyId = 300001;
constexpr int kFirstSkillId = 20001;
constexpr int kFirstTreasureId = known::kFirstTreasure;
constexpr int kFirstHeroId = 1001;
constexpr int kFirstMapId = 2001;

std::string Num(int64_t n) {
    return std::to_string(n);
}

// Writes all tables in one pass. rng_ is replaced at the start of each table, and bossPoints_
// carries state from BattlePoints to BattleEnemies.
class Generator {
  public:
    // Keeps the caller's string by reference and hands it to the JsonText writer, so the string
    // must outlive Run.
    Generator(const GameDataOptions& options, std::string& out)
        : seed_(options.seed),
          rng_(options.seed),
          counts_(CountsFor(options.scale)),
          out_(out),
          w_(out) {}

    void Run() {
        // The top level is one object; each table becomes a key mapped to an array of row objects.
        w_.BeginObject();
        // Source order differs from the filter's order on purpose: the
        // configuration keeps its own order whatever the resource has.
        Table("pack.ItemConfig", [&] { Items(); });
        Table("npc.NpcConfig", [&] { Npcs(); });
        Table("fight.Enemy", [&] { Enemies(); });
        Table("battle.CampaignConfig", [&] { Campaigns(); });
        Table("battle.BattleInfoConfig", [&] { Battles(); });
        Table("battle.BattlePointConfig", [&] { BattlePoints(); });
        // BattlePoints must stay before BattleEnemies: it rebuilds bossPoints_, which
        // BattleEnemies walks to make one row per enemy point.
        Table("battle.BattleEnemyConfig", [&] { BattleEnemies(); });
        Table("task.TaskConfig", [&] { Tasks(); });
        Table("hero.BaseHero", [&] { Heroes(); });
        Table("fight.SkillConfig", [&] { Skills(); });
        Table("shop.ShopConfig", [&] { Shop(); });
        Table("fight.BuffEffect", [&] { Buffs(); });
        Table("player.LevelConfig", [&] { Levels(); });
        Table("equip.EquipConfig", [&] { Equips(); });
        Table("treasure.BaseTreasure", [&] { Treasures(); });
        Table("riding.PetImage", [&] { Mounts(); });
        Table("riding.RidingLevelConfig", [&] { MountLevels(); });
        Table("sound.SoundConfig", [&] { Sounds(); });
        Table("killHero.KillHeroStage", [&] { KillStages(); });
        Table("killHero.KillHeroPoint", [&] { KillPoints(); });
        Table("guard.GuardConf", [&] { Guards(); });
        Table("team.Teamhouse", [&] { TeamHouses(); });
        Table("chop.ChopBattleConfig", [&] { ChopBattles(); });
        Table("bushido.BushidoMapConfig", [&] { BushidoMaps(); });
        Table("bushido.BushidoPointConfig", [&] { BushidoPoints(); });
        Table("chat.Post", [&] { ChatPosts(); });
        Table("guide.GuideStep", [&] { GuideSteps(); });
        Table("common.ConfigValue", [&] { ConfigValues(); });
        Table("corps.BossLimit", [&] { CorpsBosses(); });
        Table("fight.BattleBreak", [&] { BattleBreaks(); });
        Table("map.WorldMap", [&] { WorldMaps(); });
        Table("position.positionMap", [&] { Positions(); });
        w_.EndObject();
    }

  private:
    // Each table draws from a stream of its own, so that a change to one
    // table leaves the rows of the others as they were.
    template <typename Rows>
    void Table(std::string_view name, Rows rows) {
        // FNV-1a over the name's bytes gives each table a fixed offset to its seed.
        uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
        for (char c : name) hash = (hash ^ uint8_t(c)) * 0x100000001B3ull;
        // Replacing the stream here is what makes a table's rows independent of the draws made by
        // the tables before it.
        rng_ = Rng(seed_ ^ hash);
        w_.Key(name).BeginArray();
        rows();
        w_.EndArray();
    }

    // Text helpers.
    std::string PersonName() {
        // A surname plus one given character, and a second one with a 40% chance; this takes three
        // or four draws.
        const auto& given = GivenChars();
        std::string name = Surnames()[rng_.Next() % Surnames().size()];
        name += given[rng_.Next() % given.size()];
        if (rng_.Chance(40)) name += given[rng_.Next() % given.size()];
        return name;
    }
    // Descriptions are made of a fixed stock of phrases, as game texts repeat
    // their wording; the JSON then compresses about as well as a real one.
    std::string Prose(int minChars, int maxChars) {
        // The 160 phrases are built once per process from a fixed seed, apart from options.seed,
        // so every generated set shares the same wording. Each phrase is 2 to 6 characters long.
        static const std::vector<std::string> phrases = [] {
            const auto& chars = ProseChars();
            Rng stock(0x5EED);
            std::vector<std::string> made(160);
            for (auto& phrase : made)
                for (int64_t i = 0, n = stock.Range(2, 6); i < n; ++i)
                    phrase += chars[stock.Next() % chars.size()];
            return made;
        }();
        std::string text;
        // Lengths are counted in bytes, and each stock character is three bytes, so Range(8, 24)
        // asks for 24 to 72 bytes. The loop adds whole phrases until that is reached, so a text
        // may run up to a phrase longer.
        const size_t wanted = size_t(rng_.Range(minChars, maxChars)) * 3;
        while (text.size() < wanted) {
            // A full-width comma joins phrases with a 30% chance, never before the first phrase.
            if (!text.empty() && rng_.Chance(30)) text += "，";
            text += phrases[rng_.Next() % phrases.size()];
        }
        return text;
    }
    // Gives "assets/<folder>/<id>_<0..99999>.<ext>". The suffix is drawn from the table's stream,
    // so every Path call also advances it.
    std::string Path(std::string_view folder, std::string_view id, std::string_view ext) {
        return "assets/" + std::string(folder) + "/" + std::string(id) + "_" +
               Num(rng_.Range(0, 99999)) + "." + std::string(ext);
    }
    // Writes a named array of count draws, each in [lo, hi].
    void IntList(std::string_view name, int count, int lo, int hi) {
        w_.Key(name).BeginArray();
        for (int i = 0; i < count; ++i) w_.Int(rng_.Range(lo, hi));
        w_.EndArray();
    }
    // Five named rates in [0, 1] in steps of 0.001, one draw each.
    void Rates(std::string_view name) {
        w_.Key(name).BeginObject();
        for (std::string_view key : {"crit", "dodge", "hit", "block", "counter"})
            w_.Real(key, double(rng_.Range(0, 1000)) / 1000.0);
        w_.EndObject();
    }

    // Id helpers: every cross-reference is made from these, so it holds.
    std::string ItemId(int i) const { return Num(kFirstItemId + i); }
    std::string EnemyId(int i) const { return Num(kFirstEnemyId + i); }
    std::string SkillId(int i) const { return Num(kFirstSkillId + i); }
    std::string HeroId(int i) const { return Num(kFirstHeroId + i); }
    std::string MapId(int i) const { return Num(kFirstMapId + i); }
    std::string CampaignId(int c) const { return Num(c + 1); }
    std::string BattleId(int b) const { return Num(1001 + b); }
    // Point p of battle b is the battle id times 100 plus p+1, so the last point of battle 0 (p =
    // 9) is 100110.
    std::string PointId(int b, int p) const { return Num((1001 + b) * 100 + p + 1); }
    // Pads the 1-based index to at least three digits: index 0 gives "G001", and index 1234 gives
    // "G1235".
    std::string BuffId(int i) const {
        std::string digits = Num(i + 1);
        return "G" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    }
    // Ten battles per campaign, numbered across all campaigns from 0.
    int BattleCount() const { return counts_.campaigns * kBattlesPerCampaign; }
    // An index into the items table, not an id; callers pass it through ItemId.
    int RandomItem() { return int(rng_.Range(0, counts_.items - 1)); }

    // A linear search of the fixed item rows, run several times for each item row.
    static const known::Item* KnownItem(std::string_view id) {
        for (const known::Item& item : known::kItems)
            if (item.id == id) return &item;
        return nullptr;
    }
    // The kind of item i: a known row's own, else the kind of its place.
    std::string_view ItemKind(int i) const {
        if (const known::Item* fixed = KnownItem(ItemId(i))) return fixed->type;
        // Generated rows cycle through kItemKinds by index: i = 17 lands on index 1, a bow, and i
        // = 26 on index 10, goods.
        return kItemKinds[size_t(i) % kItemKinds.size()];
    }
    // True when the kind is one of the first kEquipSlots kinds. This also holds for a known row
    // whose fixed type is an equipment kind.
    bool IsEquipment(int i) const {
        const std::string_view kind = ItemKind(i);
        return std::find(kItemKinds.begin(), kItemKinds.begin() + kEquipSlots, kind) !=
               kItemKinds.begin() + kEquipSlots;
    }

    void Items() {
        for (int i = 0; i < counts_.items; ++i) {
            const std::string id = ItemId(i);
            std::string name;
            std::string kind(ItemKind(i));
            // Known rows keep their fixed name and type and make no name draw.
            if (const known::Item* fixed = KnownItem(id)) {
                name = fixed->name, kind = fixed->type;
            } else if (IsEquipment(i)) {
                // For generated equipment, i modulo 16 is below 10, so the same index picks the
                // slot word that matches its kind.
                name = std::string(rng_.Pick(kItemPrefixes)) +
                       std::string(kEquipWords[size_t(i) % kItemKinds.size()]);
            } else if (kind.starts_with("GEM") || kind.starts_with("DRAGON")) {
                // GEM kinds get one suffix and DRAGON kinds the other, told apart by the first
                // letter.
                name = std::string(rng_.Pick(kItemPrefixes)) + (kind[0] == 'G' ? "宝石" : "龙晶");
            } else {
                name = std::string(rng_.Pick(kItemPrefixes)) + std::string(rng_.Pick(kGoodsWords));
            }
            const bool equipment = IsEquipment(i);
            // The column draws happen in the order written. Since C++17, the object of each
            // chained call is evaluated before its arguments, so the stream stays in step on every
            // conforming compiler.
            w_.BeginObject()
                .Text("id", id)
                .Text("name", name)
                .Text("desc", Prose(8, 24))
                .Text("type", kind)
                .Int("quality", rng_.Range(1, 6))
                .Text("level", Num(rng_.Range(1, known::kMaxLevel)))
                .Text("image", Path("item", id, "png"))
                .Int("price", rng_.Range(10, 200000))
                .Int("maxStack", equipment ? 1 : 999)
                // The rows with fixed ids are goods every bag sells (the
                // draw is made all the same, so the rows after them stay).
                .Bool("sellable", rng_.Chance(80) || KnownItem(id))
                .Text("functionDesc", Prose(4, 12))
                .EndObject();
        }
    }

    void Npcs() {
        for (int i = 0; i < counts_.npcs; ++i) {
            // NPC ids start at 9001; tasks draw their start and finish NPCs from the same range.
            const std::string id = Num(9001 + i);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", PersonName())
                .Text("mapId", MapId(int(rng_.Range(0, counts_.maps - 1))))
                .Text("talk", Prose(20, 60))
                .Text("image", Path("npc", id, "swf"))
                .EndObject();
        }
    }

    void Enemies() {
        for (int i = 0; i < counts_.enemies; ++i) {
            // The level is drawn first and scales hp, attack and defense: at level 10, a draw of
            // 1000 gives 10000 hp.
            const int level = int(rng_.Range(1, known::kMaxLevel));
            w_.BeginObject()
                .Text("id", EnemyId(i))
                .Text("name",
                      std::string(rng_.Pick(kEnemyPlaces)) + std::string(rng_.Pick(kEnemyRanks)))
                .Text("model", "enemy" + Num(rng_.Range(1, 400)))
                .Int("level", level)
                .Int("hp", level * rng_.Range(800, 1500))
                .Int("attack", level * rng_.Range(40, 90))
                .Int("defense", level * rng_.Range(20, 60))
                .Int("shield", rng_.Range(0, 5000));
            IntList("effects", int(rng_.Range(1, 4)), 1, 500);
            Rates("rates");
            // Names a random skill by id from the counts_.skills rows that start at kFirstSkillId.
            w_.Text("skill", SkillId(int(rng_.Range(0, counts_.skills - 1))));
            IntList("tacticses", int(rng_.Range(0, 3)), 1, 80);
            w_.EndObject();
        }
        // Fixed rows after the generated ones, so that the random stream and
        // every other row stay as they were.
        for (const known::SiegeEnemy& enemy : known::kSiegeEnemies) {
            // These rows use no draws and carry only the base columns, without effects, rates,
            // skill or tactics.
            w_.BeginObject()
                .Text("id", enemy.id)
                .Text("name", enemy.name)
                .Text("model", "siege" + std::string(enemy.id))
                .Int("level", enemy.level)
                .Int("hp", enemy.hp)
                .Int("attack", enemy.level * 80)
                .Int("defense", enemy.level * 50)
                .Int("shield", 0)
                .EndObject();
        }
    }

    void Campaigns() {
        for (int c = 0; c < counts_.campaigns; ++c) {
            const std::string id = CampaignId(c);
            // Campaigns come in pairs that share a place and a level, the odd one hard. For
            // example, c = 21 gives c/2 = 10, place 0, suffix 2, "hard" true and level 11.
            w_.BeginObject()
                .Text("id", id)
                .Text("name", std::string(kPlaceNames[size_t(c / 2) % kPlaceNames.size()]) +
                                  "之战" + Num(c / 2 / int(kPlaceNames.size()) + 1))
                .Text("hard", c % 2 ? "true" : "false")
                .Text("level", Num(1 + c / 2))
                .Text("bgImage", Path("campaign", id, "jpg"))
                .Text("iconPath", Path("campaign", id, "png"))
                .Text("titlePath", Path("campaign", id, "png"))
                .EndObject();
        }
    }

    void Battles() {
        for (int b = 0; b < BattleCount(); ++b) {
            const int campaign = b / kBattlesPerCampaign;
            // The level grows by one every two campaigns and by one every four battles within a
            // campaign. Battle 13 is campaign 1, position 3, level 1; battle 17 is position 7,
            // level 2. The content map is the campaign number modulo the map count.
            w_.BeginObject()
                .Text("id", BattleId(b))
                .Text("campaignId", CampaignId(campaign))
                .Text("name", std::string(kPlaceNames[size_t(b) % kPlaceNames.size()]) + "·" +
                                  Num(b % kBattlesPerCampaign + 1))
                .Text("level", Num(1 + campaign / 2 + b % kBattlesPerCampaign / 4))
                .Text("content", MapId(campaign % counts_.maps))
                .Int("stamina", 5);
            w_.Key("points").BeginArray();
            // Lists the same ids BattlePoints writes for this battle, with no draws.
            for (int p = 0; p < kPointsPerBattle; ++p) w_.Text(PointId(b, p));
            w_.EndArray();
            // What turning the cards after a clearance may give.
            w_.Key("singleBattles").BeginArray();
            // The count is drawn once, when the loop starts: one to four card rewards per battle.
            for (int64_t r = 0, n = rng_.Range(1, 4); r < n; ++r)
                w_.BeginObject()
                    .Text("type", "ITEM")
                    .Text("code", ItemId(RandomItem()))
                    .Int("amount", rng_.Range(1, 5))
                    .EndObject();
            w_.EndArray();
            w_.EndObject();
        }
    }

    // Point p of a battle: the last one is the boss, a few are events, tasks
    // or blocks, the rest are enemies.
    static std::string_view PointType(int p, uint64_t roll) {
        // The last point is always an enemy, and the first is never a block.
        if (p == kPointsPerBattle - 1) return "ENEMY";
        // With a uniform roll, each point but the last is an event 10% of the time, a task 10% and
        // a block 10% (an enemy at p = 0), and an enemy otherwise.
        switch (roll % 10) {
            case 0:
                return "EVENT";
            case 1:
                return "TASK";
            case 2:
                return p > 0 ? "BLOCK" : "ENEMY";
            default:
                return "ENEMY";
        }
    }

    void BattlePoints() {
        // Cleared here so that the list holds exactly this run's enemy points, in the order they
        // are written.
        bossPoints_.clear();
        for (int b = 0; b < BattleCount(); ++b) {
            for (int p = 0; p < kPointsPerBattle; ++p) {
                const std::string id = PointId(b, p);
                // The roll is drawn for every point, the last one included, so the stream moves by
                // the same amount for each point.
                const std::string_view type = PointType(p, rng_.Next());
                w_.BeginObject().Text("id", id).Text("type", type).Text("battleId", BattleId(b));
                if (type == "ENEMY") {
                    // The enemy row id is 5000001 plus the number of enemy points so far, which
                    // matches the id BattleEnemies gives row e.
                    w_.Text("enemy", Num(5000001 + int64_t(bossPoints_.size())));
                    bossPoints_.push_back(p == kPointsPerBattle - 1);
                }
                if (type == "TASK") w_.Text("organName", PersonName() + "的粮车");
                if (type == "EVENT")
                    w_.Text("movieEffect", rng_.Chance(50) ? "baoxiang" : "wenhao");
                w_.Int("x", rng_.Range(0, 1200))
                    .Int("y", rng_.Range(0, 600))
                    .Text("battleReportPath", Path("report", id, "xml"))
                    .EndObject();
            }
        }
    }

    // One row per enemy point, in the order the points made them; the last
    // point of every battle is its boss.
    void BattleEnemies() {
        // One row per entry of bossPoints_, so the count equals the number of ENEMY points written
        // before.
        for (size_t e = 0; e < bossPoints_.size(); ++e) {
            // Drawn for boss rows too, which keeps one draw per row. For the other rows, rolls 0-5
            // give NORMAL, 6-8 ELITE and 9 RARE.
            const uint64_t roll = rng_.Next() % 10;
            const std::string_view kind = bossPoints_[e] ? "BOSS"
                                          : roll < 6     ? "NORMAL"
                                          : roll < 9     ? "ELITE"
                                                         : "RARE";
            w_.BeginObject()
                .Text("id", Num(5000001 + int64_t(e)))
                .Text("type", kind)
                .Text("monstId", EnemyId(int(rng_.Range(0, counts_.enemies - 1))))
                .Int("count", rng_.Range(1, 6))
                .EndObject();
        }
    }

    void Tasks() {
        // Ids cycle through five kinds and are numbered within each kind: i = 0 is "M0001", and i
        // = 7 is kind 2 ('E') with number 2, "E0002".
        const std::array<char, 5> kinds = {'M', 'B', 'E', 'F', 'V'};
        for (int i = 0; i < counts_.tasks; ++i) {
            const char kind = kinds[size_t(i % 5)];
            const int number = i / 5 + 1;
            std::string digits = Num(number);
            // Digits are left-padded to four; a number with five or more digits is kept whole.
            const std::string id = std::string(1, kind) +
                                   std::string(4 - std::min<size_t>(4, digits.size()), '0') +
                                   digits;
            // Computed before the row is opened, because it may draw from the stream and it also
            // decides the content object below.
            const std::string eventType = TaskEventType(kind, number, id);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", std::string(rng_.Pick(kPlaceNames)) + "·" + Prose(2, 4))
                .Text("eventType", eventType)
                .Text("startNpcId", Num(9001 + rng_.Range(0, counts_.npcs - 1)))
                .Text("finishNpcId", Num(9001 + rng_.Range(0, counts_.npcs - 1)))
                .Text("talk", Prose(30, 90));
            w_.Key("content").BeginObject();
            // Event types 3 and 30 write one key, a random battle id, with the value 1.
            if (eventType == "3" || eventType == "30") {
                // A dungeon task names the battle to run as its first key.
                w_.Int(BattleId(int(rng_.Range(0, BattleCount() - 1))), 1);
            } else if (eventType == "11") {
                w_.Int("HERO", RecruitedHero(id));
            } else {
                // Every other type gets a zero count and a target drawn in [1, 20].
                w_.Int("COUNT", 0).Int("TATOL", rng_.Range(1, 20));
            }
            w_.EndObject();
            w_.Text("guide", Prose(10, 30))
                .Text("request", "level>=" + Num(number % known::kMaxLevel));
            // Every task rewards one currency row and one random item.
            w_.Key("reward").BeginArray();
            w_.BeginObject()
                .Text("type", "CURRENCY")
                .Int("code", 0)
                .Int("amount", rng_.Range(100, 9999))
                .EndObject();
            w_.BeginObject()
                .Text("type", "ITEM")
                .Text("code", ItemId(RandomItem()))
                .Int("amount", 1)
                .EndObject();
            w_.EndArray();
            w_.EndObject();
        }
    }

    // What a task asks for, by its event type. The main and branch chains
    // hold the errands the client does on its own (dungeons, reported
    // progress, the recruits), so a character left to the client walks
    // them; the first steps of each chain are fixed. Daily and VIP tasks
    // hold errands of every kind; pass-the-gates squares ask for drinks in
    // the tavern, strengthening or a dungeon.
    std::string TaskEventType(char kind, int number, std::string_view id) {
        // A recruit task's type is fixed to 11 before any draw, so recruit tasks take no roll
        // here.
        if (RecruitedHero(id) != 0) return "11";
        switch (kind) {
            case 'M':
            case 'B': {
                // The first four tasks of the M and B chains are always type 3. Later ones roll
                // 0-2 for type 3, 3 for type 30 and 4-5 for type 1.
                if (number <= 4) return "3";
                const uint64_t roll = rng_.Next() % 6;
                return roll < 3 ? "3" : roll < 4 ? "30" : "1";
            }
            case 'F': {
                // F tasks start with type 10; later ones get 10, 7 or 3, each with a chance of one
                // in three.
                if (number == 1) return "10";
                const uint64_t roll = rng_.Next() % 3;
                return roll == 0 ? "10" : roll == 1 ? "7" : "3";
            }
            // The remaining kinds, 'E' and 'V', pick uniformly from six types.
            default: {
                constexpr std::array<std::string_view, 6> kAny = {"3", "30", "1", "5", "9", "10"};
                return std::string(rng_.Pick(kAny));
            }
        }
    }
    // Returns the hero id of the fixed recruit task with this id, or 0 when there is none.
    static int32_t RecruitedHero(std::string_view taskId) {
        for (const known::RecruitTask& task : known::kRecruitTasks)
            if (task.taskId == taskId) return task.heroId;
        return 0;
    }

    // Country, quality, description and both rate sets are drawn here, so every hero row, fixed or
    // generated, takes its draws in the same order.
    void HeroRow(std::string_view id, std::string_view name, std::string_view profession,
                 std::string_view weapon, int model, const std::vector<std::string>& skills) {
        w_.BeginObject()
            .Text("id", id)
            .Text("name", name)
            .Text("profession", profession)
            .Text("model", "hero" + Num(model))
            .Text("weapon", weapon)
            .Text("country", rng_.Pick(kCountries))
            .Int("quality", rng_.Range(1, 6))
            .Text("description", Prose(30, 80));
        Rates("initGrow");
        Rates("initRates");
        w_.Key("skills").BeginArray();
        for (const std::string& skill : skills) w_.Text(skill);
        w_.EndArray();
        w_.EndObject();
    }
    // One to three skill ids, which may repeat.
    std::vector<std::string> RandomSkills() {
        std::vector<std::string> skills;
        for (int64_t s = 0, n = rng_.Range(1, 3); s < n; ++s)
            skills.push_back(SkillId(int(rng_.Range(0, counts_.skills - 1))));
        return skills;
    }

    void Heroes() {
        const known::Hero& main = known::kMainGeneral;
        std::vector<std::string> mainSkills;
        for (int32_t skill : known::kMainGeneralSkills) mainSkills.push_back(Num(skill));
        // The main general comes first, with model 0 and its fixed skill list, so it draws no
        // skills. Starter heroes use their own id as their model number.
        HeroRow(Num(main.id), main.name, main.profession, main.weapon, 0, mainSkills);
        for (const known::Hero& hero : known::kStarterHeroes)
            HeroRow(Num(hero.id), hero.name, hero.profession, hero.weapon, hero.id, RandomSkills());
        for (int i = 0; i < counts_.heroes; ++i) {
            const std::string_view weapon = rng_.Pick(kWeapons);
            // Every 25th generated hero (i = 24, 49, ...) gets a leader profession. The others
            // join a role and their weapon, as in "ATTACK_SWORD".
            const std::string profession =
                i % kLeaderEvery == kLeaderEvery - 1
                    ? std::string(rng_.Pick(kLeaderProfessions))
                    : std::string(rng_.Pick(kHeroRoles)) + "_" + std::string(weapon);
            // Generated model numbers cycle through 1 to 700.
            HeroRow(HeroId(i), PersonName(), profession, weapon, 1 + i % 700, RandomSkills());
        }
        // Fixed rows after the generated ones, so that the random stream and
        // every other row stay as they were.
        int model = known::kFirstLeaderModel;
        // Leader rows take consecutive model numbers from kFirstLeaderModel.
        for (const known::Hero& leader : known::kLeaders)
            HeroRow(Num(leader.id), leader.name, leader.profession, leader.weapon, model++,
                    RandomSkills());
    }

    void Skills() {
        for (int i = 0; i < counts_.skills; ++i) {
            w_.BeginObject()
                .Text("id", SkillId(i))
                .Text("name", Prose(2, 4) + "诀")
                .Text("type", rng_.Chance(50) ? "ACTIVE" : "PASSIVE")
                .Int("level", rng_.Range(1, 10));
            w_.Key("effects").BeginArray();
            // One to three effects per skill, each with a target, a value and a rate in steps of
            // 0.01.
            for (int64_t e = 0, n = rng_.Range(1, 3); e < n; ++e)
                w_.BeginObject()
                    .Text("target", rng_.Chance(50) ? "ENEMY" : "SELF")
                    .Int("value", rng_.Range(1, 5000))
                    .Real("rate", double(rng_.Range(1, 100)) / 100.0)
                    .EndObject();
            w_.EndArray();
            w_.EndObject();
        }
    }

    void Shop() {
        for (int i = 0; i < counts_.shopRows; ++i) {
            // Shop rows name random items; about 70% are priced in COPPER.
            w_.BeginObject()
                .Text("id", Num(80001 + i))
                .Text("itemId", ItemId(RandomItem()))
                .Int("price", rng_.Range(1, 5000))
                .Text("currency", rng_.Chance(70) ? "COPPER" : "GOLD")
                .Int("limit", rng_.Range(0, 10))
                .EndObject();
        }
    }

    void Buffs() {
        for (int i = 0; i < counts_.buffs; ++i) {
            const std::string id = BuffId(i);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", id == known::kReviveBuff ? "回春" : Prose(2, 3) + "之力")
                .Text("desc", id == known::kReviveBuff ? "复活并恢复全部兵力" : Prose(8, 24))
                .Text("icon", Path("buff", id, "png"))
                .Text("smallIcon", Path("buff", id, "png"))
                .Int("value", rng_.Range(1, 100))
                .EndObject();
        }
        // Fixed rows after the generated ones, for the ids no generated row has.
        for (const known::Buff& buff : known::kGuardBuffs) {
            // A guard buff with a "G" number inside the generated range already has a row and is
            // skipped. With 12 buffs, "G012" is skipped and "G013" is written. Ids without the
            // prefix are always written.
            const bool numbered = buff.id.starts_with("G");
            if (numbered && std::stoi(std::string(buff.id.substr(1))) <= counts_.buffs) continue;
            w_.BeginObject()
                .Text("id", buff.id)
                .Text("name", buff.name)
                .Text("desc", buff.desc)
                .Text("icon", "assets/buff/" + std::string(buff.id) + ".png")
                .Text("smallIcon", "assets/buff/" + std::string(buff.id) + ".png")
                .Int("value", 30)
                .EndObject();
        }
    }

    void Levels() {
        // Experience grows by a ninth plus 50 per level: 100 at level 1, 161 at level 2 and 278 at
        // level 3.
        int64_t exp = 100;
        for (int level = 1; level <= known::kMaxLevel; ++level) {
            w_.BeginObject()
                .Text("id", Num(level))
                .Int("exp", exp)
                .Int("stamina", 100 + level)
                .EndObject();
            exp = exp + exp / 9 + 50 * level;
        }
    }

    void Equips() {
        int made = 0;
        // Walks the items table in order, so the equipment rows follow the item order.
        for (int i = 0; i < counts_.items; ++i) {
            const std::string id = ItemId(i);
            const bool sword = id == known::kSwordItem;
            // Only equipment items get a row, at most counts_.equips of them. The sword item is
            // the one exception: it is written even past the cap, and it still adds to the count.
            if (!IsEquipment(i) || (!sword && made >= counts_.equips)) continue;
            ++made;
            w_.BeginObject()
                .Text("id", id)
                .Text("part", ItemKind(i))
                .Text("enhanceCostFactor",
                      id == known::kSwordItem ? "1.5"
                                              : Num(rng_.Range(1, 4)) + "." + Num(rng_.Range(0, 9)))
                .Int("maxEnhance", known::kMaxLevel);
            // Six model paths, one Path draw each.
            for (std::string_view model :
                 {"laderFemaleModel", "laderMaleModel", "warriorFemaleModel", "warriorMaleModel",
                  "wiseFemaleModel", "wiseMaleModel"})
                w_.Text(model, Path("model", id, "swf"));
            IntList("additionalAll", 6, 1, 999);
            w_.Int("additionalCount", rng_.Range(0, 6));
            IntList("dragonHole", 3, 0, 9);
            IntList("holeCost", 3, 100, 90000);
            IntList("initAdditions", 4, 1, 400);
            w_.Key("materials").BeginArray();
            for (int m = 0; m < 3; ++m)
                w_.BeginObject()
                    .Text("id", ItemId(RandomItem()))
                    .Int("amount", rng_.Range(1, 30))
                    .EndObject();
            w_.EndArray();
            w_.EndObject();
        }
    }

    void Treasures() {
        for (int i = 0; i < counts_.treasures; ++i) {
            // Treasure ids run on from kFirstTreasureId.
            const std::string id = Num(kFirstTreasureId + i);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", Prose(2, 3) + "宝玺")
                .Int("quality", rng_.Range(1, 6))
                .Int("maxLevel", rng_.Range(10, 100))
                .Text("pic", Path("treasure", id, "png"))
                .EndObject();
        }
    }

    void Mounts() {
        for (int i = 0; i < counts_.mounts; ++i) {
            const std::string id = Num(i + 1);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", Prose(2, 2) + "马")
                .Text("petName", Prose(2, 3))
                .Text("desc", Prose(10, 30))
                .Text("funDesc", Prose(6, 15))
                .Text("headPic", Path("riding", id, "png"))
                .Text("image", Path("riding", id, "png"))
                .Text("pic", Path("riding", id, "png"))
                .Text("monsterLink", Path("riding", id, "swf"))
                .Real("monsterRate", double(rng_.Range(1, 100)) / 100.0)
                .EndObject();
        }
    }

    void MountLevels() {
        for (int level = 1; level <= 300; ++level) {
            // Exp for mount level n is 37n² + 200: 237 at level 1 and 348 at level 2. There are
            // always 300 rows, whatever the scale.
            w_.BeginObject().Text("id", Num(level)).Text("exp", Num(level * level * 37 + 200));
            IntList("fixeds", 4, 1, 500);
            w_.EndObject();
        }
    }

    void Sounds() {
        for (int i = 0; i < counts_.sounds; ++i) {
            const std::string id = Num(i + 1);
            w_.BeginObject()
                .Text("id", id)
                .Text("path", Path("sound", id, "mp3"))
                .Real("volume", 0.8)
                .EndObject();
        }
    }

    void KillStages() {
        // The stage level rises by one every two stages, from 20.
        for (int s = 0; s < counts_.killStages; ++s) {
            const std::string id = Num(s + 1);
            w_.BeginObject()
                .Text("id", id)
                .Text("stageName", std::string(kPlaceNames[size_t(s) % kPlaceNames.size()]) +
                                       "战役" + Num(s + 1))
                .Text("level", Num(20 + s / 2))
                .Text("image", Path("killhero", id, "jpg"))
                .Text("titlePath", Path("killhero", id, "png"))
                .EndObject();
        }
    }

    void KillPoints() {
        // Each stage has kPointsPerKillStage points, and each point names a random enemy row.
        for (int s = 0; s < counts_.killStages; ++s) {
            for (int p = 0; p < kPointsPerKillStage; ++p) {
                // A point id is its stage number followed by a two-digit number.
                const std::string id = Num((s + 1) * 100 + p + 1);
                w_.BeginObject()
                    .Text("id", id)
                    .Text("stage", Num(s + 1))
                    .Text("name", PersonName() + "营")
                    .Text("enemy", EnemyId(int(rng_.Range(0, counts_.enemies - 1))))
                    .Text("tollgateIcon", Path("killhero", id, "png"))
                    .EndObject();
            }
        }
    }

    void Guards() {
        for (int g = 0; g < counts_.guards; ++g) {
            const std::string id = Num(g + 1);
            // Waves grow by one per guard, from 30.
            w_.BeginObject()
                .Text("id", id)
                .Text("guardName",
                      std::string(kPlaceNames[size_t(g) % kPlaceNames.size()]) + "守卫战")
                .Int("waves", 30 + g)
                .Text("battlePath", Path("guard", id, "swf"))
                .Text("namePath", Path("guard", id, "png"))
                .Text("titleImagePaht", Path("guard", id, "png"))
                .EndObject();
        }
    }

    // Even houses are general-slaying ("CHOP") rooms, odd ones sworn-brother rooms.
    static bool IsChopHouse(int h) { return h % 2 == 0; }

    void TeamHouses() {
        for (int h = 0; h < counts_.teamHouses; ++h) {
            const std::string id = Num(h + 1);
            // Houses pair up by level: h = 0 and 1 give 20, and h = 2 and 3 give 23. recLevel
            // spans that level to ten above it.
            const int level = 20 + h / 2 * 3;
            w_.BeginObject()
                .Text("id", id)
                .Text("name", PersonName() + (IsChopHouse(h) ? "斩将台" : "结义厅"))
                .Text("type", IsChopHouse(h) ? "CHOP" : "SWORN");
            w_.Key("recLevel").BeginArray().Int(level).Int(level + 10).EndArray();
            w_.Text("houseIcon", Path("team", id, "png"))
                .Text("icon", Path("team", id, "png"))
                .Text("nameIcon", Path("team", id, "png"))
                .EndObject();
        }
    }

    void ChopBattles() {
        for (int h = 0; h < counts_.teamHouses; ++h) {
            if (!IsChopHouse(h)) continue;
            // Only CHOP houses get a row, keyed by the house id. The row for h = 4 has id "5",
            // guard 3 (there are at least four guards) and wave 7.
            w_.BeginObject()
                .Text("id", Num(h + 1))
                .Text("guardId", Num(h / 2 % counts_.guards + 1))
                .Text("guardWave", Num(5 + h / 2 % 20))
                .Text("battleBg", Path("chop", Num(h + 1), "jpg"))
                .Text("pointBg", Path("chop", Num(h + 1), "png"))
                .EndObject();
        }
    }

    void BushidoMaps() {
        for (int m = 0; m < counts_.bushidoMaps; ++m) {
            const std::string id = Num(m + 1);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", std::string(kPlaceNames[size_t(m) % kPlaceNames.size()]) + "征途")
                .Text("namePath", Path("bushido", id, "png"))
                .Text("swfIcon", Path("bushido", id, "swf"));
            w_.Key("points").BeginArray();
            // A point id is the map number times 100 plus p+1, the same ids BushidoPoints writes.
            for (int p = 0; p < kPointsPerBushidoMap; ++p) w_.Text(Num((m + 1) * 100 + p + 1));
            w_.EndArray();
            w_.EndObject();
        }
    }

    void BushidoPoints() {
        for (int m = 0; m < counts_.bushidoMaps; ++m) {
            for (int p = 0; p < kPointsPerBushidoMap; ++p) {
                // Uses the same id formula as the map's point list, so each map lists exactly its
                // own rows.
                const std::string id = Num((m + 1) * 100 + p + 1);
                w_.BeginObject()
                    .Text("id", id)
                    .Text("name", PersonName() + "关")
                    .Text("mapId", Num(m + 1))
                    .Text("tollgateIcon", Path("bushido", id, "png"))
                    .EndObject();
            }
        }
    }

    void ChatPosts() {
        for (int i = 0; i < counts_.chatPosts; ++i) {
            const std::string id = Num(5001 + i);
            w_.BeginObject()
                .Text("id", id)
                .Text("template",
                      id == "5007"
                          ? "%player%给你分配了军团物资，请查收邮件。"
                          : kChatTemplates[size_t(i < 6 ? i : i - 1) % kChatTemplates.size()])
                .Int("channel", -3)
                .EndObject();
        }
    }

    void GuideSteps() {
        // Guide steps are numbered from 1, one text and one x position each.
        for (int i = 0; i < counts_.guideSteps; ++i)
            w_.BeginObject()
                .Text("id", Num(i + 1))
                .Text("text", Prose(20, 50))
                .Int("x", rng_.Range(0, 900))
                .EndObject();
    }

    // The enhance cost list has one entry per level: 101 at level 1, then 100 + 3n², which is 112
    // at level 2 and 127 at level 3.
    void ConfigValues() {
        std::string costs = "[";
        for (int level = 1; level <= known::kMaxLevel; ++level) {
            if (level > 1) costs += ",";
            costs += Num(level == 1 ? 101 : 100 + level * level * 3);
        }
        costs += "]";
        w_.BeginObject().Text("id", known::kEnhanceCostsValue).Text("content", costs).EndObject();
        w_.BeginObject().Text("id", known::kActionTimeValue).Text("content", "800").EndObject();
        w_.BeginObject()
            .Text("id", "PLAYER:MAX_LEVEL")
            .Text("content", Num(known::kMaxLevel))
            .EndObject();
        // Three fixed rows come first, so the loop starts at 3 and the table holds max(3,
        // configValues) rows.
        for (int i = 3; i < counts_.configValues; ++i)
            w_.BeginObject()
                .Text("id", "SETTING:VALUE_" + Num(i))
                .Text("content", Num(rng_.Range(0, 100000)))
                .Text("comment", Prose(4, 12))
                .EndObject();
    }

    void CorpsBosses() {
        for (int i = 0; i < counts_.corpsBosses; ++i) {
            const std::string model = "boss" + Num(i + 1);
            w_.BeginObject()
                .Text("id", Num(i + 1))
                .Text("modelId", model)
                .Text("name", i < int(std::size(kCageBeasts))
                                  ? std::string(kCageBeasts[size_t(i)])
                                  : std::string(rng_.Pick(kEnemyPlaces)) + "魔王")
                .Int("level", 30 + i)
                .Text("bossImage", Path("corps", model, "png"))
                .Text("descImage", Path("corps", model, "png"))
                .EndObject();
        }
    }

    // Four fixed rows with no draws.
    void BattleBreaks() {
        w_.BeginObject()
            .Text("id", known::kBattleBreak)
            .Text("level", "1")
            .Text("vip", "0")
            .Text("time", "0")
            .Bool("real", true)
            .EndObject();
        w_.BeginObject()
            .Text("id", "BATTLE_BOSS")
            .Text("level", "30")
            .Text("vip", "0")
            .Text("time", "30")
            .Bool("real", false)
            .EndObject();
        w_.BeginObject()
            .Text("id", "BATTLE_TEAM")
            .Text("level", "40")
            .Text("vip", "3")
            .Text("time", "0")
            .Bool("real", true)
            .EndObject();
        w_.BeginObject()
            .Text("id", "BATTLE_ARENA")
            .Text("level", "1")
            .Text("vip", "0")
            .Text("time", "15")
            .Bool("real", false)
            .EndObject();
    }

    void WorldMaps() {
        for (int m = 0; m < counts_.maps; ++m) {
            // A map's level is its index plus one; only the music path and the weather are drawn.
            const std::string id = MapId(m);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", std::string(kPlaceNames[size_t(m) % kPlaceNames.size()]))
                .Text("level", Num(1 + m))
                .Text("bgMusic", Path("music", id, "mp3"))
                .Text("weather", rng_.Chance(30) ? "RAIN" : "SUN")
                .EndObject();
        }
    }

    void Positions() {
        for (int i = 0; i < counts_.positions; ++i) {
            // Position ids are numbered from 1.
            const std::string id = Num(i + 1);
            w_.BeginObject()
                .Text("id", id)
                .Text("name", Prose(2, 3) + "城")
                .Text("country", rng_.Pick(kCountries))
                .Text("bgImagePath", Path("position", id, "jpg"))
                .Text("titlePath", Path("position", id, "png"))
                .EndObject();
        }
    }

    uint64_t seed_;
    Rng rng_;
    Counts counts_;
    std::string& out_;
    JsonText w_;
    std::vector<bool> bossPoints_;
};

}  // namespace

std::string GenerateGameDataJson(const GameDataOptions& options) {
    std::string out;
    // Reserves 32 MiB per unit of scale, and 32 MiB for any scale below one, then gives back the
    // unused part.
    out.reserve(size_t(std::max(1.0, options.scale) * 32 * 1024 * 1024));
    Generator(options, out).Run();
    out.shrink_to_fit();
    return out;
}

// Accepts the kinds the generator writes: the twelve names listed, plus any type that starts with
// GEM or DRAGON.
bool IsItemType(std::string_view type) {
    if (type.starts_with("GEM") || type.starts_with("DRAGON")) return true;
    for (std::string_view kind : {"ITEM", "MATERIAL", "SWORD", "BOW", "FAN", "HELMET", "CLOTHES",
                                  "BELT", "SHOES", "NECKLACE", "PENDANT", "RING"})
        if (type == kind) return true;
    return false;
}

bool IsHeroProfession(std::string_view profession) {
    if (profession == "MAJOR" || profession == "MAJOR_ATTACK" || profession == "MAJOR_DEFENSE")
        return true;
    for (std::string_view role : kHeroRoles) {
        // A role counts only with a non-empty suffix after its underscore: "ATTACK_SWORD" passes,
        // but "ATTACK_" and "ATTACK" do not.
        if (profession.size() > role.size() + 1 && profession.starts_with(role) &&
            profession[role.size()] == '_')
            return true;
    }
    return false;
}

GameDataFiles EncodeGameDataFiles(std::string_view json) {
    GameDataFiles files;
    files.resource = codec::EncodeResource(json);
    // local.o is exactly what the codec peer makes of the resource.
    auto decoded = codec::DecodeResource(files.resource);
    if (decoded) files.localData = std::move(*decoded.value);
    return files;
}

// Returns an empty string on success and a message on the first failure. A failure part way
// through can leave local.o written without localData.kqx.
std::string WriteGameDataFiles(const std::filesystem::path& dir, std::string_view json) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    const GameDataFiles files = EncodeGameDataFiles(json);
    if (files.localData.empty()) return "the payload codec refused the data set";
    for (const auto& [name, bytes] :
         {std::pair{"local.o", &files.localData}, std::pair{"localData.kqx", &files.resource}}) {
        const auto path = dir / name;
        // Each file is truncated and written as raw bytes; the flush result is what catches a
        // failed write.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        if (!file.flush()) return "cannot write " + path.string();
    }
    return {};
}

}  // namespace wz3::datagen
