// The bride raid (modules 48 and 58), the bridal chamber brawl (module 47)
// and the troop drill (module 46) of the simulated world.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

// Code reads a reply's status, At sets the local wall clock and fails on a bad time string, and
// NowMs gives the time used to check the cooldown stamps.
class WeddingWorldTest : public PlayWorldTest {
  protected:
    int32_t Code(const Json::Value& reply) { return AsInt(reply["code"]); }
    void At(const char* local) { ASSERT_TRUE(world.clock().SetLocal(local)); }
    int64_t NowMs() { return world.clock().NowMs(); }
};

TEST_F(WeddingWorldTest, TheRaidKingIsStruckOncePerCooldownUntilItFallsThenTheLotteryOnce) {
    // Kings that fall within the first minute.
    ASSERT_TRUE(
        Control(R"({"op":"brideRaid","raiders":5,"damage":10000,"hpPercent":5})")["ok"].asBool());
    Enter(30, 50, 1000);
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"play","server":"s1","gold":30})")["ok"]
                    .asBool());
    // With the hall opening at 13:59, 13:58:59 is refused and 13:59:30 is let in, so the cooldown
    // of now+30000 ms ends at exactly 14:00:00.
    At("2026-03-01 13:58:59");
    EXPECT_EQ(Code(Ask(48, 1, "")), -1) << "the hall opens a minute early";
    At("2026-03-01 13:59:30");
    const Json::Value entered = Ask(48, 1, "");
    ASSERT_EQ(Code(entered), 0) << lastBody;
    EXPECT_EQ(entered["content"]["coolTime"]["time"].asInt64(), NowMs() + 30000)
        << "the first blow at 14:00";
    EXPECT_EQ(Code(Ask(48, 3, "")), -2);
    // Buying the BOSS double costs 20 gold here, taking 30 down to 10; a second buy in the same
    // sitting gives -8.
    EXPECT_EQ(Code(Ask(58, 2, R"({"name":"BOSS","ordinal":0})")), 0);
    EXPECT_EQ(Code(Ask(58, 2, R"({"name":"BOSS","ordinal":0})")), -8) << "once a sitting";
    EXPECT_EQ(Model()["gold"], 10);

    At("2026-03-01 14:00:00");
    const Json::Value blow = Ask(48, 3, "");
    ASSERT_EQ(Code(blow), 0) << lastBody;
    // Each blow sets the next allowed time to 30 s after it, so a second blow at the same instant
    // gets -2.
    EXPECT_EQ(blow["content"]["coolTime"]["time"].asInt64(), NowMs() + 30000);
    EXPECT_EQ(blow["content"]["rewardResults"][0]["type"], "CURRENCY");
    EXPECT_EQ(Code(Ask(48, 3, "")), -2) << "cooling";
    EXPECT_EQ(Code(Ask(48, 4, "")), -5) << "the king still stands";
    EXPECT_EQ(Push(48, -4)["content"][0]["name"], "试剑");

    // The raiders bring the kings down within the minute; the fall of the
    // own country's is pushed to the hall.
    At("2026-03-01 14:01:00");
    // By 14:01 the configured raiders have felled every king, so a blow gets -3 rather than the
    // cooldown's -2.
    EXPECT_EQ(Code(Ask(48, 3, "")), -3);
    bool ownFell = false;
    // The loop drains the fall pushes until none is left, since the order of the three countries
    // is not fixed.
    for (Json::Value fall = Push(48, -5); !fall.isNull(); fall = Push(48, -5))
        ownFell |= fall["name"] == "蜀";
    EXPECT_TRUE(ownFell);
    const Json::Value lottery = Ask(48, 4, "");
    ASSERT_EQ(Code(lottery), 0) << lastBody;
    // The lottery pays 4000 silver because the double was bought earlier; a second draw gives -6.
    EXPECT_EQ(lottery["content"][0]["amount"], 4000) << "the double silver bought";
    EXPECT_EQ(Code(Ask(48, 4, "")), -6);

    const Json::Value record = Control(R"({"op":"brideRaid"})")["record"];
    EXPECT_EQ(record["attacks"].size(), 1u);
    EXPECT_EQ(record["lotteries"][0]["silver"], 4000);
    EXPECT_EQ(record["falls"].size(), 3u);
    // The second sitting starts afresh; the end of a sitting is pushed too.
    At("2026-03-01 16:29:00");
    // The second sitting also lets players in a minute early, at 16:29, and at 16:30 a blow is
    // refused with -1.
    ASSERT_EQ(Code(Ask(48, 1, "")), 0);
    At("2026-03-01 16:30:00");
    EXPECT_EQ(Code(Ask(48, 3, "")), -1);
    EXPECT_TRUE(Push(48, -2).isObject());
}

TEST_F(WeddingWorldTest, ABoutsReportReachesThoseWhoJoinedAndTheDrillBringsExperience) {
    // The bouts are set to 60 s with two fighters before the player enters, so that one bout has
    // ended by 11:01.
    ASSERT_TRUE(Control(R"({"op":"brawl","boutSeconds":60,"fighters":2})")["ok"].asBool());
    Enter(30, 50, 1000);
    At("2026-03-01 10:59:59");
    EXPECT_EQ(Code(Ask(47, 1, "")), -1);
    At("2026-03-01 11:00:10");
    // Joining a side (47/2) before entering the chamber (47/1) gives -2.
    EXPECT_EQ(Code(Ask(47, 2, "0")), -2) << "not entered";
    EXPECT_EQ(Code(Ask(47, 1, "")), 0);
    EXPECT_EQ(Code(Ask(47, 2, "0")), 0);
    At("2026-03-01 11:01:00");
    // A request is made at 11:01 before the report push is read.
    EXPECT_EQ(Code(Ask(46, 1, "")), 0);
    const Json::Value report = Push(47, -3);
    ASSERT_TRUE(report.isObject());
    bool listed = false;
    for (const char* side : {"attacks", "defends"})
        for (const Json::Value& p : report["report"][side]) listed |= p["name"] == "试剑";
    EXPECT_TRUE(listed) << JsonCompact(report);
    EXPECT_FALSE(report["winner"]["name"].asString().empty());
    EXPECT_EQ(Control(R"({"op":"brawl"})")["record"]["bouts"].size(), 1u);

    // After three minutes of drill the claim gives 30 experience; once the drill is stopped (46/2,
    // whose raw body is "0"), a further claim gets -1.
    Advance(3 * 60000);
    const Json::Value drill = Ask(46, 3, "");
    ASSERT_EQ(Code(drill), 0) << lastBody;
    EXPECT_EQ(drill["content"]["totalExp"], 30);
    EXPECT_EQ(drill["content"]["reward"][0]["type"], "EXP");
    Ask(46, 2, "");
    EXPECT_EQ(lastBody, "0");
    EXPECT_EQ(Code(Ask(46, 3, "")), -1);
}

}  // namespace
