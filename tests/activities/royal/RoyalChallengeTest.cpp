// The royal challenge on a real session with a stepped clock: the session is
// offline, so the requests stay queued where their tags and delays can be
// read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/royal/RoyalChallenge.h"
#include "protocol/CommandCode.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Fixture: an offline session with the royal challenge switched on, a day's count of 10 and none
// done yet.
class RoyalChallengeTest : public ActivityTest {
  protected:
    RoyalChallengeTest() {
        session->SetOnline(false);
        Set()["other"]["Wqzb"] = true;
        Set()["other"]["Wqzb_count"] = 10;
        Set()["other"]["Wqzb_count_ed"] = 0;
    }

    RoyalChallenge& Royal() { return *session->FindActivity<RoyalChallenge>(); }
    // Lists only module-70 requests as "code tag +delay". The tag is shown instead of the body
    // because retries differ only by their tag.
    Strings Queued70() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 70) continue;
            out.push_back(FormatCode(r.module, r.action) + " " + r.tag + " +" +
                          std::to_string(r.dueTick - clock.TickMs()));
        }
        return out;
    }
    // The default tag "0" is the tag of a first challenge, as Queued70 shows for a fresh 70_2.
    void Reply(const std::string& code, const std::string& body, const std::string& tag = "0") {
        const CommandCode parsed = ParseCode(code);
        RECVSTRCT message;
        message.module = parsed.module;
        message.action = parsed.action;
        message.body = body;
        message.requestTag = tag;
        session->WithAccountDocument([&](Json::Value&) { session->DispatchReceived(message); });
    }
    void Job() {
        session->WithAccountDocument([&](Json::Value&) { Royal().ChallengeJob(); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
};

TEST_F(RoyalChallengeTest, TheJobChallengesOnlyWithinItsHoursAndBelowTheDaysCount) {
    struct Case {
        bool on;
        int done;
        int hour, minute;
        bool sent;
        int64_t againMs;  // the job's re-arm when nothing was sent
    };
    // A challenge is sent only when switched on, done below the count, and between 12:00 and 23:29
    // inclusive (11:59 and 23:35 send nothing). Outside the hours the job re-arms in 5000 ms; with
    // the count reached or switched off it re-arms in 30000 ms.
    const Case cases[] = {
        {true, 0, 12, 0, true, 0},     {true, 9, 23, 29, true, 0},
        {true, 0, 11, 59, false, 5000}, {true, 0, 23, 35, false, 5000},
        {true, 10, 15, 0, false, 30000}, {false, 0, 15, 0, false, 30000},
    };
    for (const Case& c : cases) {
        Forget();
        // Disarmed first so that TimerDelay reads only this case's re-arm.
        session->DisarmTimer(timer::kRoyalChallenge);
        Set()["other"]["Wqzb"] = c.on;
        Set()["other"]["Wqzb_count_ed"] = c.done;
        SetServerTime(*session, c.hour, c.minute);
        Job();
        const std::string at = std::to_string(c.hour) + ":" + std::to_string(c.minute);
        EXPECT_EQ(Queued70(), c.sent ? Strings{"70_2 0 +0"} : Strings{}) << at;
        if (!c.sent) EXPECT_EQ(TimerDelay(timer::kRoyalChallenge), c.againMs) << at;
    }
}

TEST_F(RoyalChallengeTest, EachResultCountsAndTheNextComesAfterTheCooldownUntilTheCount) {
    Set()["other"]["Wqzb_count"] = 2;
    // A loss still counts (1/2) and queues the next challenge after the 30000 ms cooldown.
    Reply("70_2", R"({"code":0,"content":{"result":{"name":"DEFENDER"}}})");
    EXPECT_EQ(NewLog(), (Strings{"【挑战王权霸者失败 1/2 冷却:30秒】"}));
    EXPECT_EQ(Queued70(), (Strings{"70_2 0 +30000"}));
    Forget();
    Reply("70_2", R"({"code":0,"content":{"result":{"name":"ATTACKER"},)"
                  R"("rewards":[{"type":"CURRENCY","code":0,"amount":1000}]}})");
    // The win reaches the count of 2, so no challenge follows and the day's done count is stored
    // as 2.
    EXPECT_EQ(NewLog(), (Strings{"【挑战王权霸者胜利 2/2 得到:1000银两 冷却:30秒】"}));
    EXPECT_EQ(Queued70(), Strings{});
    EXPECT_EQ(Set()["other"]["Wqzb_count_ed"], 2);
}

TEST_F(RoyalChallengeTest, ARefusedChallengeIsTriedTenTimesAtMost) {
    std::string tag = "0";
    int attempts = 1;
    // A refusal (-3) re-queues the challenge with a tag one "0" longer. The loop follows each
    // retry's tag until none is queued.
    for (;;) {
        Forget();
        Reply("70_2", R"({"code":-3})", tag);
        const std::vector<SENDSTRCT> again = PendingOf("70_2");
        if (again.empty()) break;
        tag = again[0].tag;
        ++attempts;
    }
    // The first reply plus nine re-queues make 10, the last tag being ten zeros. Refusals never
    // raise the done count.
    EXPECT_EQ(attempts, 10);
    EXPECT_EQ(tag, "0000000000");
    EXPECT_EQ(Set()["other"]["Wqzb_count_ed"], 0);
}

TEST_F(RoyalChallengeTest, WorshipAndTributeAreLogged) {
    const std::string gains = R"({"code":0,"content":{"rewards":[{"type":"CURRENCY","code":0,"amount":50}]}})";
    // The empty tag shows worship and tribute are logged from the reply alone.
    Reply("70_5", gains, "");
    Reply("70_6", gains, "");
    EXPECT_EQ(NewLog(), (Strings{"【王权争霸朝拜得到:50银两】", "【领取王权争霸贡品得到:50银两】"}));
}

}  // namespace
}  // namespace wz3::test
