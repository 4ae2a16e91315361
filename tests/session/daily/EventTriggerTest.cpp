/*
 * Fires each event trigger directly by timer id on a day already started, with the server time,
 * the current activity and the settings set by each case. It then checks which activity the
 * session holds and whether the trigger re-armed itself. A trigger that takes its position sets
 * the current activity to its event; otherwise it looks again after its own period. Further tests
 * check what a trigger arms or sends besides: the world boss end, the bridal chamber's count
 * reset, the palace sign-up and the demon status request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "DailyFixture.h"
#include "protocol/Json.h"
#include "session/ActivityKind.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// One run of a trigger: at a time of day, with the session busy or idle and
// the settings as the case makes them, it either takes its position (and
// does not look again) or looks again after its period.
struct TriggerCase {
    const char* name;
    int32_t timerId;
    int hour, minute;
    // The activity set before the timer runs, as an ActivityKind number; the cases named Idle use
    // -1.
    int32_t busy;
    std::function<void(Json::Value& set)> setup;
    // The ActivityKind number expected after the run; it equals busy when the trigger does not
    // take over.
    int32_t expectedActivity;
    std::optional<int64_t> rearm;  // its own re-arm; empty: stopped
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerTest : public DailyTest, public ::testing::WithParamInterface<TriggerCase> {};

void On(Json::Value& set, const char* group) {
    set[group]["auto"] = true;
}

// Windows by minute: world boss 20:59 to 21:29, palace 19:29 to 19:49, city war 21:39 to 22:09,
// demon up to 20:59. Bridal and bride raid re-arm hourly (3600000) even after they take their
// position, while the others stop. A trigger that is not in its window looks again after 15000,
// 10000 or 5000 ms.
INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerTest,
    ::testing::Values(TriggerCase{"WorldBossBefore", 3, 20, 58, -1, nullptr, -1, 15000},
                      TriggerCase{"WorldBossFirstMinute", 3, 20, 59, 9, nullptr, 0, std::nullopt},
                      TriggerCase{"WorldBossLastMinute", 3, 21, 29, -1, nullptr, 0, std::nullopt},
                      TriggerCase{"WorldBossOver", 3, 21, 30, -1, nullptr, -1, 15000},
                      TriggerCase{"WorldBossDayEnded", 3, 21, 0, -1,
                                  [](Json::Value& set) { set["nmrq"]["dayEnd"] = true; }, -1,
                                  15000},
                      TriggerCase{"WorldBossOff", 3, 21, 0, -1,
                                  [](Json::Value& set) { set["nmrq"]["auto"] = false; }, -1, 15000},
                      TriggerCase{"PalaceOpens", 11, 19, 29, 9, nullptr, 1, std::nullopt},
                      TriggerCase{"PalaceLastMinute", 11, 19, 49, -1, nullptr, 1, std::nullopt},
                      TriggerCase{"PalaceOver", 11, 19, 50, -1, nullptr, -1, 15000},
                      TriggerCase{"CityWarOpens", 12, 21, 39, 0, nullptr, 2, std::nullopt},
                      TriggerCase{"CityWarLastMinute", 12, 22, 9, -1, nullptr, 2, std::nullopt},
                      TriggerCase{"CityWarOver", 12, 22, 10, -1, nullptr, -1, 15000},
                      TriggerCase{"BridalMorning", 14, 11, 0, -1, nullptr, 3, 3600000},
                      TriggerCase{"BridalAfternoon", 14, 15, 29, 9, nullptr, 3, 3600000},
                      TriggerCase{"BridalClosed", 14, 11, 30, -1, nullptr, -1, 15000},
                      TriggerCase{"BrideRaidNoon", 17, 12, 0, -1, nullptr, 4, 3600000},
                      TriggerCase{"BrideRaidMinuteBefore", 17, 13, 59, -1, nullptr, 4, 3600000},
                      TriggerCase{"BrideRaidBetween", 17, 14, 0, -1, nullptr, -1, 15000},
                      TriggerCase{"BrideRaidAfternoon", 17, 16, 29, 1, nullptr, 4, 3600000},
                      TriggerCase{"UnrivalledIdle", 46, 1, 0, -1,
                                  [](Json::Value& set) { On(set, "sgws"); }, 5, std::nullopt},
                      TriggerCase{"UnrivalledTooEarly", 46, 0, 59, -1,
                                  [](Json::Value& set) { On(set, "sgws"); }, -1, 5000},
                      TriggerCase{"UnrivalledBusy", 46, 10, 0, 9,
                                  [](Json::Value& set) { On(set, "sgws"); }, 9, 5000},
                      TriggerCase{"GeneralStarIdle", 47, 2, 0, -1,
                                  [](Json::Value& set) { On(set, "jiangxin"); }, 6, std::nullopt},
                      TriggerCase{"GeneralStarOff", 47, 2, 0, -1, nullptr, -1, 10000},
                      TriggerCase{"DemonIdle", 48, 17, 0, -1, nullptr, 7, std::nullopt},
                      TriggerCase{"DemonOverDungeon", 48, 20, 59, 9, nullptr, 7, std::nullopt},
                      TriggerCase{"DemonNotOverEarlierEvents", 48, 18, 0, 3, nullptr, 3, 15000},
                      TriggerCase{"DemonOver", 48, 21, 0, -1, nullptr, -1, 15000},
                      TriggerCase{"SingleLaneIdle", 65, 0, 0, -1,
                                  [](Json::Value& set) { On(set, "YFDG"); }, 8, std::nullopt},
                      TriggerCase{"SingleLaneBusy", 65, 0, 0, 7,
                                  [](Json::Value& set) { On(set, "YFDG"); }, 7, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(TriggerTest, TakesItsPositionOrLooksAgain) {
    const TriggerCase& c = GetParam();
    StartedToday();  // the day's flags are pending
    if (c.setup) c.setup(Set());
    SetServerTime(*session, c.hour, c.minute);
    // Taking over depends on what is current. The demon trigger replaces 9 but not 3. The
    // unrivalled trigger does not replace 9 and looks again after 5000.
    session->SetCurrentActivity(ActivityKind(c.busy));
    session->HandleTimer(c.timerId, "");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind(c.expectedActivity));
    EXPECT_EQ(TimerDelay(c.timerId), c.rearm);
}

TEST_F(DailyTest, TheWorldBossTriggerArmsTheEndOfTheWindow) {
    StartedToday();
    SetServerTime(*session, 20, 59);
    session->HandleTimer(timer::kWorldBossTrigger, "");
    // Armed at 20:59:00 for the end at 21:30:00, 31 minutes on. At 21:29:50 the same end is 10
    // seconds away.
    EXPECT_EQ(TimerDelay(timer::kWorldBossEnd), 31 * 60 * 1000);
    // Cleared so that the second trigger run arms the end afresh.
    session->ClearTimers();
    // Still in the window at 21:29:50: the end fires on time.
    SetServerTime(*session, 21, 29, 50);
    session->HandleTimer(timer::kWorldBossTrigger, "");
    EXPECT_EQ(TimerDelay(timer::kWorldBossEnd), 10000);
}

TEST_F(DailyTest, TheBridalChamberTriggerStartsARoundAndItsCountReset) {
    StartedToday();
    Set()["dndf"]["enterCount"] = 2;
    SetServerTime(*session, 15, 0);
    session->HandleTimer(timer::kBridalChamberTrigger, "");
    // Taking the position at 15:00 zeroes enterCount and arms its own reset 30 minutes later.
    EXPECT_EQ(Set()["dndf"]["enterCount"], 0);
    EXPECT_EQ(TimerDelay(timer::kBridalEnterReset), 1800000);
}

TEST_F(DailyTest, ThePalaceSignUpIsSentOnceInItsHalfHour) {
    StartedToday();
    SetServerTime(*session, 18, 59);
    session->HandleTimer(timer::kPalaceSignUp, "");
    EXPECT_TRUE(Queued().empty());
    // At 18:59, before its half hour, nothing is sent and the timer looks again in 30000 ms.
    EXPECT_EQ(TimerDelay(timer::kPalaceSignUp), 30000);
    SetServerTime(*session, 19, 29);
    // Disarmed first so the check below sees only what this run arms. At 19:29 it sends 37_1 at
    // once and does not re-arm.
    session->DisarmTimer(timer::kPalaceSignUp);
    session->HandleTimer(timer::kPalaceSignUp, "");
    EXPECT_EQ(Queued(), (Strings{"37_1 +0"}));
    EXPECT_FALSE(TimerDelay(timer::kPalaceSignUp));
    Set()["hczb"]["autoApply"] = false;
    // With autoApply false, a further run sends nothing.
    session->HandleTimer(timer::kPalaceSignUp, "");
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(DailyTest, TheDemonStatusIsAskedOnlyOutsideTheEarlierEvents) {
    StartedToday();
    SetServerTime(*session, 18, 0);
    session->SetCurrentActivity(ActivityKind::DemonInvasion);
    // While the current activity is the demon invasion nothing is asked, and the timer looks again
    // in 30000 ms. From the dungeon it asks 68_31 one second on and stops.
    session->HandleTimer(timer::kDemonStatus, "");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerDelay(timer::kDemonStatus), 30000);
    session->SetCurrentActivity(ActivityKind::Dungeon);
    session->DisarmTimer(timer::kDemonStatus);
    session->HandleTimer(timer::kDemonStatus, "");
    EXPECT_EQ(Queued(), (Strings{"68_31 +1000"}));
    EXPECT_FALSE(TimerDelay(timer::kDemonStatus));
}

}  // namespace
}  // namespace wz3::test
