// The palace contest on a stepped clock: the day's sign-up, the entry before
// and after 19:30, the cooldowns the server names (a later end taken with
// its margin, an earlier one ignored), the refusals retried only while the
// contest is what the account does, being attacked, and the end push.

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/palace/PalaceAndCityWar.h"
#include "protocol/CommandCode.h"
#include "protocol/Format.h"
#include "session/TimerJobTable.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Each test starts twenty seconds before 19:30 with the palace contest as the current activity.
// Entry replies therefore fall in the window before 19:30 unless a test moves the clock.
class PalaceContestTest : public ActivityTest {
  protected:
    PalaceContestTest() {
        SetServerTime(*session, 19, 29, 40);
        session->SetOnline(false);  // requests stay queued, to be read with their delays
        session->SetCurrentActivity(ActivityKind::PalaceContest);
    }
    // The contest state is reached through the PalaceAndCityWar activity found on the session, so
    // each call sees that activity's live state.
    PalaceContest& Palace() { return session->FindActivity<PalaceAndCityWar>()->Palace(); }
    // "code delay body" of every queued request, in queue order.
    Strings Queued() {
        Strings queued;
        // The delay shown is dueTick minus the clock's current tick, so a request due at once
        // reads 0. An empty body leaves a trailing space, as in "27_2 0 ".
        for (const SENDSTRCT& r : Pending())
            queued.push_back(FormatCode(r.module, r.action) + " " +
                             std::to_string(r.dueTick - clock.TickMs()) + " " + r.body);
        return queued;
    }
    void Clear() {
        session->Requests().Clear();
        NewLog();
    }
    // Server time in milliseconds. Cool() adds its offset to this, so a cooldown end is always
    // relative to the moment the reply is built.
    int64_t Now() { return int64_t(session->ServerTime().ServerNowMs()); }
    // A cooldown end `ms` from now as the game writes it.
    std::string Cool(int64_t ms) { return Format(R"({"time":%lld})", (long long)(Now() + ms)); }
    // Enters the contest with a zero cooldown for the given side, then empties the queue and the
    // log. The test that follows sees only its own traffic.
    void Entered(const char* side = "QUNXIONG") {
        Deliver("37_3", Format(R"({"code":0,"content":{"self":{"side":{"name":"%s"},)"
                               R"("cooltime":{"time":0}}}})",
                               side));
        Clear();
    }
};

// The floor entry request, 37_11 with ordinal 2. Format fills its delay with a long long, so
// callers pass values such as 21000LL.
constexpr const char* kFloor = R"(37_11 %lld {"name":"PALACE","ordinal":2})";

// The sign-up follows the 37_1 reply even while the account is Idle. "apply":true queues nothing
// and "apply":false queues 37_2. A bare "0" reply and code -3 are both logged, as success and as
// failure.
TEST_F(PalaceContestTest, SignUpIsSentOnlyWhenNotSignedAndItsAnswerIsLogged) {
    session->SetCurrentActivity(ActivityKind::Idle);
    Deliver("37_1", R"({"code":0,"content":{"apply":true}})");
    EXPECT_TRUE(Pending().empty());
    Deliver("37_1", R"({"code":0,"content":{"apply":false}})");
    EXPECT_EQ(PendingCodes(), Strings{"37_2"});
    Deliver("37_2", "0");
    Deliver("37_2", R"({"code":-3})");
    EXPECT_EQ(NewLog(), (Strings{"【皇城争霸报名成功！】", "【皇城争霸报名失败！】"}));
}

TEST_F(PalaceContestTest, EntryBeforeHalfPastWaitsForTheFullMinuteAndAfterItForTheCooldown) {
    // 19:29:40: 61 − 40 seconds, whatever cooldown the reply names.
    Deliver("37_3", Format(R"({"code":0,"content":{"self":{"side":{"name":"HANSHI"},)"
                           R"("cooltime":%s}}})",
                           Cool(90000)));
    EXPECT_EQ(Palace().Side(), "HANSHI");
    EXPECT_EQ(Palace().CooldownAt(), 0);
    EXPECT_EQ(NewLog(), Strings{"【进入皇城争霸,冷却:21秒】"});
    // Entry queues 27_2 at once and the floor request after the wait. It also arms the palace poll
    // for one second later.
    EXPECT_EQ(Queued(), (Strings{"27_2 0 ", Format(kFloor, 21000LL)}));
    EXPECT_EQ(TimerDelay(timer::kPalacePoll), 1000);

    Clear();
    // At 19:45 the named cooldown rules instead: a 3000 ms end gives a 4 s log and a floor request
    // at 4000 ms.
    SetServerTime(*session, 19, 45, 0);
    Deliver("37_3", Format(R"({"code":0,"content":{"self":{"side":{"name":"HANSHI"},)"
                           R"("cooltime":%s}}})",
                           Cool(3000)));
    EXPECT_EQ(NewLog(), Strings{"【进入皇城争霸,冷却:4秒】"});
    EXPECT_EQ(Queued(), (Strings{"27_2 0 ", Format(kFloor, 4000LL)}));

    // A refused entry moves the chain on to the corps city war.
    Clear();
    Deliver("37_3", R"({"code":-2})");
    EXPECT_EQ(NewLog(), Strings{"【进入皇城争霸出错(code:-2)】"});
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::CorpsCityWar);
}

// The first 37_11 names an end 3000 ms out. The stored end is Now()+3500 and 37_10 goes out at
// 4000. The second names 1000 ms, earlier than the stored end, so both the end and the queued
// 37_10 stay as they were.
TEST_F(PalaceContestTest, ALaterCooldownEndIsTakenWithItsMarginAndAnEarlierOneIsIgnored) {
    Entered();
    Deliver("37_11", Format(R"({"code":0,"content":{"self":{"cooltime":%s}}})", Cool(3000)));
    EXPECT_EQ(Palace().CooldownAt(), Now() + 3500);
    EXPECT_EQ(NewLog(), Strings{"【进入第二层,冷却:4秒】"});
    EXPECT_EQ(Queued(), Strings{"37_10 4000 "});
    Clear();
    Deliver("37_11", Format(R"({"code":0,"content":{"self":{"cooltime":%s}}})", Cool(1000)));
    EXPECT_EQ(Palace().CooldownAt(), Now() + 3500);
    EXPECT_EQ(Queued(), Strings{"37_10 4000 "});
}

TEST_F(PalaceContestTest, TheFloorsHolderDecidesBetweenDefenceAndAttack) {
    Entered("QUNXIONG");
    struct Case {
        const char* owner;
        int64_t cool;
        const char* queued;
    };
    // When the account's own side holds the floor, defence (37_13) is queued at 1000 ms even with
    // a cooldown already past. When the other side holds it, an attack (37_7) is queued 1500 ms
    // after the cooldown: 0 gives 1500 and 5000 gives 6500.
    for (const Case& c : {Case{"QUNXIONG", -5000, "37_13 1000 "}, Case{"HANSHI", 0, "37_7 1500 "},
                          Case{"HANSHI", 5000, "37_7 6500 "}}) {
        Clear();
        Deliver("37_10", Format(R"({"code":0,"content":{"owner":{"name":"%s"},"cooltime":%s}})",
                                c.owner, Cool(c.cool)));
        EXPECT_EQ(Queued(), Strings{c.queued}) << c.owner << " " << c.cool;
    }
}

TEST_F(PalaceContestTest, RefusalsAreRetriedOnlyWhileTheContestIsCurrent) {
    Entered();
    struct Case {
        const char* code;
        const char* body;
        Strings log;
        Strings queued;
    };
    // Each refusal has its own retry. 37_11 with -4 is logged and the floor is retried in 1 s.
    // 37_10 with -4 is silent and retried in 3 s. 37_7 with -11 retries the floor in 2 s, but -9
    // is only logged. A failed 37_13 asks for the holder in 3 s, and a "0" reply just logs the
    // defence.
    const Case cases[] = {
        {"37_11", R"({"code":-4})", {"【进入第二层出错(code:-4)】"}, {Format(kFloor, 1000LL)}},
        {"37_10", R"({"code":-4})", {}, {Format(kFloor, 3000LL)}},
        {"37_7", R"({"code":-11})", {"【攻击出错(code:-11)】"}, {Format(kFloor, 2000LL)}},
        {"37_7", R"({"code":-9})", {"【攻击出错(code:-9)】"}, {}},
        {"37_13", R"({"code":-9})", {"【设置防守失败】"}, {"37_10 3000 "}},
        {"37_13", "0", {"【设置防守】"}, {}},
    };
    for (const Case& c : cases) {
        Clear();
        Deliver(c.code, c.body);
        EXPECT_EQ(NewLog(), c.log) << c.code << " " << c.body;
        EXPECT_EQ(Queued(), c.queued) << c.code << " " << c.body;
    }
    // After the contest, a refusal is only logged.
    session->SetCurrentActivity(ActivityKind::Idle);
    // Once the account is Idle, code -11 on any of the four replies leaves the queue empty.
    for (const char* code : {"37_11", "37_10", "37_7", "37_13"}) {
        Clear();
        Deliver(code, R"({"code":-11})");
        EXPECT_TRUE(Pending().empty()) << code;
    }
}

TEST_F(PalaceContestTest, AttackResultsAndBeingAttackedLogTheirCooldownsAndGoOn) {
    Entered();
    Deliver("37_7", Format(R"({"code":0,"content":{"crystal":null,"result":{"name":"ATTACKER"},)"
                           R"("self":{"cooltime":%s,"score":12}}})",
                           Cool(2000)));
    // 2500 left + 1100.
    EXPECT_EQ(NewLog(), Strings{"【攻击水晶】【胜利,冷却:3秒】【战功:12】"});
    // A won attack asks who holds the floor (37_10). The lost one below goes back to the floor
    // entry instead. Both wait 1600 ms past the named end: 2000 gives 3600 and 9000 gives 10600.
    EXPECT_EQ(Queued(), Strings{"37_10 3600 "});
    Clear();
    Deliver("37_7", Format(R"({"code":0,"content":{"crystal":{"id":1},"result":{"name":"DEFENDER"},)"
                           R"("self":{"cooltime":%s,"score":14}}})",
                           Cool(9000)));
    EXPECT_EQ(NewLog(), Strings{"【攻击公水晶】【失败,冷却:10秒】【战功:14】"});
    EXPECT_EQ(Queued(), Strings{Format(kFloor, 10600LL)});

    // An attack still queued is dropped when the account is attacked.
    struct Case {
        bool dead;
        const char* log;
        std::string queued;
    };
    // Surviving the attack asks for the holder at 19500 ms, 500 ms past its 19000 ms end. Dying
    // re-enters the floor at 29500 ms. In both cases the 37_7 queued just before is gone.
    for (const Case& c : {Case{false, "【被\"张飞\"攻击,胜利,冷却:19秒】", "37_10 19500 "},
                          Case{true, "【被\"张飞\"攻击,失败,冷却:29秒】", Format(kFloor, 29500LL)}}) {
        Clear();
        session->SendRequest("37_7", "", {.delayMs = 500});
        const int64_t cool = c.dead ? 29000 : 19000;
        Deliver("37_-6", Format(R"({"attacker":"张飞","dead":%s,"self":{"cooltime":%s}})",
                                c.dead ? "true" : "false", Cool(cool)));
        EXPECT_EQ(NewLog(), Strings{c.log});
        EXPECT_EQ(Queued(), Strings{c.queued});
    }
}

// Entered arms the poll at one second. Running that second sends 37_16 and re-arms the poll at
// kPollMs. The 37_16 reply is kept in the session document under data.
TEST_F(PalaceContestTest, TheEndPushLeavesTheContestAndStopsThePoll) {
    Entered();
    EXPECT_EQ(TimerDelay(timer::kPalacePoll), 1000);
    Run(*session, 1000);
    EXPECT_EQ(PendingCodes(), Strings{"37_16"});
    EXPECT_EQ(TimerDelay(timer::kPalacePoll), PalaceContest::kPollMs);
    Deliver("37_16", R"({"code":0,"content":{"list":[{"name":"张飞","score":30}]}})");
    EXPECT_EQ(session->Document()["data"]["37_16"]["content"]["list"][0]["score"], 30);

    Clear();
    // A 37_-1 push with any other name keeps the contest going. Only BATTLE_OVER logs the end and
    // leaves the contest, and the 37_16 already queued stays.
    Deliver("37_-1", R"({"name":"OTHER"})");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
    Deliver("37_-1", R"({"name":"BATTLE_OVER"})");
    EXPECT_EQ(NewLog().front(), "【皇城争霸结束】");
    EXPECT_NE(session->CurrentActivity(), ActivityKind::PalaceContest);
    EXPECT_EQ(PendingOf("37_16").size(), 1u);
    // The next poll finds the contest over and is not armed again.
    Run(*session, PalaceContest::kPollMs);
    // Still one 37_16, so the poll that fired after the end sent nothing.
    EXPECT_EQ(PendingOf("37_16").size(), 1u);
    EXPECT_FALSE(TimerDelay(timer::kPalacePoll).has_value());
}

}  // namespace
}  // namespace wz3::test
