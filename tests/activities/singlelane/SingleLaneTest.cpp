// The single-lane defence on a stepped clock: the stage and the wave skip,
// healing and the boss waves' buffs with their staggered delays, deaths and
// the three revives, the fight results and the reward card that ends the
// run and moves the chain on to the dungeons.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/singlelane/SingleLane.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// A single 100-silver currency reward, used as fight or skipped-wave gains.
constexpr const char* kSilver100 = R"([{"type":"CURRENCY","code":0,"amount":100}])";

// "content" of a challenge state or fight result.
struct Lane {
    // Defaults: wave 1, 800 of 1000 hit points (80%), no revives, two monsters left and alive.
    // Tests override only the fields they need.
    int wave = 1;
    int hp = 800;
    int hpMax = 1000;
    int revivals = 0;
    // An empty list means the lane is cleared, which ends the run.
    std::vector<std::string> remaining = {"300001", "300002"};
    bool dead = false;
};

// Builds a reply's "content": hpVo with hp and hpMax, progress with wave, revivalTimes and
// remainMonsters (objects holding only an id), and the dead flag.
Json::Value LaneContent(const Lane& lane) {
    Json::Value content(Json::objectValue);
    content["hpVo"]["hp"] = lane.hp;
    content["hpVo"]["hpMax"] = lane.hpMax;
    content["progress"]["wave"] = lane.wave;
    content["progress"]["revivalTimes"] = lane.revivals;
    content["progress"]["remainMonsters"] = Json::Value(Json::arrayValue);
    for (const std::string& id : lane.remaining) {
        Json::Value monster(Json::objectValue);
        monster["id"] = id;
        content["progress"]["remainMonsters"].append(monster);
    }
    content["dead"] = lane.dead;
    return content;
}

std::string WithCode(const Json::Value& content, int code = 0) {
    Json::Value reply(Json::objectValue);
    reply["code"] = code;
    reply["content"] = content;
    return JsonCompact(reply);
}

// Fixture: 20:00 server time, an offline session whose current activity is the single lane, and
// YFDG auto on.
class SingleLaneTest : public ActivityTest {
  protected:
    SingleLaneTest() {
        SetServerTime(*session, 20, 0, 0);
        session->SetOnline(false);  // requests stay queued, to be read with their delays
        session->SetCurrentActivity(ActivityKind::SingleLane);
        Yfdg()["auto"] = true;
    }
    SingleLane& Lane() { return *session->FindActivity<SingleLane>(); }
    Json::Value& Yfdg() { return Set()["YFDG"]; }
    // The stage state answered with stage row `pos` chosen.
    void Started(int pos = 1) {
        // ka_pos picks the stage row. The state is delivered with order false and the queue and
        // log are then cleared, so a test starts after the first challenge was queued.
        Yfdg()["ka_pos"] = pos;
        Deliver("35_1", R"({"code":0,"content":{"order":false}})");
        ClearQueueAndLog();
    }
    // Cooldowns are absolute server times. Now()+3500 as coolTime.time gives a next challenge
    // queued 3500 ms out.
    double Now() { return session->ServerTime().ServerNowMs(); }
};

TEST_F(SingleLaneTest, TheStageStateStartsTheChosenStageSkippingOnlyWhenAskedAndAllowed) {
    const Json::Value stages = SmallGameConfig().GuardTable();
    // Row 1 (the second row) is read below, so at least two rows are needed.
    ASSERT_GE(stages.size(), 2u);
    const std::string stage = stages[1]["id"].asString();
    struct Case {
        bool check3;
        bool order;
        const char* pass;
    };
    for (const Case& c :
         {Case{true, true, "true"}, Case{true, false, "false"}, Case{false, true, "false"}}) {
        ClearQueueAndLog();
        Yfdg()["check3"] = c.check3;
        Yfdg()["ka_pos"] = 1;
        Deliver("35_1", Format(R"({"code":0,"content":{"order":%s}})", c.order ? "true" : "false"));
        EXPECT_EQ(Lane().Stage(), stage);
        const std::vector<SENDSTRCT> challenge = PendingOf("35_2");
        ASSERT_EQ(challenge.size(), 1u);
        EXPECT_EQ(challenge[0].body, Format(R"({"guardId":"%s","isPass":%s})", stage, c.pass));
        EXPECT_EQ(challenge[0].tag, c.pass);
        EXPECT_EQ(challenge[0].dueTick - clock.TickMs(), SingleLane::kFirstChallengeDelayMs);
    }
    ClearQueueAndLog();
    Deliver("35_1", R"({"code":-3})");
    // The run's exit: these four requests are queued and the chain moves to the dungeons. Every
    // ending test below expects the same sequence.
    EXPECT_EQ(PendingCodes(), (Strings{"35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
}

TEST_F(SingleLaneTest, LowHitPointsHealFirstAndBossWavesBuyTheTickedBuffsHalfASecondApart) {
    Started();
    Yfdg()["check2_hp"] = 30;
    Yfdg()["buff_list"] = ParseJson("[3,7]");
    struct Case {
        const char* name;
        bool heal;
        int wave;
        int hp;
        Strings queued;
    };
    // Healing is G001 at 0 when hp is below check2_hp percent: 290/1000 is 29% and heals, 300 is
    // exactly 30% and does not. Healing shifts what follows by 1000 ms. On wave 10, unlike waves 7
    // and 0, the two ticked buffs go 500 ms apart. 35_12 shares the last step's delay, and 35_6
    // comes 1000 ms after it.
    const Case cases[] = {
        {"heal and boss wave",
         true,
         10,
         290,
         {"35_3 0 \"G001\"", "35_3 1500 \"COUNTER0.25\"", "35_3 2000 \"G009\"",
          "35_12 2000 \"300001\"", "35_6 3000 "}},
        {"boss wave only",
         false,
         10,
         290,
         {"35_3 500 \"COUNTER0.25\"", "35_3 1000 \"G009\"", "35_12 1000 \"300001\"", "35_6 2000 "}},
        {"30 % is not below 30 %",
         true,
         10,
         300,
         {"35_3 500 \"COUNTER0.25\"", "35_3 1000 \"G009\"", "35_12 1000 \"300001\"", "35_6 2000 "}},
        {"no buffs at wave 0",
         true,
         0,
         290,
         {"35_3 0 \"G001\"", "35_12 1000 \"300001\"", "35_6 2000 "}},
        {"an ordinary wave", false, 7, 100, {"35_12 0 \"300001\"", "35_6 1000 "}},
    };
    for (const Case& c : cases) {
        ClearQueueAndLog();
        Yfdg()["check2"] = c.heal;
        // Only wave and hp vary; the rest keep Lane's defaults, alive with two monsters left.
        Deliver("35_2", WithCode(LaneContent({.wave = c.wave, .hp = c.hp})));
        EXPECT_EQ(QueuedWithDelays(), c.queued) << c.name;
    }
}

TEST_F(SingleLaneTest, TheThirdReviveIsTheLastAndAFourthDeathEndsTheRun) {
    Started();
    for (int revivals : {0, 2}) {
        ClearQueueAndLog();
        // A death with 0 or 2 revives used queues a revive (35_5) after 500 ms.
        Deliver("35_2", WithCode(LaneContent({.revivals = revivals, .dead = true})));
        EXPECT_EQ(QueuedWithDelays(), (Strings{"35_5 500 "})) << revivals;
    }
    ClearQueueAndLog();
    // The third revive logs 3/3 and re-challenges after kAfterReviveMs, without the skip.
    Deliver("35_5", WithCode(LaneContent({.revivals = 3})));
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【复活成功 3/3】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"35_2"}));
    EXPECT_EQ(PendingOf("35_2")[0].dueTick - clock.TickMs(), SingleLane::kAfterReviveMs);
    EXPECT_NE(PendingOf("35_2")[0].body.find(R"("isPass":false)"), std::string::npos);

    ClearQueueAndLog();
    // A death with all three revives used ends the run instead of reviving.
    Deliver("35_2", WithCode(LaneContent({.revivals = 3, .dead = true})));
    EXPECT_EQ(PendingCodes(), (Strings{"35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
}

TEST_F(SingleLaneTest, SkippedWavesAreRewardedAndAnEmptyLaneEndsTheRun) {
    Started();
    // Wave 12 with no monsters left: the rewards are logged as the skipped waves' gains, added to
    // the day's silver total, and the run ends.
    Json::Value content = LaneContent({.wave = 12, .remaining = {}});
    content["rewards"] = ParseJson(kSilver100);
    Deliver("35_2", WithCode(content));
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【挂机完成跳过的波数，得到:100银两】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(DayTotal("银两", "Rewards"), 100);
}

TEST_F(SingleLaneTest, FightResultsAreLoggedAndTheNextChallengeWaitsOutTheCooldown) {
    Started();
    Json::Value won = LaneContent({.wave = 4, .hp = 655, .hpMax = 1000});
    won["battleResult"]["name"] = "ATTACKER";
    won["coolTime"]["time"] = Now() + 3500;
    won["rewardResults"] = ParseJson(kSilver100);
    Deliver("35_6", WithCode(won));
    // "+2" is the number of monsters left. The 3500 ms cooldown shows as 3 seconds, so it is cut.
    // 655/1000 (65.5%) shows as 66%, so it is rounded.
    EXPECT_EQ(
        NewLog(),
        (Strings{"【一夫当关】【挑战4波+2 胜利 冷却:3秒 剩下血值:655/1000(66%) 得到:100银两】"}));
    // The next challenge waits out the cooldown and never skips.
    EXPECT_EQ(QueuedWithDelays(), (Strings{"35_2 3500 " +
                                 Format(R"({"guardId":"%s","isPass":false})", Lane().Stage())}));

    ClearQueueAndLog();
    Json::Value lost = LaneContent({.wave = 5, .remaining = {"300003"}});
    lost["battleResult"]["name"] = "DEFENDER";
    lost["coolTime"]["time"] = Now() + 9000;
    Deliver("35_6", WithCode(lost));
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【挑战5波+1 失败 冷却:9秒】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"35_2"}));

    ClearQueueAndLog();
    // A won fight with the lane empty asks for the reward card (35_10 with idx -1) instead of
    // another challenge.
    Json::Value last = LaneContent({.wave = 30, .remaining = {}});
    last["battleResult"]["name"] = "ATTACKER";
    last["coolTime"]["time"] = Now();
    Deliver("35_6", WithCode(last));
    EXPECT_EQ(QueuedWithDelays(), (Strings{"35_10 0 {\"idx\":-1}"}));
}

TEST_F(SingleLaneTest, ABusyFightIsAskedAgainEveryFiveSecondsAndOtherRefusalsEndTheRun) {
    Started();
    Deliver("35_6", R"({"code":-16})");
    // Code -16 asks the fight again after 5000 ms without logging or leaving the lane.
    EXPECT_EQ(QueuedWithDelays(), (Strings{"35_6 5000 "}));
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);

    ClearQueueAndLog();
    // Any other error code logs it and ends the run.
    Deliver("35_6", R"({"code":-7})");
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【挑战出错(code:-7)】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
}

TEST_F(SingleLaneTest, TheRewardCardEndsTheRunAndTheChainFallsIdle) {
    Started();
    Deliver("35_3", R"({"code":0,"content":{"buffId":"G001"}})");
    // A buff reply only logs the buff's description.
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【使用BUFF:复活并恢复全部兵力】"}));
    Deliver(
        "35_10",
        R"({"code":0,"content":{"costAndRewad":{"costs":[{"type":"CURRENCY","code":0,"amount":50}],)"
        R"("rewards":[{"type":"CURRENCY","code":0,"amount":100}]}}})");
    // The card reply logs its costs and rewards (under costAndRewad, as the reply spells it) and
    // ends the run.
    EXPECT_EQ(NewLog(), (Strings{"【一夫当关】【翻牌，花费:50银两 得到:100银两】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    session->ArmTimer(timer::kChainWatcher, 0);
    // The chain watcher finds no dungeon target and falls idle.
    Run(*session, 1000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle) << "no dungeon to go back to";
}

TEST_F(SingleLaneTest, TheCalendarStartsTheRunOnceADayAndTheChainWaitsAtItUntilItEnds) {
    // After the demon invasion's hours, which would take the chain over.
    SetServerTime(*session, 23, 0, 0);
    session->SetCurrentActivity(ActivityKind::Idle);
    // attime 23 at 23:00, a player level of 20 and a logged-in state let the chain watcher pick
    // the single lane once automation runs.
    Yfdg()["attime"] = 23;
    Content()["player"]["level"] = 20;  // below the demon invasion
    session->SetLoginState(LoginState::LoggedIn);
    session->ArmTimer(timer::kChainWatcher, 1000);
    session->StartAutomation(false);
    Run(*session, 2000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
    ASSERT_EQ(PendingOf("35_1").size(), 1u);
    ClearQueueAndLog();
    Deliver("35_1", R"({"code":0,"content":{"order":false}})");
    Deliver("35_2", WithCode(LaneContent({.wave = 1})));
    // 30 seconds later the chain is still on the lane: a fight is pending and no second stage
    // request was made the same day.
    Run(*session, 30000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
    EXPECT_EQ(PendingOf("35_6").size(), 1u);
    EXPECT_TRUE(PendingOf("35_1").empty()) << "one run a day";
}

TEST_F(SingleLaneTest, AReplyAfterTheRunWasLeftLeavesNothingElse) {
    Started();
    session->SetCurrentActivity(ActivityKind::Dungeon);
    // After the activity moved on, a card reply and an error reply queue and log nothing and leave
    // the activity as it is.
    Deliver("35_10", R"({"code":0,"content":{}})");
    Deliver("35_2", R"({"code":-1})");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_TRUE(Pending().empty());
    EXPECT_TRUE(NewLog().empty());
}

}  // namespace
}  // namespace wz3::test
