// The simulated world's wooden-ox card game (module 67): a stacked hand
// dealt for silver, exchanges from the seeded deck counted against the
// day's ten, the claim's silver and stone from the game data, the refusals,
// and the record the control port shows.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class WoodenOxWorldTest : public PlayWorldTest {
  protected:
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
    static std::string Names(const Json::Value& cards) {
        std::string names;
        for (const Json::Value& card : cards) names += card["name"].asString() + " ";
        return names;
    }
};

TEST_F(WoodenOxWorldTest, AStackedHandIsDealtExchangedAndClaimed) {
    Enter(30, 100, 150000);
    SetPlayer(R"("oxStack":["WOOD","WOOD","WOOD","WOOD","HORSES","WOOD"])");
    const Json::Value empty = Ask(67, 1, "");
    EXPECT_EQ(JsonCompact(empty), R"({"cards":[],"changeCount":0,"code":0,"flopCount":0})");

    const Json::Value dealt = Ask(67, 3, "");
    ASSERT_EQ(dealt["code"], 0) << lastBody;
    EXPECT_EQ(Names(dealt["content"]["cards"]), "WOOD WOOD WOOD WOOD HORSES ");
    EXPECT_EQ(dealt["content"]["costResults"][0]["amount"], 20000);
    EXPECT_EQ(Model()["silver"], 130000);
    EXPECT_EQ(Ask(67, 3, "")["code"], -2);  // a hand is open

    const Json::Value open = Ask(67, 1, "");
    EXPECT_EQ(open["flopCount"], 1);
    EXPECT_EQ(Names(open["cards"]), "WOOD WOOD WOOD WOOD HORSES ");

    for (const char* bad : {"5", "-1", "\"x\""}) EXPECT_EQ(Ask(67, 4, bad)["code"], -1) << bad;
    const Json::Value changed = Ask(67, 4, "4");
    ASSERT_EQ(changed["code"], 0) << lastBody;
    EXPECT_EQ(Names(changed["content"]["cards"]), "WOOD WOOD WOOD WOOD WOOD ");
    EXPECT_EQ(changed["content"]["changeCount"], 1);

    // Five of a kind: 1000 silver doubled four times and two stones.
    const Json::Value claimed = Ask(67, 5, "");
    ASSERT_EQ(claimed["code"], 0) << lastBody;
    const Json::Value& rewards = claimed["content"]["rewardResults"];
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0]["amount"], 16000);
    EXPECT_EQ(rewards[1]["code"].asString(), "10013");
    EXPECT_EQ(rewards[1]["amount"], 2);
    EXPECT_EQ(Ask(67, 5, "")["code"], -1);  // nothing left to claim

    const Json::Value ox = Model()["woodenOx"];
    EXPECT_EQ(ox["flopCount"], 1);
    EXPECT_EQ(ox["changeCount"], 1);
    ASSERT_EQ(ox["record"].size(), 3u);
    EXPECT_EQ(ox["record"][0]["op"], "deal");
    EXPECT_EQ(ox["record"][1]["op"], "change");
    EXPECT_EQ(ox["record"][1]["detail"], 4);
    EXPECT_EQ(ox["record"][2]["op"], "claim");
    EXPECT_EQ(ox["record"][2]["detail"], 16000);
    EXPECT_EQ(Model()["silver"], 146000);
}

TEST_F(WoodenOxWorldTest, TheDayLimitsAndSilverRefuseAndTheSeedDealsAlike) {
    Enter(30, 100, 150000);
    SetPlayer(R"("oxFlops":10)");
    EXPECT_EQ(Ask(67, 3, "")["code"], -3);
    SetPlayer(R"("oxFlops":0,"oxChanges":10)");
    ASSERT_EQ(Ask(67, 3, "")["code"], 0);
    EXPECT_EQ(Ask(67, 4, "0")["code"], -4);
    ASSERT_EQ(Ask(67, 5, "")["code"], 0);
    SetPlayer(R"("silver":19999)");
    EXPECT_EQ(Ask(67, 3, "")["code"], -105);

    // The same seed deals the same hand; the next day starts the counts afresh.
    SetPlayer(R"("silver":100000,"oxSeed":7)");
    const std::string first = Names(Ask(67, 3, "")["content"]["cards"]);
    ASSERT_EQ(Ask(67, 5, "")["code"], 0);
    SetPlayer(R"("oxSeed":7)");
    EXPECT_EQ(Names(Ask(67, 3, "")["content"]["cards"]), first);
    Advance(24 * 3600 * 1000);
    const Json::Value nextDay = Ask(67, 1, "");
    EXPECT_EQ(nextDay["flopCount"], 0);
    EXPECT_EQ(nextDay["changeCount"], 0);
}

}  // namespace
