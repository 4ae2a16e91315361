// The day's contests of the simulated world: the single-lane defence
// (module 35) and the unrivalled campaign (module 65), played on the
// world's clock with the rows of the generated game data.

#include <gtest/gtest.h>

#include <set>

#include "gamedata-gen/GameDataGenerator.h"
#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class ContestsWorldTest : public PlayWorldTest {
  protected:
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
    // Generates the game data again at the world's scale and collects one member of every row of a
    // table as strings, so replies can be checked against the data the world plays with.
    std::set<std::string> Ids(const char* table, const char* member = "id") {
        datagen::GameDataOptions options;
        options.scale = world.dataScale();
        const Json::Value data = ParseJson(datagen::GenerateGameDataJson(options));
        std::set<std::string> ids;
        for (const Json::Value& row : data[table]) ids.insert(row[member].asString());
        return ids;
    }
    // Fights the single lane's next monster once the last fight has cooled.
    Json::Value LaneFight() {
        // One second of world time lets the last fight cool down; without it the fight would be
        // refused with -16.
        Advance(1000);
        const Json::Value state = Ask(35, 2, R"({"guardId":"1","isPass":false})");
        // The target is the first monster left in the lane, read from a fresh state with isPass
        // false; first refers into state, which outlives its use.
        const Json::Value& first = state["content"]["progress"]["remainMonsters"][0]["id"];
        EXPECT_EQ(Ask(35, 12, JsonCompact(first))["code"], 0) << lastBody;
        return Ask(35, 6, "");
    }
};

TEST_F(ContestsWorldTest, TheSingleLaneSkipsClearedWavesAndAllowsThreeRevives) {
    Enter(30, 50, 5000);
    // A best of wave 3 on lane 1 lets a start with isPass true skip to wave 4, with a reward of
    // 300.
    SetPlayer(R"("guardBest":{"1":3})");
    EXPECT_EQ(Ask(35, 1, "")["content"]["order"], true);
    const Json::Value started = Ask(35, 2, R"({"guardId":"1","isPass":true})");
    ASSERT_EQ(started["code"], 0) << lastBody;
    EXPECT_EQ(started["content"]["progress"]["wave"], 4);
    EXPECT_EQ(started["content"]["rewards"][0]["amount"], 300);
    const std::set<std::string> enemies = Ids("fight.Enemy");
    for (const Json::Value& monster : started["content"]["progress"]["remainMonsters"])
        EXPECT_TRUE(enemies.count(monster["id"].asString())) << JsonCompact(monster);
    EXPECT_EQ(Ask(35, 10, R"({"idx":-1})")["code"], -1) << "no card before the last wave";

    const Json::Value fought = Ask(35, 6, "");
    ASSERT_EQ(fought["code"], 0) << lastBody;
    EXPECT_EQ(Ask(35, 6, "")["code"], -16) << "the fight still cools down";
    int deaths = 0;
    // Up to 60 fights are played until the fourth death. Each lost fight is refused a further
    // fight with -5 until a revive. The first three revives count up revivalTimes and restore full
    // hp, and the fourth is refused with -3.
    for (int fight = 0; fight < 60 && deaths < 4; ++fight) {
        const Json::Value result = LaneFight();
        ASSERT_EQ(result["code"], 0) << lastBody;
        if (result["content"]["battleResult"]["name"] != "DEFENDER") continue;
        ++deaths;
        EXPECT_EQ(Ask(35, 6, "")["code"], -5) << "the dead do not fight";
        const Json::Value revived = Ask(35, 5, "");
        if (deaths <= 3) {
            ASSERT_EQ(revived["code"], 0) << lastBody;
            EXPECT_EQ(revived["content"]["progress"]["revivalTimes"], deaths);
            EXPECT_EQ(revived["content"]["hpVo"]["hp"], revived["content"]["hpVo"]["hpMax"]);
        } else {
            EXPECT_EQ(revived["code"], -3) << "a fourth revive";
        }
    }
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(Model()["guard"]["revivals"], 3);
}

TEST_F(ContestsWorldTest, TheUnrivalledCampaignFieldsLeadersAndSellsInspirationForSilver) {
    Enter(30, 50, 2500);
    const Json::Value status = Ask(65, 1, "");
    ASSERT_EQ(status["code"], 0) << lastBody;
    const Json::Value& rivals = status["content"]["monsters"];
    // Of the 30 rivals, those whose armsType is not SOLDIER are generals, and each must carry the
    // name of a row in hero.BaseHero.
    ASSERT_EQ(rivals.size(), 30u);
    const std::set<std::string> leaders = Ids("hero.BaseHero", "name");
    int generals = 0;
    for (const Json::Value& rival : rivals) {
        if (rival["armsType"]["name"] == "SOLDIER") continue;
        ++generals;
        EXPECT_TRUE(leaders.count(rival["name"].asString())) << JsonCompact(rival);
    }
    EXPECT_EQ(generals, 7);

    // The inspiration type name is spelt as the request expects it.
    const std::string inspire = R"({"type":{"name":"SLIVER","ordinal":0}})";
    const Json::Value raised = Ask(65, 4, inspire);
    ASSERT_EQ(raised["code"], 0) << lastBody;
    EXPECT_EQ(raised["content"]["inspireLevel"], 1);
    EXPECT_EQ(Ask(65, 4, inspire)["code"], -105) << "the second level costs 4000";
    // From 2500, the first level's cost leaves 500, too little for the second level's 4000, hence
    // -105.
    EXPECT_EQ(Model()["silver"].asInt64(), 500);
    EXPECT_EQ(Ask(65, 5, "")["code"], -2) << "the gauge is empty";

    // Selecting "g4" fields three attackers against three defenders.
    const Json::Value selected = Ask(65, 9, R"("g4")");
    ASSERT_EQ(selected["code"], 0) << lastBody;
    EXPECT_EQ(selected["content"]["attackerList"].size(), 3u);
    EXPECT_EQ(selected["content"]["defenserList"].size(), 3u);
    int deaths = 0;
    // The first listed monster is fought until hp reaches 0 twice; the first revive of the day is
    // granted and the second refused with -3, leaving revivalCount at 1.
    for (int fight = 0; fight < 10 && deaths < 2; ++fight) {
        const std::string target = JsonCompact(Ask(65, 1, "")["content"]["monsters"][0]["id"]);
        const Json::Value result = Ask(65, 2, target);
        ASSERT_EQ(result["code"], 0) << lastBody;
        if (result["content"]["hpVo"]["hp"] != 0) continue;
        ++deaths;
        EXPECT_EQ(Ask(65, 3, "")["code"], deaths == 1 ? 0 : -3) << "one revive a day";
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Model()["unrivalled"]["revivalCount"], 1);
}

}  // namespace
