// The world as time and the control port make it: stamina that comes back,
// losing streaks asked for, and the pass-the-gates tasks (module 50) from
// the roll to the claimed rewards.

#include <gtest/gtest.h>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

constexpr int64_t kMinuteMs = 60 * 1000;

class WorldPlayTest : public PlayWorldTest {
  protected:
    Json::Value ControlFor(std::string op, const std::string& more = "") {
        return Control(R"({"op":")" + op + R"(","username":"play","server":"s1")" + more + "}");
    }
    bool HasTask(const Json::Value& tasks, const std::string& id) {
        for (const Json::Value& task : tasks)
            if (task["taskId"] == id) return true;
        return false;
    }
};

TEST_F(WorldPlayTest, StaminaComesBackFivePointsEveryHalfHourFromTheLogin) {
    Enter(30, 10, 1000);
    const int steps[][2] = {{29, 10}, {1, 15}, {59, 20}, {1, 25}, {0, 25}};
    for (const auto& [minutes, stamina] : steps) {
        Advance(minutes * kMinuteMs);
        EXPECT_EQ(PlayerData()["actionPoint"]["single"], stamina) << minutes;
        EXPECT_EQ(Model()["stamina"], stamina);
    }
    // Spent stamina comes back on the same half hours.
    ASSERT_EQ(Ask(22, 2, R"({"battleId":")" + world.rules().FirstBattle() + "\"}")["code"], 0);
    EXPECT_EQ(Model()["stamina"], 20);
    Advance(30 * kMinuteMs);
    EXPECT_EQ(Model()["stamina"], 25);
    // A clock set back starts the count again instead of taking any away.
    ASSERT_TRUE(Control(R"({"op":"setTime","local":"2026-03-01 09:00:00"})")["ok"].asBool());
    EXPECT_EQ(Model()["stamina"], 25);
    Advance(30 * kMinuteMs);
    EXPECT_EQ(Model()["stamina"], 30);
}

TEST_F(WorldPlayTest, ALosingStreakAskedForLosesEveryKindOfPointThenFightsAreWonAgain) {
    Enter(30, 50, 1000);
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":1})")["ok"].asBool());
    ASSERT_TRUE(ControlFor("setPlayer", R"(,"loseFights":3)")["ok"].asBool());
    const BattleRule* battle = world.rules().Battle(world.rules().FirstBattle());
    ASSERT_EQ(Ask(22, 2, R"({"battleId":")" + battle->id + "\"}")["code"], 0);
    const std::string point = R"({"point":")" + battle->points.front().id + "\"}";
    for (bool won : {false, false, false, true}) {
        const Json::Value fight = Ask(22, 5, point);
        ASSERT_EQ(fight["code"], 0) << lastBody;
        EXPECT_EQ(fight["content"]["success"].asBool(), won);
        EXPECT_EQ(fight["content"]["clears"].size(), won ? 1u : 0u);
        Advance(world.rules().ActionTimeMs());
    }
}

TEST_F(WorldPlayTest, APassTheGatesTaskIsRolledCompletedByDrinksAndClaimedOnceOrThreeFold) {
    Enter(30, 50, 100000);
    // The first roll lands on a square with a task.
    const Json::Value roll = Ask(50, 1, "");
    ASSERT_EQ(roll["code"], 0) << lastBody;
    const std::string task = roll["content"]["dailyVo"]["taskId"].asString();
    ASSERT_TRUE(task.starts_with("F")) << lastBody;
    EXPECT_EQ(roll["content"]["task"]["state"]["name"], "IN_PROGRESS");
    EXPECT_EQ(roll["content"]["goTimes"], 1);
    EXPECT_EQ(roll["content"]["dailyVo"]["position"], roll["content"]["step"]);
    EXPECT_TRUE(HasTask(Model()["tasks"], task));
    EXPECT_EQ(Ask(50, 1, "")["code"], -2);                   // one task at a time
    EXPECT_EQ(Ask(50, 3, R"({"many":false})")["code"], -1);  // not done yet

    // The first pass-the-gates task asks for drinks: one-click drinks count ten.
    ASSERT_EQ(world.rules().Task(task)->eventType, "10");
    for (int drinks = 0; drinks < 2; ++drinks) ASSERT_EQ(Ask(41, 4, "1")["code"], 0) << lastBody;
    Json::Value done;
    for (Json::Value push = Push(9, -1); !push.isNull(); push = Push(9, -1)) done = push;
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0]["taskId"], task);
    EXPECT_EQ(done[0]["state"]["name"], "COMPLETE");

    const int64_t silver = Model()["silver"].asInt64();
    const Json::Value claimed = Ask(50, 3, R"({"many":false})");
    ASSERT_EQ(claimed["code"], 0) << lastBody;
    EXPECT_FALSE(HasTask(claimed["content"]["finishInfoVo"]["news"], task));
    EXPECT_FALSE(claimed["content"].isMember("costResults"));
    EXPECT_GT(Model()["silver"].asInt64(), silver);
    EXPECT_EQ(Ask(50, 3, R"({"many":false})")["code"], -1);

    // A task given by the control port and completed there; three-fold wants gold.
    ASSERT_TRUE(ControlFor("offerTask", R"(,"taskId":"F0002")")["ok"].asBool());
    ASSERT_EQ(Ask(9, 3, R"({"taskId":"F0002"})")["code"], 0) << lastBody;
    ASSERT_TRUE(ControlFor("completeTask", R"(,"taskId":"F0002")")["ok"].asBool());
    EXPECT_EQ(Push(9, -1)[0]["taskId"], "F0002");
    EXPECT_FALSE(ControlFor("completeTask", R"(,"taskId":"F0002")")["ok"].asBool());
    ASSERT_TRUE(ControlFor("setPlayer", R"(,"gold":19)")["ok"].asBool());
    EXPECT_EQ(Ask(50, 3, R"({"many":true})")["code"], -105);
    ASSERT_TRUE(ControlFor("setPlayer", R"(,"gold":100)")["ok"].asBool());
    const Json::Value threeFold = Ask(50, 3, R"({"many":true})");
    ASSERT_EQ(threeFold["code"], 0) << lastBody;
    EXPECT_EQ(threeFold["content"]["costResults"][0]["contents"], 80);
    EXPECT_EQ(Model()["gold"], 80);

    // A rolled task may be given up.
    ASSERT_EQ(Ask(50, 1, "")["code"], 0);
    EXPECT_EQ(Ask(50, 4, "")["code"], 0);
    const Json::Value model = Model();
    for (const Json::Value& t : model["tasks"])
        EXPECT_FALSE(t["taskId"].asString().starts_with("F"));
}

// The corps veterans have rolled for a member of their corps by the day's
// first look at the data; a roll taken up is one more roll for the day.
// Rolling for a member is once a day each, and only for the own corps.
TEST_F(WorldPlayTest, CorpsMembersRollForEachOtherOnceADay) {
    Enter(30, 50, 1000);
    ASSERT_TRUE(ControlFor("setPlayer", R"(,"corps":"虎豹骑")")["ok"].asBool());
    const Json::Value daily = PlayerData()["dailyLog"];
    ASSERT_EQ(daily["accpetsRecord"].size(), 2u) << JsonCompact(daily);
    const Json::Value veteran = daily["accpetsRecord"][0];
    EXPECT_EQ(veteran["state"], 0);
    const std::string veteranId = R"({"playerId":)" + JsonCompact(veteran["id"]) + "}";

    for (int roll = 0; roll < 9; ++roll) {
        ASSERT_EQ(Ask(50, 1, "")["code"], 0) << roll << lastBody;
        ASSERT_EQ(Ask(50, 4, "")["code"], 0);
    }
    EXPECT_EQ(Ask(50, 1, "")["code"], -1) << "the day's nine rolls are made";
    EXPECT_EQ(Ask(50, 7, R"({"playerId":1})")["code"], -1) << "no such roll";
    EXPECT_EQ(Ask(50, 7, veteranId)["code"], 0);
    EXPECT_EQ(Ask(50, 7, veteranId)["code"], -1) << "taken up already";
    EXPECT_EQ(Ask(50, 1, "")["code"], 0);
    EXPECT_EQ(PlayerData()["dailyLog"]["goTimes"], 10);

    const Json::Value helped = Ask(50, 6, veteranId);
    ASSERT_EQ(helped["code"], 0) << lastBody;
    EXPECT_EQ(helped["content"][0]["amount"], 100);
    EXPECT_EQ(Ask(50, 6, veteranId)["code"], -3);
    EXPECT_EQ(Ask(50, 6, R"({"playerId":1})")["code"], -1);
    EXPECT_EQ(Ask(50, 9, "")["content"], ParseJson("[" + JsonCompact(veteran["id"]) + "]"));
}

}  // namespace
