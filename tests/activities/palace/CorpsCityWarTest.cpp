// The corps city war on a stepped clock: the entry and its end timer, the
// choice of the player to attack (lowest or highest level, first of equals),
// the wall when nobody is listed, a defender that does not attack, the
// attack results, a broken wall turning the sides and being attacked.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/palace/PalaceAndCityWar.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Map request templates; %lld takes the delay in milliseconds.
constexpr const char* kMap1 =
    R"(27_1 %lld {"mapId":"juntuanchengzhan1.mp","points":null,"saveFlag":true})";
constexpr const char* kMap2 =
    R"(27_1 %lld {"mapId":"juntuanchengzhan.mp","points":null,"saveFlag":true})";

// The server clock is set to 21:40, offline so requests stay readable, already in the city war,
// with the player's corps named 虎豹骑.
class CorpsCityWarTest : public ActivityTest {
  protected:
    CorpsCityWarTest() {
        SetServerTime(*session, 21, 40, 0);
        session->SetOnline(false);  // requests stay queued, to be read with their delays
        session->SetCurrentActivity(ActivityKind::CorpsCityWar);
        Content()["corps"]["name"] = "虎豹骑";
    }
    CorpsCityWar& War() { return session->FindActivity<PalaceAndCityWar>()->CityWar(); }
    Json::Value& Corpswar() { return Set()["corpswar"]; }
    // "code delay body" of every queued request, in queue order.
    Strings Queued() {
        // Each line reads "code delay body" in queue order.
        Strings queued;
        for (const SENDSTRCT& r : Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " +
                             std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
        return queued;
    }
    void Clear() {
        session->Requests().Clear();
        NewLog();
    }
    long long Now() { return (long long)session->ServerTime().ServerNowMs(); }
    // Delivers an entry for a war that started a second ago and ends in 30 minutes. It then drains
    // the queue and log so checks see only what follows.
    void Entered(const char* side) {
        Deliver("61_1", Format(R"({"code":0,"content":{"identity":{"name":"%s"},)"
                               R"("startTime":{"time":%lld},"endTime":{"time":%lld}}})",
                               side, Now() - 1000, Now() + 1800000));
        Clear();
    }
};

// The start is 5 s ahead and the cooldown 8 s ahead. The later, 8000, plus 1000 puts "61_3" at
// 9000 and is logged as 9 s. The end timer fires at 1200000 + 300.
TEST_F(CorpsCityWarTest, TheEntryArmsTheEndAndWaitsForTheLaterOfStartAndCooldown) {
    Deliver("61_1", Format(R"({"code":0,"content":{"identity":{"name":"ATTACKER"},)"
                           R"("startTime":{"time":%lld},"playerCool":{"time":%lld},)"
                           R"("endTime":{"time":%lld}}})",
                           Now() + 5000, Now() + 8000, Now() + 1200000));
    EXPECT_EQ(War().Side(), "ATTACKER");
    EXPECT_EQ(NewLog(), Strings{"【军团城战 攻击方】【进入军团城,冷却:9秒】"});
    EXPECT_EQ(Queued(), (Strings{"27_2 0 ", Format(kMap1, 1000LL), Format(kMap2, 2000LL),
                                 "61_3 9000 "}));
    EXPECT_EQ(TimerDelay(timer::kCityWarEnd), 1200300);
    // The end timer leaves the war.
    Run(*session, 1200300);
    EXPECT_NE(session->CurrentActivity(), ActivityKind::CorpsCityWar);

    Clear();
    session->SetCurrentActivity(ActivityKind::CorpsCityWar);
    Deliver("61_1", R"({"code":-5})");
    EXPECT_EQ(NewLog(), Strings{"【进入军团城战出错(code:-5)】"});
    // A failed entry logs its code and moves the session to BridalChamber.
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::BridalChamber);
}

// Without hlv the lowest level is chosen, first of equals: 乙 (id 12) over 丙 (13). With hlv it is
// the highest, 甲 (11) over 丁 (14). The 61_5 body is "false" for an attacker and "true" for a
// defender. An empty list sends an attacker to the wall and a defender back to "61_3". A defender
// with no_attack queues nothing.
TEST_F(CorpsCityWarTest, TheListedPlayerOrTheWallIsAttackedAndADefenderMayHoldBack) {
    const char* kPlayers =
        R"({"code":0,"content":[{"id":11,"name":"甲","level":80},{"id":12,"name":"乙","level":45},)"
        R"({"id":13,"name":"丙","level":45},{"id":14,"name":"丁","level":80}]})";
    struct Case {
        const char* side;
        bool hlv;
        bool noAttack;
        const char* players;
        Strings queued;  // after "61_3" is answered 0 and then the list
        const char* target;
    };
    const Case cases[] = {
        {"ATTACKER", false, false, kPlayers, {"61_5 0 false", "61_6 0 12"}, "乙"},
        {"ATTACKER", true, false, kPlayers, {"61_5 0 false", "61_6 0 11"}, "甲"},
        {"DEFENDER", false, false, kPlayers, {"61_5 0 true", "61_6 0 12"}, "乙"},
        {"ATTACKER", false, false, R"({"code":0,"content":[]})", {"61_5 0 false", "61_7 0 "},
         "城墙"},
        // The cooldown ended a second ago: half a second and a second more.
        {"DEFENDER", false, false, R"({"code":0,"content":[]})", {"61_5 0 true", "61_3 1500 "},
         ""},
        {"DEFENDER", false, true, kPlayers, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.hlv ? " hlv" : "") + (c.noAttack ? " no_attack" : ""));
        Corpswar()["hlv"] = c.hlv;
        Corpswar()["no_attack"] = c.noAttack;
        Entered(c.side);
        Deliver("61_3", "0");
        // The list is answered only when something was queued.
        if (!Pending().empty()) Deliver("61_5", c.players);
        EXPECT_EQ(Queued(), c.queued);
        if (c.target[0] != '\0') {
            EXPECT_EQ(War().Target(), c.target);
        }
    }
    // Not yet: asked again once the cooldown is over, a second at least.
    Clear();
    // A -3 reply asks again after 1000 ms.
    Deliver("61_3", R"({"code":-3})");
    EXPECT_EQ(Queued(), Strings{"61_3 1000 "});
}

// A win with a 10 s cooldown asks again at 10000 + 1500 ms. A loss at the wall queues the maps and
// "61_4" before asking again at 20000 + 500 ms.
TEST_F(CorpsCityWarTest, AttackResultsLogTheirCooldownAndALossGoesBackOntoTheMap) {
    Entered("ATTACKER");
    Deliver("61_3", "0");
    Deliver("61_5", R"({"code":0,"content":[{"id":21,"name":"许褚","level":60}]})");
    Clear();
    Deliver("61_6", Format(R"({"code":0,"content":{"win":true,"cooltime":{"time":%lld}}})",
                           Now() + 10000));
    EXPECT_EQ(NewLog(), Strings{"【军团城战 攻击方】【攻击:许褚 胜利,冷却:10秒】"});
    EXPECT_EQ(Queued(), Strings{"61_3 11500 "});

    Clear();
    Deliver("61_3", "0");
    Deliver("61_5", R"({"code":0,"content":[]})");
    Clear();
    Deliver("61_7", Format(R"({"code":0,"content":{"win":false,"cooltime":{"time":%lld}}})",
                           Now() + 20000));
    EXPECT_EQ(NewLog(), Strings{"【军团城战 攻击方】【攻击:城墙 失败,冷却:20秒】"});
    EXPECT_EQ(Queued(),
              (Strings{Format(kMap1, 0LL), Format(kMap2, 1000LL), "61_4 0 ", "61_3 20500 "}));

    Clear();
    // Here the wait is 20 s of cooldown plus 1 s.
    Deliver("61_7", R"({"code":-9})");
    EXPECT_EQ(NewLog(), Strings{"【军团城战  攻击方】【攻击城墙出错(code:-9)】"});
    // Asked again after the cooldown and a second more.
    EXPECT_EQ(Queued(), Strings{"61_3 21000 "});
    Clear();
    // Out of the war, failed "61_6" and "61_5" replies queue and log nothing.
    session->SetCurrentActivity(ActivityKind::Idle);
    Deliver("61_6", R"({"code":-9})");
    Deliver("61_5", R"({"code":-9})");
    EXPECT_TRUE(Pending().empty());
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(CorpsCityWarTest, PushesTurnTheSidesReportAttacksStoreRanksAndEndTheWar) {
    Entered("ATTACKER");
    // The defenders' wall fell: whoever owns the city now defends it.
    Deliver("61_-7", Format(R"({"name":"虎豹骑","fieldCool":{"time":%lld}})", Now() + 30000));
    // The corps named in the push, 虎豹骑, now owns the city, so the side turns to DEFENDER. "61_3"
    // follows at 30000 + 1000 ms.
    EXPECT_EQ(War().Side(), "DEFENDER");
    EXPECT_EQ(NewLog(), Strings{"【军团城战 防守方】【城墙被攻破, 冷却:30秒】"});
    EXPECT_EQ(Queued(), (Strings{Format(kMap1, 0LL), Format(kMap2, 1000LL), "61_3 31000 "}));

    struct Case {
        bool win;
        const char* log;
        Strings queued;
    };
    // Each attack report queues "61_9" with report id 77 and asks again at 14000 + 1000 ms. A loss
    // also queues the maps and "61_4" after 50 ms.
    for (const Case& c :
         {Case{true, "【军团城战 防守方】【被玩家:典韦 攻击，胜利，冷却:15秒】",
               {"61_9 0 77", "61_3 15000 "}},
          Case{false, "【军团城战 防守方】【被玩家:典韦 攻击，失败，冷却:15秒】",
               {Format(kMap1, 0LL), Format(kMap2, 1000LL), "61_4 50 ", "61_9 0 77",
                "61_3 15000 "}}}) {
        Clear();
        Deliver("61_-8", Format(R"({"attacker":"典韦","win":%s,"coolTime":{"time":%lld},)"
                                R"("content":{"reportId":77}})",
                                c.win ? "true" : "false", Now() + 14000));
        EXPECT_EQ(NewLog(), Strings{c.log});
        EXPECT_EQ(Queued(), c.queued);
    }

    // After the second push, 张辽 is still stored even though that push's memberRanks was empty,
    // while its corpsRanks are stored.
    Deliver("61_-4", R"({"memberRanks":[{"name":"张辽","score":9}],"corpsRanks":[]})");
    Deliver("61_-4", R"({"memberRanks":[],"corpsRanks":[{"name":"青州兵","score":40}]})");
    const Json::Value& ranks = session->Document()["data"]["61_-4"];
    EXPECT_EQ(ranks["memberRanks"][0]["name"], "张辽");
    EXPECT_EQ(ranks["corpsRanks"][0]["score"], 40);
    Deliver("61_-5", R"({"hp":300,"hpMax":1000})");
    EXPECT_EQ(session->Document()["data"]["61_-5"]["hp"], 300);

    Clear();
    // The end push logs first, and within 10 ms the session leaves the war.
    Deliver("61_-3", "{}");
    EXPECT_EQ(NewLog().front(), "【军团城战结束】");
    Run(*session, 10);
    EXPECT_NE(session->CurrentActivity(), ActivityKind::CorpsCityWar);
}

}  // namespace
}  // namespace wz3::test
