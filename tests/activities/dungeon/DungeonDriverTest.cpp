/*
 * Tests the dungeon calendar's blocked hours, the choice of the newest dungeon, the timer-driven
 * driver that starts runs from the auto list, and the game's own auto battle. The driver tests
 * call the timer handler directly and read the delay it re-arms. The auto-battle tests answer the
 * 22_21, 22_22 and 22_23 requests and read the queue, the target and the log.
 */
#include <gtest/gtest.h>

#include "activities/dungeon/DungeonCalendar.h"
#include "activities/dungeon/DungeonTestBase.h"

namespace wz3::test {
namespace {

TEST(DungeonCalendar, TheEventHoursAreBlocked) {
    struct Case {
        int hour, minute;
        bool blocked;
    };
    // The cases sit on the edges: 13:30 and 14:30 are blocked but 13:29 and 14:31 are not; the
    // same holds for 16:30/16:31, 19:00–19:50/19:51 and 20:30–22:10/22:11.
    const Case cases[] = {
        {13, 29, false}, {13, 30, true},  {14, 30, true},  {14, 31, false}, {15, 30, true},
        {16, 30, true},  {16, 31, false}, {18, 59, false}, {19, 0, true},   {19, 50, true},
        {19, 51, false}, {20, 29, false}, {20, 30, true},  {21, 0, true},   {21, 15, true},
        {21, 59, true},  {22, 10, true},  {22, 11, false}, {10, 0, false},  {0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DungeonBlockedAt(c.hour, c.minute), c.blocked) << c.hour << ":" << c.minute;
    }
}

TEST(DungeonCalendar, TheNewestDungeonIsTheFirstOfTheHighestLevelOpen) {
    const GameConfig& config = SmallGameConfig();
    // At level 0 no dungeon is open, so the result is empty.
    EXPECT_EQ(NewestDungeon(config, 0), "");
    const Json::Value open = config.CampaignList(3);
    ASSERT_GT(open.size(), 0u);
    int best = 0;
    std::string expected;
    for (const Json::Value& battle : open) {
        const int level = std::stoi(battle["level"].asString());
        // The comma sets both values; the strict comparison keeps the first of several battles
        // that share the top level.
        if (level > best) best = level, expected = battle["id"].asString();
    }
    EXPECT_EQ(NewestDungeon(config, 3), expected);
    EXPECT_EQ(NewestDungeon(config, 1), "1001");
}

class DungeonDriverTest : public DungeonTest {
  protected:
    DungeonDriverTest() {
        // count is the stamina threshold (20 refuses and 21 starts at 707) and count2 becomes the
        // target's maxCount; 10:00 is outside every blocked span.
        for (const char* id : {"1001", "1002", "1003"}) Set()["battle"]["autoList"].append(id);
        Set()["battle"]["count"] = 20;
        Set()["battle"]["count2"] = 4;
        SetServerTime(*session, 10, 0);
    }
    std::optional<int64_t> DriverDelay() const { return TimerDelay(timer::kDungeonDriver); }
    // Calls the handler as the timer would when it fires, with an empty argument.
    void Drive() { session->HandleTimer(timer::kDungeonDriver, ""); }
};

// Blocked hours or another current activity leave everything unchanged and re-arm the driver in 10
// s; with auto off the target stays empty.
TEST_F(DungeonDriverTest, NothingStartsInTheBlockedHoursOrWhileBusy) {
    SetServerTime(*session, 21, 15);
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_EQ(DriverDelay(), 10000);
    SetServerTime(*session, 10, 0);
    session->SetCurrentActivity(ActivityKind::BridalChamber);
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::BridalChamber);
    EXPECT_EQ(DriverDelay(), 10000);
    session->SetCurrentActivity(ActivityKind::Idle);
    Set()["battle"]["auto"] = false;
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_TRUE(Dungeon().Target().empty());
}

TEST_F(DungeonDriverTest, StaminaMustBeAboveTheThreshold) {
    SetStamina(20);
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_EQ(DriverDelay(), 10000);
    SetStamina(21);
    Drive();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    // After a start the driver looks again in 20 s. The target records count 0, maxCount 4 from
    // count2, and pos 1 for the first list entry.
    EXPECT_EQ(DriverDelay(), 20000);
    EXPECT_EQ(JsonCompact(Dungeon().Target()),
              R"({"count":0,"guaType":false,"id":"1001","maxCount":4,"pos":1,"type":"自动"})");
}

TEST_F(DungeonDriverTest, TheListIsWalkedAfterRefusalsAndStartsOverAfterACompletedRun) {
    std::vector<std::string> started;
    for (int i = 0; i < 4; ++i) {
        // The fourth start gets maxCount 1, so the single run at 731 completes it.
        if (i == 3) Set()["battle"]["count2"] = 1;
        // Setting Idle again lets the next drive start; each drive takes the next list entry and
        // wraps from the third back to the first.
        session->SetCurrentActivity(ActivityKind::Idle);
        Drive();
        started.push_back(Dungeon().Target()["id"].asString());
    }
    EXPECT_EQ(started, (std::vector<std::string>{"1001", "1002", "1003", "1001"}));
    // The one run of the last start completes and empties the target, so the
    // rotation begins again at the first entry.
    Dungeon().RunDungeon();
    ASSERT_TRUE(EnterReply({}));
    ASSERT_TRUE(Answer("22_6", R"({"code":0})"));
    EXPECT_TRUE(Dungeon().Target().empty());
    session->SetCurrentActivity(ActivityKind::Idle);
    Drive();
    EXPECT_EQ(Dungeon().Target()["id"], "1001");
    EXPECT_EQ(Dungeon().Target()["pos"], 1);
}

TEST_F(DungeonDriverTest, NewestChoosesTheHighestDungeonOfThePlayersLevel) {
    Set()["battle"]["newest"] = true;
    Content()["player"]["level"] = 1;
    Drive();
    EXPECT_EQ(Dungeon().Target()["id"], NewestDungeon(SmallGameConfig(), 1));
    // A dungeon picked as newest carries no list position.
    EXPECT_FALSE(Dungeon().Target().isMember("pos"));
    // No dungeon open at level 0: the list is used instead.
    session->SetCurrentActivity(ActivityKind::Idle);
    Content()["player"]["level"] = 0;
    Drive();
    EXPECT_EQ(Dungeon().Target()["id"], "1001");
}

TEST_F(DungeonDriverTest, ATaskRunNeverUsesTheGamesAutoBattle) {
    Set()["battle"]["type"] = true;
    // The task caller always gets guaType false, even with the auto-battle switch on; the hand
    // caller gets true.
    Dungeon().StartDungeon(kBattle, kDungeonByTask, 1);
    EXPECT_EQ(Dungeon().Target()["guaType"], false);
    session->SetCurrentActivity(ActivityKind::Idle);
    Dungeon().StartDungeon(kBattle, kDungeonByHand, 1);
    EXPECT_EQ(Dungeon().Target()["guaType"], true);
}

class AutoBattleTest : public DungeonTest {
  protected:
    AutoBattleTest() { Set()["battle"]["type"] = true; }
};

TEST_F(AutoBattleTest, TwelveStaminaAskForTwoRuns) {
    SetStamina(12);
    Enter(kDungeonByHand, 5);
    // With 12 stamina the request asks for 2 runs, while the target keeps the 5 asked for.
    EXPECT_EQ(Sent(), (std::vector<std::string>{R"(22_21 {"battleId":"1001","count":2})"}));
    EXPECT_EQ(Dungeon().Target()["count"], 5);
    EXPECT_EQ(Dungeon().DungeonName(), name);
}

TEST_F(AutoBattleTest, TheGameReportsChestsAndRemainingRoundsUntilTheRunsAreDone) {
    Enter(kDungeonByHand, 3);
    ASSERT_TRUE(
        Answer("22_21", R"({"code":0,"content":[{"type":"ACTION_POINT","code":0,"amount":15}]})"));
    ASSERT_EQ(PendingOf("22_22").size(), 1u);
    EXPECT_EQ(PendingOf("22_22")[0].dueTick - clock.TickMs(), 1000);
    ASSERT_TRUE(Answer(
        "22_22",
        R"({"code":0,"content":{"autoChests":[[{"type":"CURRENCY","code":0,"amount":10}],{"type":"SOUL","code":3,"amount":2}],"cooltime":59,"remain":2,"battleId":"1001"}})"));
    // The first poll comes 1 s after 22_21; a cooltime of 59 puts the next 60 s away, and remain 2
    // becomes maxCount.
    EXPECT_EQ(PendingOf("22_22")[0].dueTick - clock.TickMs(), 60000);
    EXPECT_EQ(JsonCompact(Dungeon().Target()),
              R"({"count":0,"guaType":true,"id":"1001","maxCount":2,"type":"手动调用"})");
    EXPECT_EQ(NewLog(), (std::vector<std::string>{
                            "【游戏内部挂机,副本:" + name + "】【花费:15体力】",
                            "【游戏内部挂机,副本:" + name + "】【得到:10银两】",
                            "【游戏内部挂机,副本:" + name + "】【得到:2橙魂】",
                            "【游戏内部挂机,副本:" + name + " 剩下:2轮 冷却时间:59秒】",
                        }));
    // The rounds are over: the run ends instead of buying the last two
    // rounds again.
    NewLog();
    // remain 0 ends the run: nothing more is queued, the target empties and the account leaves the
    // dungeon.
    ASSERT_TRUE(Answer("22_22", R"({"code":0,"content":{"cooltime":0,"remain":0}})", 61000));
    EXPECT_TRUE(PendingOf("22_21").empty());
    EXPECT_TRUE(PendingOf("22_22").empty());
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【手动调用执行副本结束】"}));
    EXPECT_EQ(JsonCompact(Dungeon().Target()), "{}");
    EXPECT_NE(session->CurrentActivity(), ActivityKind::Dungeon);
}

TEST_F(AutoBattleTest, AnErrorOrAStopEndsTheChain) {
    // A -1 from either the poll or the stop hands over to the activity after the dungeon.
    for (const char* code : {"22_22", "22_23"}) {
        SCOPED_TRACE(code);
        session->SetCurrentActivity(ActivityKind::Dungeon);
        session->SendRequest(code, "");
        ASSERT_TRUE(Answer(code, R"({"code":-1})"));
        EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::Dungeon));
    }
    NewLog();
    session->SetCurrentActivity(ActivityKind::Dungeon);
    session->SendRequest("22_23", "");
    // A successful stop logs its chests and the refunded stamina, then hands over as well.
    ASSERT_TRUE(Answer(
        "22_23",
        R"({"code":0,"content":{"autoChests":[[{"type":"CURRENCY","code":4,"amount":3}]],"rewards":[{"type":"ACTION_POINT","code":0,"amount":10}]}})"));
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::Dungeon));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"【游戏内部挂机,副本:】【得到:3玉石】",
                                                  "【游戏内部挂机,副本: 停止】【返还:10体力】"}));
}

}  // namespace
}  // namespace wz3::test
