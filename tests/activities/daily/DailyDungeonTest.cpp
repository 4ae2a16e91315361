#include <gtest/gtest.h>

#include <algorithm>

#include "activities/dungeon/DungeonTestBase.h"
#include "session/daily/DailyRoutine.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

bool Contains(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The daily routine beside the activity groups it sets going.
class DailyDungeonTest : public DungeonTest {
  protected:
    DailyRoutine& Daily() { return *session->FindActivity<DailyRoutine>(); }
    // A logged-in session starts its automation; the login armed the
    // chain watcher.
    void StartAutomation() {
        session->SetLoginState(LoginState::LoggedIn);
        session->ArmTimer(timer::kChainWatcher, 1000);
        session->StartAutomation(false);
        ASSERT_EQ(session->LoginState(), LoginState::Running);
    }
};

TEST_F(DailyDungeonTest, ARolloverDuringARunRestartsTheChainAndResumesTheRunAtPositionNine) {
    SetServerTime(*session, 23, 59, 40);
    Daily().DayRollover(1500);  // the automation's start earlier that day
    session->Requests().Clear();
    session->ClearTimers();
    Enter(kDungeonByHand, 3);
    ASSERT_TRUE(EnterReply({Ordinary().id}));
    ASSERT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    Set()["other"]["DayCount"] = 4;
    session->ArmTimer(timer::kDayRollover, 10000);

    // Timer 5 notices the new day at most ten seconds after midnight.
    Run(*session, 30000);
    EXPECT_EQ(Daily().LastRolloverDay(), 6);
    EXPECT_EQ(session->DayKey(), "2026-01-06");
    EXPECT_EQ(Set()["other"]["DayCount"], 0);
    EXPECT_EQ(session->Document()["data"]["runday"], 6);
    EXPECT_EQ(TaskGroup().HandledTasks(), Json::Value(Json::arrayValue));
    const std::optional<int64_t> restart = TimerDelay(timer::kChainRestart);
    ASSERT_TRUE(restart);
    EXPECT_GT(*restart, 65000 - 30000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon)
        << "the run goes on until the chain restarts";

    // 65 s after the rollover timer 38 leaves the dungeon and walks every
    // event of the chain; all are closed after midnight, so position 9
    // enters the remembered dungeon again.
    Sent();
    Run(*session, *restart - 10);
    EXPECT_FALSE(Contains(Sent(), "22_8 ")) << "not yet left";
    Run(*session, 2000);
    const Strings sent = Sent();
    const auto left = std::find(sent.begin(), sent.end(), "22_8 ");
    ASSERT_NE(left, sent.end());
    const auto resumed = std::find(left, sent.end(), R"(22_2 {"battleId":"1001"})");
    EXPECT_NE(resumed, sent.end()) << "the run is resumed after leaving";
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
}

TEST_F(DailyDungeonTest, NoDungeonStartsAt2115EvenWhenTheEveningIsFree) {
    Set()["nmrq"]["auto"] = false;
    Set()["battle"]["autoList"].append(kBattle);
    SetServerTime(*session, 21, 15);
    StartAutomation();
    Run(*session, 3000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle) << "no event is open at 21:15";
    ASSERT_TRUE(TimerDelay(timer::kDungeonDriver)) << "the day's jobs armed the dungeon driver";

    Sent();
    Run(*session, 60000);
    for (const std::string& line : Sent()) EXPECT_FALSE(line.starts_with("22_2")) << line;
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_FALSE(Dungeon().Target().isMember("id"));

    // Once the blocked hours are over the same driver starts a run.
    SetServerTime(*session, 22, 11);
    Run(*session, 11000);
    EXPECT_TRUE(Contains(Sent(), R"(22_2 {"battleId":"1001"})"));
}

}  // namespace
}  // namespace wz3::test
