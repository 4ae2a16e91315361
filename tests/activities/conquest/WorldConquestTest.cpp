// World conquest on a real session with a stepped clock: the session is
// offline, so the requests stay queued where their bodies and delays can be
// read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/ActivityFixture.h"
#include "activities/conquest/WorldConquest.h"
#include "gamedata/GameConfig.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class WorldConquestTest : public ActivityTest {
  protected:
    // Offline, at 14:00 server time and idle. Point 101 and its name from BushidoPointName are the
    // default target.
    WorldConquestTest() {
        session->SetOnline(false);
        SetServerTime(*session, 14, 0);
        session->SetCurrentActivity(ActivityKind::Idle);
        point = "101";
        pointName = process.Config().BushidoPointName(point);
    }

    WorldConquest& Conquest() { return *session->FindActivity<WorldConquest>(); }

    // Same rendering as the other activity tests but without tags: code, body and delay from the
    // stepped clock, for example 90_2 "101" +500.
    Strings Queued90() const {
        Strings out;
        for (const SENDSTRCT& r : Pending()) {
            if (r.module != 90) continue;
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
    // Calls into the activity run inside WithAccountDocument, as dispatched replies do.
    void Locked(const std::function<void()>& run) {
        session->WithAccountDocument([&](Json::Value&) { run(); });
    }
    void Forget() {
        session->Requests().Clear();
        NewLog();
    }
    double NowMs() const { return session->ServerTime().ServerNowMs(); }
    // coolTime.time is an absolute server time in ms. NowMs() + 30000 comes out as a 30 s cooldown
    // in the log and a 30000 ms timer.
    std::string Result(bool won, double coolMs) {
        return Format(R"({"code":0,"content":{"result":{"name":"%s"},"coolTime":{"time":%.0f},)"
                      R"("rewards":[{"type":"CURRENCY","code":0,"amount":600}]}})",
                      won ? "ATTACKER" : "DEFENDER", coolMs);
    }

    std::string point;
    std::string pointName;
};

TEST_F(WorldConquestTest, LossesWaitForTheCooldownAndTheFirstWinEndsTheRun) {
    ASSERT_FALSE(pointName.empty());
    // Start only arms the timer at kFirstChallengeMs; the challenge itself is sent by
    // ChallengeJob.
    Locked([&] { Conquest().Start(point, 3); });
    EXPECT_EQ(TimerDelay(timer::kWorldConquest), WorldConquest::kFirstChallengeMs);
    // A challenge counts as soon as it is sent: the count of 3 is already 2 before any answer
    // arrives.
    Locked([&] { Conquest().ChallengeJob(); });
    EXPECT_EQ(Queued90(), (Strings{"90_2 \"101\" +500"}));
    EXPECT_EQ(Conquest().Remaining(), 2);

    Forget();
    // A loss logs the cooldown and the count left, and arms the timer for the length of the
    // cooldown.
    Reply("90_2", Result(false, NowMs() + 30000));
    EXPECT_EQ(NewLog(), (Strings{"【征战天下】【挑战:" + pointName + " 失败 冷却:30秒 剩下2次】"}));
    EXPECT_EQ(TimerDelay(timer::kWorldConquest), 30000);

    // Fired early (the page started it again meanwhile), the job waits on.
    clock.Advance(10000);
    // Only 10000 of the 30000 ms have passed, so nothing is sent. The timer waits for the 20000 ms
    // left plus kAfterCooldownMs.
    Locked([&] { Conquest().ChallengeJob(); });
    EXPECT_EQ(Queued90(), Strings{});
    EXPECT_EQ(TimerDelay(timer::kWorldConquest), 20000 + WorldConquest::kAfterCooldownMs);
    // While the account is in an event it waits too.
    clock.Advance(21000);
    session->SetCurrentActivity(ActivityKind::DemonInvasion);
    Locked([&] { Conquest().ChallengeJob(); });
    EXPECT_EQ(TimerDelay(timer::kWorldConquest), WorldConquest::kBusyAgainMs);
    session->SetCurrentActivity(ActivityKind::Idle);
    Locked([&] { Conquest().ChallengeJob(); });
    EXPECT_EQ(Queued90(), (Strings{"90_2 \"101\" +500"}));

    Forget();
    // A win sets Remaining to 0 although one challenge was still left, so the next job sends
    // nothing.
    Reply("90_2", Result(true, NowMs() + 30000));
    EXPECT_EQ(NewLog(),
              (Strings{"【征战天下】【挑战:" + pointName + " 胜利 得到:600银两 冷却:30秒】"}));
    EXPECT_EQ(Conquest().Remaining(), 0);
    Locked([&] { Conquest().ChallengeJob(); });
    EXPECT_EQ(Queued90(), Strings{});

    // A new run within the cooldown is refused.
    Locked([&] { Conquest().Start(point, 2); });
    EXPECT_EQ(NewLog(), (Strings{"【征战天下冷却中。。。】"}));
    EXPECT_EQ(Conquest().Remaining(), 0);
}

TEST_F(WorldConquestTest, StartingInAnEventOrAfterAnErrorChallengesNothing) {
    session->SetCurrentActivity(ActivityKind::DemonInvasion);
    // Disarmed first, so the check below sees only what Start arms.
    session->DisarmTimer(timer::kWorldConquest);
    // Starting during an event logs that activity's display name, arms nothing and sets no count.
    Locked([&] { Conquest().Start(point, 3); });
    EXPECT_EQ(NewLog(), (Strings{std::string("【当前执行:") +
                                 ActivityDisplayName(ActivityKind::DemonInvasion) +
                                 " 请空闲中再开始挑战征战天下】"}));
    EXPECT_FALSE(TimerDelay(timer::kWorldConquest));
    EXPECT_EQ(Conquest().Remaining(), 0);

    session->SetCurrentActivity(ActivityKind::Idle);
    Locked([&] { Conquest().Start(point, 3); });
    // Started again while running: the new count, after 4 s.
    Locked([&] { Conquest().Start("102", 5); });
    EXPECT_EQ(Conquest().Remaining(), 5);
    // The target changes to 102 as well as the count.
    EXPECT_EQ(Conquest().Target(), "102");
    EXPECT_EQ(TimerDelay(timer::kWorldConquest), WorldConquest::kBusyAgainMs);
    Locked([&] { Conquest().ChallengeJob(); });
    // An error answer logs a generic error and ends the run by setting Remaining to 0.
    Reply("90_2", R"({"code":-1})");
    EXPECT_EQ(NewLog(), (Strings{"【征战天下】【挑战出错！】"}));
    EXPECT_EQ(Conquest().Remaining(), 0);

    Locked([&] { Conquest().Start(point, 3); });
    // Stop logs and zeroes the count of a run that has not yet sent anything.
    Locked([&] { Conquest().Stop(); });
    EXPECT_EQ(NewLog(), (Strings{"【停止征战天下挑战】"}));
    EXPECT_EQ(Conquest().Remaining(), 0);
}

TEST_F(WorldConquestTest, TheDaysFreeSearchIsMadeOnce) {
    // A 90_1 answer with searchTimes 1 sends nothing. With 0, the free search 90_3 is queued at
    // once and its reward is logged.
    Reply("90_1", R"({"code":0,"content":{"searchTimes":1}})");
    EXPECT_EQ(Queued90(), Strings{});
    Reply("90_1", R"({"code":0,"content":{"searchTimes":0}})");
    EXPECT_EQ(Queued90(), (Strings{"90_3 +0"}));
    Forget();
    Reply("90_3", R"({"code":0,"content":{"rewardResults":[{"type":"CURRENCY","code":0,"amount":5}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【自动免费搜索战魂】【得到:5银两】"}));
}

}  // namespace
}  // namespace wz3::test
