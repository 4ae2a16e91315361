/*
 * Exercises the task driver timer and the task reply handlers on an account whose content holds
 * currentInfoVo with valids (offered tasks) and currents (taken tasks). A drive accepts offers
 * with 9_3, hands in finished tasks with 9_4, and works in-progress tasks by a 9_6 progress
 * request, a single dungeon run or a 41_5 recruit. It remembers the day's handled task ids and
 * re-arms itself. Replies and pushes rewrite the two lists and pull the driver forward. Tests pick
 * real task ids from the small game config by letter and event type, so they follow the data.
 */
#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"

namespace wz3::test {
namespace {

// A minimal task: an id, a state name and a COUNT of 0.
Json::Value Task(const std::string& id, const char* state) {
    Json::Value task(Json::objectValue);
    task["taskId"] = id;
    task["state"]["name"] = state;
    task["content"]["COUNT"] = 0;
    return task;
}

class TaskDriverTest : public ActivityTest {
  protected:
    // 10:00 server time, so no timed activity holds the session busy.
    TaskDriverTest() { SetServerTime(*session, 10, 0); }

    // The first task of the game data with this id letter whose event type is one of `types`.
    static std::string FindTask(char letter, std::initializer_list<const char*> types) {
        for (int n = 1; n <= 99; ++n) {
            const std::string id = letter + std::string(n < 10 ? "000" : "00") + std::to_string(n);
            const std::string type = SmallGameConfig().TaskNameAndEventType(id).eventType;
            for (const char* wanted : types) {
                if (type == wanted) return id;
            }
        }
        return {};
    }
    static std::string FirstContentKey(const std::string& id) {
        // The first key of the task's content row, which the driver sends as the progress key or
        // uses as the dungeon target.
        return SmallGameConfig().TaskRow(id)["content"].getMemberNames().front();
    }
    static std::string Name(const std::string& id) { return SmallGameConfig().TaskName(id); }

    Json::Value& Info() { return Content()["currentInfoVo"]; }
    std::optional<int64_t> DriverDelay() const { return TimerDelay(timer::kTaskDriver); }
    // Fires the driver's handler directly, without waiting on the clock.
    void Drive() { session->HandleTimer(timer::kTaskDriver, ""); }
};

TEST_F(TaskDriverTest, EveryOfferIsAcceptedAndEveryFinishedTaskButPassTheGatesHandedIn) {
    Info()["valids"].append(Task("E0002", "NONE"));
    Info()["valids"].append(Task("B0007", "NONE"));
    Info()["currents"].append(Task("E0001", "COMPLETE"));
    Info()["currents"].append(Task("F0001", "COMPLETE"));
    Info()["currents"].append(Task("V0001", "IN_PROGRESS"));
    Set()["task"]["autoTrunk"] = false;
    Set()["task"]["autoBranch"] = false;
    Drive();
    std::vector<std::string> requests;
    for (const SENDSTRCT& r : Pending())
        requests.push_back(FormatCode(r.module, r.action) + " " + r.body);
    // Both offers are accepted, in list order. Of the two COMPLETE tasks only E0001 is handed in.
    // With both auto flags off, the in-progress V0001 gets nothing.
    EXPECT_EQ(requests, (std::vector<std::string>{
                            R"(9_3 {"taskId":"E0002"})",
                            R"(9_3 {"taskId":"B0007"})",
                            R"(9_4 {"flag":false,"taskId":"E0001"})",
                        }));
    // After a full pass the driver re-arms in 1800000 ms, and nothing is logged.
    EXPECT_EQ(DriverDelay(), 1800000);
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(TaskDriverTest, ABusySessionTriesAgainInTwoSeconds) {
    Info()["valids"].append(Task("E0002", "NONE"));
    // While the bride raid is current, the driver sends nothing and tries again in 2000 ms.
    session->SetCurrentActivity(ActivityKind::BrideRaid);
    Drive();
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(DriverDelay(), 2000);
}

TEST_F(TaskDriverTest, AMainTaskIsPassedOverWhenOnlyBranchTasksAreWorked) {
    // The main task is taken from event types 1, 3 or 30, and the branch task from type 1.
    const std::string main = FindTask('M', {"1", "3", "30"});
    const std::string branch = FindTask('B', {"1"});
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(branch.empty());
    Info()["currents"].append(Task(main, "IN_PROGRESS"));
    Info()["currents"].append(Task("B0099", "IN_PROGRESS"));  // not in the game data
    Info()["currents"].append(Task(branch, "IN_PROGRESS"));
    Set()["task"]["autoTrunk"] = false;
    Set()["task"]["autoBranch"] = true;
    Drive();
    ASSERT_EQ(PendingOf("9_6").size(), 1u);
    EXPECT_EQ(PendingOf("9_6")[0].body, "{\"contents\":{\"" + FirstContentKey(branch) +
                                            "\":1},\"taskId\":\"" + branch + "\"}");
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【执行支线任务:" + Name(branch) + "】"}));
    EXPECT_EQ(TaskGroup().HandledTasks().size(), 1u);

    // Acted on today: the next run leaves it alone.
    session->Requests().Clear();
    Drive();
    // The handled id makes a second drive the same day send nothing.
    EXPECT_TRUE(Pending().empty());
}

TEST_F(TaskDriverTest, ADungeonTaskStartsASingleRunWithoutTheAutoBattle) {
    const std::string task = FindTask('M', {"3", "30"});
    ASSERT_FALSE(task.empty());
    // The battle settings are set to values the task run must not use: the target below asks for
    // one run with guaType false.
    Set()["battle"]["count2"] = 50;
    Set()["battle"]["type"] = true;
    Info()["currents"].append(Task(task, "IN_PROGRESS"));
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_EQ(JsonCompact(TaskGroup().HandledTasks()), "[\"" + task + "\"]");
    EXPECT_EQ(Dungeon().Target()["id"], FirstContentKey(task));
    EXPECT_EQ(Dungeon().Target()["type"], "做任务调用");
    EXPECT_EQ(Dungeon().Target()["maxCount"], 1);
    EXPECT_EQ(Dungeon().Target()["guaType"], false);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【执行主线任务:" + Name(task) + "】"}));
}

TEST_F(TaskDriverTest, TheEarlyMainTasksRecruitTheirHero) {
    struct Case {
        const char* task;
        const char* hero;
    };
    // M0001 recruits hero 301 and M0005 hero 302, sent as both the body and the tag of a 41_5.
    for (const Case& c : {Case{"M0001", "301"}, Case{"M0005", "302"}}) {
        SCOPED_TRACE(c.task);
        session->Requests().Clear();
        Info()["currents"] = Json::Value(Json::arrayValue);
        Info()["currents"].append(Task(c.task, "IN_PROGRESS"));
        Drive();
        const std::vector<SENDSTRCT> recruit = PendingOf("41_5");
        ASSERT_EQ(recruit.size(), 1u);
        EXPECT_EQ(recruit[0].body, c.hero);
        EXPECT_EQ(recruit[0].tag, c.hero);
    }
}

TEST_F(TaskDriverTest, PushesHandInFinishedTasksAndKeepTheListCurrent) {
    Info()["currents"].append(Task("E0001", "IN_PROGRESS"));
    Info()["currents"].append(Task("F0001", "IN_PROGRESS"));
    Info()["currents"].append(Task("B0001", "IN_PROGRESS"));
    Info()["currents"].append(Task("M0003", "IN_PROGRESS"));
    Set()["CG"]["doubleReward"] = true;
    Json::Value push(Json::arrayValue);
    push.append(Task("E0001", "COMPLETE"));
    push.append(Task("F0001", "COMPLETE"));
    push.append(Task("B0001", "COMPLETE"));
    push.append(Task("M0003", "IN_PROGRESS"));
    push[3]["content"]["COUNT"] = 2;
    // A 9_-1 push replaces matching tasks in currents. E0001, now COMPLETE, is handed in. F0001 is
    // dropped from the list without a request. B0001 stays COMPLETE. M0003 takes the pushed count
    // of 2. With CG doubleReward set, the push also queues 50_3.
    Deliver("9_-1", JsonCompact(push));
    std::vector<std::string> requests;
    for (const SENDSTRCT& r : Pending())
        requests.push_back(FormatCode(r.module, r.action) + " " + r.body);
    EXPECT_EQ(requests, (std::vector<std::string>{R"(9_4 {"flag":false,"taskId":"E0001"})",
                                                  R"(50_3 {"many":true})"}));
    std::vector<std::string> states;
    for (const Json::Value& task : Info()["currents"])
        states.push_back(task["taskId"].asString() + " " + task["state"]["name"].asString());
    EXPECT_EQ(states,
              (std::vector<std::string>{"E0001 COMPLETE", "B0001 COMPLETE", "M0003 IN_PROGRESS"}));
    EXPECT_EQ(Info()["currents"][2]["content"]["COUNT"], 2);
    // The next drive comes 3000 ms out.
    EXPECT_EQ(DriverDelay(), 3000) << "a finished branch task pulls the driver forward";
}

TEST_F(TaskDriverTest, AcceptingAndHandingInUpdateTheListsAndPullTheDriverForward) {
    Info()["valids"].append(Task("E0003", "NONE"));
    Info()["valids"].append(Task("E0004", "NONE"));
    Info()["currents"] = Json::Value(Json::arrayValue);
    session->SendRequest("9_3", R"({"taskId":"E0003"})", {.allowDuplicate = true});
    ASSERT_TRUE(
        Answer("9_3", R"({"code":0,"content":{"taskId":"E0003","state":{"name":"IN_PROGRESS"}}})"));
    EXPECT_EQ(Info()["valids"].size(), 1u);
    EXPECT_EQ(Info()["valids"][0]["taskId"], "E0004");
    EXPECT_EQ(Info()["currents"][0]["taskId"], "E0003");
    EXPECT_EQ(DriverDelay(), 3000);

    session->SendRequest("9_3", R"({"taskId":"E0004"})", {.allowDuplicate = true});
    ASSERT_TRUE(Answer("9_3", R"({"code":-2})"));
    session->SendRequest("9_4", R"({"flag":false,"taskId":"E0003"})", {.allowDuplicate = true});
    ASSERT_TRUE(Answer(
        "9_4",
        R"({"code":0,"content":{"news":[],"valids":[{"taskId":"E0009"}],"rewardsResult":[{"type":"CURRENCY","code":2,"amount":30}]}})"));
    EXPECT_EQ(Info()["currents"].size(), 0u);
    EXPECT_EQ(Info()["valids"][0]["taskId"], "E0009");
    session->SendRequest("9_4", R"({"flag":false,"taskId":"E0004"})", {.allowDuplicate = true});
    ASSERT_TRUE(Answer("9_4", R"({"code":-1})"));
    session->SendRequest("9_4", R"({"flag":false,"taskId":"E0004"})", {.allowDuplicate = true});
    ASSERT_TRUE(Answer("9_4", R"(true)"));  // a reply without a code is not about a hand-in
    // Four lines: the -2 accept and the -1 hand-in each log a failure, while the code-less reply
    // logs nothing.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{
                            "【接受日常任务:" + Name("E0003") + "】",
                            "【接受任务失败!】",
                            "【完成日常任务:" + Name("E0003") + "】【奖励:30礼券】",
                            "【提交任务失败!】",
                        }));
}

TEST_F(TaskDriverTest, ProgressReplacesTheTaskAndBringsTheDriverBackInTwentySeconds) {
    Info()["currents"].append(Task("M0002", "IN_PROGRESS"));
    session->SendRequest("9_6", "{}", {.allowDuplicate = true});
    ASSERT_TRUE(
        Answer("9_6", R"({"code":0,"content":{"taskId":"M0002","state":{"name":"COMPLETE"}}})"));
    // A progress reply replaces the stored task with the reply's task, here marking M0002
    // COMPLETE, and the driver comes back in 20000 ms.
    EXPECT_EQ(Info()["currents"][0]["state"]["name"], "COMPLETE");
    EXPECT_EQ(DriverDelay(), 20000);
}

TEST_F(TaskDriverTest, RunNowForgetsTheDaysTasksAndLetsTheChainLookAtEveryEventFirst) {
    session->SetLoginState(LoginState::LoggingIn);
    // While logging in, RunTasksNow refuses and queues nothing.
    EXPECT_FALSE(TaskGroup().RunTasksNow());
    EXPECT_TRUE(Pending().empty());

    const std::string task = FindTask('B', {"1"});
    ASSERT_FALSE(task.empty());
    Info()["currents"].append(Task(task, "IN_PROGRESS"));
    Drive();
    ASSERT_EQ(TaskGroup().HandledTasks().size(), 1u);
    session->Requests().Clear();
    session->SetLoginState(LoginState::LoggedIn);
    // The chain watcher is armed so the chain can walk its events once RunTasksNow returns.
    session->ArmTimer(timer::kChainWatcher, 0);
    EXPECT_TRUE(TaskGroup().RunTasksNow());
    // RunTasksNow clears the day's handled tasks and moves the chain to the world boss. The driver
    // waits at 100 ms.
    EXPECT_EQ(TaskGroup().HandledTasks().size(), 0u);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_8", "32_3", "27_1"}));
    EXPECT_EQ(DriverDelay(), 100);
    // The driver waits while the chain walks, then works the task again.
    Run(*session, 2500);
    // Once the chain falls idle, the driver works the task again and re-arms beyond 1700000 ms.
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_GT(DriverDelay(), 1700000);
    EXPECT_EQ(TaskGroup().HandledTasks().size(), 1u);
}

}  // namespace
}  // namespace wz3::test
