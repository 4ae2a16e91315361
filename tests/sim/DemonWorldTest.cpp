// The demon invasion of the simulated world (module 68): the evening's
// hours, simulated summoners, energy for each attack, the boxes of fallen
// demons and the pass boxes, and the merit ranking.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

// Every test starts from an invasion set up through the control port with two simulated summoners.
// The assertion stops a test before any request if the setup is refused.
class DemonWorldTest : public PlayWorldTest {
  protected:
    void SetUp() override {
        PlayWorldTest::SetUp();
        ASSERT_TRUE(
            Control(R"({"op":"invasion","summoners":2,"damage":20000,"hpPercent":100})")["ok"]
                .asBool());
    }
    // Tests compare this to 0 for success and to negative values for each kind of refusal.
    int32_t Code(const Json::Value& reply) { return AsInt(reply["code"]); }
    // The members text is spliced between a fixed prefix and the closing brace added here. It must
    // be bare comma-separated JSON members with no braces, aimed at user "play" on server "s1".
    void SetPlayer(const std::string& members) {
        ASSERT_TRUE(
            Control(R"({"op":"setPlayer","username":"play","server":"s1",)" + members + "}")["ok"]
                .asBool());
    }
    // Action 31 lists the demons; only the content array is kept.
    Json::Value Demons() { return Ask(68, 31, "")["content"]; }
    // Only a demon with currentHp above zero counts, so a fallen demon of the same summoner is
    // skipped. A null value means no live one exists.
    Json::Value DemonOf(const std::string& summoner) {
        for (const Json::Value& d : Demons())
            if (d["name"] == summoner && d["currentHp"].asInt64() > 0) return d;
        return Json::Value();
    }
    // The body is built by hand: devilId as a bare number and isFull as a JSON true or false
    // literal.
    Json::Value Attack(int64_t id, bool full) {
        return Ask(68, 33,
                   "{\"devilId\":" + std::to_string(id) +
                       ",\"isFull\":" + (full ? "true" : "false") + "}");
    }
};

TEST_F(DemonWorldTest, TheInvasionIsOpenFromFiveUntilNineInTheEvening) {
    Enter(45, 50, 1000);
    struct Case {
        const char* local;
        int32_t code;
    };
    // The window is closed at the end: 17:00:00 and 20:59:59 are open, but 21:00:00 is refused
    // just like 16:59:59.
    const Case cases[] = {{"2026-03-01 16:59:59", -1},
                          {"2026-03-01 17:00:00", 0},
                          {"2026-03-01 20:59:59", 0},
                          {"2026-03-01 21:00:00", -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(world.clock().SetLocal(c.local));
        EXPECT_EQ(Code(Ask(68, 31, "")), c.code) << c.local;
        // Outside the hours, action 34 gives the same -1 as the listing. Inside them it gives -4,
        // because Enter grants no token item.
        EXPECT_EQ(Code(Ask(68, 34, "")), c.code < 0 ? c.code : -4) << c.local << ": no token";
    }
}

TEST_F(DemonWorldTest, SummonedDemonsAreFoughtWithEnergyAndLeaveABoxForThoseWhoHitThem) {
    Enter(45, 50, 1000);
    // This grants three vigour and one item 10033, which action 34 spends as its summoning token.
    SetPlayer(R"("vigour":3,"addItems":{"10033":1})");
    ASSERT_TRUE(world.clock().SetLocal("2026-03-01 17:02:00"));
    // Both simulated summoners have called their demons by now.
    EXPECT_FALSE(DemonOf("司马徽").isNull());
    EXPECT_FALSE(DemonOf("左元放").isNull());

    const Json::Value summoned = Ask(68, 34, "");
    ASSERT_EQ(Code(summoned), 0) << lastBody;
    EXPECT_EQ(summoned["content"][0]["code"], 10033);
    EXPECT_EQ(Code(Ask(68, 34, "")), -4) << "the only token is spent";
    const Json::Value own = DemonOf("试剑");
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own["key"], "") << "the key shows once the demon falls";

    // A full-power attack costs two of the three energy; then only one is left.
    const Json::Value full = Attack(own["id"].asInt64(), true);
    ASSERT_EQ(Code(full), 0) << lastBody;
    EXPECT_EQ(full["content"]["costs"][0]["contents"], 1);
    EXPECT_EQ(Code(Attack(own["id"].asInt64(), true)), -3);
    EXPECT_EQ(Model()["vigour"], 1);
    // A normal attack costs one vigour, so 1 becomes 0 and the next attack is refused with -3.
    EXPECT_EQ(Code(Attack(own["id"].asInt64(), false)), 0);
    EXPECT_EQ(Model()["vigour"], 0);
    EXPECT_EQ(Code(Attack(own["id"].asInt64(), false)), -3);

    // The simulated players bring the demon down; the push names its key.
    Json::Value fallen;
    // At most 120 steps of 20000 ms, about 40 simulated minutes, and the loop stops once the
    // player's own demon shows currentHp 0.
    for (int i = 0; i < 120 && fallen.isNull(); ++i) {
        Advance(20000);
        for (const Json::Value& d : Demons())
            if (d["id"] == own["id"] && d["currentHp"].asInt64() == 0) fallen = d;
    }
    ASSERT_FALSE(fallen.isNull()) << "the demon never fell";
    // Other demons can fall first, so death pushes are read until one carries the player's demon
    // id. A null push ends the loop early.
    Json::Value died = Push(68, -1);
    while (!died.isNull() && died["id"] != own["id"]) died = Push(68, -1);
    EXPECT_EQ(died["name"].asString(), "试剑");
    EXPECT_EQ(died["key"], fallen["key"]);
    EXPECT_EQ(Code(Attack(own["id"].asInt64(), false)), -2);
    const std::string claim = "{\"key\":\"" + fallen["key"].asString() + "\"}";
    const int64_t silver = Model()["silver"].asInt64();
    const Json::Value box = Ask(68, 35, claim);
    ASSERT_EQ(Code(box), 0) << lastBody;
    // The reward's contents carry the new silver total, not the amount gained.
    EXPECT_EQ(box["content"][0]["contents"].asInt64(), Model()["silver"].asInt64());
    EXPECT_GT(Model()["silver"].asInt64(), silver);
    EXPECT_EQ(Code(Ask(68, 35, claim)), -8) << "a box is claimed once";

    // A demon this player never hit gives it no box.
    for (const Json::Value& d : Demons()) {
        // Each fallen demon of a summoner, never hit by this player, is refused with -7.
        if (d["currentHp"].asInt64() == 0 && d["id"] != own["id"])
            EXPECT_EQ(Code(Ask(68, 35, "{\"key\":\"" + d["key"].asString() + "\"}")), -7);
    }
}

TEST_F(DemonWorldTest, MeritOpensPassBoxesAndRanksThePlayer) {
    Enter(45, 50, 1000);
    // Eight vigour pays for exactly four full-power blows at two each.
    SetPlayer(R"("vigour":8)");
    ASSERT_TRUE(world.clock().SetLocal("2026-03-01 18:00:00"));
    // Four full-power blows at the player's own demon give at least the
    // first box's merit.
    SetPlayer(R"("addItems":{"10033":1})");
    ASSERT_EQ(Code(Ask(68, 34, "")), 0) << lastBody;
    const Json::Value demon = DemonOf("试剑");
    ASSERT_FALSE(demon.isNull());
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Code(Attack(demon["id"].asInt64(), true)), 0) << lastBody;
    const Json::Value boxes = Ask(68, 2, "")["content"];
    const int64_t score = boxes["score"].asInt64();
    EXPECT_GE(score, 100);
    EXPECT_EQ(boxes["exchangedList"].size(), 0u);
    // Box 29 is refused with -9. Box 1 opens once, and a second try gives the same -8 as a claimed
    // demon box.
    EXPECT_EQ(Code(Ask(68, 5, R"({"rewardId":"29"})")), -9);
    EXPECT_EQ(Code(Ask(68, 5, R"({"rewardId":"1"})")), 0);
    EXPECT_EQ(Code(Ask(68, 5, R"({"rewardId":"1"})")), -8);
    EXPECT_EQ(Ask(68, 2, "")["content"]["exchangedList"], ParseJson("[1]"));

    const Json::Value ranking = Ask(68, 4, R"({"pageIndex":0})")["content"];
    ASSERT_GE(ranking["count"].asInt(), 3) << "the player and the two summoners";
    int own = 0;
    // Starting at INT64_MAX lets the first entry pass the descending check whatever its score.
    int64_t last = INT64_MAX;
    for (const Json::Value& entry : ranking["page"]["result"]) {
        EXPECT_LE(entry["score"].asInt64(), last) << "highest merit first";
        last = entry["score"].asInt64();
        if (entry["name"] == "试剑") own = entry["rank"].asInt();
    }
    EXPECT_GT(own, 0);
    // The ranking's own rank must match the rank listed beside the player's name on the page.
    EXPECT_EQ(ranking["rank"], own);
    EXPECT_EQ(Ask(68, 4, R"({"pageIndex":5})")["content"]["page"]["result"].size(), 0u)
        << "a page past the end is empty";
}

}  // namespace
