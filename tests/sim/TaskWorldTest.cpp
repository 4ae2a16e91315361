// Tasks in the simulated world (module 9): the first offer, accepting,
// completing by doing (a recruited hero, a cleared dungeon, a reported step),
// the "9_-1" pushes, handing in with rewards and the next task on offer.

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/PlayWorldTest.h"

using namespace wz3;
using namespace wz3::sim;
using namespace wz3::test;

namespace {

class TaskWorldTest : public PlayWorldTest {
  protected:
    // Builds the body by plain concatenation, so the id must hold no quote or backslash; the ids
    // used here are task codes such as "M0001".
    std::string TaskBody(const std::string& id) { return R"({"taskId":")" + id + "\"}"; }
    // The hand-in body for request 9/4 carries "flag":false, which every hand-in in this file
    // sends.
    std::string HandInBody(const std::string& id) {
        return R"({"flag":false,"taskId":")" + id + "\"}";
    }
    // Puts the id straight into the account's offered list without a request, so that a later
    // accept (9/3) finds it on offer; a failed Change stops only this helper, not the calling
    // test.
    void Offer(const std::string& id) {
        ASSERT_TRUE(world.accounts().Change(
            kAccount, [&](SimAccount& account) { account.player.offeredTasks.push_back(id); }));
    }
    // The first task of `kind` whose event type is one of `types`.
    std::string TaskOf(char kind, std::initializer_list<const char*> types) {
        // The outer loop runs over the ids in the order TasksOfKind gives them, so the first such
        // id matching any of the types wins. For example, {"3","30"} returns the earliest B task
        // of either type, not the earliest of type "3".
        for (const std::string& id : world.rules().TasksOfKind(kind)) {
            for (const char* type : types) {
                if (world.rules().Task(id)->eventType == type) return id;
            }
        }
        // This failure is non-fatal, so the caller goes on with an empty id and fails at its next
        // ASSERT.
        ADD_FAILURE() << "no such task";
        return {};
    }
};

TEST_F(TaskWorldTest, ARecruitingMainTaskCompletesWithTheHeroAndOffersTheNextOnHandIn) {
    Enter(1, 50, 5000);
    const Json::Value info = PlayerData()["currentInfoVo"];
    std::vector<std::string> offered;
    for (const Json::Value& v : info["valids"]) offered.push_back(v["taskId"].asString());
    // The vector comparison checks the order of the offers as well as which tasks are offered.
    EXPECT_EQ(offered, (std::vector<std::string>{"M0001", "B0001", "E0001", "E0002"}));
    EXPECT_TRUE(info["currents"].empty());

    const Json::Value accepted = Ask(9, 3, TaskBody("M0001"));
    ASSERT_EQ(accepted["code"], 0) << lastBody;
    EXPECT_EQ(accepted["content"]["taskId"], "M0001");
    EXPECT_EQ(accepted["content"]["state"]["name"], "IN_PROGRESS");
    // A second accept of a task already in progress is refused with -1, and so is a hand-in before
    // the task is complete.
    EXPECT_EQ(Ask(9, 3, TaskBody("M0001"))["code"], -1);
    EXPECT_EQ(Ask(9, 4, HandInBody("M0001"))["code"], -1);

    // The recruit costs silver, gives an undeployed hero and completes the task.
    const Json::Value recruited = Ask(41, 5, "301");
    // The body of 41/5 is the bare tavern id, not a JSON object.
    ASSERT_EQ(recruited["code"], 0) << lastBody;
    EXPECT_EQ(recruited["content"]["cost"]["contents"], 4000);
    EXPECT_EQ(recruited["content"]["reward"]["type"], "HERO");
    EXPECT_EQ(recruited["content"]["reward"]["contents"]["baseId"], 35);
    EXPECT_FALSE(recruited["content"]["reward"]["contents"].isMember("point"));
    // The completion comes by push rather than in the recruit's reply; a push of size 1 shows that
    // only M0001 changed.
    const Json::Value push = Push(9, -1);
    ASSERT_EQ(push.size(), 1u) << JsonCompact(push);
    EXPECT_EQ(push[0]["taskId"], "M0001");
    EXPECT_EQ(push[0]["state"]["name"], "COMPLETE");
    EXPECT_EQ(Ask(41, 5, "301")["code"], -1);  // one 关平 only

    const Json::Value handed = Ask(9, 4, HandInBody("M0001"));
    ASSERT_EQ(handed["code"], 0) << lastBody;
    const Json::Value& content = handed["content"];
    EXPECT_TRUE(content["news"].empty());
    bool nextOffered = false;
    for (const Json::Value& v : content["valids"]) nextOffered |= v["taskId"] == "M0002";
    EXPECT_TRUE(nextOffered);
    const Json::Value model = Model();
    // Each reward entry here carries the player's new total rather than the amount gained: the
    // silver entry must equal the model's silver, and the EXP entry must equal the model's level.
    for (const Json::Value& reward : content["rewardsResult"]) {
        if (reward["type"] == "CURRENCY") {
            EXPECT_EQ(reward["contents"], model["silver"]);
        }
        if (reward["type"] == "EXP") {
            EXPECT_EQ(reward["contents"]["level"], model["level"]);
        }
    }
    // The task has left the current list, so a second hand-in is refused.
    EXPECT_EQ(Ask(9, 4, HandInBody("M0001"))["code"], -1);
}

TEST_F(TaskWorldTest, ACharacterThatHasTheStarterHeroesIsNeverOfferedTheirRecruitTasks) {
    Enter(30, 50, 5000);  // 关平, 周仓 and 廖化 are in its lineup
    const Json::Value data = PlayerData();
    std::vector<std::string> offered;
    for (const Json::Value& v : data["currentInfoVo"]["valids"])
        offered.push_back(v["taskId"].asString());
    // The list starts at M0002 because M0001 recruits a hero this character already has.
    EXPECT_EQ(offered, (std::vector<std::string>{"M0002", "B0001", "E0001", "E0002"}));

    // Handing in the task before a recruit task offers the one after it.
    ASSERT_TRUE(world.accounts().Change(kAccount, [&](SimAccount& account) {
        // The task is put in already completed, so the hand-in below needs no play to reach
        // COMPLETE.
        account.player.tasks.push_back(SimTask{"M0004", true, Json::Value(Json::objectValue)});
    }));
    const Json::Value handed = Ask(9, 4, HandInBody("M0004"));
    ASSERT_EQ(handed["code"], 0) << lastBody;
    std::vector<std::string> next;
    for (const Json::Value& v : handed["content"]["valids"]) next.push_back(v["taskId"].asString());
    // M0005 is passed over and M0006 is offered, because the character already has the hero that
    // M0005 would recruit.
    EXPECT_NE(std::find(next.begin(), next.end(), "M0006"), next.end()) << lastBody;
    EXPECT_EQ(std::find(next.begin(), next.end(), "M0005"), next.end()) << lastBody;
}

TEST_F(TaskWorldTest, ADungeonTaskCompletesWhenItsDungeonIsClearedAndACountingTaskOnReport) {
    Enter(1, 50, 5000);
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":1})")["ok"].asBool());
    // The dungeon task is picked by event type "3" or "30" and the counting task by "1"; both are
    // offered by hand because neither has to be in the starting offer.
    const std::string dungeonTask = TaskOf('B', {"3", "30"});
    const std::string countingTask = TaskOf('B', {"1"});
    Offer(dungeonTask);
    Offer(countingTask);
    ASSERT_EQ(Ask(9, 3, TaskBody(dungeonTask))["code"], 0);
    ASSERT_EQ(Ask(9, 3, TaskBody(countingTask))["code"], 0);

    // A counting task: its first content key, reported once, completes it.
    const Json::Value reported =
        Ask(9, 6, R"({"contents":{"COUNT":1},"taskId":")" + countingTask + "\"}");
    ASSERT_EQ(reported["code"], 0) << lastBody;
    EXPECT_EQ(reported["content"]["state"]["name"], "COMPLETE");
    // The reply spells the target key "TATOL"; COUNT reaching it is what marks the task COMPLETE.
    EXPECT_EQ(reported["content"]["content"]["COUNT"], reported["content"]["content"]["TATOL"]);

    // The first content key of the dungeon task is the battle to clear; the same id is the key of
    // the push's content checked below.
    const std::string battleId = world.rules().Task(dungeonTask)->FirstKey();
    const BattleRule* battle = world.rules().Battle(battleId);
    ASSERT_TRUE(battle);
    ASSERT_EQ(Ask(22, 2, R"({"battleId":")" + battleId + "\"}")["code"], 0);
    for (const BattlePointRule& point : battle->points) {
        // Each point gets at most two fights, and the clock moves one action time after each so
        // that the next fight is not refused. If both fights at a point are lost, the loop goes on
        // and the push check fails.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Json::Value fight = Ask(22, 5, R"({"point":")" + point.id + "\"}");
            ASSERT_EQ(fight["code"], 0) << lastBody;
            Advance(world.rules().ActionTimeMs());
            if (fight["content"]["success"].asBool()) break;
        }
    }
    const Json::Value push = Push(9, -1);
    ASSERT_EQ(push.size(), 1u) << JsonCompact(push);
    EXPECT_EQ(push[0]["taskId"], dungeonTask);
    EXPECT_EQ(push[0]["state"]["name"], "COMPLETE");
    // A value of 1 records the single clear of the battle.
    EXPECT_EQ(push[0]["content"][battleId], 1);

    // Both are handed in; the login data no longer lists them.
    EXPECT_EQ(Ask(9, 4, HandInBody(dungeonTask))["code"], 0);
    EXPECT_EQ(Ask(9, 4, HandInBody(countingTask))["code"], 0);
    const Json::Value after = PlayerData();
    // After both hand-ins, neither task may remain among the current tasks in the login data.
    for (const Json::Value& task : after["currentInfoVo"]["currents"]) {
        EXPECT_NE(task["taskId"], dungeonTask);
        EXPECT_NE(task["taskId"], countingTask);
    }
}

}  // namespace
