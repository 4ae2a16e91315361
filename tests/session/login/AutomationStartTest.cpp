// Starting the automation once logged in: what it sets off, and the steps of
// a newcomer (the starter hero and the character name).

#include "session/SessionEvents.h"
#include "session/login/LoginFixture.h"

namespace wz3::test {
namespace {

// The constructor subscribes to the session's hooks. Each handler counts how often its event fires
// and checks the session's state at that moment.
class AutomationStartTest : public LoginTest {
  protected:
    AutomationStartTest() {
        SessionHooks& hooks = session->Hooks();
        hooks.Subscribe<PlayerDataLoaded>([this] { ++loaded; });
        // A newcomer's weapon check comes before its first hero is recruited.
        hooks.Subscribe<NewcomerStarting>([this] {
            ++newcomerStarts;
            // Requests still pending when NewcomerStarting fires must not include the recruit
            // (41_5); this checks that the weapon check comes first.
            for (const SENDSTRCT& r : session->Requests().Pending())
                EXPECT_FALSE(r.module == 41 && r.action == 5) << "recruited before the check";
        });
        // The day's jobs follow once the account runs and timer 5 is armed.
        hooks.Subscribe<AutomationStarted>([this] {
            ++automationStarts;
            EXPECT_EQ(session->LoginState(), LoginState::Running);
            // The day-rollover timer must already be armed by the time AutomationStarted fires.
            EXPECT_TRUE(TimerDelay(timer::kDayRollover));
        });
        hooks.Subscribe<SessionReset>([this] { ++resets; });
    }

    int loaded = 0;
    int newcomerStarts = 0;
    int automationStarts = 0;
    int resets = 0;
};

TEST_F(AutomationStartTest, StartingNeedsALoginAndSetsOffTheDay) {
    UseAccount("demo1.s1");
    // Before login, StartAutomation writes no log line and leaves the state LoggedOut.
    session->StartAutomation(true);
    EXPECT_TRUE(Log().empty()) << "not logged in: nothing";
    EXPECT_EQ(session->LoginState(), LoginState::LoggedOut);

    LogIn();
    // Logging in fires SessionReset and PlayerDataLoaded once each.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(loaded, 1);
    session->StartAutomation(true);
    EXPECT_EQ(session->LoginState(), LoginState::Running);
    EXPECT_EQ(CountLog(kAutomationStarted), 1);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss)
        << "the chain checks every event once";
    // After the start, the day-rollover timer is due in 10000 ms.
    EXPECT_EQ(TimerDelay(timer::kDayRollover), 10000);
    EXPECT_EQ(automationStarts, 1);
    EXPECT_EQ(newcomerStarts, 0) << "level 30 and up choose their own weapons";
    ASSERT_FALSE(view.rewritten.empty());
    // Row 7 of the view is rewritten to show the running status text "挂机中".
    EXPECT_EQ(view.rewritten.back().first, 7);
    EXPECT_NE(view.rewritten.back().second.find("挂机中"), std::string::npos);

    // Again (timer 57 does so) without the announcement.
    session->StartAutomation(false);
    // StartAutomation(false) still fires AutomationStarted but adds no "开始挂机" log line.
    EXPECT_EQ(CountLog(kAutomationStarted), 1);
    EXPECT_EQ(automationStarts, 2);
    // RecordingMarks writes under this same mutex, so the marks are read under it too. The second
    // start leaves a second mark, and the last mark is `true`.
    std::lock_guard lock(marks.mutex);
    EXPECT_EQ(marks.marks.size(), 2u);
    EXPECT_TRUE(marks.marks.back().second);
}

TEST_F(AutomationStartTest, TheDaysSecondStartWaitsForTheSessionToFallIdle) {
    UseAccount("demo1.s1");
    LogIn();
    // The restart timer on a session that is only LoggedIn starts nothing and is not re-armed.
    session->HandleTimer(timer::kRestartAutomation, "");
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn) << "only a running automation";
    EXPECT_EQ(automationStarts, 0);
    EXPECT_FALSE(TimerDelay(timer::kRestartAutomation));

    session->StartAutomation(true);
    ASSERT_EQ(automationStarts, 1);
    session->SetCurrentActivity(ActivityKind::Dungeon);
    // While a dungeon is running, the restart is put off: the activity stays Dungeon and the timer
    // is re-armed for 10000 ms.
    session->HandleTimer(timer::kRestartAutomation, "");
    EXPECT_EQ(automationStarts, 1);
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::Dungeon);
    EXPECT_EQ(TimerDelay(timer::kRestartAutomation), 10000);

    session->SetCurrentActivity(ActivityKind::Idle);
    // Once the session is Idle, the restart runs without a log line, and the chain reaches
    // WorldBoss again.
    session->HandleTimer(timer::kRestartAutomation, "");
    EXPECT_EQ(automationStarts, 2);
    EXPECT_EQ(CountLog(kAutomationStarted), 1) << "quietly";
    EXPECT_EQ(session->CurrentActivity(), ActivityKind::WorldBoss);
}

TEST_F(AutomationStartTest, ANewcomerRecruitsItsFirstHeroAndIsAskedForAName) {
    // A level 3 account counts as a newcomer, unlike the demo accounts, so the weapon check and
    // naming steps run.
    ASSERT_TRUE(ExecuteControl(*server, ParseJson(R"({"op":"addAccount","username":"newbie",)"
                                                  R"("server":"s1","level":3})"))["ok"]
                    .asBool());
    // The recruit is the tavern's; the world answers it as the game would and
    // a stand-in for the tavern takes the reply.
    server->Answer({{41, 5}, R"({"code":0})", 0, -1});
    // Tavern stands in for the real handler of module 41 and only keeps the replies that come in,
    // so the test can check the recruit's request tag and body.
    class Tavern final : public Activity {
      public:
        explicit Tavern(std::vector<RECVSTRCT>& replies) : replies_(replies) {}
        bool Register(const SessionTables& tables) override {
            return tables.Module(41, [this](const RECVSTRCT& m) { replies_.push_back(m); });
        }

      private:
        std::vector<RECVSTRCT>& replies_;
    };
    std::vector<RECVSTRCT> recruits;
    ASSERT_TRUE(session->AddActivity(std::make_unique<Tavern>(recruits)));
    UseAccount("newbie.s1");
    const std::string taken = world->accounts().Find("demo1.s1")->player.name;
    // The first answer is a name the demo account already holds. The second has ASCII spaces on
    // the left and an ideographic space on the right, which trimming removes to leave "刘备".
    prompt.answers = {taken, "  刘备　"};

    // Marking the auto start as pending lets the login run straight on into the Running state.
    session->SetAutoStartPending(true);
    ASSERT_TRUE(session->StartLogin(0));
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 10000));
    EXPECT_EQ(newcomerStarts, 1);
    ASSERT_EQ(ServerGot("41_5").size(), 1u);
    EXPECT_EQ(ServerGot("41_5")[0].body, "201");
    ASSERT_EQ(recruits.size(), 1u);
    EXPECT_EQ(recruits[0].requestTag, "201");
    EXPECT_EQ(recruits[0].requestBody, "201");
    // The name step is armed to run 1000 ms after the start.
    EXPECT_EQ(TimerDelay(timer::kCharacterName), 1000);

    // The first name is taken: asked again a second later; the second one,
    // trimmed, is set.
    ASSERT_TRUE(RunUntil([&] { return CountLog(kNameSet) == 1; }, 5000));
    EXPECT_EQ(CountLog(kNameTaken), 1);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.askedFor, kSessionId);
    const std::vector<sim::ReceivedRequest> names = ServerGot("10_8");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(ParseJson(names[0].body)["name"].asString(), taken);
    EXPECT_EQ(names[1].body, R"({"name":"刘备"})");
    EXPECT_EQ(session->PlayerName(), "刘备");
    EXPECT_EQ(session->Login().requestedName(), "刘备");
    EXPECT_EQ(world->accounts().Find("newbie.s1")->player.name, "刘备");
    bool redrawn = false;
    for (const auto& [line, text] : view.rewritten)
        redrawn |= line == 0 && text.find("刘备") != std::string::npos;
    EXPECT_TRUE(redrawn) << "the name row of the status";

    // Cancelling the dialog sends nothing.
    session->ArmTimer(timer::kCharacterName, 0);
    Run(1000);
    EXPECT_EQ(prompt.asked.size(), 3u);
    EXPECT_EQ(ServerGot("10_8").size(), 2u);
}

TEST_F(AutomationStartTest, AnAllBlankNameIsNotSent) {
    ASSERT_TRUE(ExecuteControl(*server, ParseJson(R"({"op":"addAccount","username":"newbie",)"
                                                  R"("server":"s1","level":3})"))["ok"]
                    .asBool());
    UseAccount("newbie.s1");
    // The answer holds only spaces, a tab and an ideographic space, so it trims to nothing. The
    // name request (10_8) is not sent, and the requested name stays empty.
    prompt.answers = {" \t　 "};
    LogIn();
    session->ArmTimer(timer::kCharacterName, 0);
    Run(100);
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(ServerGot("10_8").empty());
    EXPECT_EQ(session->Login().requestedName(), "");
}

}  // namespace
}  // namespace wz3::test
