// The bride raid, the bridal chamber brawl and the troop drill on a real
// session with a stepped clock: the session is offline, so the requests stay
// queued where their bodies and delays can be read, and the calendar's
// window checks run from the chain watcher as in a day of the account.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "protocol/CommandCode.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kOwnName = "孙尚香";
constexpr const char* kCountry = "吴";
constexpr const char* kSilver = R"({"type":"CURRENCY","code":0,"amount":300})";

class WeddingEventsTest : public ActivityTest {
  protected:
    WeddingEventsTest() {
        session->SetOnline(false);
        Content()["player"]["name"] = kOwnName;
        Content()["player"]["level"] = 20;  // below the demon invasion
        Content()["player"]["country"]["name"] = kCountry;
        Content()["wallet"]["copper"] = 1000;
        session->ArmTimer(timer::kChainWatcher, 0);
    }

    // The chain reaches `position` and its window check runs.
    void EnterAt(ActivityKind position) {
        session->SetCurrentActivity(position);
        session->PumpPass();
    }
    // The chain watcher walks one position per look.
    void WalkChain() { Run(*session, 2000); }
    // The queued requests of the event's modules as "code body +delay".
    Strings Queued() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 46 && r.module != 47 && r.module != 48 && r.module != 58) continue;
            std::string line = FormatCode(r.module, r.action);
            if (!r.body.empty()) line += " " + r.body;
            out.push_back(line + " +" + std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    void Reply(const std::string& code, const std::string& body) {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
    // A reply whose cooldown ends `inMs` from the server's now.
    std::string Cooling(int64_t inMs, const std::string& more = "") {
        const int64_t until = int64_t(session->ServerTime().ServerNowMs()) + inMs;
        return R"({"code":0,"content":{)" + more + R"("coolTime":{"time":)" +
               std::to_string(until) + "}}}";
    }
};

TEST_F(WeddingEventsTest, TheRaidIsEnteredAttackedWithTheCooldownsAndEndsWithTheLottery) {
    SetServerTime(*session, 13, 59, 30);
    Set()["dwqq"]["double"] = true;
    EnterAt(ActivityKind::BrideRaid);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::BrideRaid);
    EXPECT_EQ(Queued(), (Strings{R"(58_2 {"name":"BOSS","ordinal":0} +100)", "48_1 +500"}));
    Forget();

    Reply("58_2", R"({"code":0,"content":[{"type":"CURRENCY","code":1,"amount":20}]})");
    // The fights open at 14:00: the first attack waits for the cooldown.
    Reply("48_1", Cooling(30000));
    EXPECT_EQ(NewLog(), (Strings{"【东吴抢亲设置双倍银币奖励成功，花费:20金砖】",
                                 "【进入东吴抢亲,冷却:30秒】"}));
    EXPECT_EQ(Queued(), (Strings{"48_3 +30500"}));
    Forget();

    Reply("48_3", Cooling(20000, std::string(R"("win":true,"rewardResults":[)") + kSilver + "],"));
    Reply("48_3", Cooling(-5000, R"("win":false,"rewardResults":[],)"));
    EXPECT_EQ(NewLog(), (Strings{"【攻击抢亲大王, 胜利, 奖励:300银两, 冷却:20秒】",
                                 "【攻击抢亲大王, 失败, 奖励:, 冷却:0秒】"}));
    EXPECT_EQ(Queued(), (Strings{"48_3 +100"})) << "a cooldown already over waits 100 ms";
    EXPECT_EQ(AsInt(Content()["wallet"]["copper"]), 1300);
    Forget();

    // Another country's king falling changes nothing; the own one's ends
    // the fighting.
    Reply("48_-5", R"({"name":"魏"})");
    EXPECT_TRUE(NewLog().empty());
    EXPECT_TRUE(Queued().empty());
    Reply("48_-5", R"({"name":"吴"})");
    EXPECT_EQ(NewLog(), (Strings{"【东吴抢亲BOSS已死亡】"}));
    EXPECT_EQ(Queued(), (Strings{"48_4 +100"}));
    Forget();

    Reply("48_4", std::string("{\"code\":0,\"content\":[") + kSilver + "]}");
    EXPECT_EQ(NewLog(), (Strings{"【东吴抢亲结束，抽奖得到:300银两】"}));
    EXPECT_EQ(AsInt(Content()["wallet"]["copper"]), 1600);
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::BrideRaid));
    WalkChain();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle) << "the chain walks to its end";
}

TEST_F(WeddingEventsTest, RefusalsRetryAttacksWhileInsideAndMoveTheChainOn) {
    SetServerTime(*session, 16, 5);
    EnterAt(ActivityKind::BrideRaid);
    EXPECT_EQ(Queued(), (Strings{"48_1 +500"})) << "no double reward unless asked";
    Forget();

    Reply("48_3", R"({"code":-3})");
    EXPECT_EQ(NewLog(), (Strings{"【攻击出错(code:-3)】"}));
    EXPECT_EQ(Queued(), (Strings{"48_3 +2000"}));
    Forget();
    // The event is over: the lottery, and a refused one leaves too.
    Reply("48_-2", "{}");
    EXPECT_EQ(Queued(), (Strings{"48_4 +100"}));
    Forget();
    Reply("48_4", R"({"code":-7})");
    EXPECT_EQ(NewLog(), (Strings{"【抽奖出错(code;-7)】"}));
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::BrideRaid));
    WalkChain();
    ASSERT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    Forget();

    // Outside the raid: no retry, no lottery, and a late lottery leaves
    // nothing.
    Reply("48_3", R"({"code":-3})");
    Reply("48_-2", "{}");
    Reply("48_4", R"({"code":-7})");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);

    SetServerTime(*session, 14, 0);
    EnterAt(ActivityKind::BrideRaid);
    Forget();
    Reply("48_1", R"({"code":-2})");
    Reply("58_2", R"({"code":-4})");
    EXPECT_EQ(NewLog(), (Strings{"【进入东吴抢亲出错(code:-2)】",
                                 "【东吴抢亲设置双倍银币奖励出错(code:-4)】"}));
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::BrideRaid));
}

TEST_F(WeddingEventsTest, TheKingsAndTheDamageRankingAreKeptForThePage) {
    Reply("48_-3", R"({"content":[{"name":"魏","currentHp":5,"maxHp":10}]})");
    Reply("48_-4", R"({"content":[{"name":"孙尚香","damages":1200}]})");
    EXPECT_EQ(session->Document()["data"]["48_-3"]["content"][0]["currentHp"], 5);
    EXPECT_EQ(session->Document()["data"]["48_-4"]["content"][0]["damages"], 1200);
}

// A bout's report lists both sides; the account's side is the one that
// names it, and the bout is won when the winner is one of that side.
TEST_F(WeddingEventsTest, ABoutIsWonWhenTheWinnerIsOnTheAccountsSide) {
    struct Case {
        const char* attacks;
        const char* defends;
        const char* winner;
        bool won;
    };
    const Case cases[] = {
        {R"([{"name":"孙尚香"},{"name":"甲"}])", R"([{"name":"乙"}])", "甲", true},
        {R"([{"name":"孙尚香"}])", R"([{"name":"乙"}])", "乙", false},
        {R"([{"name":"甲"}])", R"([{"name":"孙尚香"},{"name":"乙"}])", "乙", true},
        {R"([{"name":"甲"}])", R"([{"name":"孙尚香"}])", "甲", false},
    };
    SetServerTime(*session, 15, 10);
    int expected = 0;
    for (const Case& c : cases) {
        Forget();
        Reply("47_-3", std::string(R"({"report":{"attacks":)") + c.attacks +
                           R"(,"defends":)" + c.defends + R"(},"winner":{"name":")" + c.winner +
                           "\"}}");
        expected += c.won;
        EXPECT_EQ(NewLog(), (Strings{c.won ? "【本轮大闹洞房结束,胜利】" : "【本轮大闹洞房结束,失败】"}))
            << c.attacks << " " << c.winner;
        EXPECT_EQ(AsInt(Set()["dndf"]["enterCount"]), expected);
    }
}

TEST_F(WeddingEventsTest, TheBrawlIsEnteredBoutAfterBoutUntilTheThirdWinWithNoRewardsLeft) {
    SetServerTime(*session, 15, 2);
    Set()["dndf"]["noR"] = true;
    EnterAt(ActivityKind::BridalChamber);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::BridalChamber);
    EXPECT_EQ(Queued(), (Strings{"46_2 +100", "47_1 +500"}));
    EXPECT_EQ(TimerDelay(timer::kBridalRoundEnd), 1800000);
    const std::string won =
        R"({"report":{"attacks":[{"name":"孙尚香"}],"defends":[{"name":"乙"}]},"winner":{"name":"孙尚香"}})";
    for (int bout = 1; bout <= 3; ++bout) {
        Forget();
        Reply("46_2", "0");
        Reply("47_1", R"({"code":0})");
        Reply("46_1", R"({"code":0})");
        EXPECT_EQ(NewLog(), (Strings{"【退出练兵】", "【进入大闹洞房！】", "【开始练兵】"}));
        EXPECT_EQ(Queued(), (Strings{"46_1 +0", "47_2 0 +0"}));
        Forget();
        Reply("47_-3", won);
        if (bout < 3) {
            EXPECT_EQ(AsInt(Set()["dndf"]["enterCount"]), bout);
            // The window check entered the next bout at once.
            EXPECT_EQ(session->CurrentActivity(), ActivityKind::BridalChamber);
            EXPECT_EQ(Queued(), (Strings{"46_2 +100", "47_1 +500"}));
        }
    }
    // The third win: the check refuses, starts the count again and the
    // chain moves on.
    EXPECT_EQ(AsInt(Set()["dndf"]["enterCount"]), 0);
    EXPECT_TRUE(Queued().empty());
    WalkChain();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
}

TEST_F(WeddingEventsTest, TheBoutEndsByTheClockAndTheRefusedEntryMovesOn) {
    SetServerTime(*session, 11, 5);
    EnterAt(ActivityKind::BridalChamber);
    Forget();
    Reply("47_1", R"({"code":-9})");
    EXPECT_EQ(NewLog(), (Strings{"【进入大闹洞房出错(code:-9)】"}));
    EXPECT_EQ(Queued(), (Strings{"46_1 +0"})) << "the drill starts again";
    EXPECT_EQ(session->CurrentActivity(), Next(ActivityKind::BridalChamber));
    WalkChain();
    ASSERT_EQ(session->CurrentActivity(), ActivityKind::Idle);

    // The bout's end job does nothing outside the brawl.
    Forget();
    session->HandleTimer(timer::kBridalRoundEnd, "");
    EXPECT_TRUE(NewLog().empty());

    // Half an hour after 11:05 the window has closed: the end job logs
    // and the check lets the chain walk on.
    EnterAt(ActivityKind::BridalChamber);
    Forget();
    SetServerTime(*session, 11, 35);
    session->HandleTimer(timer::kBridalRoundEnd, "");
    EXPECT_EQ(NewLog(), (Strings{"【本轮大闹洞房结束!】"}));
    EXPECT_TRUE(Queued().empty());
    WalkChain();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);

    Set()["dndf"]["enterCount"] = 2;
    session->HandleTimer(timer::kBridalEnterReset, "");
    EXPECT_EQ(AsInt(Set()["dndf"]["enterCount"]), 0);
}

TEST_F(WeddingEventsTest, TheDrillLogsItsStartStopAndGains) {
    struct Case {
        const char* code;
        const char* body;
        Strings log;
    };
    const Case cases[] = {
        {"46_1", R"({"code":0})", {"【开始练兵】"}},
        {"46_1", R"({"code":-1})", {}},
        {"46_2", "0", {"【退出练兵】"}},
        {"46_2", R"({"code":0})", {}},
        {"46_3", R"({"code":0,"content":{"reward":[{"type":"EXP","amount":120}],"totalExp":5120}})",
         {"【练兵得到:120经验 总经验:5120】"}},
        {"46_3", R"({"code":-2})", {}},
    };
    for (const Case& c : cases) {
        Forget();
        Reply(c.code, c.body);
        EXPECT_EQ(NewLog(), c.log) << c.code << " " << c.body;
    }
}

}  // namespace
}  // namespace wz3::test
