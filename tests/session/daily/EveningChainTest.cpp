#include <gtest/gtest.h>

#include <algorithm>

#include "DailyFixture.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

size_t CountOf(const Strings& codes, const std::string& code) {
    return size_t(std::count(codes.begin(), codes.end(), code));
}

class EveningChainTest : public DailyTest {
  protected:
    // A logged-in session starts its automation; the login armed the
    // chain watcher.
    void StartAutomation() {
        session->SetLoginState(LoginState::LoggedIn);
        session->ArmTimer(timer::kChainWatcher, 1000);
        session->StartAutomation(false);
        ASSERT_EQ(session->LoginState(), LoginState::Running);
    }
};

// The end at 21:30 belongs to the world boss group (its tests take the
// evening on from here).
TEST_F(EveningChainTest, StartingAt2110JoinsTheWorldBossAtOnceAndArmsItsEndFor2130) {
    SetServerTime(*session, 21, 10);
    StartAutomation();
    Run(*session, 1000);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    Strings codes = QueuedCodes();
    EXPECT_EQ(CountOf(codes, "32_2"), 1u);
    EXPECT_EQ(CountOf(codes, "22_8"), 1u);

    // The trigger (timer 3 at b + 1000) takes position 0 again: no change, so
    // the window is not checked a second time; it arms the end for 21:30.
    ASSERT_TRUE(TimerDelay(timer::kWorldBossTrigger));
    RunSeconds(15);
    EXPECT_FALSE(TimerDelay(timer::kWorldBossTrigger)) << "the trigger stopped";
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
    codes = QueuedCodes();
    EXPECT_EQ(CountOf(codes, "32_2"), 1u);
    EXPECT_EQ(CountOf(codes, "22_8"), 1u);
    const std::optional<int64_t> end = TimerDelay(timer::kWorldBossEnd);
    ASSERT_TRUE(end);
    EXPECT_LE(*end, 20 * 60 * 1000 - 15000 + 5000);
    EXPECT_GE(*end, 20 * 60 * 1000 - 15000 - 1000);
}

// The trigger's minute range ends with 19:49, the window with 19:48:59.
TEST_F(EveningChainTest, ThePalaceTriggerAt1949TakesThePositionButTheWindowIsClosed) {
    session->PlayerField(2) = 30;  // below the demon invasion
    SetServerTime(*session, 19, 48, 50);
    StartAutomation();
    session->SetCurrentActivity(ActivityKind::Idle);
    // Timer 11 first looks at b + 1000 = 11.5 s, at 19:49:01.
    Run(*session, 13000);
    EXPECT_FALSE(TimerDelay(timer::kPalaceTrigger)) << "the trigger fired and stopped";
    EXPECT_EQ(CountOf(QueuedCodes(), "37_3"), 0u);
    EXPECT_EQ(CountOf(QueuedCodes(), "22_8"), 0u) << "nothing was entered";
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Idle) << "the chain walked on to idle";
}

TEST_F(EveningChainTest, ThePalaceTriggerBeforeTheMinuteEntersTheContest) {
    session->PlayerField(2) = 30;
    SetServerTime(*session, 19, 48, 30);
    StartAutomation();
    session->SetCurrentActivity(ActivityKind::Idle);
    Run(*session, 13000);
    EXPECT_FALSE(TimerDelay(timer::kPalaceTrigger));
    EXPECT_EQ(CountOf(QueuedCodes(), "37_3"), 1u);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::PalaceContest);
}

}  // namespace
}  // namespace wz3::test
