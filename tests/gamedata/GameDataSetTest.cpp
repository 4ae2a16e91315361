// The synthetic game data set: deterministic, holding every kept table with
// the members the program reads and those the filter drops, and with
// cross-references that hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>

#include "GameDataFiles.h"
#include "codec/PayloadCodec.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "gamedata/ConfigFilter.h"
#include "gamedata/ConfigTables.h"
#include "protocol/Json.h"

using namespace wz3;
using namespace wz3::datagen;

namespace {

// Parses the small data set once into a function-local static, so every test reads the same parsed
// document through a const reference and pays for the parse only on the first call.
const Json::Value& SmallDocument() {
    static const Json::Value doc = ParseJson(test::SmallGameData());
    return doc;
}

// Every "id" of a table.
std::set<std::string> IdsOf(const Json::Value& table, const char* member = "id") {
    // Ids go into a set, so duplicates collapse and the result only tells whether an id exists;
    // the checks below use count() as a yes or no.
    std::set<std::string> ids;
    for (const Json::Value& row : table) ids.insert(row[member].asString());
    return ids;
}

// Decompresses a zlib stream into a buffer of fixed capacity, 64u << 20 = 67,108,864 bytes.
// uncompress sets size to the bytes it wrote and resize trims the string to that, so a stream
// whose output exceeds the buffer fails the expectation rather than growing it.
std::string Inflate(const std::vector<uint8_t>& stream) {
    std::string out(64u << 20, '\0');
    uLongf size = uLongf(out.size());
    // EXPECT rather than ASSERT, because gtest's fatal ASSERT macros can only be used in functions
    // returning void, and this one returns std::string.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, stream.data(),
                         uLong(stream.size())),
              Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

// Generating with the same options must reproduce the stored small data set byte for byte, and
// changing only the seed must change the output. Scale 0.004 is the setting the stored set is
// compared against.
TEST(GameDataSet, SameSeedGivesSameBytesAndAnotherSeedOthers) {
    const std::string again = GenerateGameDataJson({.scale = 0.004});
    EXPECT_EQ(again, test::SmallGameData());
    GameDataOptions other{.scale = 0.004};
    // XOR with 1 flips the lowest bit, so the seed differs from the default whatever that default
    // is, while the other options stay equal.
    other.seed ^= 1;
    EXPECT_NE(GenerateGameDataJson(other), test::SmallGameData());
}

// For each table the filter keeps, the document must hold a non-empty array of object rows. The
// member names seen across those rows must include each member the filter drops, plus at least one
// more.
TEST(GameDataSet, HoldsEveryKeptTableWithKeptAndDroppedMembers) {
    const Json::Value& doc = SmallDocument();
    ASSERT_TRUE(doc.isObject());
    for (const FilterTable& table : ConfigFilterTables()) {
        SCOPED_TRACE(table.name);
        const Json::Value& rows = doc[table.name];
        ASSERT_TRUE(rows.isArray());
        ASSERT_GT(rows.size(), 0u);
        std::set<std::string> members;
        for (const Json::Value& row : rows) {
            ASSERT_TRUE(row.isObject());
            ASSERT_TRUE(row["id"].isString() || table.name == "corps.BossLimit");
            // Names are collected over all rows, so a dropped member passes if any single row
            // carries it.
            for (const std::string& name : row.getMemberNames()) members.insert(name);
        }
        for (const std::string& dropped : table.dropped)
            EXPECT_TRUE(members.count(dropped)) << dropped;
        // Something is kept of every row.
        EXPECT_GT(members.size(), table.dropped.size());
    }
    // Tables the filter does not name are there too, to be left out.
    for (const char* unkept :
         {"npc.NpcConfig", "shop.ShopConfig", "sound.SoundConfig", "guide.GuideStep"})
        EXPECT_GT(doc[unkept].size(), 0u) << unkept;
}

// Collects the ids of each referenced table first. It then checks that each reference member in
// the referring tables names an existing row; a missing target shows as a failed count().
TEST(GameDataSet, CrossReferencesHold) {
    const Json::Value& doc = SmallDocument();
    const auto items = IdsOf(doc["pack.ItemConfig"]);
    const auto enemies = IdsOf(doc["fight.Enemy"]);
    const auto battles = IdsOf(doc["battle.BattleInfoConfig"]);
    const auto points = IdsOf(doc["battle.BattlePointConfig"]);
    const auto battleEnemies = IdsOf(doc["battle.BattleEnemyConfig"]);
    const auto campaigns = IdsOf(doc["battle.CampaignConfig"]);
    const auto maps = IdsOf(doc["map.WorldMap"]);
    const auto stages = IdsOf(doc["killHero.KillHeroStage"]);
    const auto guards = IdsOf(doc["guard.GuardConf"]);
    const auto chops = IdsOf(doc["chop.ChopBattleConfig"]);
    const auto skills = IdsOf(doc["fight.SkillConfig"]);

    // A battle points to its campaign, to a world map through content, to its points, and through
    // each singleBattles entry's code to an item.
    for (const Json::Value& battle : doc["battle.BattleInfoConfig"]) {
        EXPECT_TRUE(campaigns.count(battle["campaignId"].asString()));
        EXPECT_TRUE(maps.count(battle["content"].asString()));
        for (const Json::Value& point : battle["points"])
            EXPECT_TRUE(points.count(point.asString()));
        for (const Json::Value& reward : battle["singleBattles"])
            EXPECT_TRUE(items.count(reward["code"].asString()));
    }
    for (const Json::Value& point : doc["battle.BattlePointConfig"]) {
        EXPECT_TRUE(battles.count(point["battleId"].asString()));
        // Only points of type ENEMY are checked for an enemy reference.
        if (point["type"] == "ENEMY") {
            EXPECT_TRUE(battleEnemies.count(point["enemy"].asString()));
        }
    }
    for (const Json::Value& enemy : doc["battle.BattleEnemyConfig"])
        EXPECT_TRUE(enemies.count(enemy["monstId"].asString()));
    for (const Json::Value& task : doc["task.TaskConfig"]) {
        const std::string type = task["eventType"].asString();
        // For event types 3 and 30, the battle id is the name of the first member of the task's
        // content object. at(0) throws on an empty object, and gtest reports that exception as a
        // failure of this test.
        if (type == "3" || type == "30") {
            EXPECT_TRUE(battles.count(task["content"].getMemberNames().at(0)));
        }
    }
    for (const Json::Value& point : doc["killHero.KillHeroPoint"]) {
        EXPECT_TRUE(stages.count(point["stage"].asString()));
        EXPECT_TRUE(enemies.count(point["enemy"].asString()));
    }
    for (const Json::Value& house : doc["team.Teamhouse"])
        if (house["type"] == "CHOP") {
            EXPECT_TRUE(chops.count(house["id"].asString()));
        }
    for (const Json::Value& chop : doc["chop.ChopBattleConfig"])
        EXPECT_TRUE(guards.count(chop["guardId"].asString()));
    for (const Json::Value& hero : doc["hero.BaseHero"])
        for (const Json::Value& skill : hero["skills"]) EXPECT_TRUE(skills.count(skill.asString()));
    // An equipment row has no member naming its item; it reuses the id of an item row instead.
    for (const Json::Value& equip : doc["equip.EquipConfig"])
        EXPECT_TRUE(items.count(equip["id"].asString()));
    for (const Json::Value& offer : doc["shop.ShopConfig"])
        EXPECT_TRUE(items.count(offer["itemId"].asString()));
}

TEST(GameDataSet, KnownRowsAreThereWithChineseNames) {
    const Json::Value& doc = SmallDocument();
    // Returns the given member of the first row whose id matches, as a string. When no row matches
    // it returns "(missing)", so an absent row fails with a readable value.
    auto nameOf = [&](const char* table, std::string_view id, const char* member = "name") {
        for (const Json::Value& row : doc[table])
            if (row["id"].asString() == id) return row[member].asString();
        return std::string("(missing)");
    };
    for (const known::Item& item : known::kItems) {
        EXPECT_EQ(nameOf("pack.ItemConfig", item.id), item.name);
        EXPECT_EQ(nameOf("pack.ItemConfig", item.id, "type"), item.type);
        for (const Json::Value& row : doc["pack.ItemConfig"]) {
            if (row["id"].asString() != item.id) continue;
            EXPECT_TRUE(row["sellable"].asBool()) << item.id;
        }
    }
    EXPECT_EQ(nameOf("pack.ItemConfig", known::kLevel10GiftItem), "10级礼包");
    EXPECT_EQ(nameOf("equip.EquipConfig", known::kSwordItem, "part"), "SWORD");
    // These are the main general and the first four starter heroes. Their numeric ids are turned
    // into text with std::to_string to match the string ids in the rows.
    for (const known::Hero& hero :
         {known::kMainGeneral, known::kStarterHeroes[0], known::kStarterHeroes[1],
          known::kStarterHeroes[2], known::kStarterHeroes[3]}) {
        EXPECT_EQ(nameOf("hero.BaseHero", std::to_string(hero.id)), hero.name);
        EXPECT_EQ(nameOf("hero.BaseHero", std::to_string(hero.id), "profession"), hero.profession);
    }
    for (const known::RecruitTask& task : known::kRecruitTasks)
        EXPECT_EQ(nameOf("task.TaskConfig", task.taskId, "eventType"), "11");
    EXPECT_EQ(nameOf("equip.EquipConfig", known::kSwordItem, "enhanceCostFactor"), "1.5");
    EXPECT_EQ(nameOf("fight.BattleBreak", known::kBattleBreak, "time"), "0");
    EXPECT_EQ(doc["player.LevelConfig"].size(), Json::ArrayIndex(known::kMaxLevel));
    // Chat templates carry the placeholders that announcements fill in.
    std::string templates;
    // Templates from all chat.Post rows are concatenated, so each placeholder needs to appear in
    // at least one template.
    for (const Json::Value& post : doc["chat.Post"]) templates += post["template"].asString();
    for (const char* placeholder :
         {"%player%", "$army$", "$rewards$", "%treasure%", "$guard$", "$number$", "$numbers_0$",
          "$item$", "$boss$", "$country$", "$corps$", "%players_1%"})
        EXPECT_NE(templates.find(placeholder), std::string::npos) << placeholder;
}

// Each item type must pass IsItemType. Types starting with GEM or DRAGON are folded into one
// family each, and the resulting families must equal the listed fourteen exactly, so both a
// missing kind and an extra one fail.
TEST(GameDataSet, ItemKindsAndHeroProfessionsAreTheGamesWords) {
    const Json::Value& doc = SmallDocument();
    std::set<std::string> types;
    for (const Json::Value& item : doc["pack.ItemConfig"]) {
        const std::string type = item["type"].asString();
        EXPECT_TRUE(IsItemType(type)) << item["id"].asString() << " " << type;
        types.insert(type.starts_with("GEM")      ? "GEM"
                     : type.starts_with("DRAGON") ? "DRAGON"
                                                  : type);
    }
    // Every kind the client tells apart is there to be told apart.
    EXPECT_EQ(types, (std::set<std::string>{"ITEM", "MATERIAL", "GEM", "DRAGON", "SWORD", "BOW",
                                            "FAN", "HELMET", "CLOTHES", "BELT", "SHOES", "NECKLACE",
                                            "PENDANT", "RING"}));
    for (const Json::Value& equip : doc["equip.EquipConfig"]) {
        const std::string part = equip["part"].asString();
        EXPECT_TRUE(IsItemType(part) && part != "ITEM" && part != "MATERIAL") << part;
    }

    std::set<std::string> roles;
    for (const Json::Value& hero : doc["hero.BaseHero"]) {
        const std::string profession = hero["profession"].asString();
        EXPECT_TRUE(IsHeroProfession(profession)) << hero["id"].asString() << " " << profession;
        // The role is the text before the first underscore, with the underscore added back for
        // MAJOR_ forms. MAJOR_ plus a name becomes "MAJOR_" and a bare MAJOR stays "MAJOR". ATTACK
        // has no underscore, so find returns npos and substr keeps the whole word.
        roles.insert(profession.substr(0, profession.find('_')) +
                     (profession.starts_with("MAJOR_") ? "_" : ""));
    }
    EXPECT_EQ(roles, (std::set<std::string>{"MAJOR", "MAJOR_", "ATTACK", "ASSIST", "DEFENSE"}));

    // The vocabulary itself: prefixes need a name after them, and near misses are refused.
    for (const char* word : {"ATTACK", "ATTACK_", "DEFEND_1", "MAJOR_STRATEGY", "ARMOR", "BOOTS",
                             "CONSUME", "item", ""})
        EXPECT_FALSE(IsItemType(word) || IsHeroProfession(word)) << word;
}

// The encoded files must agree with each other. Decoding the resource yields exactly the local
// data bytes, and those bytes are a zlib stream that inflates back to the small data set's JSON.
TEST(GameDataSet, FilesAreTheResourceAndWhatThePeerMakesOfIt) {
    const GameDataFiles files = EncodeGameDataFiles(test::SmallGameData());
    auto decoded = codec::DecodeResource(files.resource);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.value, files.localData);
    EXPECT_EQ(Inflate(files.localData), test::SmallGameData());
}

// Default options must give at least 20u << 20 = 20,971,520 bytes of JSON. The JSON is then loaded
// with BuildConfigFast and rows are summed over all its tables.
TEST(GameDataSet, FullSizeIsThatOfARealGame) {
    std::string json = GenerateGameDataJson();
    EXPECT_GE(json.size(), 20u << 20);
    // Reserves kConfigTextPadding bytes of capacity past the end of the text before
    // BuildConfigFast reads it; the string's length does not change.
    json.reserve(json.size() + kConfigTextPadding);
    const auto data = BuildConfigFast(json);
    ASSERT_TRUE(data);
    size_t rows = 0;
    for (const ConfigTable& table : data->Tables()) rows += table.RowCount();
    EXPECT_GE(rows, 100000u);
    EXPECT_EQ(data->Table("pack.ItemConfig")->RowCount(), 50000u);
}
