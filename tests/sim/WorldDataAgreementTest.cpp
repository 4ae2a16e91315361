// The simulated world and the generated game data agree: every hero, skill
// and item the world hands out is a row of the data the client loads, with
// a name and a kind in the game's words, as the client's pages and checks
// read them.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gamedata-gen/GameDataGenerator.h"
#include "sim/PlayWorldTest.h"
#include "world/AccountBook.h"
#include "world/PlayerModel.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

// One table of the data set by "id".
using Rows = std::map<std::string, Json::Value>;

class WorldDataAgreementTest : public PlayWorldTest {
  protected:
    void SetUp() override {
        PlayWorldTest::SetUp();
        datagen::GameDataOptions options;
        options.scale = world.dataScale();
        const Json::Value data = ParseJson(datagen::GenerateGameDataJson(options));
        for (const char* table :
             {"hero.BaseHero", "fight.SkillConfig", "pack.ItemConfig", "fight.Enemy"})
            for (const Json::Value& row : data[table]) tables[table][row["id"].asString()] = row;
    }

    const Json::Value* Row(const char* table, const Json::Value& id) {
        const std::string text = id.isString() ? id.asString() : std::to_string(id.asInt64());
        auto found = tables[table].find(text);
        return found == tables[table].end() ? nullptr : &found->second;
    }

    // Every hero, skill and item of one "10_7" content.
    void ExpectKnown(const Json::Value& content, const std::string& who) {
        SCOPED_TRACE(who);
        for (const Json::Value& hero : content["heros"]) {
            const Json::Value* row = Row("hero.BaseHero", hero["baseId"]);
            ASSERT_TRUE(row) << "hero " << hero["baseId"].asString();
            EXPECT_FALSE((*row)["name"].asString().empty());
            EXPECT_EQ(hero["name"], (*row)["name"]);
            EXPECT_EQ(hero["profession"], (*row)["profession"]);
            EXPECT_TRUE(datagen::IsHeroProfession(hero["profession"].asString()));
            for (const Json::Value& skill : hero["skill"]["skills"]) {
                const Json::Value* skillRow = Row("fight.SkillConfig", skill);
                ASSERT_TRUE(skillRow) << "skill " << skill.asString();
                EXPECT_FALSE((*skillRow)["name"].asString().empty());
                seenSkills.insert(skill.asInt64());
            }
            seenHeroes.insert(hero["baseId"].asInt());
        }
        Json::Value items = content["items"];
        for (const std::string& heroId : content["equips"].getMemberNames())
            for (const std::string& slot : content["equips"][heroId].getMemberNames())
                items.append(content["equips"][heroId][slot]);
        for (const Json::Value& item : items) {
            const Json::Value* row = Row("pack.ItemConfig", item["baseId"]);
            ASSERT_TRUE(row) << "item " << item["baseId"].asString();
            EXPECT_FALSE((*row)["name"].asString().empty());
            EXPECT_EQ(item["type"], (*row)["type"]) << item["baseId"].asString();
            EXPECT_TRUE(datagen::IsItemType(item["type"].asString()));
        }
    }

    std::map<std::string, Rows> tables;
    std::set<int> seenHeroes;
    std::set<int64_t> seenSkills;
};

TEST_F(WorldDataAgreementTest, EveryHeroSkillAndItemTheWorldHandsOutIsInTheGameData) {
    // Characters as the world makes them, from a newcomer to the demo world's.
    for (int level : {1, 2, 10, 20, 30, 80}) {
        ExpectKnown(PlayerContent(MakePlayer(100 + level, "试剑", level, 7)),
                    "level " + std::to_string(level));
    }
    ExpectKnown(PlayerContent(MakeNewcomer(99, 1)), "newcomer");
    AccountBook demo;
    AddDemoAccounts(demo, 8, 0);
    for (const SimAccount& account : demo.All())
        ExpectKnown(PlayerContent(account.player), account.username);

    // What play hands out: every hero of the tavern, the cards of cleared
    // dungeons and task rewards (bag items), a weapon put on.
    Enter(1, 50, 100000);
    for (const char* recruit : {"301", "302", "303", "304"})
        ASSERT_EQ(Ask(41, 5, recruit)["code"], 0) << recruit << " " << lastBody;
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":1})")["ok"].asBool());
    const BattleRule* battle = world.rules().Battle(world.rules().FirstBattle());
    ASSERT_TRUE(battle);
    ASSERT_EQ(Ask(22, 2, R"({"battleId":")" + battle->id + "\"}")["code"], 0);
    for (const BattlePointRule& point : battle->points) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Json::Value fight = Ask(22, 5, R"({"point":")" + point.id + "\"}");
            Advance(world.rules().ActionTimeMs() * 2);
            if (fight["content"]["success"].asBool()) break;
        }
    }
    ASSERT_EQ(Ask(22, 6, R"({"idx":-1})")["code"], 0) << lastBody;
    const Json::Value data = PlayerData();
    ExpectKnown(data, "after play");
    EXPECT_GE(data["items"].size(), 2u);

    std::set<int> heroes = {datagen::known::kMainGeneral.id};
    for (const auto& hero : datagen::known::kStarterHeroes) heroes.insert(hero.id);
    EXPECT_EQ(seenHeroes, heroes);
    EXPECT_EQ(seenSkills, (std::set<int64_t>(std::begin(datagen::known::kMainGeneralSkills),
                                             std::end(datagen::known::kMainGeneralSkills))));
}

// The siege's monsters name rows of "fight.Enemy" by "monstId", the wolf
// riders and the last boss among them: the names the client's fight reads.
TEST_F(WorldDataAgreementTest, EverySiegeMonsterIsAnEnemyOfTheGameData) {
    ASSERT_TRUE(Control(R"({"op":"siege","players":3,"damage":3000000})")["ok"].asBool());
    ASSERT_TRUE(world.clock().SetLocal("2026-03-01 20:59:30"));
    Enter(40, 10, 0);
    ASSERT_EQ(Ask(32, 2, "")["code"], 0) << lastBody;
    std::set<std::string> names;
    for (int s = 0; s < 200; ++s) {
        Advance(1000);
        const Json::Value list = Ask(32, 4, "");
        for (const Json::Value& monster : list["content"]) {
            const Json::Value* row = Row("fight.Enemy", monster["monstId"]);
            ASSERT_TRUE(row) << JsonCompact(monster);
            EXPECT_EQ(AsInt64((*row)["hp"]), monster["hpMax"].asInt64());
            names.insert((*row)["name"].asString());
        }
    }
    EXPECT_TRUE(names.contains("南蛮狼骑"));
    EXPECT_TRUE(names.contains("孟获"));
}

}  // namespace
