// The beast duel on a stepped clock: the hour it waits for, the day's fight
// with the duel's formation, the result lines and the stage boxes claimed.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/gates/BeastDuel.h"
#include "protocol/CommandCode.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class BeastDuelTest : public ActivityTest {
  protected:
    // Offline, requests stay queued, so their delays can be read.
    BeastDuelTest() { session->SetOnline(false); }
    Json::Value& Other() { return Set()["other"]; }
    // "code delay body" for each queued module-96 request.
    Strings Queued() {
        Strings queued;
        for (const SENDSTRCT& r : Pending())
            if (r.module == 96)
                queued.push_back(FormatCode(r.module, r.action) + " " +
                                 std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
        return queued;
    }
};

TEST_F(BeastDuelTest, TheDaysDuelIsFoughtFromItsHourAndItsBoxesClaimed) {
    struct Case {
        bool on;
        int hour;
        bool sent;
    };
    // Off at hour 12, nothing is sent and the timer stays armed. On at hour 8, one hour before the
    // set hour 9, it still waits. On at 9, it sends 96_1 at once and is not re-armed.
    for (const Case& c : {Case{false, 12, false}, Case{true, 8, false}, Case{true, 9, true}}) {
        session->Requests().Clear();
        Other()["Jzss"] = c.on;
        Other()["Jzss_attime"] = 9;
        SetServerTime(*session, c.hour, 0);
        session->ArmTimer(timer::kBeastDuel, 0);
        Run(*session, 10);
        EXPECT_EQ(Queued(), c.sent ? Strings{"96_1 0 "} : Strings{}) << c.hour;
        EXPECT_EQ(TimerDelay(timer::kBeastDuel).has_value(), !c.sent) << c.hour;
    }

    session->Requests().Clear();
    // With fightTime 0 the fight 96_2 is queued 5000 ms later.
    Deliver("96_1", R"({"code":0,"content":{"fightTime":0}})");
    EXPECT_EQ(Queued(), Strings{"96_2 5000 {}"});

    session->Requests().Clear();
    NewLog();
    // A DEFENDER result logs the loss with its costs and asks 96_1 again after 2000 ms.
    Deliver("96_2", R"({"code":0,"content":{"battleResult":{"name":"DEFENDER"},"costs":[],)"
                    R"("heroRewardResults":[],"hpRewardResults":[]}})");
    const Strings log = NewLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with("【决战凶兽】【挑战失败 花费:[")) << log[0];
    EXPECT_EQ(Queued(), Strings{"96_1 2000 "});

    session->Requests().Clear();
    // With fightTime 1, each stage listed under the key stageRewads gets its own immediate 96_3,
    // here for stages 1 and 3.
    Deliver("96_1", R"({"code":0,"content":{"fightTime":1,"stageRewads":[1,3]}})");
    EXPECT_EQ(Queued(), (Strings{"96_3 0 1", "96_3 0 3"}));
    Deliver(
        "96_3",
        R"({"code":0,"content":{"rewardResults":[{"type":"CURRENCY","code":0,"amount":100}]}})");
    EXPECT_TRUE(NewLog()[0].starts_with("【决战凶兽】【领取宝箱:"));
}

}  // namespace
}  // namespace wz3::test
