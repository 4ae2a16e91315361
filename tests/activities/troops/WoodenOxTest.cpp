// The wooden-ox troop training on a stepped clock: the idle timer, the
// counters' and silver's stops, hands dealt, exchanged and claimed with
// their log lines and delays, the per-hand exchange limit, failures, and
// silver running out between hands.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/troops/WoodenOx.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// A hand as the game writes it, from resource ids.
std::string Cards(const Strings& ids) {
    // Each id becomes an object carrying only a name.
    Json::Value cards(Json::arrayValue);
    for (const std::string& id : ids) {
        Json::Value card(Json::objectValue);
        card["name"] = id;
        cards.append(card);
    }
    return JsonCompact(cards);
}

// The 67_1 answer: deals made, exchanges counted by the server, and the open hand, which is empty
// by default.
std::string State(int flops, int changes, const Strings& hand = {}) {
    return Format(R"({"code":0,"flopCount":%d,"changeCount":%d,"cards":%s})", flops, changes,
                  Cards(hand));
}

// The deal's cost result: amount is the 20000 logged as the deal's cost, and contents is the
// silver left.
std::string Dealt(const Strings& hand, int64_t silverLeft) {
    return Format(R"({"code":0,"content":{"cards":%s,"costResults":[{"type":"CURRENCY",)"
                  R"("code":0,"amount":20000,"contents":%d}]}})",
                  Cards(hand), silverLeft);
}

std::string Exchanged(const Strings& hand, int changeCount) {
    return Format(R"({"code":0,"content":{"cards":%s,"changeCount":%d}})", Cards(hand),
                  changeCount);
}

// amount is the silver logged as claimed, and contents is the total that the claim writes into the
// wallet.
std::string Claimed(int64_t silver, int64_t silverTotal) {
    return Format(R"({"code":0,"content":{"rewardResults":[{"type":"CURRENCY","code":0,)"
                  R"("amount":%d,"contents":%d}]}})",
                  silver, silverTotal);
}

class WoodenOxTest : public ActivityTest {
  protected:
    WoodenOxTest() {
        // 150000 silver is above the 100000 a deal needs, as the silver cases show (100000 deals,
        // 99999 does not).
        SetServerTime(*session, 15, 0, 0);
        Ox()["auto"] = true;
        Silver(150000);
    }
    WoodenOx& Game() { return *session->FindActivity<WoodenOx>(); }
    Json::Value& Ox() { return Set()["qiangbing"]; }
    void Silver(int64_t silver) { Content()["wallet"]["copper"] = Json::Int64(silver); }
    // Timer 45 runs and its "67_1" is answered with `state`.
    bool Asked(const std::string& state) {
        // Arms the timer with no delay, so the next step runs it and sends 67_1.
        session->ArmTimer(timer::kTroopTraining, 0);
        return Answer("67_1", state);
    }
};

TEST_F(WoodenOxTest, TheTimerAsksOnlyWhileIdleAndSwitchedOn) {
    // Offline, requests wait in the queue, each shown as its code, delay and body.
    session->SetOnline(false);
    struct Case {
        const char* name;
        bool on;
        ActivityKind activity;
        Strings queued;
        std::optional<int64_t> rearm;
    };
    // Idle and switched on, 67_1 is queued and the timer is left for the reply to re-arm. Off or
    // busy, nothing is queued and the timer is re-armed at 5 s.
    const Case cases[] = {
        {"idle", true, ActivityKind::Idle, {"67_1 0 "}, std::nullopt},
        {"switched off", false, ActivityKind::Idle, {}, 5000},
        {"busy", true, ActivityKind::SingleLane, {}, 5000},
    };
    for (const Case& c : cases) {
        ClearQueueAndLog();
        session->DisarmTimer(timer::kTroopTraining);
        Ox()["auto"] = c.on;
        session->SetCurrentActivity(c.activity);
        Game().Step();
        EXPECT_EQ(QueuedWithDelays(), c.queued) << c.name;
        EXPECT_EQ(TimerDelay(timer::kTroopTraining), c.rearm) << c.name;
    }
}

TEST_F(WoodenOxTest, WithoutAnOpenHandTheCountersAndSilverDecideTheDeal) {
    session->SetOnline(false);
    struct Case {
        const char* name;
        int flops;
        int64_t silver;
        Strings queued;
        Strings log;
    };
    // Nine deals still allow a tenth, and ten stop the deals silently. Silver short of 100000 logs
    // the end. In every case the server's change count is stored and the timer stays disarmed.
    const Case cases[] = {
        {"deals left", 9, 100000, {"67_3 0 "}, {}},
        {"deals used up", 10, 500000, {}, {}},
        {"silver short", 3, 99999, {}, {"【强兵结束,银两不足】"}},
    };
    for (const Case& c : cases) {
        ClearQueueAndLog();
        Silver(c.silver);
        Deliver("67_1", State(c.flops, 4));
        EXPECT_EQ(QueuedWithDelays(), c.queued) << c.name;
        EXPECT_EQ(NewLog(), c.log) << c.name;
        EXPECT_EQ(Game().ChangeCount(), 4) << c.name;
        EXPECT_EQ(TimerDelay(timer::kTroopTraining), std::nullopt) << c.name;
    }
}

TEST_F(WoodenOxTest, AnOpenHandIsExchangedWithinTheLimitsOrClaimed) {
    session->SetOnline(false);
    Ox()["list"] = ParseJson("[2]");
    // WOOD is on three cards; HORSES at index 1 is the first single card and is the one exchanged.
    const Strings hand = {"WOOD", "HORSES", "WOOD", "ARMOR", "WOOD"};
    struct Case {
        const char* name;
        int count2;
        int changeCount;
        Strings queued;
    };
    // 67_4 goes out after 500 ms with the card's index as body. A server count of 10, or a
    // per-hand limit of 0, claims with 67_5 after 1000 ms instead.
    const Case cases[] = {
        {"within both", 3, 9, {"67_4 500 1"}},
        {"server count reached", 3, 10, {"67_5 1000 "}},
        {"no exchange per hand", 0, 0, {"67_5 1000 "}},
    };
    for (const Case& c : cases) {
        ClearQueueAndLog();
        Ox()["count2"] = c.count2;
        Deliver("67_1", State(2, c.changeCount, hand));
        EXPECT_EQ(QueuedWithDelays(), c.queued) << c.name;
    }
}

// A whole hand: the deal's cost and cards, exchanges until the per-hand
// limit, the claim's reward, and the timer armed for the next hand.
TEST_F(WoodenOxTest, AHandIsDealtExchangedUpToTheLimitAndClaimed) {
    // Exchange positions are logged from 1 but sent from 0: "换第2张牌" goes out as body 1. On the
    // second hand FORAGE, an unwanted single, is taken before ARMOR, which is on the list.
    Ox()["list"] = ParseJson("[2,4]");
    Ox()["count"] = 2;
    Ox()["count2"] = 2;
    ASSERT_TRUE(Asked(State(0, 0)));
    ASSERT_TRUE(Answer("67_3", Dealt({"WOOD", "DRUGS", "WOOD", "FORAGE", "ARMOR"}, 130000)));
    EXPECT_EQ(NewLog(), (Strings{"【强兵-木牛流马】【翻牌花费:20000银两 :木材,药物,木材,兵粮,盔甲】",
                                 "【强兵-木牛流马】【换第2张牌】"}));
    EXPECT_EQ(Sent(), (Strings{"67_1 ", "67_3 "}));
    ASSERT_TRUE(Answer("67_4", Exchanged({"WOOD", "WOOD", "WOOD", "FORAGE", "ARMOR"}, 1)));
    EXPECT_EQ(Game().Changes(), 1);
    EXPECT_EQ(NewLog(), (Strings{"【强兵-木牛流马】【换牌后:木材,木材,木材,兵粮,盔甲】",
                                 "【强兵-木牛流马】【换第4张牌】"}));
    // The second exchange reaches "count2": the hand is claimed a second later.
    const int64_t before = clock.TickMs();
    // Two exchanges reach count2, so the claim follows after kClaimDelayMs instead of a third
    // exchange.
    ASSERT_TRUE(Answer("67_4", Exchanged({"WOOD", "WOOD", "WOOD", "WOOD", "ARMOR"}, 2)));
    EXPECT_EQ(Game().Changes(), 2);
    EXPECT_EQ(Game().ChangeCount(), 2);
    EXPECT_EQ(NewLog(), (Strings{"【强兵-木牛流马】【换牌后:木材,木材,木材,木材,盔甲】"}));
    ASSERT_TRUE(Answer("67_5", Claimed(8000, 138000)));
    EXPECT_GE(clock.TickMs() - before, WoodenOx::kClaimDelayMs);
    EXPECT_EQ(Sent(), (Strings{"67_4 1", "67_4 3", "67_5 "}));
    EXPECT_EQ(NewLog(), (Strings{"【强兵-木牛流马】【领取:8000银两】"}));
    EXPECT_EQ(TimerDelay(timer::kTroopTraining), WoodenOx::kNextHandMs);
    // The wallet takes the claim's total, not the earlier total plus the amount.
    EXPECT_EQ(AsInt64(Content()["wallet"]["copper"]), 138000);
}

// "count2" 0 still allows the one exchange right after a deal, and none
// after it.
TEST_F(WoodenOxTest, TheDealAllowsOneExchangeWhateverThePerHandLimit) {
    Ox()["list"] = ParseJson("[2]");
    // The deal's single exchange goes out even at 0, and the next answer goes straight to the
    // claim.
    Ox()["count2"] = 0;
    ASSERT_TRUE(Asked(State(0, 0)));
    ASSERT_TRUE(Answer("67_3", Dealt({"WOOD", "WOOD", "WOOD", "FORAGE", "ARMOR"}, 130000)));
    ASSERT_TRUE(Answer("67_4", Exchanged({"WOOD", "WOOD", "WOOD", "ARMOR", "ARMOR"}, 1)));
    ASSERT_TRUE(Answer("67_5", Claimed(6000, 136000)));
    EXPECT_EQ(Sent(), (Strings{"67_1 ", "67_3 ", "67_4 3", "67_5 "}));
}

// Failed deals and claims end the chain; a failed exchange still claims.
TEST_F(WoodenOxTest, FailuresAreLoggedAndOnlyAFailedExchangeGoesOn) {
    session->SetOnline(false);
    struct Case {
        const char* code;
        Strings log;
        Strings queued;
    };
    // A failed deal or claim logs its code and queues nothing. A failed exchange logs its code and
    // still claims after 1000 ms, and no case arms the timer.
    const Case cases[] = {
        {"67_3", {"【强兵-木牛流马】【翻牌失败(code:-105)】"}, {}},
        {"67_4", {"【强兵-木牛流马】【换牌失败(code:-105)】"}, {"67_5 1000 "}},
        {"67_5", {"【强兵-木牛流马】【领取失败(code:-105)】"}, {}},
    };
    for (const Case& c : cases) {
        ClearQueueAndLog();
        Deliver(c.code, R"({"code":-105})");
        EXPECT_EQ(NewLog(), c.log) << c.code;
        EXPECT_EQ(QueuedWithDelays(), c.queued) << c.code;
        EXPECT_EQ(TimerDelay(timer::kTroopTraining), std::nullopt) << c.code;
    }
}

// Hand after hand while idle: the claim arms the timer, the next round
// deals again, and the silver the deals took ends the game before a third.
TEST_F(WoodenOxTest, HandsFollowOneAnotherUntilTheSilverRunsOut) {
    // With 125000 silver the first deal leaves 105000 and its claim 106000. The second deal leaves
    // 86000 and its claim 88000, which is under the 100000 a deal needs.
    Silver(125000);
    ASSERT_TRUE(Asked(State(0, 0)));
    ASSERT_TRUE(Answer("67_3", Dealt({"WOOD", "DRUGS", "WOOD", "FORAGE", "ARMOR"}, 105000)));
    ASSERT_TRUE(Answer("67_5", Claimed(1000, 106000)));
    // Answered only after kNextHandMs plus 100 ms, once the timer armed by the claim has sent 67_1
    // again.
    ASSERT_TRUE(Answer("67_1", State(1, 0), WoodenOx::kNextHandMs + 100));
    ASSERT_TRUE(Answer("67_3", Dealt({"HORSES", "HORSES", "WOOD", "FORAGE", "ARMOR"}, 86000)));
    ASSERT_TRUE(Answer("67_5", Claimed(2000, 88000)));
    // The third answer finds the silver short, so it logs the end, sends nothing more and leaves
    // the timer disarmed.
    ASSERT_TRUE(Answer("67_1", State(2, 0), WoodenOx::kNextHandMs + 100));
    EXPECT_EQ(Sent(), (Strings{"67_1 ", "67_3 ", "67_5 ", "67_1 ", "67_3 ", "67_5 ", "67_1 "}));
    EXPECT_EQ(NewLog(),
              (Strings{"【强兵-木牛流马】【翻牌花费:20000银两 :木材,药物,木材,兵粮,盔甲】",
                       "【强兵-木牛流马】【领取:1000银两】",
                       "【强兵-木牛流马】【翻牌花费:20000银两 :马匹,马匹,木材,兵粮,盔甲】",
                       "【强兵-木牛流马】【领取:2000银两】", "【强兵结束,银两不足】"}));
    EXPECT_EQ(PendingCodes(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kTroopTraining), std::nullopt);
}

}  // namespace
}  // namespace wz3::test
