// The mystic realm on a real session with a stepped clock: the session is
// offline, so the requests stay queued where their bodies, tags and delays
// can be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/mystic/MysticRealm.h"
#include "protocol/CommandCode.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Offline, the session keeps its requests queued for reading. The mystic realm is switched on at
// level 3.
class MysticRealmTest : public ActivityTest {
  protected:
    MysticRealmTest() {
        session->SetOnline(false);
        Set()["other"]["Smzj"] = true;
        Set()["other"]["Smzj_lv"] = 3;
    }

    MysticRealm& Realm() { return *session->FindActivity<MysticRealm>(); }
    // Writes each module-95 request as "code body tag +delay", so "95_1   +0" has an empty body
    // and tag and is due now.
    Strings Queued95() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 95) continue;
            out.push_back(FormatCode(r.module, r.action) + " " + r.body + " " + r.tag + " +" +
                          std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // Builds a received message with an optional request tag and dispatches it inside
    // WithAccountDocument, as the session would.
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
};

// A level of -1 queues no entry and waits kOffAgainMs. An entry reply without key "3" logs that
// the level cannot be hung up in. With "3", "95_2" for level 3 follows after 100 ms.
TEST_F(MysticRealmTest, TheChosenLevelIsEnteredAndHungUpInSegmentBySegment) {
    session->WithAccountDocument([&](Json::Value&) { Realm().EnterJob(); });
    EXPECT_EQ(Queued95(), (Strings{"95_1   +0"}));
    Forget();
    Set()["other"]["Smzj_lv"] = -1;
    session->WithAccountDocument([&](Json::Value&) { Realm().EnterJob(); });
    EXPECT_EQ(Queued95(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kMysticRealm), MysticRealm::kOffAgainMs);

    Set()["other"]["Smzj_lv"] = 3;
    Reply("95_1", R"({"code":0,"content":{"enter":{"1":true,"2":true}}})");
    EXPECT_EQ(NewLog(), (Strings{"【神秘之境】【设置的级别无法挂机！】"}));
    Reply("95_1", R"({"code":0,"content":{"enter":{"3":true}}})");
    EXPECT_EQ(Queued95(), (Strings{"95_2 3  +100"}));

    Forget();
    // At segment 2 of 5, "95_4" goes out with body 5 and tag "2/5" after 1000 ms.
    Reply("95_2", R"({"code":0,"content":{"sgement":2,"max":5}})");
    EXPECT_EQ(Queued95(), (Strings{"95_4 5 2/5 +1000"}));
    Forget();
    // The tag comes back with the reply and appears in the log; "95_7" follows after 61000 ms.
    Reply("95_4", R"({"code":0,"content":{"rewards":[]}})", "2/5");
    EXPECT_EQ(NewLog(), (Strings{"【神秘之境自动挂机:2/5】"}));
    EXPECT_EQ(Queued95(), (Strings{"95_7   +61000"}));
    Forget();
    // Segment 5 of max 5 queues nothing more.
    Reply("95_7", R"({"code":0,"content":{"sgement":5,"max":5}})");
    EXPECT_EQ(Queued95(), Strings{});

    Reply("95_4", R"({"code":0,"content":{"rewards":[{"type":"CURRENCY","code":0,"amount":70}]}})",
          "3/5");
    EXPECT_EQ(NewLog(), (Strings{"【神秘之境自动挂机:3/5】【得到:70银两】"}));
    EXPECT_EQ(Queued95(), (Strings{"95_3 3  +3000"}));
}

// Each -2 reply is resent after kRetryMs with the tag of the previous try. The loop counts 21
// tries, the first plus 20 retries, before none follows.
TEST_F(MysticRealmTest, AChallengeIsRetriedTwentyTimesAndFoughtAgainWhenRevived) {
    std::string tag;
    int attempts = 1;
    for (;;) {
        Forget();
        Reply("95_3", R"({"code":-2})", tag);
        const std::vector<SENDSTRCT> again = PendingOf("95_3");
        if (again.empty()) break;
        EXPECT_EQ(again[0].dueTick - clock.TickMs(), MysticRealm::kRetryMs);
        tag = again[0].tag;
        ++attempts;
    }
    EXPECT_EQ(attempts, 21);

    Forget();
    // A DEFENDER result is a loss and queues nothing. A win with a revive time of 30 queues the
    // level-3 challenge after 10000 ms.
    Reply("95_3", R"({"code":0,"content":{"battleResult":{"name":"DEFENDER"},"reviveTime":0}})");
    EXPECT_EQ(NewLog(), (Strings{"【神秘之境 挑战失败】"}));
    EXPECT_EQ(Queued95(), Strings{});
    Reply("95_3", R"({"code":0,"content":{"battleResult":{"name":"ATTACKER"},"reviveTime":30,)"
                  R"("rewardResult":[{"type":"CURRENCY","code":0,"amount":90}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【神秘之境 挑战胜利 得到:90银两】"}));
    EXPECT_EQ(Queued95(), (Strings{"95_3 3  +10000"}));
}

}  // namespace
}  // namespace wz3::test
