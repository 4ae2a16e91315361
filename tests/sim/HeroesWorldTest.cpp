// The lineup, skills and tavern of the simulated world (modules 21 and 41)
// and its map moves (module 27).

#include <gtest/gtest.h>

#include <map>

#include "gamedata-gen/GameDataGenerator.h"
#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class HeroesWorldTest : public PlayWorldTest {
  protected:
    // Hero id -> position in the player data ("" when not deployed).
    std::map<int64_t, std::string> Lineup() {
        std::map<int64_t, std::string> lineup;
        const Json::Value data = PlayerData();
        for (const Json::Value& hero : data["heros"])
            lineup[hero["id"].asInt64()] = hero.isMember("point") ? hero["point"].asString() : "";
        return lineup;
    }
    int64_t HeroId(int baseId) {
        const Json::Value data = PlayerData();
        for (const Json::Value& hero : data["heros"])
            if (hero["baseId"] == baseId) return hero["id"].asInt64();
        return 0;
    }
    std::string Placement(int64_t heroId, const char* position) {
        return "{\"heroId\":" + std::to_string(heroId) + ",\"position\":" +
               (position ? "\"" + std::string(position) + "\"" : std::string("null")) + "}";
    }
};

TEST_F(HeroesWorldTest, PlacementsMoveHeroesKeepTheLeaderAndATestCanHaveThemRefused) {
    Enter(30, 50, 5000);  // main general at "1,0", 关平 "0,0", 周仓 "2,0", 廖化 "1,1"
    const int64_t main = HeroId(1), guan = HeroId(35), zhou = HeroId(36);
    ASSERT_NE(guan, 0);

    struct Step {
        std::string body;
        std::string answer;
    };
    const Step steps[] = {
        {Placement(guan, nullptr), "0"},   // taken off
        {Placement(zhou, "0,0"), "0"},     // to an empty place
        {Placement(guan, "0,0"), "0"},     // 周仓 steps down
        {Placement(guan, "1,0"), "-1"},    // the main general does not
        {Placement(guan, "3,3"), "-1"},    // no such place
        {Placement(999, "2,1"), "-1"},     // no such hero
        {Placement(main, nullptr), "-6"},  // the lineup keeps its leader
        {Placement(main, "2,0"), "0"},     // who moves from place to place
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Ask(21, 5, step.body).isNull() ? "" : lastBody, step.answer) << step.body;
    }
    std::map<int64_t, std::string> lineup = Lineup();
    EXPECT_EQ(lineup[guan], "0,0");
    EXPECT_EQ(lineup[zhou], "");
    EXPECT_EQ(lineup[main], "2,0");

    // One refusal asked for: the first placement fails, the retry succeeds.
    ASSERT_TRUE(
        Control(R"({"op":"setPlayer","username":"play","server":"s1","failPlacements":1})")["ok"]
            .asBool());
    Ask(21, 5, Placement(zhou, "0,1"));
    EXPECT_EQ(lastBody, "-1");
    Ask(21, 5, Placement(zhou, "0,1"));
    EXPECT_EQ(lastBody, "0");
    EXPECT_EQ(Lineup()[zhou], "0,1");

    // Skills: only one of the main general's own.
    const int32_t second = datagen::known::kMainGeneralSkills[1];
    EXPECT_EQ(Ask(21, 16, "\"" + std::to_string(second) + "\"")["code"], 0);
    EXPECT_EQ(PlayerData()["heros"][0]["skill"]["current"], second);
    EXPECT_EQ(Ask(21, 16, "\"555\"")["code"], -1);
}

TEST_F(HeroesWorldTest, TheTavernTakesSilverPerDrinkAndRunsOutOfIt) {
    Enter(30, 50, 3500);
    EXPECT_EQ(Ask(41, 3, "")["code"], -1);  // no drink open
    ASSERT_EQ(Ask(41, 1, "")["code"], 0);

    const Json::Value drink = Ask(41, 2, "2");
    ASSERT_EQ(drink["code"], 0) << lastBody;
    EXPECT_EQ(drink["content"]["cost"][0]["amount"], 2000);
    EXPECT_EQ(drink["content"]["cost"][0]["contents"], 1500);
    EXPECT_EQ(Ask(41, 2, "2")["code"], -3);  // already open

    // Rounds 1 to 3 are won (the fourth of every four is lost): the third ends the drink.
    for (int round = 1; round <= 3; ++round) {
        const Json::Value r = Ask(41, 3, "");
        ASSERT_EQ(r["code"], 0) << lastBody;
        EXPECT_EQ(r["content"]["tavern"]["times"], round);
        EXPECT_TRUE(r["content"]["win"].asBool());
        EXPECT_EQ(r["content"]["reward"][0]["contents"], Model()["silver"]);
    }
    EXPECT_EQ(Ask(41, 3, "")["code"], -1);
    EXPECT_EQ(Model()["silver"], 1500 + 3 * (2000 + 666));

    // The next drink's first round is lost and ends it, returning a third.
    ASSERT_EQ(Ask(41, 2, "1")["code"], 0);
    const Json::Value lost = Ask(41, 3, "");
    EXPECT_FALSE(lost["content"]["win"].asBool());
    EXPECT_EQ(lost["content"]["reward"][0]["amount"], 333);
    EXPECT_EQ(Ask(41, 3, "")["code"], -1);

    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","silver":999})")["ok"]
                    .asBool());
    EXPECT_EQ(Ask(41, 2, "1")["code"], -105);
    EXPECT_EQ(Ask(41, 4, "1")["code"], -105);
    EXPECT_EQ(Model()["silver"], 999);
    EXPECT_EQ(Ask(41, 5, "304")["code"], -105);

    ASSERT_TRUE(
        Control(R"({"op":"setPlayer","username":"play","server":"s1","silver":20000})")["ok"]
            .asBool());
    const Json::Value oneClick = Ask(41, 4, "1");
    ASSERT_EQ(oneClick["code"], 0) << lastBody;
    EXPECT_EQ(oneClick["content"]["cost"][0]["amount"], 10000);
    EXPECT_EQ(oneClick["content"]["rewards"][0]["contents"], Model()["silver"]);
}

TEST_F(HeroesWorldTest, MapMovesSaveAHomeMapAndReportWhereThePlayerStands) {
    Enter(30, 50, 1000);
    EXPECT_EQ(Ask(27, 1, R"({"mapId":"BossSiege.mp","points":null,"saveFlag":true})")["code"], 0);
    EXPECT_EQ(Ask(27, 2, "")["content"]["mapId"], "BossSiege.mp");
    EXPECT_EQ(Ask(27, 1, R"({"mapId":"1007","points":null,"saveFlag":true})")["code"], 0);
    EXPECT_EQ(Ask(27, 2, "")["content"]["mapId"], "1007");
    EXPECT_EQ(PlayerData()["mapId"], "1007");
    EXPECT_EQ(Ask(27, 1, R"({"mapId":"","points":null})")["code"], -1);
}

}  // namespace
