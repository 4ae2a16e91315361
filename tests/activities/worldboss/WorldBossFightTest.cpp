// The siege as one account fights it: entering, choosing the target by the
// finishing-blow settings, the results and their cooldowns, learning the
// thresholds, the pushes and the end of the evening.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "WorldBossTestBase.h"
#include "protocol/Format.h"
#include "session/SessionEvents.h"
#include "session/settings/AccountDocument.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Builds a 32_5 attack reply: a win names ATTACKER and a loss names DEFENDER. A silver of 0 or
// less leaves rewards empty, which the log shows as "【得到:】".
std::string BattleReply(bool won, int damage, int64_t silver = 0) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["content"]["battleResult"]["name"] = won ? "ATTACKER" : "DEFENDER";
    reply["content"]["damage"] = damage;
    reply["content"]["rewards"] = Json::Value(Json::arrayValue);
    if (silver > 0) {
        Json::Value entry(Json::objectValue);
        entry["type"] = "CURRENCY";
        entry["code"] = 0;
        entry["amount"] = Json::Int64(silver);
        reply["content"]["rewards"].append(entry);
    }
    return JsonCompact(reply);
}

TEST_F(WorldBossTest, EnteringWaitsForTheMonstersAndResetsTheCountersOnANewDay) {
    // These values stand for counters and learnt thresholds left over from an earlier evening.
    // After entering, they must be reset.
    Nmrq()["enterData"] = 4;
    Nmrq()["killTotal"] = 9;
    Nmrq()["killCount"] = 2;
    Nmrq()["autoAi"] = true;
    Nmrq()["hp"] = 55;
    Boss().EnterWorldBoss();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_EQ(DelayOf("32_2"), 1000);
    Run(*session, 1000);
    // Entering with a 42000 ms cooldown loads the siege map (27_1 after 1000 ms, then 27_2) and
    // asks for the list 32_4 exactly when the cooldown ends.
    Deliver("32_2", EnterReply(*session, 42000));
    EXPECT_EQ(NewLog(), (Strings{"【进入南蛮入侵,冷却:42秒】"}));
    EXPECT_EQ(DelayOf("27_1"), 1000);
    EXPECT_EQ(PendingOf("27_1")[0].body,
              R"({"mapId":"BossSiege.mp","points":null,"saveFlag":true})");
    EXPECT_EQ(PendingOf("27_2").size(), 1u);
    EXPECT_EQ(DelayOf("32_4"), 42000);
    EXPECT_EQ(Boss().CooldownUntil() - clock.TickMs(), 42000);
    // enterData goes from 4 to 5, and both kill counters restart at 0.
    EXPECT_EQ(Nmrq()["enterData"], 5);
    EXPECT_EQ(Nmrq()["killTotal"], 0);
    EXPECT_EQ(Nmrq()["killCount"], 0);
    // Learning starts again.
    EXPECT_EQ(Nmrq()["hp"], 100000);
    EXPECT_EQ(Nmrq()["bossHp"], 10000);
    EXPECT_EQ(Nmrq()["lqHp"], 10000);
}

TEST_F(WorldBossTest, AFailedEntryOrAnEveningAlreadyOverHandsTheChainOn) {
    struct Case {
        const char* name;
        std::string reply;
        bool dayEnd;
        Strings log;
    } cases[] = {
        {"refused", R"({"code":-7})", false, {"【进入南蛮入侵失败(code:-7)！】"}},
        {"day over", R"({"code":0,"content":{}})", true, {}},
    };
    for (const Case& c : cases) {
        // dayEnd is set before entering, so the code-0 reply of the second case is treated as an
        // evening already over. Only the refusal is logged.
        Nmrq()["dayEnd"] = c.dayEnd;
        session->Requests().Clear();
        Boss().EnterWorldBoss();
        ASSERT_TRUE(Answer("32_2", c.reply)) << c.name;
        EXPECT_EQ(NewLog(), c.log) << c.name;
        EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest) << c.name;
        EXPECT_TRUE(PendingOf("32_4").empty()) << c.name;
        EXPECT_TRUE(PendingOf("27_2").empty()) << c.name;
    }
}

// The target by the settings: the weakest monster, unless the finishing-blow
// thresholds make the account wait (3 s) or "checkHp3" picks the strongest.
TEST_F(WorldBossTest, TheTargetFollowsTheFinishingBlowSettings) {
    struct Case {
        const char* name;
        std::function<void(Json::Value&)> settings;
        std::vector<Json::Value> monsters;
        // The retry is the delay the fight timer is armed with after one step: 1000 ms after an
        // attack or an empty list, 3000 ms when waiting.
        std::string attacked;  // empty: none
        std::optional<int64_t> retry;
    } cases[] = {
        {"every monster down",
         [](Json::Value&) {},
         {Monster("a", kFootman, 0, 100), Monster("b", kFootman, 0, 100)},
         "",
         1000},
        {"the earlier of two equally weak",
         [](Json::Value&) {},
         {Monster("a", kFootman, 900, 1000), Monster("b", kFootman, 500, 1000),
          Monster("c", kFootman, 500, 1000)},
         "b",
         1000},
        {"too strong for one attack: wait",
         [](Json::Value& n) {
             n["checkHp"] = true;
             // In these cases a threshold is counted in ten-thousands of hp: hp 50 lets 500000 be
             // attacked and makes 600000 wait.
             n["hp"] = 50;
         },
         {Monster("a", kFootman, 600000, 2000000), Monster("b", kFootman, 1900000, 2000000)},
         "",
         3000},
        {"even the weakest above the hp2 level",
         [](Json::Value& n) {
             n["checkHp"] = true;
             n["hp"] = 50;
             n["checkHp2"] = true;
             // hp2 50 stands for 500000, which the 600000 monster is above, so it is attacked
             // despite the hp threshold. With hp2 61, or 610000, it is below and the account
             // waits.
             n["hp2"] = 50;
         },
         {Monster("a", kFootman, 600000, 2000000)},
         "a",
         1000},
        {"below the hp2 level it still waits",
         [](Json::Value& n) {
             n["checkHp"] = true;
             n["hp"] = 50;
             n["checkHp2"] = true;
             n["hp2"] = 61;
         },
         {Monster("a", kFootman, 600000, 2000000)},
         "",
         3000},
        {"a threshold of at most a fifth of the maximum",
         [](Json::Value& n) {
             n["checkHp"] = true;
             // hp 40, or 400000, is at most a fifth of the maximum 2000000, so even a monster at
             // 1990000 is attacked.
             n["hp"] = 40;
         },
         {Monster("a", kFootman, 1990000, 2000000)},
         "a",
         1000},
        {"one attack kills it",
         [](Json::Value& n) {
             n["checkHp"] = true;
             n["hp"] = 50;
         },
         {Monster("a", kFootman, 500000, 2000000)},
         "a",
         1000},
        {"a boss has its own threshold",
         [](Json::Value& n) {
             n["checkHp"] = true;
             // An hp of 100000 would let a footman be attacked. Here the boss flag makes bossHp 50
             // apply, and 600000 is above it. The wolf-rider case does the same with lqHp.
             n["hp"] = 100000;
             n["bossHp"] = 50;
         },
         {Monster("a", kWaveBoss, 600000, 2000000, true)},
         "",
         3000},
        {"the wolf riders have their own threshold",
         [](Json::Value& n) {
             n["checkHp"] = true;
             n["hp"] = 100000;
             n["lqHp"] = 50;
         },
         {Monster("a", kWolfRider, 600000, 2000000)},
         "",
         3000},
        {"checkHp3 below hp3: wait",
         [](Json::Value& n) {
             n["checkHp3"] = true;
             // hp3 1000 stands for 10000000: the strongest at 9999999 makes the account wait,
             // while one at 10000000 is attacked.
             n["hp3"] = 1000;
         },
         {Monster("a", kFootman, 100, 20000000), Monster("b", kFootman, 9999999, 20000000)},
         "",
         3000},
        {"checkHp3 takes the strongest",
         [](Json::Value& n) {
             n["checkHp3"] = true;
             n["hp3"] = 1000;
         },
         {Monster("a", kFootman, 100, 20000000), Monster("b", kFootman, 10000000, 20000000)},
         "b",
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh account per case keeps settings, timers and the cooldown of one case out of the
        // next.
        session = nullptr;
        session = Account(7, "");
        c.settings(Nmrq());
        Fighting(c.monsters);
        // Disarming first and firing by hand runs exactly one step, so the delay read afterwards
        // is the one that step armed.
        session->DisarmTimer(timer::kWorldBossFight);
        session->HandleTimer(timer::kWorldBossFight, "");
        EXPECT_EQ(Attacked(), c.attacked);
        EXPECT_EQ(Boss().AttackPending(), !c.attacked.empty());
        EXPECT_EQ(TimerDelay(timer::kWorldBossFight), c.retry);
        // The flagged watchdog is armed only when an attack was sent.
        EXPECT_EQ(TimerDelay(timer::kWorldBossFlagged).has_value(), !c.attacked.empty());
    }
}

TEST_F(WorldBossTest, AWonAttackTakesTheKillAndCoolsDown15Seconds) {
    Fighting({Monster("a", kFootman, 1000, 5000), Monster("b", kFootman, 3000, 5000)});
    Nmrq()["killTotal"] = 4;
    Nmrq()["killCount"] = 1;
    const int64_t silverBefore = DayTotal("银两", "Rewards");
    Run(*session, 10);
    // Run delivers the first attack to "a", the weaker of the two.
    ASSERT_EQ(Sent(), (Strings{R"(32_5 "a")"}));
    Deliver("32_5", BattleReply(true, 1000, 500));
    EXPECT_EQ(NewLog(),
              (Strings{"【攻击:" + EnemyName(kFootman) +
                       "】【胜利,伤害:1000 冷却:15秒】【得到:500银两】【攻击:5 击杀:2】"}));
    EXPECT_EQ(DayTotal("银两", "Rewards") - silverBefore, 500);
    EXPECT_FALSE(TimerDelay(timer::kWorldBossFlagged)) << "the watchdog is off";
    EXPECT_EQ(Boss().Monsters().size(), 1u);
    EXPECT_EQ(DelayOf("32_4"), 15000);
    EXPECT_EQ(DelayOf("27_1"), 100);
    // The fight timer runs 1000 ms past the 15000 ms cooldown. The list comes at the end of the
    // cooldown, and the map after 100 ms.
    EXPECT_EQ(TimerDelay(timer::kWorldBossFight), 16000);

    // No attack until the cooldown is over, then the next monster.
    session->Requests().Clear();
    Run(*session, 14990);
    EXPECT_TRUE(Sent().empty());
    // 14990 plus 1100 passes the 16000 ms fight timer, so "b" is attacked then.
    Run(*session, 1100);
    EXPECT_EQ(Sent(), (Strings{R"(32_5 "b")"}));
}

TEST_F(WorldBossTest, ALostAttackLowersTheMonsterAndCoolsDown30Seconds) {
    Fighting({Monster("a", kWolfRider, 90000, 100000)});
    Run(*session, 10);
    ASSERT_EQ(Sent(), (Strings{R"(32_5 "a")"}));
    Deliver("32_5", BattleReply(false, 25000));
    EXPECT_EQ(
        NewLog(),
        (Strings{"【攻击:南蛮狼骑】【失败,伤害:25000 冷却:30秒】【得到:】【攻击:1 击杀:0】"}));
    // A lost attack lowers the monster by its damage: 90000 minus 25000.
    EXPECT_EQ(Boss().Monsters()[0]["hp"], 65000);
    EXPECT_EQ(DelayOf("32_4"), 30000);
    EXPECT_EQ(Boss().CooldownUntil() - clock.TickMs(), 30000);
    EXPECT_EQ(TimerDelay(timer::kWorldBossFight), 31000);
    EXPECT_EQ(Nmrq()["lqHp"], 10000) << "nothing learnt without autoAi";
}

TEST_F(WorldBossTest, AutoAiLearnsTheThresholdFromTheDamageOfLostAttacks) {
    Nmrq()["autoAi"] = true;
    Fighting({Monster("a", kFootman, 90000000, 100000000)});
    const struct {
        int damage;
        int hp;
    } steps[] = {{1234567, 123}, {1232000, 123}, {1240000, 124}};
    for (const auto& step : steps) {
        // Between steps, advancing 30000 ms lets the lost attack's cooldown pass, so each step
        // attacks "a" again.
        Boss().WorldBossStep();
        ASSERT_EQ(Attacked(), "a");
        Deliver("32_5", BattleReply(false, step.damage));
        // The learnt threshold equals the damage in whole ten-thousands: 1234567 gives 123 and
        // 1240000 gives 124. bossHp stays at 10000, since a footman teaches only hp.
        EXPECT_EQ(Nmrq()["hp"], step.hp) << step.damage;
        EXPECT_EQ(Nmrq()["bossHp"], 10000);
        clock.Advance(30000);
        session->Requests().Clear();
    }
}

TEST_F(WorldBossTest, RefusedAttacksAreTakenUpByCode) {
    struct Case {
        int code;
        size_t monstersLeft;
        std::optional<int64_t> listDelay;
        std::optional<int64_t> loop;
        int64_t cooldown;
    } cases[] = {
        {-3, 2, 1000, 1000, 0},
        {-4, 1, 0, 100, 0},
        {-5, 2, std::nullopt, 1000, 1000},
        {-9, 2, std::nullopt, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        session = nullptr;
        session = Account(7, "");
        Fighting({Monster("a", kFootman, 10, 50), Monster("b", kFootman, 20, 50)});
        Boss().WorldBossStep();
        ASSERT_EQ(Attacked(), "a");
        session->Requests().Clear();
        Deliver("32_5", Format(R"({"code":%d})", c.code));
        EXPECT_FALSE(Boss().AttackPending());
        EXPECT_FALSE(TimerDelay(timer::kWorldBossFlagged));
        EXPECT_EQ(Boss().Monsters().size(), c.monstersLeft);
        EXPECT_EQ(DelayOf("32_4"), c.listDelay);
        EXPECT_EQ(TimerDelay(timer::kWorldBossFight), c.loop);
        // A cooldown already over counts as 0.
        EXPECT_EQ(std::max<int64_t>(0, Boss().CooldownUntil() - clock.TickMs()), c.cooldown);
        EXPECT_TRUE(NewLog().empty());
    }
}

TEST_F(WorldBossTest, TheWatchdogClearsALostAttackAndAsksForTheList) {
    Fighting({Monster("a", kFootman, 10, 50)});
    Run(*session, 10);
    ASSERT_EQ(Sent(), (Strings{R"(32_5 "a")"}));
    Run(*session, 4980);
    EXPECT_TRUE(Boss().AttackPending());
    EXPECT_TRUE(Sent().empty()) << "no second attack while one is pending";
    // With the fight timer off, only the watchdog can act in the next 30 ms. It clears the pending
    // attack about 5000 ms after it was sent and asks for the list.
    session->DisarmTimer(timer::kWorldBossFight);
    Run(*session, 30);
    EXPECT_FALSE(Boss().AttackPending());
    EXPECT_EQ(Sent(), (Strings{"32_4 "}));
}

TEST_F(WorldBossTest, ThePushesKeepTheListAndTheRankingCurrent) {
    Fighting({Monster("a", kFootman, 100, 500), Monster("b", kFootman, 200, 500),
              Monster("c", kFootman, 300, 500)});
    session->DisarmTimer(timer::kWorldBossFight);
    // A 32_-6 push updates the named monster's hp and arms the fight timer at once.
    Deliver("32_-6", R"({"hp":150,"monsterId":"b"})");
    EXPECT_EQ(Boss().Monsters()[1]["hp"], 150);
    EXPECT_EQ(TimerDelay(timer::kWorldBossFight), 0);
    Deliver("32_-6", R"({"hp":0,"monsterId":"c"})");
    // c, pushed with hp 0, and a, named by 32_-5, both leave the list, and only b remains.
    Deliver("32_-5", R"("a")");
    ASSERT_EQ(Boss().Monsters().size(), 1u);
    EXPECT_EQ(Boss().Monsters()[0]["id"], "b");
    Deliver("32_-4", R"({"playerList":{"ranks":[{"name":"甲","damages":900}]}})");
    EXPECT_EQ(Boss().DamageRanks()[0]["name"], "甲");
    Deliver("32_-3", R"({"wave":2})");
    EXPECT_EQ(NewLog(), (Strings{"【怪物开始进攻】"}));
    // The wave push is kept raw in the document under its code, logged, and the list is asked for
    // at once.
    EXPECT_EQ(session->Document()["data"]["32_-3"]["wave"], 2);
    EXPECT_EQ(DelayOf("32_4"), 0);
    // Not JSON: ignored.
    Deliver("32_-6", R"({"hp":)");
    EXPECT_EQ(Boss().Monsters().size(), 1u);
    Deliver("32_-2", "");
    // The end push arms the end job after 1000 ms.
    EXPECT_EQ(TimerDelay(timer::kWorldBossEnd), 1000);
}

TEST_F(WorldBossTest, OutsideTheSiegeModule32IsIgnored) {
    session->SetCurrentActivity(ActivityKind::Dungeon);
    // Module 32 replies and pushes outside the siege leave the cache, the log and the queue
    // untouched. A fight timer firing then does not arm itself again.
    Deliver("32_4", ListReply({Monster("a", kFootman, 1, 2)}));
    Deliver("32_-3", "{}");
    EXPECT_TRUE(Boss().Monsters().empty());
    EXPECT_TRUE(NewLog().empty());
    EXPECT_TRUE(Pending().empty());
    session->HandleTimer(timer::kWorldBossFight, "");
    EXPECT_FALSE(TimerDelay(timer::kWorldBossFight));
}

// The game pays for an attack it answers after the evening ended: the day
// statistics take the reward, and nothing else of the siege moves.
TEST_F(WorldBossTest, AnAttackAnsweredAfterTheEveningEndedStillCountsItsReward) {
    Fighting({Monster("a", kWolfRider, 90000, 100000)});
    Run(*session, 10);
    ASSERT_EQ(Sent(), (Strings{R"(32_5 "a")"}));
    session->Requests().Clear();
    session->LeaveActivity();
    ASSERT_NE(session->CurrentActivity(), ActivityKind::WorldBoss);
    const int64_t silverBefore = DayTotal("银两", "Rewards");
    const size_t pendingBefore = Pending().size();  // what leaving queued
    // The late loss pays 100 silver into the day statistics. It neither logs, queues nor lowers
    // the cached monster's hp.
    Deliver("32_5", BattleReply(false, 25000, 100));
    EXPECT_EQ(DayTotal("银两", "Rewards") - silverBefore, 100);
    EXPECT_TRUE(NewLog().empty());
    EXPECT_EQ(Pending().size(), pendingBefore);
    EXPECT_EQ(Boss().Monsters()[0]["hp"], 90000);

    // A refusal pays nothing.
    Deliver("32_5", R"({"code":-5})");
    EXPECT_EQ(DayTotal("银两", "Rewards") - silverBefore, 100);
}

// A cleared wave holds the attacks for 10 s, unless the cooldown has passed.
TEST_F(WorldBossTest, AClearedWaveStretchesARunningCooldownTo10Seconds) {
    struct Case {
        int64_t cooldownLeft;
        int64_t after;
        Strings log;
    } cases[] = {
        {4000, 10000, {"【怪物已被全部击杀,下一波怪物将在10秒后出现】"}},
        {-2000, -2000, {}},
        {12000, 12000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cooldownLeft);
        session = nullptr;
        session = Account(7, "");
        Fighting({Monster("a", kFootman, 10, 50)});
        Boss().WorldBossStep();
        Deliver("32_5", BattleReply(true, 10));
        // A win cools down 15000 ms, so advancing 15000 minus cooldownLeft leaves exactly
        // cooldownLeft.
        clock.Advance(15000 - c.cooldownLeft);
        NewLog();
        Deliver("32_-8", "{}");
        EXPECT_TRUE(Boss().Monsters().empty());
        // 4000 ms left are stretched to 10000 with a log line. A cooldown already over (-2000) or
        // one longer than 10 s (12000) is kept as it is.
        EXPECT_EQ(Boss().CooldownUntil() - clock.TickMs(), c.after);
        EXPECT_EQ(NewLog(), c.log);
        EXPECT_FALSE(TimerDelay(timer::kWorldBossEnd));
    }
}

TEST_F(WorldBossTest, TheLastBossEndsTheEveningWithTheNextClearedWave) {
    int ended = 0;
    session->Hooks().Subscribe<WorldBossEnded>([&] { ++ended; });
    Fighting({Monster("m", kLastBoss, 9000000, 12000000, true)});
    // Fighting a last boss is enough to mark the evening's end.
    EXPECT_TRUE(SettingOn(session->Document(), "nmrq", "dayEnd"));
    Deliver("32_-8", "{}");
    // With dayEnd set, a cleared wave arms the end job after 100 ms instead of waiting for the
    // next wave.
    EXPECT_EQ(TimerDelay(timer::kWorldBossEnd), 100);
    Sent();
    Run(*session, 90);
    EXPECT_TRUE(NewLog().empty());
    Run(*session, 10);
    // The end logs once, raises WorldBossEnded, hands the chain to PalaceContest and sends 32_3.
    EXPECT_EQ(NewLog(), (Strings{"【南蛮入侵结束】"}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
    const Strings left = Sent();
    EXPECT_NE(std::find(left.begin(), left.end(), "32_3 "), left.end());
    // The evening is over: the window does not take the account back.
    session->Requests().Clear();
    // With dayEnd set, the window check does not enter the siege again.
    session->HandleTimer(timer::kWorldBossWindowCheck, "");
    EXPECT_TRUE(PendingOf("32_2").empty());
}

TEST_F(WorldBossTest, AttackingTheLastBossEndsTheEveningToo) {
    Fighting({Monster("m", kLastBoss, 9000000, 12000000, true),
              Monster("n", kFootman, 9500000, 12000000)});
    EXPECT_FALSE(SettingOn(session->Document(), "nmrq", "dayEnd"));
    Boss().WorldBossStep();
    ASSERT_EQ(Attacked(), "m");
    Deliver("32_5", BattleReply(false, 100));
    EXPECT_TRUE(SettingOn(session->Document(), "nmrq", "dayEnd"));
}

TEST_F(WorldBossTest, AnEmptyOrFailedListLeavesTheCachedOne) {
    Fighting({Monster("a", kFootman, 10, 50)});
    // A reply with an empty list or no content keeps the cached list.
    Deliver("32_4", R"({"code":0,"content":[]})");
    Deliver("32_4", R"({"code":0})");
    EXPECT_EQ(Boss().Monsters().size(), 1u);
    // A refused list is asked for again after 1500 ms.
    Deliver("32_4", R"({"code":-1})");
    EXPECT_EQ(DelayOf("32_4"), 1500);
}

}  // namespace
}  // namespace wz3::test
