// The evening contests between sides of the simulated world on its stepped
// clock: the palace contest (module 37) from the day's sign-up to the
// announced end, and the corps city war (module 61) from the entry to the
// broken wall and the end.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class EveningContestsWorldTest : public PlayWorldTest {
  protected:
    void At(const char* local) { ASSERT_TRUE(world.clock().SetLocal(local)); }
    int64_t Now() { return world.clock().NowMs(); }
};

TEST_F(EveningContestsWorldTest, ThePalaceRunsFromSignUpThroughTheCrystalsToItsEnd) {
    Control(R"({"op":"palace","fightSeconds":120,"winPercent":100,"cooldownMs":3000,)"
            R"("enemyPeriodMs":20000,"crystalHp":2})");
    Enter(30, 50, 0);
    EXPECT_EQ(Ask(37, 3, "")["code"], -4) << "not signed up";
    EXPECT_EQ(Ask(37, 1, "")["content"]["apply"], false);
    EXPECT_EQ(lastBody, R"({"code":0,"content":{"apply":false}})");
    Ask(37, 2, "");
    EXPECT_EQ(lastBody, "0");
    EXPECT_EQ(Ask(37, 1, "")["content"]["apply"], true);
    EXPECT_EQ(Ask(37, 2, "")["code"], -3) << "signed up twice";

    At("2026-03-01 19:29:10");
    const Json::Value entered = Ask(37, 3, "");
    ASSERT_EQ(entered["code"], 0) << lastBody;
    EXPECT_EQ(entered["content"]["self"]["side"]["name"], "QUNXIONG");
    const char* kFloor = R"({"name":"PALACE","ordinal":2})";
    EXPECT_EQ(Ask(37, 11, kFloor)["code"], -5) << "the fight opens at 19:30";

    At("2026-03-01 19:30:01");
    ASSERT_EQ(Ask(37, 11, kFloor)["code"], 0) << lastBody;
    EXPECT_EQ(Ask(37, 10, "")["content"]["owner"]["name"], "NONE");
    const Json::Value first = Ask(37, 7, "");
    ASSERT_EQ(first["code"], 0) << lastBody;
    EXPECT_TRUE(first["content"]["crystal"].isObject()) << "the public crystal";
    EXPECT_EQ(first["content"]["self"]["cooltime"]["time"].asInt64(), Now() + 3000);
    EXPECT_EQ(Ask(37, 7, "")["code"], -7) << "cooling down";
    Advance(3000);
    EXPECT_EQ(Ask(37, 7, "")["content"]["self"]["score"], 20);
    // The public crystal broke: the floor is the account's side's to defend.
    EXPECT_EQ(Ask(37, 10, "")["content"]["owner"]["name"], "QUNXIONG");
    EXPECT_EQ(Ask(37, 7, "")["code"], -11) << "no attack on the own crystal";
    Ask(37, 13, "");
    EXPECT_EQ(lastBody, "0");

    // The other side strikes at the defender; the push comes before the next reply.
    Advance(20000);
    Ask(37, 16, "");
    const Json::Value struck = Push(37, -6);
    EXPECT_TRUE(struck["attacker"].isString()) << JsonCompact(struck);
    EXPECT_TRUE(struck["dead"].isBool());

    Advance(100000);
    const Json::Value ranking = Ask(37, 16, "");
    EXPECT_EQ(Push(37, -1)["name"], "BATTLE_OVER");
    EXPECT_GE(ranking["content"]["qunxiongScore"].asInt(), 20);
    EXPECT_EQ(ranking["content"]["ranks"][0]["name"], "试剑");
    EXPECT_EQ(Ask(37, 11, kFloor)["code"], -2) << "over";
    const Json::Value record = Control(R"({"op":"palace"})")["record"];
    EXPECT_TRUE(record["over"].asBool());
    EXPECT_EQ(record["attacks"].size(), 2u);
    EXPECT_EQ(record["defences"].size(), 1u);
}

TEST_F(EveningContestsWorldTest, TheCityWarListsDefendersThenTheWallAndHandsOverTheCity) {
    Control(R"({"op":"cityWar","fightSeconds":600,"wallHp":2000,"wallDamage":1000,)"
            R"("winPercent":100,"cooldownMs":2000,"enemyPeriodMs":30000})");
    Enter(20, 50, 0);  // below the level of a corps
    At("2026-03-01 21:39:30");
    EXPECT_EQ(Ask(61, 1, "")["code"], -3) << "in no corps";
    Control(R"({"op":"setPlayer","username":"play","server":"s1","corps":"虎豹骑"})");
    const Json::Value entered = Ask(61, 1, "");
    ASSERT_EQ(entered["code"], 0) << lastBody;
    EXPECT_EQ(entered["content"]["identity"]["name"], "ATTACKER");
    EXPECT_EQ(Ask(61, 3, "")["code"], -2) << "the war starts at 21:40";
    EXPECT_EQ(Push(61, -5)["hpMax"], 2000);

    At("2026-03-01 21:40:05");
    Ask(61, 3, "");
    EXPECT_EQ(lastBody, "0");
    // Every listed defender beaten, the list is empty and the wall is next.
    for (int fight = 0;; ++fight) {
        ASSERT_LT(fight, 10);
        const Json::Value listed = Ask(61, 5, "false");
        if (listed["content"].empty()) break;
        const Json::Value won = Ask(61, 6, std::to_string(listed["content"][0]["id"].asInt64()));
        ASSERT_EQ(won["content"]["win"], true) << lastBody;
        EXPECT_EQ(Ask(61, 6, "9101")["code"], -5) << "cooling down";
        Advance(2000);
    }
    ASSERT_EQ(Ask(61, 7, "")["content"]["win"], true);
    Advance(2000);
    ASSERT_EQ(Ask(61, 7, "")["content"]["win"], true);
    Ask(61, 4, "");
    const Json::Value broken = Push(61, -7);
    EXPECT_EQ(broken["name"], "虎豹骑");
    EXPECT_EQ(Push(61, -4)["memberRanks"][0]["name"], "试剑");

    // The holders are struck at by the simulated corps, and the end is told.
    Advance(600000);
    Ask(61, 4, "");
    EXPECT_TRUE(Push(61, -8)["content"]["reportId"].isInt());
    EXPECT_FALSE(Push(61, -3).isNull());
    const Json::Value record = Control(R"({"op":"cityWar"})")["record"];
    EXPECT_EQ(record["holder"], "虎豹骑");
    EXPECT_TRUE(record["over"].asBool());
}

}  // namespace
