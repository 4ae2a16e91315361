#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "SessionFixture.h"
#include "session/Owners.h"
#include "session/ServerClock.h"
#include "session/TimerJobTable.h"
#include "session/daily/ClockWindows.h"

namespace wz3::test {
namespace {

// Plugs a recording job into ids a test names, as an activity would.
class RecordingJobs final : public Activity {
  public:
    RecordingJobs(std::vector<int32_t> ids, std::vector<std::pair<int32_t, std::string>>& ran)
        : ids_(std::move(ids)), ran_(ran) {}
    bool Register(const SessionTables& tables) override {
        bool ok = true;
        for (int32_t id : ids_) {
            ok &= tables.Job(id, [this, id](const std::string& param) {
                ran_.emplace_back(id, param);
                if (onRun) onRun(id);
            });
        }
        return ok;
    }
    std::function<void(int32_t)> onRun;

  private:
    std::vector<int32_t> ids_;
    std::vector<std::pair<int32_t, std::string>>& ran_;
};

class TimerTest : public SessionTest {
  protected:
    std::vector<std::pair<int32_t, std::string>> ran;
};

TEST_F(TimerTest, ArmingAnIdTwiceKeepsOneEntryWithTheLaterTickAndParameter) {
    auto session = MakeSession();
    EXPECT_TRUE(session->ArmTimer(20, 1000, "first"));
    EXPECT_TRUE(session->ArmTimer(22, 500, ""));
    EXPECT_FALSE(session->ArmTimer(20, 3000, "second"));

    const auto entries = session->Timers().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].timerId, 20) << "the entry keeps its place";
    EXPECT_EQ(entries[0].dueTick, clock.TickMs() + 3000);
    EXPECT_EQ(entries[0].param, "second");

    EXPECT_TRUE(session->DisarmTimer(20));
    EXPECT_FALSE(session->DisarmTimer(20));
    ASSERT_EQ(session->Timers().size(), 1u);
    session->ClearTimers();
    EXPECT_EQ(session->Timers().size(), 0u);
}

TEST_F(TimerTest, SixtyDueEntriesRunAsFiftyOneThenNineInListOrder) {
    auto session = MakeSession();
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < timer::kCount; ++id) {
        if (!session->Tables().Jobs().IsRegistered(id) && session->Tables().Jobs().Find(id)) {
            ids.push_back(id);
        }
    }
    ASSERT_GE(ids.size(), 57u);
    ids.resize(57);
    session->AddActivity(std::make_unique<RecordingJobs>(ids, ran));
    // The login watchdog, the start after login and the second start of the
    // automation do nothing while logged out; armed first, they make up the
    // sixty and fire first.
    session->ArmTimer(timer::kLoginWatchdog, 0, "");
    session->ArmTimer(timer::kStartAfterLogin, 0, "");
    session->ArmTimer(timer::kRestartAutomation, 0, "");
    // Armed in reverse so that list order differs from id order.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) session->ArmTimer(*it, 0, "");
    ASSERT_EQ(session->Timers().size(), 60u);

    session->PumpPass();
    ASSERT_EQ(ran.size(), 48u);
    EXPECT_EQ(ran.front().first, ids.back());
    EXPECT_EQ(session->Timers().size(), 9u);
    clock.Advance(10);
    session->PumpPass();
    ASSERT_EQ(ran.size(), 57u);
    EXPECT_EQ(ran.back().first, ids.front());
    EXPECT_EQ(session->Timers().size(), 0u);
    EXPECT_TRUE(session->LogLines().empty());
}

TEST_F(TimerTest, AJobReArmingItselfAtOnceRunsAgainInThePassOnlyWhenTheWalkReachesIt) {
    auto session = MakeSession();
    auto jobs = std::make_unique<RecordingJobs>(std::vector<int32_t>{20, 22}, ran);
    int reArms = 0;
    jobs->onRun = [&](int32_t id) {
        if (id == 20 && reArms++ < 3) session->ArmTimer(20, 0, "again");
    };
    session->AddActivity(std::move(jobs));
    session->ArmTimer(20, 0, "");
    session->ArmTimer(22, 0, "");

    session->PumpPass();
    // 20 runs, re-arms behind 22, 22 runs, the walk reaches 20 again (due), and
    // so on until it stops re-arming.
    std::vector<std::pair<int32_t, std::string>> expected = {
        {20, ""}, {22, ""}, {20, "again"}, {20, "again"}, {20, "again"}};
    EXPECT_EQ(ran, expected);
}

TEST_F(TimerTest, EntriesFireWhenTheirTickComesNotBefore) {
    auto session = MakeSession();
    session->AddActivity(std::make_unique<RecordingJobs>(std::vector<int32_t>{20}, ran));
    session->ArmTimer(20, 95, "p");
    Run(*session, 90);
    EXPECT_TRUE(ran.empty());
    Run(*session, 10);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].second, "p");
    EXPECT_EQ(session->Timers().size(), 0u) << "the entry is removed before its job runs";
}

struct ArmAtCase {
    int hour, minute, second;
    bool armed;
    int64_t delayMs;  // when armed
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const ArmAtCase& c, std::ostream* os) {
    *os << std::setfill('0') << std::setw(2) << c.hour << ':' << std::setw(2) << c.minute << ':'
        << std::setw(2) << c.second;
}

class ArmTimerAtTest : public TimerTest, public ::testing::WithParamInterface<ArmAtCase> {};

TEST_P(ArmTimerAtTest, ArmsForTheClockTimeWithinTheGrace) {
    const ArmAtCase c = GetParam();
    auto session = MakeSession();
    SetServerTime(*session, c.hour, c.minute, c.second);
    session->ArmTimerAt(10, "21:30", "", 1800);
    const std::optional<int64_t> delay = TimerDelay(*session, 10);
    ASSERT_EQ(delay.has_value(), c.armed);
    if (c.armed) {
        EXPECT_EQ(*delay, c.delayMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmTimerAtTest,
    ::testing::Values(ArmAtCase{21, 0, 0, true, 1800000},  // fires at 21:30 itself
                      ArmAtCase{21, 29, 59, true, 1000},
                      ArmAtCase{21, 40, 0, true, -600000},  // passed within the grace: next pass
                      ArmAtCase{21, 59, 55, true, -1795000},
                      ArmAtCase{21, 59, 56, false, 0},  // passed by more than the grace
                      ArmAtCase{22, 1, 0, false, 0}));

TEST_F(TimerTest, AnUnreadableClockTimeIsOneSecondBeforeMidnight) {
    auto session = MakeSession();
    SetServerTime(*session, 10, 0, 0);
    session->ArmTimerAt(33, "0510", "", 60);
    EXPECT_FALSE(session->Timers().Find(33));
    SetServerTime(*session, 0, 0, 10);  // -1 s is within the grace just after midnight
    session->ArmTimerAt(33, "0510", "", 60);
    EXPECT_EQ(TimerDelay(*session, 33), (-1 - 15 + 5) * 1000);
    session->ArmTimerAt(33, "05:10:30", "", 60);
    EXPECT_EQ(TimerDelay(*session, 33), (5 * 3600 + 10 * 60 + 20) * 1000);
}

TEST(ParseClockTime, ReadsHoursMinutesAndSeconds) {
    struct Case {
        const char* text;
        int seconds;
    };
    for (const Case& c :
         {Case{"21:30", 77400}, Case{"05:02:30", 18150}, Case{"05:10:30", 18630}, Case{"0:0:1", 1},
          Case{"ab:30", 1800}, Case{"2130", -1}, Case{"", -1}, Case{"7:5:x", 25500}}) {
        EXPECT_EQ(ParseClockTime(c.text), c.seconds) << c.text;
    }
}

TEST_F(TimerTest, ServerClockFollowsTheReportedTimeInTheLocalZone) {
    auto session = MakeSession();
    ServerClock& server = session->ServerTime();
    EXPECT_EQ(server.ServerNowSec(), clock.WallMs() / 1000)
        << "the PC clock until the server speaks";

    SetServerTime(*session, 20, 59, 58);
    clock.Advance(2500);
    EXPECT_EQ(server.ServerSecondsOfDay(), 21 * 3600 + 0 * 60 + 0);
    EXPECT_EQ(server.Format("%m-%d %H:%M:%S"), "01-05 21:00:00");
    EXPECT_EQ(server.MsToNextSecond(), 500);

    clock.SetUtcOffset(0);  // the same moment seen from another zone
    EXPECT_EQ(server.ServerSecondsOfDay(), 13 * 3600);
}

TEST_F(TimerTest, AServerTimeThatIsNoNumberOrBeyondTheCalendarIsRefused) {
    auto session = MakeSession();
    ServerClock& server = session->ServerTime();
    SetServerTime(*session, 20, 59, 58);
    const int64_t before = server.ServerNowSec();
    for (double damaged :
         {1e300, -1e300, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -1.0,
          ServerClock::kLatestServerMs + 1}) {
        EXPECT_FALSE(server.Sync(damaged)) << damaged;
        EXPECT_EQ(server.ServerNowSec(), before) << damaged;
        EXPECT_EQ(server.Format("%m-%d %H:%M:%S"), "01-05 20:59:58") << damaged;
    }
    // The last moment of the year 9999 is still a time.
    EXPECT_TRUE(server.Sync(ServerClock::kLatestServerMs));
    EXPECT_EQ(server.ServerNowSec(), int64_t(ServerClock::kLatestServerMs / 1000));
}

// A clock whose calendar ends at a given moment, as a time zone database or
// a 32-bit calendar can: later moments do not convert. The machine's own
// calendar outlasts every time the server clock takes, so it stands in here.
class ShortCalendarClock final : public Clock {
  public:
    explicit ShortCalendarClock(ManualClock& base) : base_(base) {}
    int64_t TickMs() const override { return base_.TickMs(); }
    int64_t WallMs() const override { return base_.WallMs(); }
    std::tm LocalTime(std::time_t t) const override {
        return t < calendarEnd ? base_.LocalTime(t) : base_.LocalTime(kBeyondEveryCalendar);
    }
    std::time_t FromLocalTime(std::tm local) const override { return base_.FromLocalTime(local); }
    int Subscribe(std::function<void()>) override { return 0; }
    void Unsubscribe(int) override {}

    static constexpr std::time_t kBeyondEveryCalendar = std::numeric_limits<std::time_t>::max();
    std::time_t calendarEnd = kBeyondEveryCalendar;

  private:
    ManualClock& base_;
};

TEST_F(TimerTest, AServerTimeTheCalendarCannotHoldOpensNoWindowOfTheDay) {
    // The machine's calendar itself: every field -1, not midnight.
    for (const Clock* c :
         {static_cast<const Clock*>(&clock), static_cast<const Clock*>(&SystemClock::Instance())}) {
        const std::tm local = c->LocalTime(ShortCalendarClock::kBeyondEveryCalendar);
        EXPECT_EQ(local.tm_hour, -1);
        EXPECT_EQ(local.tm_min, -1);
        EXPECT_EQ(local.tm_sec, -1);
        EXPECT_EQ(local.tm_mday, -1);
        EXPECT_EQ(local.tm_year, -1);
    }

    ShortCalendarClock shortCalendar(clock);
    ServerClock server(shortCalendar);
    ASSERT_TRUE(server.Sync(double(clock.WallMs())));
    shortCalendar.calendarEnd = clock.WallMs() / 1000;
    EXPECT_EQ(server.ServerSecondsOfDay(), -3600 - 60 - 1);
    const std::string q = "??";  // spelled apart: "??-" would read as a trigraph
    EXPECT_EQ(server.Format("【%m-%d %H:%M:%S】"),
              "【" + q + "-" + q + " " + q + ":" + q + ":" + q + "】");
    EXPECT_EQ(server.Format("%Y-%m-%d 100%%"), q + q + "-" + q + "-" + q + " 100%");
    // Not midnight, not any minute: no window of the day lies around it.
    const std::tm local = server.ServerLocalTime();
    EXPECT_FALSE(MinuteWithin(local, ClockMinute(0, 0), ClockMinute(23, 59)));
    EXPECT_FALSE(HourAtLeast(local, 0));
    EXPECT_FALSE(HourWithin(local, 0, 23));
    EXPECT_FALSE(WithinSecondsAfter(server, "00:00:00", 86400));
}

// A job that throws: logged, and re-armed only for the jobs that keep their rhythm.
struct ThrowCase {
    int32_t id;
    int64_t rearmMs;  // -1: stays unarmed
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << "timer " << c.id;
}

class ThrowingJobTest : public TimerTest, public ::testing::WithParamInterface<ThrowCase> {};

class ThrowingJob final : public Activity {
  public:
    explicit ThrowingJob(int32_t id) : id_(id) {}
    bool Register(const SessionTables& tables) override {
        // The watcher belongs to the session: a failing chain step stands in.
        if (id_ == timer::kChainWatcher) {
            return tables.WindowCheck(
                ActivityKind::DemonInvasion, [] { throw std::runtime_error("no text of its own"); },
                nullptr);
        }
        return tables.Job(id_, [](const std::string&) { throw std::logic_error("x"); });
    }

  private:
    int32_t id_;
};

TEST_P(ThrowingJobTest, IsLoggedAndReArmedByTheTable) {
    const ThrowCase c = GetParam();
    auto session = MakeSession();
    ASSERT_TRUE(session->AddActivity(std::make_unique<ThrowingJob>(c.id)));
    if (c.id == timer::kChainWatcher) session->SetCurrentActivity(ActivityKind::DemonInvasion);
    session->ArmTimer(c.id, 0, "");
    session->PumpPass();

    const auto lines = session->LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "【01-05 10:00:00】 【定时器:" + std::to_string(c.id) + " 发现异常!】");
    const std::optional<int64_t> delay = TimerDelay(*session, c.id);
    if (c.rearmMs < 0) {
        EXPECT_FALSE(delay);
    } else {
        EXPECT_EQ(delay, c.rearmMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThrowingJobTest,
    ::testing::Values(ThrowCase{timer::kChainWatcher, 100}, ThrowCase{timer::kGateTasks, 60000},
                      ThrowCase{timer::kItemUse, 10000}, ThrowCase{timer::kGiftCollection, 5000},
                      ThrowCase{timer::kUnrivalledTrigger, 5000},
                      ThrowCase{timer::kDungeonDriver, -1}, ThrowCase{timer::kWorldBossTrigger, -1},
                      ThrowCase{timer::kCorpsMembers, -1}));

TEST(TimerJobTable, HoldsEveryJobOnceAndRefusesASecondOwner) {
    TimerJobTable table;
    int withJob = 0;
    for (int32_t id = 0; id < timer::kCount; ++id) {
        const bool none = id == 15 || id == 18 || id == 21 || id == 23 || id == 26;
        EXPECT_EQ(table.Find(id) == nullptr, none) << id;
        if (table.Find(id)) {
            ++withJob;
            EXPECT_FALSE(table.Find(id)->owner.empty()) << id;
        }
    }
    EXPECT_EQ(withJob, 67);
    EXPECT_EQ(table.Find(-1), nullptr);
    EXPECT_EQ(table.Find(72), nullptr);

    auto job = [](const std::string&) {};
    EXPECT_TRUE(table.Register(timer::kDungeonDriver, job));
    EXPECT_FALSE(table.Register(timer::kDungeonDriver, job));
    EXPECT_FALSE(table.Register(15, job));
    EXPECT_FALSE(table.Register(72, job));
    // A job is registered by the owner declared for it.
    EXPECT_FALSE(table.Register(timer::kTaskDriver, job, owner::kDungeons));
    EXPECT_TRUE(table.Register(timer::kTaskDriver, job, owner::kTasks));
    EXPECT_TRUE(table.SetRearmAfterThrow(timer::kItemUse, [] { return int64_t(30000); }));
    EXPECT_EQ(table.Find(timer::kItemUse)->rearmAfterThrow(), 30000);
    EXPECT_FALSE(table.SetRearmAfterThrow(timer::kDungeonDriver, [] { return int64_t(1); }));
    EXPECT_FALSE(table.SetRearmAfterThrow(timer::kItemUse, [] { return int64_t(1); },
                                          owner::kDailyRewards));
}

TEST_F(TimerTest, UnregisteredJobsDoNothingAndTheSessionOwnsItsCoreJobs) {
    auto session = MakeSession();
    const TimerJobTable& jobs = session->Tables().Jobs();
    for (int32_t id : {timer::kStaminaBookkeeping, timer::kChainWatcher, timer::kChainRestart,
                       timer::kVigourBookkeeping, timer::kCharacterName, timer::kDisconnect,
                       timer::kLoginWatchdog, timer::kStartAfterLogin, timer::kReconnect}) {
        EXPECT_TRUE(jobs.IsRegistered(id)) << id;
    }
    session->ArmTimer(timer::kDungeonDriver, 0, "");
    session->PumpPass();
    EXPECT_TRUE(session->LogLines().empty());
    EXPECT_EQ(session->Timers().size(), 0u);
}

}  // namespace
}  // namespace wz3::test
