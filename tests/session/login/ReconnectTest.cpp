// Losing the connection and coming back: a dropped connection, a login
// elsewhere, a server that cannot be reached, and the removal of an account.

#include "session/SettingValue.h"
#include "session/login/LoginFixture.h"
#include "session/login/LoginRecord.h"
#include "sim/SimClient.h"
#include "support/LoopbackSocket.h"

namespace wz3::test {
namespace {

class ReconnectTest : public LoginTest {
  protected:
    // The world's clock in ms at a tick of the test's clock.
    int64_t WorldMsAt(int64_t tick) { return world->clock().NowMs() - clock.TickMs() + tick; }

    // The same account logs in on another connection, as the game's web page
    // or a second program would.
    std::unique_ptr<SimClient> LogInElsewhere() {
        auto other = std::make_unique<SimClient>(server->port());
        EXPECT_TRUE(other->Send(10, 2, BuildLoginBody(ReadLoginRecord(session->Document())), 1));
        auto reply = other->Receive();
        EXPECT_TRUE(reply && reply->body == "0");
        return other;
    }

    // Pushed out by a login elsewhere, with "EnforceLogout" on or off.
    void PushedOut(bool enforceLogout) {
        UseAccount("demo2.s1");
        Other()["EnforceLogout"] = enforceLogout;
        ASSERT_TRUE(SettingOn(Other()["ReConnect"]));
        LogIn();
        Run(1000);
        auto other = LogInElsewhere();
        WaitFor([&] { return session->Requests().ReceivedCount() > 0; });
        Pass();
        EXPECT_EQ(CountLog(kElsewhere), 1);
        EXPECT_TRUE(session->Login().loggedInElsewhere());
        EXPECT_EQ(TimerDelay(timer::kDisconnect), 1000);
        ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
        EXPECT_EQ(CountLog(kDisconnected), 1);
        EXPECT_EQ(CountLog(kLoggedOut), 0);

        if (enforceLogout) {
            EXPECT_FALSE(TimerDelay(timer::kReconnect));
            EXPECT_FALSE(session->Login().loggedInElsewhere());
            Run(20000);
            EXPECT_EQ(CountLog(kConnecting), 1);
            EXPECT_TRUE(other->socket().QuietFor(50)) << "the other login stays";
            return;
        }
        EXPECT_EQ(TimerDelay(timer::kReconnect), 2000);
        ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 10000));
        EXPECT_EQ(CountLog(kConnecting), 2);
        EXPECT_FALSE(session->Login().loggedInElsewhere());
        // ... and pushes the other login out in turn.
        auto push = other->Receive();
        ASSERT_TRUE(push);
        EXPECT_EQ(FormatCode(push->module, push->action), "10_-1");
    }
};

TEST_F(ReconnectTest, ADroppedConnectionComesBackAndStartsTheAutomation4sAfterTheLogin) {
    UseAccount("demo1.s1");
    LogIn();
    // Logged in by hand: the automation does not start by itself.
    Run(10000);
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn);
    EXPECT_EQ(CountLog(kAutomationStarted), 0);
    EXPECT_FALSE(session->AutoStartPending());

    ASSERT_EQ(server->Drop(0), 1);
    WaitFor([&] { return session->Timers().Find(timer::kDisconnect).has_value(); });
    EXPECT_EQ(TimerDelay(timer::kDisconnect), 1000);
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
    const int64_t disconnectTick = clock.TickMs();
    EXPECT_EQ(CountLog(kDisconnected), 1);
    EXPECT_TRUE(session->AutoStartPending());
    EXPECT_TRUE(session->Timers().Find(timer::kReconnect).has_value());
    EXPECT_EQ(TimerDelay(timer::kReconnect), 2000);

    // Two seconds later it logs in again, the role check going out 500 ms
    // after the connect.
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedIn; }, 5000));
    const int64_t loginTick = clock.TickMs();
    EXPECT_EQ(CountLog(kConnecting), 2);
    EXPECT_EQ(CountLog(kLoggedIn), 2);
    ASSERT_EQ(ServerGot("10_4").size(), 2u);
    EXPECT_EQ(ServerGot("10_4")[1].serverMs, WorldMsAt(disconnectTick + 2000 + 500));
    EXPECT_EQ(TimerDelay(timer::kStartAfterLogin), 4000);

    ASSERT_FALSE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 3990));
    EXPECT_EQ(CountLog(kAutomationStarted), 0);
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 10));
    EXPECT_EQ(clock.TickMs() - loginTick, 4000);
    EXPECT_EQ(CountLog(kAutomationStarted), 1);
    EXPECT_FALSE(session->AutoStartPending());
    std::lock_guard lock(marks.mutex);
    EXPECT_EQ(marks.marks,
              (std::vector<std::pair<uint32_t, bool>>{{kSessionId, false}, {kSessionId, true}}));
}

TEST_F(ReconnectTest, TheStartButtonLogsInAndStartsTheAutomationAfterTheLogin) {
    UseAccount("demo3.s1");
    // "启动挂机" on an account that is not logged in.
    session->SetAutoStartPending(true);
    ASSERT_TRUE(session->StartLogin(0));
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedIn; }, 5000));
    const int64_t loginTick = clock.TickMs();
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 5000));
    EXPECT_EQ(clock.TickMs() - loginTick, 4000);
    EXPECT_EQ(CountLog(kAutomationStarted), 1);
}

TEST_F(ReconnectTest, ALoginElsewhereEndsTheSessionWhenEnforceLogoutIsOn) {
    PushedOut(true);
}

TEST_F(ReconnectTest, ALoginElsewhereIsAnsweredByLoggingInAgainWhenEnforceLogoutIsOff) {
    PushedOut(false);
}

TEST_F(ReconnectTest, AnUnreachableServerIsTriedAgainAboutEvery5s) {
    UseAccount("demo1.s1");
    uint16_t closedPort = 0;
    {
        LoopbackListener listener;
        closedPort = listener.port();
    }
    session->Document()["info"]["serverPort"] = std::to_string(closedPort);
    const int64_t startTick = clock.TickMs();
    EXPECT_FALSE(session->StartLogin(0));
    EXPECT_EQ(CountLog(kConnectFailed), 1);
    EXPECT_EQ(session->LoginState(), LoginState::LoggedOut);
    EXPECT_EQ(TimerDelay(timer::kDisconnect), 3000);

    Run(10000);
    // Attempts at 0, 5 and 10 s: a failed connect, the disconnect job 3 s
    // later, the reconnect 2 s after that.
    EXPECT_EQ(CountLog(kConnecting), 3);
    EXPECT_EQ(CountLog(kConnectFailed), 3);
    EXPECT_EQ(CountLog(kDisconnected), 2);
    EXPECT_EQ(clock.TickMs() - startTick, 10000);

    // The server is back (the record names the simulated world again).
    session->Document()["info"]["serverPort"] = std::to_string(server->port());
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::Running; }, 20000));
    EXPECT_EQ(CountLog(kLoggedIn), 1);
}

TEST_F(ReconnectTest, RemovingALoggedInAccountLogsItOutForGood) {
    UseAccount("demo1.s1");
    LogIn();
    session->RemoveSession();
    EXPECT_EQ(TimerDelay(timer::kDisconnect), 1000);
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
    EXPECT_EQ(CountLog(kLoggedOut), 1);
    Run(10000);
    EXPECT_EQ(CountLog(kConnecting), 1);
    EXPECT_TRUE(WaitUntil([&] { return server->Connections().empty(); }));
}

TEST_F(ReconnectTest, AnAccountRemovedWhileWaitingToReconnectStaysAway) {
    UseAccount("demo1.s1");
    LogIn();
    ASSERT_EQ(server->Drop(0), 1);
    WaitFor([&] { return session->Timers().Find(timer::kDisconnect).has_value(); });
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
    ASSERT_EQ(TimerDelay(timer::kReconnect), 2000);
    session->RemoveSession();
    Run(10000);
    EXPECT_EQ(CountLog(kConnecting), 1);
    EXPECT_EQ(session->LoginState(), LoginState::LoggedOut);
}

// Replies the world sent just before it dropped the connection, still at a
// busy codec peer when the connection ends.
class FramesAtTheEndTest : public ReconnectTest {
  protected:
    static constexpr int32_t kTavern = 41;
    static constexpr int32_t kEnter = 1;

    // Logs in, then asks the tavern twice while the peer holds the replies,
    // and lets the world drop the connection once both were read.
    void RepliesHeldWhenTheConnectionEnds() {
        UseAccount("demo1.s1");
        LogIn();
        ASSERT_TRUE(session->Tables().Module(kTavern, [this](const RECVSTRCT& message) {
            handled.emplace_back(message.action, session->LoginState());
        }));
        codec.HoldGameData();
        session->SendRequest(kTavern, kEnter, "", {.allowDuplicate = true});
        session->SendRequest(kTavern, kEnter, "", {.allowDuplicate = true});
        session->PumpPass();
        WaitFor([&] { return codec.GameDataOwed(kSessionId) >= 2; });
        ASSERT_EQ(server->Drop(0), 1);
        WaitFor([&] { return session->Timers().Find(timer::kDisconnect).has_value(); });
        ASSERT_EQ(TimerDelay(timer::kDisconnect), 1000);
    }

    // The tavern replies dispatched: their action and the login state then.
    std::vector<std::pair<int32_t, LoginState>> handled;
};

TEST_F(FramesAtTheEndTest, RepliesReadBeforeTheEndAreDispatchedBeforeTheDisconnect) {
    RepliesHeldWhenTheConnectionEnds();
    // The disconnect is due, but the peer still holds what was read.
    Run(5000);
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn);
    EXPECT_EQ(CountLog(kDisconnected), 0);
    EXPECT_TRUE(handled.empty());

    codec.ReleaseGameData();
    const int64_t releaseTick = clock.TickMs();
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
    EXPECT_LE(clock.TickMs() - releaseTick, SessionLogin::kFramesWaitStepMs);
    EXPECT_EQ(handled, (std::vector<std::pair<int32_t, LoginState>>{
                           {kEnter, LoginState::LoggedIn}, {kEnter, LoginState::LoggedIn}}));
    // What follows a disconnect is unchanged: the log line and the reconnect.
    EXPECT_EQ(CountLog(kDisconnected), 1);
    EXPECT_EQ(TimerDelay(timer::kReconnect), 2000);
}

TEST_F(FramesAtTheEndTest, APeerThatNeverAnswersHoldsTheDisconnectNoLongerThanTheCap) {
    RepliesHeldWhenTheConnectionEnds();
    const int64_t endTick = clock.TickMs();
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; },
                         SessionLogin::kFramesWaitCapMs + 2000));
    // The wait starts when the disconnect job first runs, at most 1 s after
    // the end (a send that fails on the ended connection brings it closer).
    const int64_t waited = clock.TickMs() - endTick;
    EXPECT_GE(waited, SessionLogin::kFramesWaitCapMs);
    EXPECT_LE(waited, 1000 + SessionLogin::kFramesWaitCapMs + SessionLogin::kFramesWaitStepMs);
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(CountLog(kDisconnected), 1);
    EXPECT_EQ(TimerDelay(timer::kReconnect), 2000);
}

TEST_F(FramesAtTheEndTest, ALogoutOnAnOpenConnectionDoesNotWaitForThePeer) {
    UseAccount("demo1.s1");
    LogIn();
    codec.HoldGameData();
    session->SendRequest(kTavern, kEnter, "", {.allowDuplicate = true});
    session->PumpPass();
    WaitFor([&] { return codec.GameDataOwed(kSessionId) >= 1; });
    session->RequestLogout();
    // Stepped by hand: the reply held at the peer never comes, so there is
    // nothing to wait for between passes.
    const int64_t logoutTick = clock.TickMs();
    for (int i = 0; i < 200 && session->LoginState() != LoginState::LoggedOut; ++i) {
        clock.Advance(10);
        session->PumpPass();
    }
    EXPECT_EQ(session->LoginState(), LoginState::LoggedOut);
    EXPECT_EQ(clock.TickMs() - logoutTick, 1000);
    EXPECT_EQ(CountLog(kLoggedOut), 1);
}

}  // namespace
}  // namespace wz3::test
