// The corps group: the daily donation and its rollover, the shop's answer,
// the warehouse distribution, and the beast cage from the summon through
// attacks every 35 seconds to its end.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/corps/Corps.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"
#include "session/daily/DailyRoutine.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// A cost entry: `amount` is what was spent and `contents` the silver left. SilverCost(3000, 7000)
// leaves the wallet's copper at 7000.
std::string SilverCost(int64_t amount, int64_t left) {
    return Format(R"({"type":"CURRENCY","code":0,"amount":%lld,"contents":%lld})",
                  static_cast<long long>(amount), static_cast<long long>(left));
}

class CorpsTest : public ActivityTest {
  protected:
    // 13:00 server time. The queue is cleared so that requests made while setting up are not
    // counted.
    CorpsTest() {
        SetServerTime(*session, 13, 0, 0);
        session->Requests().Clear();
    }
    Corps& Group() { return *session->FindActivity<Corps>(); }
    Json::Value& Other() { return Set()["other"]; }
    Json::Value& Xsll() { return Set()["xsll"]; }

    // A state reply: the beast with `hp` of 1000000, summoned `agoMs` ago.
    std::string State(int hp, int ordinal = 0, int64_t agoMs = 60000) {
        // The boss starts agoMs before now, and the checks expect the cage to last 30 minutes from
        // that start: the default 60000 leaves 29 minutes. Ordinal 0 is named OPEN and any other
        // ordinal CLOSE.
        Json::Value reply(Json::objectValue);
        reply["code"] = 0;
        Json::Value& boss = reply["content"]["boss"];
        boss["currentHp"] = hp;
        boss["maximunHp"] = 1000000;
        boss["startTime"] = session->ServerTime().ServerNowMs() - double(agoMs);
        reply["content"]["state"]["name"] = ordinal == 0 ? "OPEN" : "CLOSE";
        reply["content"]["state"]["ordinal"] = ordinal;
        reply["content"]["starMap"]["1"] = 1;
        reply["content"]["starMap"]["2"] = 3;
        return JsonCompact(reply);
    }
    // Delay of the last pending request with this code relative to the stepped clock, or nullopt
    // if none is queued.
    std::optional<int64_t> DelayOf(const std::string& code) {
        const std::vector<SENDSTRCT> found = PendingOf(code);
        if (found.empty()) return std::nullopt;
        return found.back().dueTick - clock.TickMs();
    }
};

TEST_F(CorpsTest, TheDonationGivesWhatIsLeftOfTheDayInThousands) {
    // Each case sets the JX switch, the day's target JxCount, the amount already given in
    // JxCount_ed and the silver, then calls Donate once. From the rows: 8000 left with 5500 silver
    // sends 5000; 500 left still sends 1000; 900 silver sends nothing but rearms; a finished day
    // or JX off sends nothing and leaves the timer disarmed.
    struct Case {
        const char* name;
        bool on;
        int wanted, given, silver;
        std::optional<int> amount;  // none: nothing sent
        bool rearmed;
    } cases[] = {
        {"what is left", true, 10000, 2000, 5500, 5000, true},
        {"too little silver", true, 10000, 2000, 900, std::nullopt, true},
        {"less than a thousand left", true, 10000, 9500, 5000, 1000, true},
        {"done for the day", true, 10000, 10000, 50000, std::nullopt, false},
        {"switched off", false, 10000, 0, 50000, std::nullopt, false},
    };
    // Each case starts with an empty queue and a disarmed kCopperDonation, so the checks see only
    // this Donate call. Whenever the timer is rearmed, it is at 10000 ms.
    for (const Case& c : cases) {
        session->Requests().Clear();
        session->DisarmTimer(timer::kCopperDonation);
        Other()["JX"] = c.on;
        Other()["JxCount"] = c.wanted;
        Other()["JxCount_ed"] = c.given;
        Content()["wallet"]["copper"] = c.silver;
        Group().Donate();
        const std::vector<SENDSTRCT> sent = PendingOf("34_18");
        if (c.amount) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(sent[0].body,
                      Format(R"({"amount":%d,"type":{"name":"COPPER","ordinal":0}})", *c.amount))
                << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }
        EXPECT_EQ(TimerDelay(timer::kCopperDonation).has_value(), c.rearmed) << c.name;
        if (c.rearmed) {
            EXPECT_EQ(TimerDelay(timer::kCopperDonation), 10000) << c.name;
        }
    }
}

TEST_F(CorpsTest, TheDonationIsMadeOnceADayAndAgainAfterTheRollover) {
    Other()["JX"] = true;
    Other()["JxCount"] = 3000;
    Content()["wallet"]["copper"] = 10000;
    session->ArmTimer(timer::kCopperDonation, 0);
    // The answer sets JxCount_ed to the 3000 given, and sets the copper to the 7000 the cost entry
    // reports as left.
    ASSERT_TRUE(Answer("34_18", R"({"code":0,"content":{"costs":[)" + SilverCost(3000, 7000) +
                                    R"(],"rewards":[{"type":"CURRENCY","code":5,"amount":30}]}})"));
    const Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("【给军团捐献:", 0), 0u) << log[0];
    EXPECT_EQ(Other()["JxCount_ed"], 3000);
    EXPECT_EQ(Content()["wallet"]["copper"], 7000);
    // Sent() drains the list of sent requests, so the check after a minute of running sees only
    // new requests.
    Sent();
    Run(*session, 60000);
    EXPECT_TRUE(Sent().empty()) << "nothing more today";

    // The next day the count starts again and the job is armed anew.
    SetServerTime(*session, 6, 0, 0, 6);
    session->FindActivity<DailyRoutine>()->DayRollover(1500);
    EXPECT_EQ(Other()["JxCount_ed"], 0);
    // Despite the -3 answer, exactly one 34_18 is counted, carrying the full 3000.
    ASSERT_TRUE(Answer("34_18", R"({"code":-3})"));
    int donations = 0;
    for (const std::string& sent : Sent()) {
        if (sent.rfind("34_18 ", 0) != 0) continue;
        ++donations;
        // substr(6) drops the "34_18 " prefix, leaving the body.
        EXPECT_EQ(ParseJson(sent.substr(6))["amount"], 3000);
    }
    EXPECT_EQ(donations, 1);
}

TEST_F(CorpsTest, TheShopPurchaseIsMarkedForTheDay) {
    // The purchase log shows the cost, and buyCorp_pos_ok is set to true.
    Deliver("34_19", R"({"code":0,"content":{"rewards":[{"type":"CURRENCY","code":0,"amount":100}],)"
                     R"("costs":[{"type":"CURRENCY","code":0,"amount":50}]}})");
    const Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("【军团商店购买:", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" 花费:"), std::string::npos);
    EXPECT_EQ(Other()["buyCorp_pos_ok"], true);
}

TEST_F(CorpsTest, TheDistributionNamesWhatGoesToWhomAndReadsTheWarehouseAgain) {
    // With neither ilist nor clist filled in, Distribute sends nothing and returns false.
    EXPECT_FALSE(Group().Distribute()) << "nothing ticked";
    Xsll()["ilist"] = ParseJson(R"([{"articleId":"10008","quantity":2,"count":9}])");
    Xsll()["clist"] = ParseJson(R"([{"id":501,"name":"甲"},{"id":502,"name":"<乙>"}])");
    ASSERT_TRUE(Group().Distribute());
    const std::string text = "【分配:<小号角(2),>给<甲,<乙>,>】";
    ASSERT_EQ(PendingOf("34_17").size(), 1u);
    // The body keeps only articleId and quantity of each article, dropping count, and lists the
    // player ids. The log text keeps names such as <乙> exactly as given.
    EXPECT_EQ(ParseJson(PendingOf("34_17")[0].body),
              ParseJson(R"({"articles":[{"articleId":"10008","quantity":2}],"playerIds":[501,502]})"));
    ASSERT_TRUE(Answer("34_17", R"({"code":0})"));
    EXPECT_EQ(NewLog(), (Strings{"【军团分配成功】" + text}));
    // After a success, the warehouse is read again with 34_21, 50 ms later.
    EXPECT_EQ(DelayOf("34_21"), 50);

    Group().Distribute();
    ASSERT_TRUE(Answer("34_17", R"({"code":-4})"));
    // A failure is logged with its code and the same text.
    EXPECT_EQ(NewLog(), (Strings{"【军团分配失败（库存不足）(code:-4)】" + text}));
}

TEST_F(CorpsTest, TheBeastIsSummonedOnceADayFromTheHourSet) {
    Xsll()["auto"] = true;
    Xsll()["attime"] = 14;
    Xsll()["select"] = "梼杌";
    Xsll()["posStar"] = 1;
    // A CLOSE state is delivered first. At 13:00, before attime 14, nothing is sent and kCorpsBoss
    // is rearmed for 10000 ms.
    Deliver("34_30", State(0, 1));
    Group().SummonWhenDue();
    EXPECT_TRUE(PendingOf("34_34").empty()) << "before the hour";
    EXPECT_EQ(TimerDelay(timer::kCorpsBoss), 10000);

    SetServerTime(*session, 14, 0, 0);
    Group().SummonWhenDue();
    ASSERT_EQ(PendingOf("34_34").size(), 1u);
    EXPECT_EQ(PendingOf("34_34")[0].body, R"({"modelId":"boss1","star":3})");
    ASSERT_TRUE(Answer("34_34", R"({"code":0})"));
    EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【召唤凶兽成功!】"}));
    // A successful summon is logged, and the state is asked for again after 1000 ms.
    EXPECT_EQ(DelayOf("34_30"), 1000);

    session->Requests().Clear();
    Group().SummonWhenDue();
    EXPECT_TRUE(PendingOf("34_34").empty()) << "summoned today";
}

TEST_F(CorpsTest, TheCageIsAttackedEvery35SecondsUntilTheBeastIsGone) {
    Xsll()["check2"] = true;
    // With check2 set, the state request is sent by Run so that Deliver has a request to answer.
    session->SendRequest("34_30", "");
    Run(*session, 10);
    Deliver("34_30", State(400000));
    // 40% is 400000 of 1000000. 29 minutes are left because the boss started 60 s ago, and
    // kBeastCageEnd is armed for the same 29 minutes.
    EXPECT_EQ(Group().CageStatus(), "【凶兽牢笼】【剩下血值:400000/1000000(40%) 剩下时间:29分0秒】");
    EXPECT_EQ(DelayOf("34_31"), 3000);
    EXPECT_EQ(TimerDelay(timer::kBeastCageEnd), 29 * 60 * 1000);
    clock.Advance(1000);
    EXPECT_EQ(Group().CageStatus(), "【凶兽牢笼】【剩下血值:400000/1000000(40%) 剩下时间:28分59秒】")
        << "the time left counts down between the news";

    // Entering the cage logs the 35 s cooldown, and each attack answer queues the next 34_33 35000
    // ms later.
    ASSERT_TRUE(Answer("34_31", R"({"code":0,"content":{"boss":{"currentHp":400000,"maximunHp":1000000}}})"));
    EXPECT_EQ(NewLog(), (Strings{"【进入凶兽牢笼 冷却:35秒】"}));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(DelayOf("34_33"), 35000) << round;
        ASSERT_TRUE(Answer("34_33", R"({"code":0,"content":{"result":{"name":"梼杌"},"hurt":1200,)"
                                    R"("rewards":[{"type":"CURRENCY","code":0,"amount":10}]}})"));
        EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【攻击凶兽 梼杌 伤害:1200 冷却:35秒 得到:10银两】"}));
    }
    // Code -25 stops the attacks and asks for the state after 10000 ms; the CLOSE state that
    // follows ends the cage.
    ASSERT_TRUE(Answer("34_33", R"({"code":-25})"));
    EXPECT_EQ(DelayOf("34_30"), 10000);
    ASSERT_TRUE(Answer("34_30", State(0, 1)));
    Run(*session, 10);
    EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【结束！】"}));
    Sent();
    EXPECT_TRUE(Group().CageStatus().empty());
    EXPECT_FALSE(Group().CageRunning());
    Run(*session, 60000);
    EXPECT_TRUE(Sent().empty()) << "no more polling once the cage closed";
}

TEST_F(CorpsTest, AttacksThatKeepFailingStopAfterTenTries) {
    session->SendRequest("34_33", "");
    // Each -7 answer retries 34_33 after 5000 ms, ten times; the eleventh failure is logged with
    // its code and nothing more is queued.
    for (int tries = 0; tries < 10; ++tries) {
        ASSERT_TRUE(Answer("34_33", R"({"code":-7})")) << tries;
        EXPECT_EQ(DelayOf("34_33"), 5000) << tries;
    }
    ASSERT_TRUE(Answer("34_33", R"({"code":-7})"));
    EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【攻击出错(code:-7)】"}));
    EXPECT_TRUE(PendingOf("34_33").empty());
}

TEST_F(CorpsTest, TheCageEndDropsWhatIsQueued) {
    // Five requests are due in 5000 ms when the end timer fires at once. The four cage requests
    // are dropped and only 34_20 stays.
    for (const char* code : {"34_30", "34_31", "34_33", "34_34", "34_20"})
        session->SendRequest(code, "", {.delayMs = 5000});
    session->ArmTimer(timer::kBeastCageEnd, 0);
    Run(*session, 10);
    EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【结束！】"}));
    EXPECT_EQ(PendingCodes(), (Strings{"34_20"}));
}

TEST_F(CorpsTest, TheStateAskedAtLoginNeverStartsAttacking) {
    Xsll()["check2"] = true;
    // A state request tagged login fills in the cage status but queues neither the 34_31 nor
    // another state poll.
    session->SendRequest("34_30", "", {.tag = "login"});
    ASSERT_TRUE(Answer("34_30", State(500000)));
    EXPECT_FALSE(Group().CageStatus().empty());
    EXPECT_TRUE(PendingOf("34_31").empty());
    EXPECT_TRUE(PendingOf("34_30").empty());
}

TEST_F(CorpsTest, AnotherMembersBeastAsksForTheState) {
    // 34_-34 has a negative action. It logs that another player summoned a beast and asks for the
    // state.
    Deliver("34_-34", "{}");
    EXPECT_EQ(NewLog(), (Strings{"【凶兽牢笼】【有玩家召唤出凶兽】"}));
    EXPECT_EQ(PendingOf("34_30").size(), 1u);
}

}  // namespace
}  // namespace wz3::test
