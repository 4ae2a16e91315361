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

}  // namespace
}  // namespace wz3::test
