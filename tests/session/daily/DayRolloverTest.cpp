/*
 * Drives DailyRoutine::DayRollover on a fixture session whose requests stay queued, then reads the
 * queue and the armed timers with their delays. A rollover on a new day resets the day's counters
 * and records the day. Only while the automation runs does it also queue the day's information and
 * optional requests from a base delay and arm the day's jobs after them. The same day repeats none
 * of this until a session reset forgets the day. Parameterised cases show how each optional
 * request adds to the running delay, and how the morning jobs get a minute's grace.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <ostream>

#include "DailyFixture.h"
#include "protocol/Json.h"
#include "session/SessionEvents.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Every optional request of the day switched off.
void AllOff(Json::Value& set) {
    // With all six off, only the fixed information requests are queued, so the day's jobs start
    // from the rollover's own base (the NoneChosen case: 1500).
    for (const char* key :
         {"searchZhanhun", "GongPing", "JDZY", "LongZhu", "buyCorp", "buyPACK"}) {
        set["other"][key] = false;
    }
}

TEST_F(DailyTest, ANewDayResetsTheCountersOnceAndRecordsTheDay) {
    Json::Value& document = session->Document();
    document["data"]["runday"] = 4;
    Set()["other"]["DayCount"] = 9;
    Set()["other"]["DayCount2"] = 9;
    Set()["other"]["JxCount_ed"] = 9;
    Set()["moshen"]["auto_count_day"] = 9;
    Set()["other"]["buyCorp_pos_ok"] = true;
    Set()["other"]["Wqzb_count_ed"] = 9;
    // buyTNLH_day is the one flag that a new day sets to true rather than clearing.
    Set()["other"]["buyTNLH_day"] = false;
    Set()["nmrq"]["dayEnd"] = true;
    document["data"]["teamCheck"] = true;
    document["data"]["teamCheck2"] = true;
    session->SetDayKey("2026-01-04");

    // Base 60000. runday 4 differs from the day the rollover works out (5), so the counters are
    // reset and 5 is stored in runday, in LastRolloverDay and in the session's day key.
    daily->DayRollover(60000);

    EXPECT_EQ(document["data"]["runday"], 5);
    for (const char* key : {"DayCount", "DayCount2", "JxCount_ed", "Wqzb_count_ed"}) {
        EXPECT_EQ(Set()["other"][key], 0) << key;
    }
    EXPECT_EQ(Set()["moshen"]["auto_count_day"], 0);
    EXPECT_EQ(Set()["other"]["buyCorp_pos_ok"], false);
    EXPECT_EQ(Set()["other"]["buyTNLH_day"], true);
    EXPECT_EQ(Set()["nmrq"]["dayEnd"], false);
    EXPECT_EQ(document["data"]["teamCheck"], false);
    EXPECT_EQ(document["data"]["teamCheck2"], false);
    EXPECT_EQ(daily->LastRolloverDay(), 5);
    EXPECT_EQ(session->DayKey(), "2026-01-05");
    // Both once-a-day events become pending again with the new day.
    EXPECT_TRUE(daily->GeneralStarPending());
    EXPECT_TRUE(daily->SingleLanePending());

    // Timer 5 looks again every ten seconds: the same day neither resets
    // what the day has counted since nor queues the day's requests again.
    Set()["other"]["DayCount"] = 3;
    // Clearing first means the checks below see only what this one timer run queues and arms.
    session->Requests().Clear();
    session->ClearTimers();
    session->HandleTimer(timer::kDayRollover, "");
    EXPECT_EQ(Set()["other"]["DayCount"], 3);
    EXPECT_TRUE(Queued().empty());
    // It re-arms only itself, 10000 ms on, and arms none of the day's jobs.
    EXPECT_EQ(TimerDelay(timer::kDayRollover), 10000);
    EXPECT_EQ(session->Timers().Entries().size(), 1u);
}

TEST_F(DailyTest, BeforeTheAutomationRunsTheDayIsRecordedButNothingIsArmed) {
    // LoggedIn, not Running: the rollover still resets and records the day, but it queues and arms
    // nothing.
    session->SetLoginState(LoginState::LoggedIn);
    session->Document()["data"]["runday"] = 4;
    Set()["other"]["DayCount"] = 9;
    daily->DayRollover(1500);
    EXPECT_EQ(Set()["other"]["DayCount"], 0);
    EXPECT_EQ(daily->LastRolloverDay(), 5);
    EXPECT_FALSE(daily->GeneralStarPending());
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(session->Timers().Entries().empty());

    // Started later the same day: the day is known, so the start arms
    // nothing either; the next day does.
    session->SetLoginState(LoginState::Running);
    // The same day again: the recorded day stops a second run, even though the first run armed
    // nothing.
    daily->DayRollover(1500);
    EXPECT_TRUE(Queued().empty());
    // A server time on the next day makes the rollover new again, and now it queues.
    SetServerTime(*session, 0, 0, 5, 6);
    daily->DayRollover(60000);
    EXPECT_FALSE(Queued().empty());
}

TEST_F(DailyTest, StartingTheAutomationRunsTheRolloverWithItsShortBase) {
    AllOff(Set());
    session->SetLoginState(LoginState::LoggedIn);
    // From LoggedIn the start runs the rollover with base 1500. The first information request goes
    // at +1500, the world boss trigger at 1500 + 1000 = 2500, and the rollover's own re-check at
    // 10000.
    session->StartAutomation(false);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_EQ(TimerDelay(timer::kDayRollover), 10000);
    EXPECT_EQ(TimerDelay(timer::kWorldBossTrigger), 2500);
    EXPECT_EQ(Queued().front(), "19_1 +1500");
    // A start is not a day change while running, so the chain restart is not armed.
    EXPECT_FALSE(TimerDelay(timer::kChainRestart));
}

TEST_F(DailyTest, AfterASessionResetTheSameDayIsArmedAgain) {
    daily->DayRollover(1500);
    // A reconnect empties the timer list and runs the login's resets.
    session->ResetQueuesAndTimers();
    // The reset event sets the recorded day back to -1, so the rollover below counts as a new day.
    session->Hooks().Announce<SessionReset>();
    EXPECT_EQ(daily->LastRolloverDay(), -1);
    daily->DayRollover(1500);
    EXPECT_TRUE(TimerDelay(timer::kWorldBossTrigger));
    EXPECT_FALSE(Queued().empty());
}

// Optional requests add to a running delay that the day's jobs then start
// from.
struct OptionalCase {
    const char* name;
    std::function<void(Json::Value& set)> setup;
    // The expected queue in order, each entry with its delay from now.
    Strings queued;
    // The delay the day's jobs are armed from: the running delay after the last optional request
    // that adds to it.
    int64_t jobsBase;
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const OptionalCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionalRequestsTest : public DailyTest,
                             public ::testing::WithParamInterface<OptionalCase> {};

// Queued in every case: four requests at the base 1500, and 34_30 at base + 10000 whatever the
// options.
const Strings kInfoRequests = {"19_1 +1500", "49_11 +1500", "49_1 +1500", "62_6 +1500",
                               "34_30 +11500"};

// A case's optional requests follow the fixed ones in the queue.
Strings With(Strings more) {
    Strings all = kInfoRequests;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Defaults traced: from 1500, 90_1, 70_6, 70_5 and 43_2 each add 1000 (2500 to 5500) and 34_19
// adds 5000 (10500). 25_2 goes 500 after that without adding, so jobsBase is 10500.
INSTANTIATE_TEST_SUITE_P(
    Rollover, OptionalRequestsTest,
    ::testing::Values(
        OptionalCase{"Defaults", [](Json::Value&) {},
                     With({"90_1 +2500", "70_6 +3500", "70_5 +4500", "43_2 40 +5500",
                           R"(34_19 {"amount":1,"articleId":302} +10500)",
                           R"(25_2 {"amount":2,"id":"10202"} +11000)"}),
                     10500},
        OptionalCase{"NoneChosen", AllOff, kInfoRequests, 1500},
        OptionalCase{"ChapterNeedsBothSelections",
                     [](Json::Value& set) {
                         AllOff(set);
                         set["other"]["JDZY"] = true;
                         set["other"]["JDZY_z"] = 2;
                         // A negative JDZY_g leaves the chapter unchosen, so nothing is queued. In
                         // the next case 0 counts as chosen, and JDZY may be the number 1.
                         set["other"]["JDZY_g"] = -1;
                     },
                     kInfoRequests, 1500},
        OptionalCase{"ChapterChosen",
                     [](Json::Value& set) {
                         AllOff(set);
                         set["other"]["JDZY"] = 1;
                         set["other"]["JDZY_z"] = 2;
                         set["other"]["JDZY_g"] = 0;
                     },
                     With({"62_1 +2500"}), 2500},
        OptionalCase{"CorpsArticleByPosition",
                     [](Json::Value& set) {
                         AllOff(set);
                         set["other"]["buyCorp"] = true;
                         // Position 3 buys article 303 where the defaults buy 302; it goes at 1500
                         // + 5000 and moves the base there.
                         set["other"]["buyCorp_pos"] = 3;
                     },
                     With({R"(34_19 {"amount":1,"articleId":303} +6500)"}), 6500},
        OptionalCase{"CorpsArticleBoughtToday",
                     [](Json::Value& set) {
                         AllOff(set);
                         set["other"]["buyCorp"] = true;
                         set["other"]["buyCorp_pos"] = 2;
                         // Already bought today: the request is skipped and adds no delay.
                         set["other"]["buyCorp_pos_ok"] = true;
                     },
                     kInfoRequests, 1500},
        OptionalCase{"PackAddsNothingToTheRunningDelay",
                     [](Json::Value& set) {
                         AllOff(set);
                         set["other"]["buyPACK"] = true;
                         // GongPing's two requests take the delay from 1500 to 3500. The pack
                         // request goes 500 later, at 4000, while the base stays 3500.
                         set["other"]["GongPing"] = true;
                     },
                     With({"70_6 +2500", "70_5 +3500", R"(25_2 {"amount":2,"id":"10202"} +4000)"}),
                     3500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(OptionalRequestsTest, QueuesInOrderAndStaggersTheDaysJobs) {
    const OptionalCase& c = GetParam();
    session->Document()["data"]["runday"] = 5;  // counters already reset today
    c.setup(Set());
    // runday already matches the day, so the counter reset that would clear buyCorp_pos_ok is
    // skipped and the setup's values hold.
    daily->DayRollover(1500);
    EXPECT_EQ(Queued(), c.queued);

    const int64_t b = c.jobsBase;
    // Each job's delay counts from the case's base. In the Defaults case, for example, timer 30 is
    // at 10500 + 500 = 11000.
    const std::pair<int64_t, Strings> kRows[] = {
        {500, {"30"}},
        {1000, {"2", "3", "9", "11", "12", "14", "17", "48", "67", "68", "70"}},
        {2000, {"22", "31"}},
        {3000, {"19", "27", "39", "41", "42", "43"}},
        {4000, {"6", "45", "46", "47", "50", "51", "52", "53", "59", "63", "64", "65"}},
        {5000, {"28", "32", "69"}},
        {6000, {"35", "49"}},
        {300000, {"54"}},
        {7200000, {"57"}},
    };
    size_t armed = 0;
    // 39 ids in all: 1 + 11 + 2 + 6 + 12 + 3 + 2 + 1 + 1.
    for (const auto& [after, ids] : kRows) {
        for (const std::string& id : ids) {
            EXPECT_EQ(TimerDelay(std::stoi(id)), b + after) << "timer " << id;
            ++armed;
        }
    }
    // At 10:00 both morning times have passed by more than their grace.
    EXPECT_EQ(session->Timers().Entries().size(), armed);
    // The run that starts the day arms no chain restart.
    EXPECT_FALSE(TimerDelay(timer::kChainRestart));
}

TEST_F(DailyTest, ADayChangeWhileRunningFetchesThePlayerDataAndRestartsTheChain) {
    AllOff(Set());
    session->Document()["data"]["runday"] = 5;
    // The first rollover records day 5. The queue is then cleared so that only the next day's
    // requests are read.
    daily->DayRollover(1500);
    session->Requests().Clear();

    SetServerTime(*session, 0, 0, 5, 6);
    // A day change while running, with base 60000: the player data fetch goes 20000 before the
    // base, the information requests at the base, the dungeon driver at base + 4000 and the chain
    // restart at base + 5000.
    daily->DayRollover(60000);
    EXPECT_EQ(Queued().front(), std::string("10_7 ") + kLoginBody + " +40000");
    EXPECT_EQ(Queued()[1], "19_1 +60000");
    EXPECT_EQ(TimerDelay(timer::kChainRestart), 65000);
    EXPECT_EQ(TimerDelay(timer::kDungeonDriver), 64000);
}

TEST_F(DailyTest, TheDaysEventsComeInTheirPlaces) {
    Strings order;
    SessionHooks& hooks = session->Hooks();
    // Each subscriber records how much was queued or armed at the moment its event fired.
    hooks.Subscribe<NewDay>([&] { order.push_back("day " + std::to_string(Queued().size())); });
    hooks.Subscribe<DayRequestsQueuing>(
        [&] { order.push_back("requests " + std::to_string(Queued().size())); });
    hooks.Subscribe<DayJobsArmed>(
        [&] { order.push_back("jobs " + std::to_string(session->Timers().Entries().size())); });
    AllOff(Set());

    daily->DayRollover(1500);
    // The new day (tasks forgotten) and the treasure tidy-up come before the
    // day's requests are queued; the arena state is forgotten after the jobs
    // are armed.
    EXPECT_EQ(order, (Strings{"day 0", "requests 0", "jobs 39"}));
    // The same day again fires none of the three events.
    daily->DayRollover(1500);
    EXPECT_EQ(order.size(), 3u) << "once a day";
}

// The morning jobs are armed for their clock times; one passed less than a
// minute ago still runs, at once.
struct MorningCase {
    int hour, minute, second;
    // Expected delays. A negative one is overdue; an empty one means not armed.
    std::optional<int64_t> gateHelp;  // timer 60
    std::optional<int64_t> refresh;   // timer 33
};

// How the test list names a case (instead of the case's bytes).
void PrintTo(const MorningCase& c, std::ostream* os) {
    *os << std::setfill('0') << std::setw(2) << c.hour << ':' << std::setw(2) << c.minute << ':'
        << std::setw(2) << c.second;
}

class MorningJobsTest : public DailyTest, public ::testing::WithParamInterface<MorningCase> {};

// Traced: timer 60 is due at 05:02:30 and timer 33 at 05:10:30. At 00:00:05 they are 18145 s and
// 18625 s away. At 05:03:00 timer 60 is 30 s overdue and still armed; at 05:03:30 it is a full 60
// s late and is not armed. At 05:11:31 timer 33 is 61 s late and is not armed.
INSTANTIATE_TEST_SUITE_P(Rollover, MorningJobsTest,
                         ::testing::Values(MorningCase{0, 0, 5, 18145000, 18625000},
                                           MorningCase{5, 2, 0, 30000, 510000},
                                           MorningCase{5, 3, 0, -30000, 450000},
                                           MorningCase{5, 3, 30, std::nullopt, 420000},
                                           MorningCase{5, 10, 59, std::nullopt, -29000},
                                           MorningCase{5, 11, 31, std::nullopt, std::nullopt}));

TEST_P(MorningJobsTest, AreArmedForTheirTimeWithAMinutesGrace) {
    const MorningCase& c = GetParam();
    SetServerTime(*session, c.hour, c.minute, c.second);
    daily->DayRollover(1500);
    EXPECT_EQ(TimerDelay(timer::kCorpsGateHelp), c.gateHelp);
    EXPECT_EQ(TimerDelay(timer::kMorningRefresh), c.refresh);
}

TEST_F(DailyTest, TheMorningRefreshFetchesThePlayerDataThenTheCorpsMembers) {
    // Run without an earlier rollover: the player data is fetched at once and the timer does not
    // re-arm.
    session->HandleTimer(timer::kMorningRefresh, "");
    EXPECT_EQ(Queued(), (Strings{std::string("10_7 ") + kLoginBody + " +0"}));
    EXPECT_FALSE(TimerDelay(timer::kMorningRefresh)) << "once a day";
    EXPECT_EQ(TimerDelay(timer::kCorpsMembers), 15000);
    session->Requests().Clear();
    // After 15000 ms the corps members timer fires, queues 34_20 one second on and is not
    // re-armed.
    Run(*session, 15000);
    EXPECT_EQ(Queued(), (Strings{"34_20 +1000"}));
    EXPECT_FALSE(TimerDelay(timer::kCorpsMembers));
}

}  // namespace
}  // namespace wz3::test
