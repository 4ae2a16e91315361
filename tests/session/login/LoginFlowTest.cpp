// Logging in against the simulated game world: the key rule, the role check
// and the watchdog, the login and its completion, the heartbeat, refusals
// and the user's logout.

#include "session/SessionEvents.h"
#include "session/SettingValue.h"
#include "session/login/LoginFixture.h"
#include "session/login/LoginRecord.h"

namespace wz3::test {
namespace {

using LoginFlowTest = LoginTest;

// Each case starts logged out, and the log counts are cumulative. The 29-character key must open
// no connection and leave the connecting and connected counts at 0. The 30-character key must
// connect once, so both counts read 1 after it.
TEST_F(LoginFlowTest, AKeyOf29CharactersStartsNoLoginAndOneOf30Does) {
    UseAccount("demo1.s1");
    struct Case {
        size_t length;
        bool starts;
    };
    for (const Case& c : {Case{29, false}, Case{30, true}}) {
        // Repeated 'q' characters pass the length rule but are not the game's key, so the login
        // that follows is refused.
        const std::string key(c.length, 'q');
        session->Document()["info"]["flag"] = key;
        EXPECT_EQ(session->StartLogin(0), c.starts) << c.length;
        EXPECT_EQ(session->LoginState(), c.starts ? LoginState::LoggingIn : LoginState::LoggedOut)
            << c.length;
        EXPECT_EQ(CountLog(kConnecting), c.starts ? 1 : 0) << c.length;
        EXPECT_EQ(CountLog(kConnected), c.starts ? 1 : 0) << c.length;
        EXPECT_TRUE(WaitUntil([&] { return server->Connections().size() == (c.starts ? 1u : 0u); }))
            << c.length;
    }
    // Three log lines in all: the first comes from the 29-character key and is checked next, then
    // the connecting and connected lines from the 30-character run.
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_NE(Log()[0].find("登录key"), std::string::npos) << Log()[0];

    // The 30-character key is not the game's: the login is refused, which is
    // a logout (no reconnection, though "ReConnect" is on).
    ASSERT_TRUE(SettingOn(Other()["ReConnect"]));
    // RunUntil advances the simulated clock by at most 2000 ms, waiting for the refusal to bring
    // the state back to LoggedOut.
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 2000));
    ASSERT_EQ(ServerGot("10_2").size(), 1u);
    // The login request carries the key from the fixture's record, Key(), read back from its JSON
    // body.
    EXPECT_EQ(ParseJson(ServerGot("10_2")[0].body)["key"].asString(), Key());
    // The refusal is logged as a logout, not a disconnect. With no disconnect line, the next 10 s
    // bring no second connecting line even though ReConnect is on.
    EXPECT_EQ(CountLog(kLoggedOut), 1);
    EXPECT_EQ(CountLog(kDisconnected), 0);
    Run(10000);
    EXPECT_EQ(CountLog(kConnecting), 1);
    // A refusal does not count as the user's own logout, so the flag stays clear.
    EXPECT_FALSE(session->Login().logoutRequested());
    // No log line, the refusal's included, may contain the key.
    for (const std::string& line : Log()) {
        EXPECT_EQ(line.find(Key()), std::string::npos) << "the key never shows in the log";
    }
}

TEST_F(LoginFlowTest, ALoginQueuesItsCompletionInOrder) {
    UseAccount("demo1.s1");
    ASSERT_TRUE(session->StartLogin(0));
    // The role check, the login with the current key, then "0_3" and the
    // player data 300 ms after the login reply.
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedIn; }, 5000));
    // The expected body is rebuilt from the session's own document, so the checks follow whatever
    // key and timestamp the record holds.
    const std::string loginBody = BuildLoginBody(ReadLoginRecord(session->Document()));
    ASSERT_EQ(ServerGot("10_4").size(), 1u);
    EXPECT_EQ(ServerGot("10_4")[0].body, R"({"account":"demo1.s1"})");
    EXPECT_EQ(ServerGot("10_2")[0].body, loginBody);
    EXPECT_EQ(ServerGot("0_3").size(), 1u);
    ASSERT_EQ(ServerGot("10_7").size(), 1u);
    EXPECT_EQ(ServerGot("10_7")[0].body, loginBody);
    // Both times are on the server's clock: the player data request arrives 300 ms after the login
    // request.
    EXPECT_EQ(ServerGot("10_7")[0].serverMs - ServerGot("10_2")[0].serverMs, 300);

    struct Queued {
        const char* code;
        std::string body;
        int64_t delay;
        const char* tag;
    };
    // Pending is compared index by index, so this order is part of the rule. Delays count from
    // now. The last entry's 21 600 000 ms is the six-hour refresh (6 × 3600 × 1000).
    const std::vector<Queued> expected = {
        {"19_1", "", 50, ""},       {"49_11", "", 50, ""},     {"49_1", "", 200, ""},
        {"30_8", "", 50, ""},       {"62_6", "", 50, ""},      {"64_1", "", 50, ""},
        {"34_30", "", 50, "login"}, {"22_23", "", 50, ""},     {"28_2", "", 50, "login"},
        {"34_21", "", 50, "login"}, {"62_1", "", 50, "login"}, {"39_30", "9057", 50, "login"},
        {"22_1", "", 50, ""},       {"0_2", "", 50, ""},       {"10_7", loginBody, 21600000, ""},
    };
    const std::vector<SENDSTRCT> pending = session->Requests().Pending();
    ASSERT_EQ(pending.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(FormatCode(pending[i].module, pending[i].action), expected[i].code) << i;
        EXPECT_EQ(pending[i].body, expected[i].body) << expected[i].code;
        // dueTick minus the current tick gives the delay from the moment the login completed, e.g.
        // 50 for most entries and 200 for 49_1.
        EXPECT_EQ(pending[i].dueTick - clock.TickMs(), expected[i].delay) << expected[i].code;
        EXPECT_EQ(pending[i].tag, expected[i].tag) << expected[i].code;
    }

    // Timers: vigour 10 ms, stamina 30 min, the chain watcher 1 s; no start
    // of the automation after a login by hand.
    EXPECT_EQ(TimerDelay(timer::kVigourBookkeeping), 10);
    EXPECT_EQ(TimerDelay(timer::kStaminaBookkeeping), 1800000);
    EXPECT_EQ(TimerDelay(timer::kChainWatcher), 1000);
    // The start-after-login timer is not queued at all after a login by hand.
    EXPECT_FALSE(TimerDelay(timer::kStartAfterLogin));

    // The log and the status block.
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find(kConnecting), std::string::npos);
    EXPECT_NE(log[1].find(kConnected), std::string::npos);
    EXPECT_NE(log[2].find(kLoggedIn), std::string::npos);
    EXPECT_GE(view.blocksShown, 1);
    // Block 7 of the status view shows the login state text, and block 0 must contain the player's
    // name as the simulated world stores it.
    EXPECT_NE(view.block[7].find("已登录"), std::string::npos) << view.block[7];
    const std::string name = world->accounts().Find("demo1.s1")->player.name;
    EXPECT_NE(view.block[0].find(name), std::string::npos) << view.block[0];

    // The burst goes out and is answered; the fight power of the ranking
    // reply tagged "login" is the game's.
    Run(3000);
    for (const Queued& q : expected) {
        // The 10_7 entry is the refresh due in six hours, so it has not gone out again within
        // these 3 s; the one already sent was checked above.
        if (std::string(q.code) == "10_7") continue;
        EXPECT_EQ(ServerGot(q.code).size(), 1u) << q.code;
    }
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn);
    EXPECT_EQ(CountLog(kAutomationStarted), 0);
    EXPECT_EQ(session->PlayerName(), name);
}

TEST_F(LoginFlowTest, LaterPlayerDataOnlyReplacesTheData) {
    int formationChecks = 0;
    // The subscriber counts each PlayerDataLoaded event, standing for the formation check that
    // runs once per login.
    session->Hooks().Subscribe<PlayerDataLoaded>([&] { ++formationChecks; });
    UseAccount("demo2.s1");
    LogIn();
    Run(2000);
    EXPECT_EQ(formationChecks, 1);

    // The game's data changes; the next "10_7" (as the six-hour refresh or
    // the morning job asks it) brings it in and does nothing else.
    sim::SimAccount account = *world->accounts().Find("demo2.s1");
    account.player.wallet.copper = 123456;
    world->accounts().Put(account);
    // The request is sent with allowDuplicate beside the queued six-hour refresh; the count below
    // shows that refresh still pending exactly once.
    session->SendRequest("10_7", BuildLoginBody(ReadLoginRecord(session->Document())),
                         {.allowDuplicate = true});
    Run(1000);
    // Player field 7 carries the copper set in the world above.
    EXPECT_EQ(AsInt(session->PlayerField(7)), 123456);
    EXPECT_EQ(CountLog(kLoggedIn), 1);
    EXPECT_EQ(ServerGot("19_1").size(), 1u) << "no second login burst";
    EXPECT_EQ(ServerGot("22_1").size(), 1u);
    EXPECT_EQ(formationChecks, 1);
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn);
    // The six-hour refresh stays queued, once.
    int refreshes = 0;
    // Only the six-hour 10_7 refresh should remain among pending module-10 requests.
    for (const SENDSTRCT& r : session->Requests().Pending()) refreshes += r.module == 10;
    EXPECT_EQ(refreshes, 1);
}

TEST_F(LoginFlowTest, WithoutACharacterTheWatchdogEndsTheAttempt150sLater) {
    // An account added with "role": false has no character, so the role check finds none and the
    // login never reaches 10_2.
    ASSERT_TRUE(
        ExecuteControl(*server, ParseJson(R"({"op":"addAccount","username":"bare","server":"s1",)"
                                          R"("role":false})"))["ok"]
            .asBool());
    UseAccount("bare.s1");
    // Taken before StartLogin(0), so the first request goes out at this tick and the watchdog
    // times are measured from it.
    const int64_t connectTick = clock.TickMs();
    ASSERT_TRUE(session->StartLogin(0));
    ASSERT_TRUE(RunUntil([&] { return CountLog(kNoRole) == 1; }, 1000));
    EXPECT_TRUE(ServerGot("10_2").empty());
    EXPECT_EQ(session->LoginState(), LoginState::LoggingIn);

    // Runs up to 10 ms short of 150 000 ms after connectTick without a failure. The next 10 ms
    // must bring it at exactly 150 000.
    ASSERT_FALSE(RunUntil([&] { return CountLog(kLoginFailed) > 0; },
                          connectTick + 150000 - 10 - clock.TickMs()));
    EXPECT_EQ(session->LoginState(), LoginState::LoggingIn);
    ASSERT_TRUE(RunUntil([&] { return CountLog(kLoginFailed) > 0; }, 10));
    EXPECT_EQ(clock.TickMs() - connectTick, 150000);
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 100));
    // The state turns LoggedOut 100 ms after the failure line, at 150 100 ms.
    EXPECT_EQ(clock.TickMs() - connectTick, 150100);
    EXPECT_EQ(CountLog(kDisconnected), 1);
    EXPECT_FALSE(session->IsOnline());
    EXPECT_TRUE(WaitUntil([&] { return server->Connections().empty(); }));

    // "ReConnect" is on: two seconds later it tries again.
    EXPECT_TRUE(session->AutoStartPending());
    ASSERT_TRUE(RunUntil([&] { return CountLog(kConnecting) == 2; }, 2000));
    // The reconnect comes 2000 ms after the logout: 150 100 + 2000 = 152 100.
    EXPECT_EQ(clock.TickMs() - connectTick, 152100);
}

TEST_F(LoginFlowTest, TheWatchdogCountsFromTheFirstRequestNotFromTheConnect) {
    // The hundredth account of a "全部登录挂机" that spaces first requests
    // 5 s apart waits 495 s for its role check, well past the watchdog.
    constexpr int64_t kTurn = 99 * 5000;
    UseAccount("demo1.s1");
    const int64_t connectTick = clock.TickMs();
    ASSERT_TRUE(session->StartLogin(kTurn));
    // >= LoggedIn also accepts Running.
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() >= LoginState::LoggedIn; }, kTurn + 5000));
    EXPECT_EQ(CountLog(kLoginFailed), 0);
    EXPECT_EQ(CountLog(kLoggedIn), 1);
    ASSERT_EQ(ServerGot("10_4").size(), 1u);
    EXPECT_GE(clock.TickMs() - connectTick, kTurn);

    // Without a character the attempt still ends, 150 s after its first request.
    ASSERT_TRUE(
        ExecuteControl(*server, ParseJson(R"({"op":"addAccount","username":"bare","server":"s1",)"
                                          R"("role":false})"))["ok"]
            .asBool());
    Other()["ReConnect"] = false;
    session->RequestLogout();
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 2000));
    UseAccount("bare.s1");
    Other()["ReConnect"] = false;
    const int64_t secondConnect = clock.TickMs();
    ASSERT_TRUE(session->StartLogin(kTurn));
    // The limit is measured from secondConnect. It ends 10 ms before kTurn + kWatchdogMs, because
    // the watchdog starts with the delayed first request, not with the connect.
    ASSERT_FALSE(RunUntil([&] { return CountLog(kLoginFailed) > 0; },
                          kTurn + SessionLogin::kWatchdogMs - 10));
    EXPECT_EQ(session->LoginState(), LoginState::LoggingIn);
    ASSERT_TRUE(RunUntil([&] { return CountLog(kLoginFailed) > 0; }, 10));
    // Had the watchdog counted from the connect, the failure would have come during the 495 s
    // wait, before any role check.
    EXPECT_EQ(clock.TickMs() - secondConnect, kTurn + SessionLogin::kWatchdogMs);
    // The single no-role line shows the role check did go out before the watchdog fired.
    EXPECT_EQ(CountLog(kNoRole), 1);
}

TEST_F(LoginFlowTest, TheUsersLogoutWhileLoggingInEndsWithoutReconnecting) {
    UseAccount("demo1.s1");
    ASSERT_TRUE(SettingOn(Other()["ReConnect"]));
    // The role check is due 5 s after the connect, so the logout at 1 s lands while it is still
    // queued.
    ASSERT_TRUE(session->StartLogin(5000));  // the role check waits 5 s
    Run(1000);
    ASSERT_EQ(session->LoginState(), LoginState::LoggingIn);
    const int64_t logoutTick = clock.TickMs();
    session->RequestLogout();
    EXPECT_TRUE(session->Login().logoutRequested());
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 2000));
    // The logout takes 1000 ms to complete once requested.
    EXPECT_EQ(clock.TickMs() - logoutTick, 1000);
    EXPECT_EQ(CountLog(kLoggedOut), 1);
    EXPECT_EQ(CountLog(kDisconnected), 0);
    // The flag is cleared once the logout has finished.
    EXPECT_FALSE(session->Login().logoutRequested());

    Run(20000);
    EXPECT_EQ(CountLog(kConnecting), 1);
    // 20 s passes the role check's 5 s due time, yet it was never sent. No timers and no pending
    // requests remain.
    EXPECT_TRUE(ServerGot("10_4").empty()) << "the queued role check was dropped";
    EXPECT_EQ(session->Timers().size(), 0u);
    EXPECT_TRUE(session->Requests().Pending().empty());
}

TEST_F(LoginFlowTest, TheHeartbeatRunsEvery5sWhileLoggedInAndStopsWithTheConnection) {
    UseAccount("demo3.s1");
    // ReConnect is off so that Disconnect below is not followed by a new attempt.
    Other()["ReConnect"] = false;
    LogIn();
    Run(21000);
    std::vector<sim::ReceivedRequest> beats = ServerGot("0_2");
    ASSERT_GE(beats.size(), 4u);
    for (size_t i = 1; i < beats.size(); ++i) {
        // Gaps are measured on the server's clock between consecutive heartbeats received.
        EXPECT_EQ(beats[i].serverMs - beats[i - 1].serverMs, 5000) << i;
    }

    session->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return session->LoginState() == LoginState::LoggedOut; }, 1000));
    // Nothing stays queued after the disconnect, the heartbeat included, so no beats reach the
    // server in the next 30 s.
    EXPECT_TRUE(session->Requests().Pending().empty());
    const size_t before = ServerGot("0_2").size();
    Run(30000);
    EXPECT_EQ(ServerGot("0_2").size(), before);
    EXPECT_EQ(CountLog(kConnecting), 1) << "no reconnection with ReConnect off";

    // The next login starts it again.
    LogIn();
    Run(11000);
    // 11 s after the new login leaves room for three beats 5 s apart.
    EXPECT_GE(ServerGot("0_2").size(), before + 3);
}

TEST_F(LoginFlowTest, TheServerClockFollowsThePushAndTheHeartbeat) {
    UseAccount("demo1.s1");
    LogIn();
    Run(100);
    // The world jumps to an evening of another day.
    ASSERT_TRUE(world->clock().SetLocal("2026-03-05 21:00:00"));
    // PushTime returns how many connections received the push: the one session.
    EXPECT_EQ(server->PushTime(0), 1);
    WaitFor([&] { return session->Requests().ReceivedCount() > 0; });
    // The received push is dispatched by Pass before the clock is compared.
    Pass();
    EXPECT_EQ(int64_t(session->Server().ServerNowMs()), world->clock().NowMs());
    EXPECT_EQ(session->DayKey(), "2026-03-05");

    // Each "0_2" reply sets the clock and the statistics' day too; one
    // without a time leaves them.
    ASSERT_TRUE(world->clock().SetLocal("2026-03-06 00:10:00"));
    Run(5000);
    EXPECT_EQ(int64_t(session->Server().ServerNowMs()), world->clock().NowMs());
    EXPECT_EQ(session->DayKey(), "2026-03-06");
    // From here on, replies to 0_2 carry no time. After the one-hour jump, the session clock stays
    // more than 3 000 000 ms (50 min) behind the world even though beats go on.
    server->Answer({{0, 2}, "{}", 0, -1});
    ASSERT_TRUE(world->clock().SetLocal("2026-03-06 01:10:00"));
    const size_t beats = ServerGot("0_2").size();
    Run(10000);
    EXPECT_GE(ServerGot("0_2").size(), beats + 2) << "the heartbeat goes on";
    EXPECT_LT(int64_t(session->Server().ServerNowMs()), world->clock().NowMs() - 3000000);
}

TEST_F(LoginFlowTest, AServerTimeBeyondTheCalendarLeavesTheClockAndTheLogTimesAsTheyWere) {
    UseAccount("demo1.s1");
    Other()["ReConnect"] = false;
    LogIn();
    Run(100);
    const std::string dayKey = session->DayKey();
    // Offset of the session's server clock from the wall clock; it must be the same before and
    // after.
    const auto offset = [&] { return session->Server().ServerNowMs() - double(clock.WallMs()); };
    const double before = offset();

    // Pushed and answered: neither moves the clock, the day or the log's times.
    for (const char* pushed : {"1e300", "inf", "-1e300", "253402300800000"}) {
        WireMessage push;
        push.module = 0;
        push.action = -1;
        push.body = pushed;
        ASSERT_EQ(server->Push(0, push), 1);
    }
    // Heartbeat replies whose time lies beyond the calendar, one each side.
    server->Answer({{0, 2}, R"({"time":1e300})", 0, 1});
    server->Answer({{0, 2}, R"({"time":-9e18})", 0, 1});
    Run(11000);
    EXPECT_EQ(offset(), before);
    EXPECT_EQ(session->DayKey(), dayKey);
    // rfind(prefix, 0) == 0 tests that the line starts with the prefix: every line keeps the
    // fixture's original time stamp.
    for (const std::string& line : Log()) EXPECT_EQ(line.rfind("【03-02 10:00:", 0), 0u) << line;
    EXPECT_EQ(session->LoginState(), LoginState::LoggedIn) << "the session goes on";
}

}  // namespace
}  // namespace wz3::test
