/*
 * Tests a dungeon run end to end through the DungeonTest fixture. A run is started, and the enter
 * reply ("22_2") supplies the remaining points. Each point is fought with a queued "22_5" request,
 * and once no point is left the clearance "22_6" is handed in and the chain leaves through "22_8",
 * "32_3" and "27_1". Replies are fed in with Answer or Deliver, and each test then inspects the
 * queued requests and their due ticks, the points list, the day statistics and the new log lines.
 * Other cases cover point choice, retries, loss streaks against battle.maxDefeat, refused entries,
 * and replies that arrive while another activity holds the session.
 */
#include <gtest/gtest.h>

#include "activities/dungeon/DungeonTestBase.h"
#include "session/settings/SettingsDefaults.h"

namespace wz3::test {
namespace {

TEST_F(DungeonTest, ARunFightsPointByPointHandsInTheClearanceAndEndsTheChain) {
    // A non-boss point; paired with kBoss it makes a two-point run in which the boss must come
    // second.
    const MATTLE_UCT first = Ordinary();
    // Putting kBattle on the auto list lets the chain start the dungeon by itself, without
    // StartDungeon.
    Set()["battle"]["autoList"].append(kBattle);
    SetServerTime(*session, 10, 0);
    // Both timers are due at once: the watcher switches the activity to Dungeon, and the driver
    // then re-arms itself 20 s ahead.
    session->ArmTimer(timer::kChainWatcher, 0);
    session->ArmTimer(timer::kDungeonDriver, 0);
    Run(*session, 10);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_EQ(session->Timers().Find(timer::kDungeonDriver)->dueTick, clock.TickMs() + 20000);
    // The entry costs 5 stamina (100 to 95) and adds 5 to today's cost total; the first fight is
    // due immediately, behind a "27_2" request.
    ASSERT_TRUE(EnterReply({first.id, kBoss}));
    EXPECT_EQ(Stamina(), 95);
    EXPECT_EQ(session->Document()["total"][session->DayKey()]["体力"]["Costs"], 5);
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"27_2", "22_5"}));
    EXPECT_EQ(PendingOf("22_5")[0].body, Fight(first.id));
    EXPECT_EQ(PendingOf("22_5")[0].dueTick, clock.TickMs());

    // Three actions at 800 ms each: the next fight waits 2.4 s.
    const std::string report = R"({\"rounds\":[{\"actions\":[1,2]},{\"actions\":[3]}]})";
    // The win clears the first point, which leaves the boss as the only point, so it is the one
    // chosen next.
    ASSERT_TRUE(
        Answer("22_5", R"({"code":0,"content":{"success":true,"clears":[")" + first.id +
                           R"("],"position":")" + first.id + R"(","reports":[")" + report +
                           R"("],"rewards":[{"type":"CURRENCY","code":0,"amount":1200}]}})"));
    ASSERT_EQ(PendingOf("22_5").size(), 1u);
    EXPECT_EQ(PendingOf("22_5")[0].body, Fight(kBoss)) << "the boss, now the last point";
    EXPECT_EQ(PendingOf("22_5")[0].dueTick - clock.TickMs(), 2400);

    // A finished fight empties the points list and schedules the clearance with idx -1 one second
    // later.
    ASSERT_TRUE(Answer(
        "22_5",
        R"({"code":0,"content":{"success":true,"clears":["100110"],"finished":true,"finishRewards":[{"type":"ITEM","code":10008,"amount":2}]}})"));
    EXPECT_TRUE(Dungeon().Points().Empty());
    ASSERT_EQ(PendingOf("22_6").size(), 1u);
    EXPECT_EQ(PendingOf("22_6")[0].body, R"({"idx":-1})");
    EXPECT_EQ(PendingOf("22_6")[0].dueTick - clock.TickMs(), 1000);

    // The run was 1 of 1, so the clearance reply ends the chain: the leave requests are queued and
    // the target is cleared.
    ASSERT_TRUE(Answer(
        "22_6",
        R"({"code":0,"content":{"costAndRewad":{"rewards":[{"type":"SOUL","code":0,"amount":40}]}}})"));
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_8", "32_3", "27_1"}));
    EXPECT_EQ(PendingOf("27_1")[0].body, R"({"mapId":"2001","points":null,"saveFlag":true})");
    EXPECT_TRUE(Dungeon().Target().empty()) << "a completed run forgets its target";
    Run(*session, 100);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);

    // The "+2", "+1", "+0" after the name count down the points still remaining as each one is
    // cleared.
    EXPECT_EQ(NewLog(), (std::vector<std::string>{
                            "【进入副本:" + name + " +2】【冷却:0秒】【自动 1/1】",
                            "【副本:" + name + " +1】【目标:" + first.text + "】【得到:1200银两】",
                            "【冷却:2秒】",
                            "【副本:" + name + " +0】【目标:BOSS】",
                            "【通关得到:小号角(2)】【冷却:0秒】",
                            "【副本:" + name + "】【提交通关】【得到:40蓝魂】",
                            "【自动执行副本结束】",
                        }));
}

// DungeonPoints is used here on its own: Rebuild classifies the ids with the game config, and
// Choose returns the index of the point to fight.
TEST_F(DungeonTest, TheBossIsFoughtOnlyWhenItIsTheLastPoint) {
    DungeonPoints points;
    const MATTLE_UCT ordinary = Ordinary();
    // A boss standing alone is the last point, so it is chosen.
    points.Rebuild(SmallGameConfig(), ParseJson(R"([")" + std::string(kBoss) + R"("])"));
    EXPECT_EQ(points.Choose(), 0);
    points.Rebuild(SmallGameConfig(),
                   ParseJson(R"([")" + std::string(kBoss) + R"(",")" + ordinary.id + R"("])"));
    EXPECT_EQ(points.At(0).type, "BOSS");
    // Three fails on the ordinary point at index 1 still do not make the boss eligible while
    // another point remains.
    for (int i = 0; i < 3; ++i) points.AddFail(1);
    EXPECT_EQ(points.Choose(), 1) << "the other point, however often it failed";
    // Among ordinary points the fewest fails win, the first of equals.
    points.Rebuild(SmallGameConfig(),
                   ParseJson(R"([")" + Ordinary(0).id + R"(",")" + Ordinary(1).id + R"(",")" +
                             Ordinary(2).id + R"("])"));
    EXPECT_EQ(points.Choose(), 0);
    points.AddFail(0);
    EXPECT_EQ(points.Choose(), 1);
    points.AddFail(1);
    points.AddFail(2);
    // Each point now has one fail, so all three tie and index 0 wins as the first of the equals.
    EXPECT_EQ(points.Choose(), 0);
}

// Code -9 retries the same point after 3000 ms, and its fail counter stays at 0.
TEST_F(DungeonTest, ABusyGameRepeatsThePointAfterThreeSecondsWithoutCountingAFail) {
    Enter(kDungeonByHand, 1);
    ASSERT_TRUE(EnterReply({Ordinary(0).id, Ordinary(1).id}));
    ASSERT_TRUE(Answer("22_5", R"({"code":-9})"));
    ASSERT_EQ(PendingOf("22_5").size(), 1u);
    EXPECT_EQ(PendingOf("22_5")[0].body, Fight(Ordinary(0).id));
    EXPECT_EQ(PendingOf("22_5")[0].dueTick - clock.TickMs(), 3000);
    EXPECT_EQ(Dungeon().Points().At(0).value, 0);
}

// Code -1 retries the point after 1000 ms three times; the fourth failure removes it, and with no
// point left the clearance follows.
TEST_F(DungeonTest, AFightRequestFailingAFourthTimeDropsThePoint) {
    Enter(kDungeonByHand, 1);
    ASSERT_TRUE(EnterReply({Ordinary(0).id}));
    for (int error = 1; error <= 3; ++error) {
        ASSERT_TRUE(Answer("22_5", R"({"code":-1})"));
        ASSERT_EQ(PendingOf("22_5").size(), 1u);
        EXPECT_EQ(PendingOf("22_5")[0].body, Fight(Ordinary(0).id));
        EXPECT_EQ(PendingOf("22_5")[0].dueTick - clock.TickMs(), 1000);
    }
    ASSERT_TRUE(Answer("22_5", R"({"code":-1})"));
    EXPECT_TRUE(Dungeon().Points().Empty());
    EXPECT_TRUE(PendingOf("22_5").empty());
    EXPECT_EQ(PendingOf("22_6").size(), 1u) << "nothing left to fight: the clearance is handed in";
}

// With maxDefeat 2, the first loss keeps point a and sets the streak to 1; the second loss removes
// a, moves on to b and resets the streak.
TEST_F(DungeonTest, LostFightsInARowGiveUpThePoint) {
    Set()["battle"]["maxDefeat"] = 2;
    Enter(kDungeonByHand, 1);
    const std::string a = Ordinary(0).id;
    const std::string b = Ordinary(1).id;
    ASSERT_TRUE(EnterReply({a, b}));
    const std::string lost = R"({"code":0,"content":{"success":false,"position":")" + a + R"("}})";
    ASSERT_TRUE(Answer("22_5", lost));
    EXPECT_EQ(PendingOf("22_5")[0].body, Fight(a)) << "the point the player stands on";
    EXPECT_EQ(Dungeon().PointFailStreak(), 1);
    ASSERT_TRUE(Answer("22_5", lost));
    EXPECT_EQ(PointIds(), (std::vector<std::string>{b}));
    EXPECT_EQ(PendingOf("22_5")[0].body, Fight(b));
    EXPECT_EQ(Dungeon().PointFailStreak(), 0);
    const std::vector<std::string> log = NewLog();
    // The "+1" here counts b, the single point left after a was given up.
    EXPECT_EQ(log.back(),
              "【副本:" + name + " +1】【目标:" + Ordinary(0).text + " 失败!】【冷却:0秒】");
}

// Each case gives the number of losses after which point a is dropped: limit 0 and limit 1 drop it
// at the first loss, limit 3 at the third, and limit 3 lowered to 1 at the second.
TEST_F(DungeonTest, APointIsGivenUpAtTheLossThatUsesItsLastTry) {
    struct Case {
        int maxDefeat;
        int loweredTo;  // the limit after the first loss, -1 unchanged
        int lossesToGiveUp;
    };
    // No tries left gives the point up at once, as one try does; a limit
    // lowered below the streak during a run gives it up at the next loss.
    for (const Case& c : {Case{0, -1, 1}, Case{1, -1, 1}, Case{3, -1, 3}, Case{3, 1, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.maxDefeat << " lowered to " << c.loweredTo);
        // Each case gets a fresh session prepared the way the fixture prepares one, so that
        // streaks and points do not carry over from the previous case.
        session = MakeSession();
        ASSERT_TRUE(ApplySettingsDefaults(session->Document(), "", 5));
        ASSERT_TRUE(AddAutomationActivities(*session, process));
        session->SetOnline(true);
        session->SetLoginState(LoginState::Running);
        session->PlayerField(9) = "2001";
        Content()["player"]["level"] = 30;
        SetStamina(100);
        Set()["battle"]["maxDefeat"] = c.maxDefeat;
        Enter(kDungeonByHand, 1);
        const std::string a = Ordinary(0).id;
        const std::string b = Ordinary(1).id;
        ASSERT_TRUE(EnterReply({a, b}));
        const std::string lost =
            R"({"code":0,"content":{"success":false,"position":")" + a + R"("}})";
        for (int loss = 1; loss < c.lossesToGiveUp; ++loss) {
            ASSERT_TRUE(Answer("22_5", lost));
            EXPECT_EQ(PointIds(), (std::vector<std::string>{a, b})) << "loss " << loss;
            EXPECT_EQ(PendingOf("22_5")[0].body, Fight(a));
            // The limit is lowered only after a loss has already been counted, so the streak then
            // stands above the new limit.
            if (c.loweredTo >= 0) Set()["battle"]["maxDefeat"] = c.loweredTo;
        }
        ASSERT_TRUE(Answer("22_5", lost));
        EXPECT_EQ(PointIds(), (std::vector<std::string>{b}));
        EXPECT_EQ(PendingOf("22_5")[0].body, Fight(b));
        EXPECT_EQ(Dungeon().PointFailStreak(), 0);
    }
}

TEST_F(DungeonTest, ABuffFromAnEventPointIsNamed) {
    MATTLE_UCT event;
    std::string battle;
    // Battles 1001 to 1040 are scanned until one of them has an EVENT point; the loop stops at the
    // first match.
    for (int b = 1001; b <= 1040 && event.id.empty(); ++b) {
        battle = std::to_string(b);
        event = PointOfKind("EVENT", battle);
    }
    ASSERT_FALSE(event.id.empty());
    Enter(kDungeonByHand, 1);
    ASSERT_TRUE(EnterReply({event.id, kBoss}));
    ASSERT_TRUE(
        Answer("22_5",
               R"({"code":0,"content":{"success":true,"addUserBuffs":["G001","G002"],"clears":[")" +
                   event.id + R"("]}})"));
    // The buff names are joined with a comma, and the log line that shows them is the second to
    // last.
    const std::string buffs =
        SmallGameConfig().BuffName("G001") + "," + SmallGameConfig().BuffName("G002");
    const std::vector<std::string> log = NewLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2],
              "【副本:" + name + " +1】【目标:" + event.text + " = " + buffs + "】");
}

// Once WorldBoss holds the session, a finished fight reply writes no log line and queues no
// clearance.
TEST_F(DungeonTest, FightRepliesAreIgnoredOnceAnEventHoldsTheSession) {
    Enter(kDungeonByHand, 1);
    ASSERT_TRUE(EnterReply({Ordinary().id}));
    Run(*session, 10);
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    NewLog();
    Deliver("22_5", R"({"code":0,"content":{"success":true,"finished":true}})");
    EXPECT_TRUE(NewLog().empty());
    EXPECT_TRUE(PendingOf("22_6").empty());
}

// The game pays for a fight it answers once the chain has moved on: the day
// statistics take the fight's and the clear's silver, and the run goes no
// further.
TEST_F(DungeonTest, AFightAnsweredOnceTheChainMovedOnStillCountsWhatItPays) {
    Enter(kDungeonByHand, 1);
    ASSERT_TRUE(EnterReply({Ordinary().id}));
    Run(*session, 10);
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    NewLog();
    const int64_t silverBefore = DayTotal("银两", "Rewards");
    Deliver("22_5", R"({"code":0,"content":{"success":true,"finished":true,)"
                    R"("rewards":[{"type":"CURRENCY","code":0,"amount":70}],)"
                    R"("finishRewards":[{"type":"CURRENCY","code":0,"amount":400}]}})");
    // 70 from the fight and 400 from the clear make the 470 added to today's silver.
    EXPECT_EQ(DayTotal("银两", "Rewards") - silverBefore, 470);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_TRUE(PendingOf("22_6").empty());
    // A later failed reply for the same fight leaves the day total unchanged.
    Deliver("22_5", R"({"code":-1})");
    EXPECT_EQ(DayTotal("银两", "Rewards") - silverBefore, 470);
}

// Codes -2 and -5 each refuse the entry: the driver waits 300000 ms (five minutes), the target
// keeps maxCount 3, and the chain falls idle.
TEST_F(DungeonTest, ARefusedEntryWaitsFiveMinutesAndKeepsTheTarget) {
    struct Case {
        int code;
        std::string line;
    };
    const Case cases[] = {
        {-2, "【进入副本:" + name + " 出错(原因:上一个副本还没通过)"},
        {-5, "【进入副本:" + name + " 出错!(code:-5)】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Requests are cleared between cases so that Answer meets the newly queued "22_2".
        session->Requests().Clear();
        Enter(kDungeonByDriver, 3);
        NewLog();
        ASSERT_TRUE(Answer("22_2", "{\"code\":" + std::to_string(c.code) + "}"));
        EXPECT_EQ(NewLog(), (std::vector<std::string>{c.line}));
        EXPECT_EQ(session->Timers().Find(timer::kDungeonDriver)->dueTick, clock.TickMs() + 300000);
        EXPECT_EQ(Dungeon().Target()["maxCount"], 3);
        Run(*session, 200);
        EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    }
}

TEST_F(DungeonTest, NoStaminaEndsTheChain) {
    // Four stamina is below the 5 that an entry costs, so nothing is sent.
    SetStamina(4);
    Enter(kDungeonByHand, 2);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【没有体力，无法进行副本】"}));
    EXPECT_TRUE(Pending().empty());
    Run(*session, 100);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
}

// StartDungeon is refused while PalaceContest runs: the activity is unchanged and no target is
// stored.
TEST_F(DungeonTest, AnotherActivityRefusesTheStart) {
    session->SetCurrentActivity(ActivityKind::PalaceContest);
    Dungeon().StartDungeon(kBattle, kDungeonByTask, 1);
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【当前正在: 皇城争霸 中,放弃进入副本。】"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
    EXPECT_TRUE(Dungeon().Target().empty());
}

TEST_F(DungeonTest, StillInsideADungeonAtLoginLeavesIt) {
    session->ArmTimer(timer::kChainWatcher, 0);
    // A login reply carrying enterId is stored and queues the leave requests; a later reply
    // without enterId queues nothing.
    Deliver("22_1", R"({"battles":[{"id":"1001"}],"enterId":"1001"})");
    EXPECT_EQ(session->Document()["data"]["22_1"]["enterId"], "1001");
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_8", "32_3", "27_1"}));
    Run(*session, 100);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    session->Requests().Clear();
    Deliver("22_1", R"({"battles":[]})");
    EXPECT_TRUE(Pending().empty());
}

TEST_F(DungeonTest, AnInterruptedRunIsResumedAtPositionNine) {
    Enter(kDungeonByHand, 3);
    ASSERT_TRUE(EnterReply({Ordinary().id}));
    // The day rollover's chain restart: leave the dungeon, walk every event.
    session->HandleTimer(timer::kChainRestart, "");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_TRUE(PendingOf("22_5").empty()) << "the queued fight was dropped";
    // A clearance reply that was already on its way starts nothing meanwhile.
    Deliver("22_6", R"({"code":0,"content":{}})");
    EXPECT_TRUE(PendingOf("22_2").empty());
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    // Called once here to take what was sent so far, so that the later call returns only the sends
    // made by the resumed run.
    Sent();
    Run(*session, 1000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The run resumes by re-entering battle 1001, with one of the three runs counted.
    EXPECT_EQ(sent.back(), R"(22_2 {"battleId":"1001"})");
    EXPECT_EQ(Dungeon().Target()["count"], 1);
}

TEST_F(DungeonTest, LeavingByHandStopsTheRunsAndTheGamesAutoBattle) {
    // With battle.type set, leaving also sends "22_23" ahead of the usual leave requests.
    Set()["battle"]["type"] = true;
    Enter(kDungeonByHand, 3);
    Run(*session, 10);
    // A "22_22" request is left waiting 60 s, and the leave queues no further "22_22".
    session->SendRequest("22_22", "", {.delayMs = 60000});
    NewLog();
    Dungeon().LeaveDungeon();
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_23", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【退出副本】", "【退出副本】"}));
    // Leaving by hand sets maxCount to 0, and the chain passes to the activity after Dungeon.
    EXPECT_EQ(Dungeon().Target()["maxCount"], 0);
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::Dungeon));
}

}  // namespace
}  // namespace wz3::test
