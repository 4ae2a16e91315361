// The siege within the evening's calendar: entered by the window, left at
// 21:30 by its end job, after which the chain walks on.

#include <gtest/gtest.h>

#include <algorithm>

#include "WorldBossTestBase.h"
#include "session/SessionEvents.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

class WorldBossEveningTest : public WorldBossTest {
  protected:
    WorldBossEveningTest() {
        session->Hooks().Subscribe<WorldBossEnded>([this] { ++worldBossEnds; });
        session->SetOnline(false);  // requests stay queued, to be read with their delays
    }
    void StartAutomation() {
        session->SetLoginState(LoginState::LoggedIn);
        session->ArmTimer(timer::kChainWatcher, 1000);
        session->StartAutomation(false);
        ASSERT_EQ(session->LoginState(), LoginState::Running);
    }
    size_t Queued(const std::string& code) { return PendingOf(code).size(); }

    int worldBossEnds = 0;
};

TEST_F(WorldBossEveningTest, StartingAt2110JoinsTheWorldBossAtOnceAndLeavesItAt2130) {
    Content()["player"]["level"] = 20;  // below the demon invasion
    SetServerTime(*session, 21, 10);
    StartAutomation();
    Run(*session, 1000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    EXPECT_EQ(Queued("32_2"), 1u);
    EXPECT_EQ(Queued("22_8"), 1u);

    for (int s = 0; s < 15; ++s) Run(*session, 1000);
    EXPECT_EQ(Queued("32_2"), 1u) << "the trigger does not enter a second time";
    const std::optional<int64_t> end = TimerDelay(timer::kWorldBossEnd);
    ASSERT_TRUE(end);
    for (int64_t s = 0; s < *end / 1000 - 1; ++s) {
        clock.Advance(1000);
        session->PumpPass();
    }
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    session->Requests().Clear();
    NewLog();
    Run(*session, 3000);
    EXPECT_EQ(NewLog(), (Strings{"【南蛮入侵结束】"}));
    EXPECT_EQ(worldBossEnds, 1);
    // Every later window is closed at 21:30: the chain walks to its end.
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle);
    EXPECT_EQ(Queued("22_8"), 1u);
    EXPECT_EQ(Queued("32_3"), 1u);
}

TEST_F(WorldBossEveningTest, TheWorldBossEndDoesNothingOnceTheAccountIsElsewhere) {
    session->SetCurrentActivity(ActivityKind::CorpsCityWar);
    session->HandleTimer(timer::kWorldBossEnd, "");
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::CorpsCityWar);
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(worldBossEnds, 0);
    EXPECT_TRUE(NewLog().empty());
}

}  // namespace
}  // namespace wz3::test
