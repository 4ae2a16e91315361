/*
 * Tests the busy-state chain. A watcher timer looks every 100 ms and calls the window check
 * registered for the current position. Leaving an activity drops queued requests of its own module
 * and queues 22_8, 32_3 and 27_1, with 35_8 first when leaving SingleLane. ClosedEvents is
 * installed by the fixture as every position's window check and records when each check ran. Other
 * tests cover leave steps, a failing check's log line, the chain restart, display names and two
 * bookkeeping timers. Time moves only through the fixture's clock, Run and PumpPass.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SessionFixture.h"
#include "protocol/Json.h"
#include "session/ActivityKind.h"
#include "session/TimerJobTable.h"
#include "session/daily/EveningCalendar.h"

namespace wz3::test {
namespace {

// Window checks that find their events closed, recording when each looked,
// and the formation step recording when the default formation came back.
class ClosedEvents final : public Activity {
  public:
    // The host and clock are held by reference, so both must outlive this activity; the fixture
    // passes the session that owns it.
    ClosedEvents(ActivityHost& host, const Clock& clock) : host_(host), clock_(clock) {}
    // Registers a check for each of the kChainPositions positions, one idle step and a
    // kWorldBossEnd job. ok is combined with &= so every registration is attempted and any refusal
    // makes the result false. Each check records its position and tick. It enters its own activity
    // when the position equals enterAt, and otherwise moves the current activity to the next one.
    bool Register(const SessionTables& tables) override {
        bool ok = true;
        for (int32_t position = 0; position < kChainPositions; ++position) {
            const auto kind = ActivityKind(position);
            ok &= tables.WindowCheck(
                kind,
                [this, position, kind] {
                    looked.emplace_back(position, clock_.TickMs());
                    if (position == enterAt) {
                        host_.SetCurrentActivity(kind);
                    } else {
                        host_.SetCurrentActivity(Next(host_.CurrentActivity()));
                    }
                },
                nullptr);
        }
        ok &= tables.IdleStep([this] { restoredAt.push_back(clock_.TickMs()); });
        // The world boss end job leaves only when the world boss is still the current activity.
        ok &= tables.Job(timer::kWorldBossEnd, [this](const std::string&) {
            if (host_.CurrentActivity() == ActivityKind::WorldBoss) host_.LeaveActivity();
        });
        return ok;
    }

    // -2 matches none of the positions the loop registers, so by default every check moves the
    // chain on.
    int32_t enterAt = -2;
    std::vector<std::pair<int32_t, int64_t>> looked;
    // Clock ticks at which the idle step ran, which is when the default formation came back.
    std::vector<int64_t> restoredAt;

  private:
    ActivityHost& host_;
    const Clock& clock_;
};

class ActivityChainTest : public SessionTest {
  protected:
    // The session owns the ClosedEvents through AddActivity; events stays a valid raw pointer as
    // long as session does. Player field 9 becomes the mapId in the 27_1 body.
    ActivityChainTest() {
        session = MakeSession();
        auto owned = std::make_unique<ClosedEvents>(*session, clock);
        events = owned.get();
        EXPECT_TRUE(session->AddActivity(std::move(owned)));
        session->PlayerField(9) = "1001";
    }

    // Module_action codes of the queued requests, in queue order.
    std::vector<std::string> PendingCodes() {
        std::vector<std::string> codes;
        for (const SENDSTRCT& r : session->Requests().Pending()) {
            codes.push_back(FormatCode(r.module, r.action));
        }
        return codes;
    }

    std::unique_ptr<CMainWz3> session;
    ClosedEvents* events = nullptr;
};

// Timeline: the watcher first looks at 21:10:01, position 0 enters the world boss and holds. Run
// adds 1199 s, reaching 21:30:00, when the end job leaves. 32_6 shares the world boss's module, so
// it is dropped, while 19_1 stays. Over the next 2 s, positions 1 to 9 are looked at 100 ms apart,
// all closed, and the idle step follows 100 ms after the last look.
TEST_F(ActivityChainTest, AWorldBossEndingWithEveryWindowClosedWalksTheChainToIdle) {
    events->enterAt = 0;  // the world boss is open when the automation starts
    SetServerTime(*session, 21, 10, 0);
    session->ArmTimer(timer::kChainWatcher, 1000);
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    Run(*session, 1000);
    ASSERT_EQ(events->looked.size(), 1u);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_EQ(session->Chain().LastSeen(), ActivityKind::WorldBoss);

    session->SendRequest("32_6", "", {.delayMs = 60000});  // a world boss follow-up still queued
    session->SendRequest("19_1", "", {.delayMs = 60000});
    session->ArmTimerAt(timer::kWorldBossEnd, "21:30", "", 1800);
    // 20 minutes minus the 1000 ms already run.
    Run(*session, 20 * 60 * 1000 - 1000);  // to 21:30:00
    const int64_t endedAt = clock.TickMs();
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"19_1", "22_8", "32_3", "27_1"}))
        << "the world boss's queued requests are dropped";
    // The fourth request, 27_1, carries player field 9 as mapId.
    EXPECT_EQ(session->Requests().Pending()[3].body,
              R"({"mapId":"1001","points":null,"saveFlag":true})");

    Run(*session, 2000);
    ASSERT_EQ(events->looked.size(), 10u);
    for (int32_t position = 1; position <= 9; ++position) {
        EXPECT_EQ(events->looked[size_t(position)].first, position);
        // One position per look of the watcher, every 100 ms.
        EXPECT_EQ(events->looked[size_t(position)].second - events->looked[1].second,
                  (position - 1) * 100);
    }
    // Leaving moved the chain to position 1, which the watcher saw at its next look.
    EXPECT_GE(events->looked[1].second, endedAt);
    // The first look after leaving falls within one 100 ms watcher step of the end.
    EXPECT_LE(events->looked[1].second - endedAt, 100);
    ASSERT_EQ(events->restoredAt.size(), 1u);
    EXPECT_EQ(events->restoredAt[0] - events->looked[9].second, 100);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_EQ(session->Chain().LastSeen(), ActivityKind::Idle);
    EXPECT_EQ(session->StatusText(7), "状态:未登录 执行:空闲");
}

// Starting at CorpsCityWar, the watcher looks at positions 2, 3 and 4. Position 4 enters
// BrideRaid, and the unchanged state then parks the watcher, so no further looks or idle step
// happen within the second.
TEST_F(ActivityChainTest, AnEnteredActivityHoldsTheChain) {
    events->enterAt = 4;
    session->ArmTimer(timer::kChainWatcher, 0);
    session->SetCurrentActivity(ActivityKind::CorpsCityWar);
    Run(*session, 1000);
    ASSERT_EQ(events->looked.size(), 3u);
    EXPECT_EQ(events->looked.back().first, 4);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::BrideRaid);
    EXPECT_TRUE(events->restoredAt.empty());
}

// Once the watcher parks, a pass with nothing else armed reports kNoPass. After 1234 ms asleep and
// a state change, the next look is rounded up to the watcher's grid: grid + 1300, not grid + 1334.
// That look runs position 3, moves the chain and wakes the watcher for grid + 1400.
TEST_F(ActivityChainTest, TheWatcherCostsNoPassWhileTheBusyStateStaysAndKeepsItsGrid) {
    session->ArmTimer(timer::kChainWatcher, 1000);
    clock.Advance(1000);
    session->PumpPass();  // the watcher's first look, nothing changed
    const int64_t grid = clock.TickMs();
    EXPECT_EQ(session->Timers().Find(timer::kChainWatcher)->dueTick, grid + 100);
    EXPECT_EQ(session->PumpPass(), PumpScheduler::kNoPass)
        << "nothing but the parked watcher is armed";

    clock.Advance(1234);  // the pump slept through twelve looks
    session->SetCurrentActivity(ActivityKind::BridalChamber);
    EXPECT_EQ(session->PumpPass(), grid + 1300) << "the next look on the 100 ms grid";
    EXPECT_TRUE(events->looked.empty());
    clock.Advance(grid + 1300 - clock.TickMs());
    session->PumpPass();
    ASSERT_EQ(events->looked.size(), 1u);
    EXPECT_EQ(events->looked[0], std::make_pair(3, grid + 1300));
    EXPECT_EQ(session->PumpPass(), grid + 1400) << "the chain moved: the watcher wakes again";
}

// Leaving SingleLane drops 35_3 of its own module, keeps 22_5, queues 35_8 before the usual three
// requests, and moves on to Dungeon. Leaving Dungeon then drops both 22_5 and the earlier 22_8.
TEST_F(ActivityChainTest, LeavingTheSingleLaneAlsoEndsItsDefence) {
    session->SendRequest("35_3", "", {.delayMs = 5000});
    session->SendRequest("22_5", "", {.delayMs = 5000});
    session->SetCurrentActivity(ActivityKind::SingleLane);
    session->LeaveActivity();
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_5", "35_8", "22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);

    session->SetCurrentActivity(ActivityKind::Dungeon);
    session->LeaveActivity();
    EXPECT_EQ(PendingCodes(),
              (std::vector<std::string>{"35_8", "32_3", "27_1", "22_8", "32_3", "27_1"}))
        << "leaving a dungeon drops its own module's requests too";
}

// Leaving drops the follow-ups of the activity's own game module and no
// other: the brawl's own requests go, while the troop drill's restart that
// its entry queued survives it.
TEST_F(ActivityChainTest, LeavingDropsTheQueuedRequestsOfTheActivitysOwnModule) {
    struct Case {
        ActivityKind kind;
        const char* own;
    };
    for (const Case& c :
         {Case{ActivityKind::WorldBoss, "32_2"}, Case{ActivityKind::PalaceContest, "37_16"},
          Case{ActivityKind::CorpsCityWar, "61_2"}, Case{ActivityKind::BridalChamber, "47_2"},
          Case{ActivityKind::BrideRaid, "48_2"}, Case{ActivityKind::UnrivalledCampaign, "65_2"},
          Case{ActivityKind::GeneralStar, "64_2"}, Case{ActivityKind::DemonInvasion, "68_2"}}) {
        // A fresh session per case, without the fixture's ClosedEvents, so player field 9 is set
        // again for the 27_1 body.
        session = MakeSession();
        session->PlayerField(9) = "1001";
        session->SendRequest(c.own, "", {.delayMs = 5000});
        session->SendRequest("46_1", "", {.delayMs = 5000});
        session->SetCurrentActivity(c.kind);
        session->LeaveActivity();
        EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"46_1", "22_8", "32_3", "27_1"}))
            << ActivityDisplayName(int32_t(c.kind));
    }
}

// A second leave step for the same activity is refused. Leaving BrideRaid moves the chain to
// UnrivalledCampaign without running its step; leaving that activity runs it once.
TEST_F(ActivityChainTest, RegisteredLeaveStepsRunForTheirActivityOnly) {
    int cleared = 0;
    const ActivityKind unrivalled = ActivityKind::UnrivalledCampaign;
    ASSERT_TRUE(session->Chain().RegisterLeaveStep(unrivalled, [&] { ++cleared; }));
    EXPECT_FALSE(session->Chain().RegisterLeaveStep(unrivalled, [] {}));
    session->SetCurrentActivity(ActivityKind::BrideRaid);
    session->LeaveActivity();
    EXPECT_EQ(cleared, 0);
    session->LeaveActivity();
    EXPECT_EQ(cleared, 1);
}

// A window check that throws, registered with the failure text the
// calendar gives its position.
class FailingCheck final : public Activity {
  public:
    explicit FailingCheck(ActivityKind position) : position_(position) {}
    // FindCalendarEvent's result is used directly, so each position passed here must have a
    // calendar entry.
    bool Register(const SessionTables& tables) override {
        return tables.WindowCheck(
            position_, [] { throw std::runtime_error("window check"); },
            FindCalendarEvent(position_)->failureText);
    }

  private:
    ActivityKind position_;
};

// One watcher pass per case: the check throws, the failure text is logged as the session's only
// line, the current activity moves to the next position, and the watcher stays armed.
TEST_F(SessionTest, AThrowingWindowCheckLogsItsTextAndTheChainMovesOn) {
    struct Case {
        ActivityKind position;
        const char* line;
    };
    for (const Case& c : {Case{ActivityKind::WorldBoss, "【01发生异常！】"},
                          Case{ActivityKind::CorpsCityWar, "【04发生异常！】"},
                          Case{ActivityKind::GeneralStar, "【08发生异常！】"},
                          Case{ActivityKind::SingleLane, "【定时器:8 发现异常!】"}}) {
        auto session = MakeSession();
        ASSERT_TRUE(session->AddActivity(std::make_unique<FailingCheck>(c.position)));
        session->ArmTimer(timer::kChainWatcher, 0);
        session->SetCurrentActivity(c.position);
        session->PumpPass();
        ASSERT_EQ(session->LogLines().size(), 1u) << c.line;
        // Skips past the stamp: "】" is three bytes in UTF-8, plus the space makes 4.
        EXPECT_EQ(session->LogLines()[0].substr(session->LogLines()[0].find("】 ") + 4), c.line);
        EXPECT_EQ(session->CurrentActivity(), Next(c.position));
        EXPECT_TRUE(session->Timers().Find(timer::kChainWatcher)) << "the watcher keeps looking";
    }
}

// The restart timer leaves BrideRaid, dropping 48_2 and queuing the three follow-ups, then sets
// the world boss and is not re-armed. A session with no activity queues nothing and still starts
// at the world boss.
TEST_F(ActivityChainTest, TheChainRestartLeavesWhatRunsAndStartsAtTheWorldBoss) {
    session->SetCurrentActivity(ActivityKind::BrideRaid);
    session->SendRequest("48_2", "", {.delayMs = 5000});
    session->ArmTimer(timer::kChainRestart, 0);
    session->PumpPass();
    EXPECT_EQ(PendingCodes(), (std::vector<std::string>{"22_8", "32_3", "27_1"}));
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_FALSE(session->Timers().Find(timer::kChainRestart));

    auto idle = MakeSession();
    idle->ArmTimer(timer::kChainRestart, 0);
    idle->PumpPass();
    EXPECT_TRUE(idle->Requests().Pending().empty()) << "an idle session has nothing to leave";
    EXPECT_EQ(idle->CurrentActivity(), ActivityKind::WorldBoss);
}

TEST_F(ActivityChainTest, DisplayNamesOfTheBusyState) {
    const char* names[] = {"空闲",     "南蛮入侵", "皇城争霸", "军团城战", "大闹洞房", "东吴抢亲",
                           "三国无双", "将星",     "魔神入侵", "一夫当关", "副本"};
    // Names are indexed by value + 1, covering -1 to 9; any value outside that range gives 未知.
    for (int32_t v = -1; v <= 9; ++v) EXPECT_STREQ(ActivityDisplayName(v), names[v + 1]);
    EXPECT_STREQ(ActivityDisplayName(10), "未知");
    EXPECT_STREQ(ActivityDisplayName(-2), "未知");
}

// Each run adds 5 to player field 21 and re-arms for 1800000 ms, thirty minutes. After two runs,
// the day's total records 10 rewards.
TEST_F(SessionTest, StaminaBookkeepingAddsFiveEveryHalfHour) {
    auto session = MakeSession();
    session->PlayerField(21) = 10;
    session->ArmTimer(timer::kStaminaBookkeeping, 0);
    session->PumpPass();
    EXPECT_EQ(AsInt(session->PlayerField(21)), 15);
    EXPECT_EQ(TimerDelay(*session, timer::kStaminaBookkeeping), 1800000);
    Run(*session, 1800000);
    EXPECT_EQ(AsInt(session->PlayerField(21)), 20);
    EXPECT_EQ(session->Document()["total"]["2026-01-05"]["体力"]["Rewards"].asInt(), 10);
}

// Worked times: 16:57:30, plus 250 ms, plus a 10 ms arm is 16:57:30.260. The next run is 60 s
// later at 16:58:30.260, and no gain is made before 16:59. Then the timer sleeps exactly to
// 16:59:00, 29740 ms, adds 10 to player field 24 and disarms.
TEST_F(SessionTest, VigourBookkeepingAddsTenAtSixteenFiftyNineOnceThenStops) {
    auto session = MakeSession();
    SetServerTime(*session, 16, 57, 30);
    clock.Advance(250);
    session->ArmTimer(timer::kVigourBookkeeping, 10);
    Run(*session, 60010);
    EXPECT_EQ(AsInt(session->PlayerField(24)), 0) << "16:58:30";
    // It sleeps at most a minute at a time, and straight to 16:59:00 at the end.
    EXPECT_EQ(TimerDelay(*session, timer::kVigourBookkeeping), 29740);
    Run(*session, 29740);
    EXPECT_EQ(AsInt(session->PlayerField(24)), 10);
    EXPECT_EQ(session->ServerTime().Format("%H:%M:%S"), "16:59:00");
    EXPECT_EQ(session->Document()["total"]["2026-01-05"]["精力"]["Rewards"].asInt(), 10);
    EXPECT_FALSE(session->Timers().Find(timer::kVigourBookkeeping));
}

}  // namespace
}  // namespace wz3::test
