// The pass-the-gates board on a stepped clock: when timer 32 waits, claims,
// works or abandons the open task, rolls, or takes up a corps member's roll;
// the roll and claim replies (a three-fold claim the game refuses for want of
// gold); the morning's help records and the rolls for the corps members.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/formation/FormationGroup.h"
#include "activities/gates/PassTheGates.h"
#include "activities/items/ItemsGroup.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/PlayerFields.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// A one-entry silver reward list, reused as the results in several replies.
constexpr const char* kSilver100 = R"([{"type":"CURRENCY","code":0,"amount":100}])";

// The first pass-the-gates task of the game data with that event type.
std::string GatesTaskOfType(const std::string& eventType) {
    // Scans ids F0001 to F0099 in order and returns an empty string if no task has the type;
    // callers assert on that.
    for (int n = 1; n < 100; ++n) {
        const std::string id = Format("F%04d", n);
        if (SmallGameConfig().TaskNameAndEventType(id).eventType == eventType) return id;
    }
    return {};
}

// Builds a current task under the content keys TATOL and COUNT as they are read; count 1 with
// total 3 is logged as 1/3.
Json::Value TaskEntry(const std::string& id, bool complete, int count = 0, int total = 3) {
    Json::Value task(Json::objectValue);
    task["taskId"] = id;
    task["state"]["name"] = complete ? "COMPLETE" : "IN_PROGRESS";
    task["content"]["TATOL"] = total;
    task["content"]["COUNT"] = count;
    return task;
}

class PassTheGatesTest : public ActivityTest {
  protected:
    // Starts each test on auto with no current tasks, no rolls used and no accept records.
    PassTheGatesTest() {
        SetServerTime(*session, 10, 0, 0);
        session->SetOnline(false);  // requests stay queued, to be read with their delays
        Cg()["auto"] = true;
        Currents() = Json::Value(Json::arrayValue);
        Daily()["goTimes"] = 0;
        Daily()["accpetsRecord"] = Json::Value(Json::arrayValue);
    }
    Json::Value& Cg() { return Set()["CG"]; }
    Json::Value& Currents() { return Content()["currentInfoVo"]["currents"]; }
    Json::Value& Daily() { return Content()["dailyLog"]; }
    std::string TaskName(const std::string& id) {
        return SmallGameConfig().TaskNameAndEventType(id).name;
    }
    // "code delay body" of every queued request, in queue order.
    Strings Queued() {
        Strings queued;
        for (const SENDSTRCT& r : Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " +
                             std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
        return queued;
    }
    void Clear() {
        session->Requests().Clear();
        // Timers are cleared too, so that TimerDelay shows only what the step under test armed.
        session->ClearTimers();
        NewLog();
    }
    // Arms the timer with no delay and steps the clock 10 ms so that it fires once.
    void Fire(int32_t id) {
        session->ArmTimer(id, 0);
        Run(*session, 10);
    }
};

TEST_F(PassTheGatesTest, TheBoardWaitsWhenOffAndThroughTheWorldBossHour) {
    struct Case {
        const char* name;
        bool on;
        int hour;
        int minute;
        Strings queued;
        int64_t rearm;
    };
    // Off, the board re-arms after kIdleMs. At 20:50 it still rolls. From 20:55 through 21:10 it
    // waits kWorldBossHourMs. By 21:30 it rolls again, re-arming after kAfterRollMs.
    const Case cases[] = {
        {"off", false, 10, 0, {}, PassTheGates::kIdleMs},
        {"20:50 is before the boss", true, 20, 50, {"50_1 0 "}, PassTheGates::kAfterRollMs},
        {"20:55", true, 20, 55, {}, PassTheGates::kWorldBossHourMs},
        {"21:10", true, 21, 10, {}, PassTheGates::kWorldBossHourMs},
        {"21:30", true, 21, 30, {"50_1 0 "}, PassTheGates::kAfterRollMs},
    };
    for (const Case& c : cases) {
        Clear();
        Cg()["auto"] = c.on;
        SetServerTime(*session, c.hour, c.minute);
        Fire(timer::kGateTasks);
        EXPECT_EQ(Queued(), c.queued) << c.name;
        EXPECT_EQ(TimerDelay(timer::kGateTasks), c.rearm) << c.name;
    }
}

TEST_F(PassTheGatesTest, AnOpenTaskIsWorkedBeforeAnyRoll) {
    // Event type "10" is the tavern task and "7" is the forge task.
    const std::string tavern = GatesTaskOfType("10");
    const std::string forge = GatesTaskOfType("7");
    ASSERT_FALSE(tavern.empty());
    ASSERT_FALSE(forge.empty());
    struct Case {
        const char* name;
        Json::Value task;
        bool doubled;
        bool abandon;
        Strings queued;
        std::string log;
    };
    // A complete task is claimed with 50_3, and many follows doubleReward. Abandoning queues 50_4
    // after 200 ms and removes the task from currents. A tavern task still in progress queues no
    // 50_ request, but it starts drinks.
    const Case cases[] = {
        {"complete",
         TaskEntry(tavern, true),
         false,
         false,
         {R"(50_3 0 {"many":false})"},
         "【闯关】【任务:" + TaskName(tavern) + " 进度:完成】"},
        {"complete, three-fold",
         TaskEntry(tavern, true),
         true,
         false,
         {R"(50_3 0 {"many":true})"},
         "【闯关】【任务:" + TaskName(tavern) + " 进度:完成】"},
        {"drinking",
         TaskEntry(tavern, false, 1, 3),
         false,
         false,
         {},
         "【任务:" + TaskName(tavern) + " 进度:1/3】"},
        {"drinking abandoned",
         TaskEntry(tavern, false, 1, 3),
         false,
         true,
         {"50_4 200 "},
         "【任务:" + TaskName(tavern) + " 放弃操作】"},
        {"strengthening abandoned",
         TaskEntry(forge, false),
         false,
         true,
         {"50_4 200 "},
         "【任务:" + TaskName(forge) + " 放弃操作】"},
    };
    for (const Case& c : cases) {
        Clear();
        Cg()["doubleReward"] = c.doubled;
        // The cases below show abandon1 covering the tavern task and abandon2 the forge task.
        Cg()["abandon1"] = Cg()["abandon2"] = c.abandon;
        Currents() = Json::Value(Json::arrayValue);
        // A complete task outside the gates list, left in place: it is never claimed, and it stays
        // in currents even when the other task is abandoned.
        Currents().append(TaskEntry("E0001", true));  // the task system's, left to it
        Currents().append(c.task);
        Fire(timer::kGateTasks);
        Strings queued;
        for (const std::string& q : Queued())
            if (q.starts_with("50_")) queued.push_back(q);
        EXPECT_EQ(queued, c.queued) << c.name;
        EXPECT_EQ(NewLog(), Strings{c.log}) << c.name;
        EXPECT_FALSE(TimerDelay(timer::kGateTasks)) << c.name << ": the replies arm it again";
        EXPECT_EQ(Currents().size(), c.abandon ? 1u : 2u) << c.name;
    }
    EXPECT_EQ(Formation().Drinks().DrinkRemaining(), 2) << "three drinks asked, one drunk";

    Clear();
    // abandon1 is still true from the last case, but with abandon2 off the forge task is worked,
    // not abandoned.
    Cg()["abandon2"] = false;
    Currents() = Json::Value(Json::arrayValue);
    Currents().append(TaskEntry(forge, false, 2, 5));
    Fire(timer::kGateTasks);
    // Progress 2 of 5 asks for the remaining 3 equipment runs.
    EXPECT_EQ(session->FindActivity<ItemsGroup>()->Equipment().RunsRequested(), 3);
    EXPECT_EQ(NewLog(), Strings{"【任务:" + TaskName(forge) + " 进度:2/5】"});
}

TEST_F(PassTheGatesTest, AfterTheDaysRollsACorpsMembersRollIsTakenUp) {
    // At 9 rolls the day's rolls are used, and with no help records waiting the board idles.
    Daily()["goTimes"] = 9;
    Fire(timer::kGateTasks);
    EXPECT_TRUE(Queued().empty()) << "no help waiting";
    EXPECT_EQ(TimerDelay(timer::kGateTasks), PassTheGates::kIdleMs);

    // A member's roll arrives as a push; a second push of the same record replaces it.
    Deliver("50_-1", R"({"id":900010,"name":"老兵甲","state":1})");
    Deliver("50_-1", R"({"id":900011,"name":"老兵乙","state":0})");
    Deliver("50_-1", R"({"id":900010,"name":"老兵甲","state":0})");
    ASSERT_EQ(Daily()["accpetsRecord"].size(), 2u);
    Clear();
    Fire(timer::kGateTasks);
    // One fire takes up one state-0 record, the first in record order, and marks it state 1;
    // 900011 waits for a later fire.
    EXPECT_EQ(Queued(), Strings{R"(50_7 0 {"playerId":900010})"});
    EXPECT_EQ(Daily()["accpetsRecord"][0]["state"], 1);
    EXPECT_EQ(TimerDelay(timer::kGateTasks), PassTheGates::kIdleMs);

    Clear();
    Deliver("50_7", R"({"code":0})");
    // A successful take-up rolls for oneself 100 ms later; a refused one queues nothing.
    EXPECT_EQ(Queued(), Strings{"50_1 100 "});
    Clear();
    Deliver("50_7", R"({"code":-1})");
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PassTheGatesTest, TheRollReplyWalksAndWorksTheSquaresTask) {
    const std::string tavern = GatesTaskOfType("10");
    // The roll reply stores goTimes, and its log line includes the walk, the square's reward and
    // an extra-roll note; the board then re-arms after kSoonMs.
    Deliver("50_1", Format(R"({"code":0,"content":{"step":4,"goTimes":3,)"
                           R"("dailyVo":{"position":12,"taskId":null},"task":null,"results":%s}})",
                           kSilver100));
    EXPECT_EQ(Daily()["goTimes"], 3);
    Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("【闯关】【摇骰:4点 步行到:12】【过关奖励:")) << log[0];
    EXPECT_TRUE(log[0].ends_with("】【奖励1次摇骰次数】")) << log[0];
    EXPECT_EQ(TimerDelay(timer::kGateTasks), PassTheGates::kSoonMs);

    Clear();
    Cg()["abandon1"] = true;
    // This roll lands on a tavern task while abandon1 is on, so 50_4 is queued and the task never
    // enters currents.
    Json::Value reply = ParseJson(R"({"code":0,"content":{"step":2,"goTimes":4,)"
                                  R"("dailyVo":{"position":14},"results":null}})");
    reply["content"]["dailyVo"]["taskId"] = tavern;
    reply["content"]["task"] = TaskEntry(tavern, false);
    Deliver("50_1", JsonCompact(reply));
    EXPECT_EQ(NewLog(),
              Strings{"【闯关】【摇骰:2点 步行到:14】【任务:" + TaskName(tavern) + " 放弃操作】"});
    EXPECT_EQ(Queued(), Strings{"50_4 200 "});
    EXPECT_TRUE(Currents().empty());
    Deliver("50_4", R"({"code":0})");
    EXPECT_EQ(TimerDelay(timer::kGateTasks), PassTheGates::kAfterAbandonMs);

    Deliver("50_1", R"({"code":-1})");
    EXPECT_EQ(NewLog(), Strings{"【闯关摇骰出错(code:-1)】"});
}

TEST_F(PassTheGatesTest, AThreeFoldClaimTheGameRefusesForWantOfGoldIsLogged) {
    Currents().append(TaskEntry(GatesTaskOfType("10"), true));
    // A -105 claim logs the code, keeps the task and does not re-arm the board.
    Deliver("50_3", R"({"code":-105})");
    EXPECT_EQ(NewLog(), Strings{"【领取闯关奖励出错(code:-105)】"});
    EXPECT_FALSE(TimerDelay(timer::kGateTasks));
    EXPECT_EQ(Currents().size(), 1u);

    // A claim reply that has costResults is logged in the three-fold form with its cost. It
    // removes the task and re-arms after kSoonMs.
    Deliver("50_3", Format(R"({"code":0,"content":{"finishInfoVo":{"news":[],"rewardsResult":%s},)"
                           R"("costResults":[{"type":"CURRENCY","code":1,"amount":20}]}})",
                           kSilver100));
    Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("【三倍领取闯关奖励:")) << log[0];
    EXPECT_NE(log[0].find(" 花费:"), std::string::npos) << log[0];
    EXPECT_TRUE(Currents().empty());
    EXPECT_EQ(TimerDelay(timer::kGateTasks), PassTheGates::kSoonMs);

    // Without costResults, the same claim is logged in the plain form.
    Deliver("50_3",
            Format(R"({"code":0,"content":{"finishInfoVo":{"rewardsResult":%s}}})", kSilver100));
    log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("【领取闯关奖励:")) << log[0];
}

TEST_F(PassTheGatesTest, TheMorningAsksForTheHelpRecordsAndRollsForEveryOtherMember) {
    // At 05:00:30 the board only polls; from 05:01:00 it asks 50_9.
    SetServerTime(*session, 5, 0, 30);
    Fire(timer::kGateHelpRecords);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerDelay(timer::kGateHelpRecords), PassTheGates::kRecordsPollMs);
    SetServerTime(*session, 5, 1, 0);
    Fire(timer::kGateHelpRecords);
    EXPECT_EQ(Queued(), Strings{"50_9 0 "});
    EXPECT_EQ(TimerDelay(timer::kGateHelpRecords), PassTheGates::kRecordsAskedMs);
    // The reply becomes givesRecord and arms the corps members timer.
    Deliver("50_9", R"({"code":0,"content":[900010]})");
    EXPECT_EQ(Daily()["givesRecord"], ParseJson("[900010]"));
    EXPECT_EQ(TimerDelay(timer::kCorpsMembers), PassTheGates::kMembersAfterRecordsMs);

    Clear();
    session->PlayerField(field::kPlayerId) = 5001;
    // The member list names the player (5001), who is skipped, and two others.
    session->Document()["data"]["34_20"]["content"] =
        ParseJson(R"([{"player":{"id":5001,"name":"me","level":40}},)"
                  R"({"player":{"id":5002,"name":"老将","level":100}},)"
                  R"({"player":{"id":900010,"name":"老兵甲","level":60}}])");
    Cg()["autoHelp"] = false;
    Fire(timer::kCorpsGateHelp);
    EXPECT_TRUE(Queued().empty());
    Cg()["autoHelp"] = true;
    Fire(timer::kCorpsGateHelp);
    // Each member gets its own 50_6, at 1000 and 5000 ms, tagged with the member's name. 900010 is
    // queued even though it was already in givesRecord, which ends as [5002,900010].
    EXPECT_EQ(Queued(),
              (Strings{R"(50_6 1000 {"playerId":5002})", R"(50_6 5000 {"playerId":900010})"}));
    EXPECT_EQ(Pending()[1].tag, "老兵甲");
    EXPECT_EQ(Daily()["givesRecord"], ParseJson("[5002,900010]"));

    session->SetOnline(true);
    // Answering the first 50_6 logs a line naming the helped member.
    ASSERT_TRUE(Answer("50_6", Format(R"({"code":0,"content":%s})", kSilver100)));
    const Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("【帮助团员:老将 投骰得到:")) << log[0];
}

}  // namespace
}  // namespace wz3::test
