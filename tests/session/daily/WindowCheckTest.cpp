/*
 * Drives the chain watcher at one position at a time. Each case sets the settings, the server time
 * to the second and the current activity, runs Watch once and compares the queued requests with
 * the expected leave and entry requests. An open window leaves the current event, queues the
 * event's entry and keeps the position; a closed one moves the chain to the next position and
 * queues nothing. Further tests cover what entering arms, the once-a-day events, a failing leave
 * step, and the owner rule for replacing the world boss entry, whose window still decides when it
 * runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

#include "DailyFixture.h"
#include "protocol/Json.h"
#include "session/ActivityKind.h"
#include "session/Owners.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Leaving queues these three at once, the last being the fixture's move to map 2001, before any
// entry request.
const Strings kLeave = {"22_8 +0", "32_3 +0", std::string(DailyTest::kHomeMove) + " +0"};

// The leave requests come first, then the event's own.
Strings LeaveThen(Strings entry) {
    Strings all = kLeave;
    all.insert(all.end(), entry.begin(), entry.end());
    return all;
}

// The chain watcher looks at one position at a time of day: an open window
// enters (leaving first, then the event's entry requests), a closed one
// moves the chain on and queues nothing.
struct WindowCase {
    const char* name;
    // The ActivityKind number of the position the watcher looks at; 0 to 8 in the cases.
    int32_t position;
    int hour, minute, second;
    std::function<void(Json::Value& document)> setup;
    Strings queued;  // empty: the chain moves on
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowCheckTest : public DailyTest, public ::testing::WithParamInterface<WindowCase> {};

Json::Value& SetOf(Json::Value& document, const char* group) {
    return document["set"][group];
}

// Checked to the second, the windows close a minute before the triggers do. The world boss runs
// from 20:59:00 through 21:28:59 and the palace through 19:48:59, so 21:29:00 and 19:49:00 are
// already closed.
INSTANTIATE_TEST_SUITE_P(Windows, WindowCheckTest,
                         ::testing::Values(WindowCase{"WorldBossOpens", 0, 20, 59, 0, nullptr,
                                                      LeaveThen({"32_2 +1000"})},
                                           WindowCase{"WorldBossLastSecond", 0, 21, 28, 59, nullptr,
                                                      LeaveThen({"32_2 +1000"})},
                                           WindowCase{"WorldBossClosed", 0, 21, 29, 0, nullptr, {}},
                                           WindowCase{
                                               "WorldBossNotYet", 0, 20, 58, 59, nullptr, {}},
                                           WindowCase{"WorldBossDayEnded",
                                                      0,
                                                      21,
                                                      0,
                                                      0,
                                                      [](Json::Value& d) {
                                                          // dayEnd closes the world boss window even at 21:00,
                                                          // inside its time.
                                                          SetOf(d, "nmrq")["dayEnd"] = true;
                                                      },
                                                      {}},
                                           WindowCase{"PalaceOpens", 1, 19, 29, 0, nullptr,
                                                      LeaveThen({"37_3 +1000"})},
                                           WindowCase{"PalaceLastSecond", 1, 19, 48, 59, nullptr,
                                                      LeaveThen({"37_3 +1000"})},
                                           WindowCase{
                                               "PalaceClosedAt1949", 1, 19, 49, 0, nullptr, {}},
                                           WindowCase{
                                               "PalaceOff",
                                               1,
                                               19,
                                               30,
                                               0,
                                               [](Json::Value& d) { SetOf(d, "hczb")["auto"] = 0; },
                                               {}},
                                           WindowCase{"CityWarOpens", 2, 21, 39, 0, nullptr,
                                                      LeaveThen({"61_1 +1000"})},
                                           WindowCase{"CityWarClosed", 2, 22, 9, 0, nullptr, {}},
                                           WindowCase{"BridalMorning", 3, 11, 0, 0, nullptr,
                                                      LeaveThen({"46_2 +100", "47_1 +500"})},
                                           WindowCase{"BridalAfternoon", 3, 15, 29, 59, nullptr,
                                                      LeaveThen({"46_2 +100", "47_1 +500"})},
                                           WindowCase{"BridalBetween", 3, 12, 0, 0, nullptr, {}},
                                           WindowCase{"BridalNoRepeatAfterThree",
                                                      3,
                                                      11,
                                                      10,
                                                      0,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "dndf")["noR"] = true;
                                                          // With noR set, a third entry already made closes
                                                          // the window. Two entries (next case) leave it open,
                                                          // and noR may be the number 1.
                                                          SetOf(d, "dndf")["enterCount"] = 3;
                                                      },
                                                      {}},
                                           WindowCase{"BridalNoRepeatBeforeThree", 3, 11, 10, 0,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "dndf")["noR"] = 1;
                                                          SetOf(d, "dndf")["enterCount"] = 2;
                                                      },
                                                      LeaveThen({"46_2 +100", "47_1 +500"})},
                                           WindowCase{"BrideRaidOpens", 4, 13, 59, 0, nullptr,
                                                      LeaveThen({"48_1 +500"})},
                                           WindowCase{
                                               "BrideRaidDouble", 4, 16, 28, 59,
                                               [](Json::Value& d) {
                                                   // double queues 58_2 100 ms on, before the usual
                                                   // 48_1.
                                                   SetOf(d, "dwqq")["double"] = true;
                                               },
                                               LeaveThen(
                                                   {R"(58_2 {"name":"BOSS","ordinal":0} +100)",
                                                    "48_1 +500"})},
                                           WindowCase{
                                               "BrideRaidAtNoonOnlyTheTriggerOpens",
                                               4,
                                               12,
                                               0,
                                               0,
                                               nullptr,
                                               {}},
                                           WindowCase{"UnrivalledFromItsHour", 5, 3, 0, 0,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "sgws")["auto"] = true;
                                                          // attime 3 opens the window at 03:00:00; at 02:59:59
                                                          // in the next case it is still closed.
                                                          SetOf(d, "sgws")["attime"] = 3;
                                                      },
                                                      LeaveThen({"65_1 +1000"})},
                                           WindowCase{"UnrivalledBeforeItsHour",
                                                      5,
                                                      2,
                                                      59,
                                                      59,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "sgws")["auto"] = true;
                                                          SetOf(d, "sgws")["attime"] = 3;
                                                      },
                                                      {}},
                                           WindowCase{"GeneralStar", 6, 12, 0, 0,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "jiangxin")["auto"] = true;
                                                          // mapPos 3 is sent as the body "4", 2000 ms on,
                                                          // after 64_1.
                                                          SetOf(d, "jiangxin")["mapPos"] = 3;
                                                      },
                                                      // the same map as every later floor asks for
                                                      LeaveThen({"64_1 +500", "64_2 \"4\" +2000"})},
                                           WindowCase{"DemonAboveLevelThirty", 7, 17, 0, 0, nullptr,
                                                      LeaveThen({"68_31 +1500",
                                                                 R"(68_4 {"pageIndex":0} +500)"})},
                                           WindowCase{
                                               "DemonAtLevelThirty",
                                               7,
                                               20,
                                               59,
                                               59,
                                               [](Json::Value& d) {
                                                   // A level of exactly 30 keeps the window closed even
                                                   // inside its time, so the level must be above 30.
                                                   d["data"]["10_7"]["content"]["player"]["level"] =
                                                       30;
                                               },
                                               {}},
                                           WindowCase{"DemonAfterEight", 7, 21, 0, 0, nullptr, {}},
                                           WindowCase{"SingleLaneStaysWithoutLeaving", 8, 0, 0, 0,
                                                      [](Json::Value& d) {
                                                          // The single lane is entered without the three leave
                                                          // requests.
                                                          SetOf(d, "YFDG")["auto"] = true;
                                                      },
                                                      Strings{"35_1 +0"}},
                                           WindowCase{"SingleLaneBeforeItsHour",
                                                      8,
                                                      9,
                                                      59,
                                                      0,
                                                      [](Json::Value& d) {
                                                          SetOf(d, "YFDG")["auto"] = true;
                                                          // attime 10 keeps the window closed at 09:59.
                                                          SetOf(d, "YFDG")["attime"] = 10;
                                                      },
                                                      {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(WindowCheckTest, EntersOrMovesTheChainOn) {
    const WindowCase& c = GetParam();
    StartedToday();
    if (c.setup) c.setup(session->Document());
    SetServerTime(*session, c.hour, c.minute, c.second);
    const auto position = ActivityKind(c.position);
    session->SetCurrentActivity(position);
    // Watch reports that it looked; the queue and the current activity show what it did.
    ASSERT_TRUE(session->Chain().Watch());
    EXPECT_EQ(Queued(), c.queued);
    // Closed: the chain has moved to Next(position). Open: the position stays.
    EXPECT_EQ(session->CurrentActivity(), c.queued.empty() ? Next(position) : position);
    // Entering leaves the busy state where the watcher saw it: no second look.
    EXPECT_EQ(session->Chain().Changed(), c.queued.empty());
}

TEST_F(DailyTest, EnteringTheBridalChamberArmsTheRoundEnd) {
    StartedToday();
    SetServerTime(*session, 11, 5);
    session->SetCurrentActivity(ActivityKind::BridalChamber);
    session->Chain().Watch();
    // The round end is 30 minutes from the entry at 11:05, not from the window's start.
    EXPECT_EQ(TimerDelay(timer::kBridalRoundEnd), 1800000);
}

TEST_F(DailyTest, TheGeneralStarAndSingleLaneRunOnceADay) {
    StartedToday();
    Set()["jiangxin"]["auto"] = true;
    Set()["YFDG"]["auto"] = true;
    session->SetCurrentActivity(ActivityKind::GeneralStar);
    // The first look of the day enters and clears the pending flag.
    session->Chain().Watch();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::GeneralStar);
    EXPECT_FALSE(daily->GeneralStarPending());
    session->SetCurrentActivity(ActivityKind::SingleLane);
    session->Chain().Watch();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::SingleLane);
    EXPECT_FALSE(daily->SingleLanePending());

    // Later the same day the chain passes both by, and their triggers wait.
    session->Requests().Clear();
    session->SetCurrentActivity(ActivityKind::GeneralStar);
    // With the flags cleared the watcher moves on, queuing nothing: from the general star to the
    // demon invasion and from the single lane to the dungeon.
    session->Chain().Watch();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::DemonInvasion);
    session->SetCurrentActivity(ActivityKind::SingleLane);
    session->Chain().Watch();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_TRUE(Queued().empty());
    session->SetCurrentActivity(ActivityKind::Idle);
    // With both done for the day, neither trigger takes the idle session's position.
    session->HandleTimer(timer::kGeneralStarTrigger, "");
    session->HandleTimer(timer::kSingleLaneTrigger, "");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
}

// Leaving the world boss fails, as any step of entering the event may.
class FailingWorldBossLeave final : public Activity {
  public:
    // Registered as the world boss leave step, it throws whenever the session leaves that event.
    bool Register(const SessionTables& tables) override {
        return tables.LeaveStep(ActivityKind::WorldBoss,
                                [] { throw std::runtime_error("leave failed"); });
    }
};

TEST_F(DailyTest, AFailingEntryFailsTheWindowWithItsOwnText) {
    StartedToday();
    SetServerTime(*session, 21, 0);
    ASSERT_TRUE(session->AddActivity(std::make_unique<FailingWorldBossLeave>()));
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    // At 21:00 the world boss window is open, so the watcher leaves first. The throw is caught,
    // the text is logged once, and the chain moves on to the palace contest.
    session->Chain().Watch();
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
    EXPECT_EQ(LogTexts(), (Strings{"【01发生异常！】"}));

    // Timer 44 runs the same check under the same failure text.
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    // The window check timer catches the same failure and logs the same text again.
    session->HandleTimer(timer::kWorldBossWindowCheck, "");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
    EXPECT_EQ(LogTexts(), (Strings{"【01发生异常！】", "【01发生异常！】"}));
}

// A group that has taken the world boss's entry over, as the world boss group
// does: the calendar still decides when the event is open.
class WorldBossStandIn final : public Activity {
  public:
    explicit WorldBossStandIn(ActivityHost& host) : host_(host) {}
    // Owning owner::kWorldBoss is what lets this entry be registered for the world boss.
    std::string_view Owner() const override { return owner::kWorldBoss; }
    bool Register(const SessionTables& tables) override {
        // Its entry leaves first, which queues the three leave requests. It then takes the
        // position and sends its own 32_2, tagged group.
        return tables.Entry(ActivityKind::WorldBoss, [this] {
            ++entered;
            host_.LeaveActivity();
            host_.SetCurrentActivity(ActivityKind::WorldBoss);
            host_.SendRequest("32_2", "", {.delayMs = 1000, .tag = "group"});
        });
    }
    int entered = 0;

  private:
    ActivityHost& host_;
};

// Any other owner is refused the entry.
class Intruder final : public Activity {
  public:
    // Owned by the dungeons, so registering a world boss entry fails and AddActivity returns
    // false.
    std::string_view Owner() const override { return owner::kDungeons; }
    bool Register(const SessionTables& tables) override {
        return tables.Entry(ActivityKind::WorldBoss, [] {});
    }
};

TEST_F(DailyTest, AGroupThatTookTheEntryOverEntersItsEventOnceTheWindowIsOpen) {
    EXPECT_FALSE(session->AddActivity(std::make_unique<Intruder>()));
    auto owned = std::make_unique<WorldBossStandIn>(*session);
    WorldBossStandIn& group = *owned;
    ASSERT_TRUE(session->AddActivity(std::move(owned)));
    StartedToday();

    SetServerTime(*session, 20, 58, 59);
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    session->Chain().Watch();
    EXPECT_EQ(group.entered, 0) << "closed: the chain moves on";
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);

    SetServerTime(*session, 21, 0);
    session->Chain().Reset();
    session->SetCurrentActivity(ActivityKind::WorldBoss);
    session->Chain().Watch();
    EXPECT_EQ(group.entered, 1);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    ASSERT_EQ(session->Requests().Pending().size(), 4u);
    EXPECT_EQ(session->Requests().Pending().back().tag, "group") << "no second entry request";
}

}  // namespace
}  // namespace wz3::test
