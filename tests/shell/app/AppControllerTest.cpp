#include "shell/app/AppController.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/GameConfig.h"
#include "protocol/ByteArray.h"
#include "protocol/FileRead.h"
#include "protocol/Json.h"
#include "session/TimerJobTable.h"
#include "session/login/SessionLogin.h"
#include "session/settings/AccountDocument.h"
#include "shell/notify/NotifySettings.h"
#include "shell/store/DataFile.h"
#include "shell/store/StoreTestFolder.h"
#include "support/BuiltPrograms.h"
#include "support/LoopbackSocket.h"
#include "support/WaitUntil.h"
#include "support/WebhookReceiver.h"

using namespace wz3;
using namespace wz3::test;

namespace {

const std::string kKey = "k0123456789012345678901234567890";

Json::Value LoginRecord(const std::string& user, const std::string& server,
                        const std::string& key = kKey) {
    Json::Value info;
    info["username"] = user;
    info["server"] = server;
    info["flag"] = key;
    info["time"] = "1400000000";
    info["serverIP"] = "127.0.0.1";
    info["serverPort"] = "1";
    return info;
}

Json::Value StoredDocument(const std::string& user, const std::string& server,
                           uint16_t gamePort = 1) {
    Json::Value document;
    document["info"] = LoginRecord(user, server);
    document["info"]["serverPort"] = std::to_string(gamePort);
    document["set"]["savekey"] = true;
    document["data"]["10_7"]["content"]["player"]["name"] = user + "将军";
    document["LOGLIST"].append("【03-01 20:00:00】 【登录成功!】");
    return document;
}

// The accounts data.o holds now, as their documents.
std::vector<Json::Value> StoredAccounts(const std::filesystem::path& dir, int* selected = nullptr) {
    std::string bytes;
    if (!ReadWholeFile(dir / "data.o", bytes)) return {};
    std::optional<DataFileContent> content = DecodeDataFile(bytes);
    if (!content) return {};
    if (selected) *selected = content->selectedIndex;
    std::vector<Json::Value> documents;
    for (const std::string& text : content->accountTexts) documents.push_back(ParseJson(text));
    return documents;
}

// A text as local.o holds it: a bare zlib stream (the buffer's own
// compression puts the size in front of it).
std::string ZlibStream(std::string_view text) {
    ByteArray bytes;
    bytes.writeBytes(text.data(), uint32_t(text.size()));
    bytes.compress();
    return std::string(reinterpret_cast<const char*>(bytes.data()) + 4, size_t(bytes.length()) - 4);
}

// A game server that takes connections and says nothing: the kernel completes
// the connect, which is all a login needs to queue its first request.
using SilentGameServer = LoopbackListener;

// The first login request of a session, wherever it is now, and when it was due.
std::optional<SENDSTRCT> RoleCheck(CMainWz3& session) {
    for (const auto& list : {session.Requests().Pending(), session.Requests().Awaiting()}) {
        for (const SENDSTRCT& r : list) {
            if (r.module == 10 && r.action == 4) return r;
        }
    }
    return std::nullopt;
}

// The same for a session that has logged in: its pump, on another thread,
// may be moving the request from one list to the other just now.
std::optional<SENDSTRCT> SentRoleCheck(CMainWz3& session) {
    std::optional<SENDSTRCT> found;
    WaitUntil([&] { return (found = RoleCheck(session)).has_value(); });
    return found;
}

class AppControllerTest : public StoreTestFolder {
  protected:
    void TearDown() override {
        app.reset();
        StoreTestFolder::TearDown();
    }

    AppController& Make(std::vector<std::string> codecCommand = {}) {
        AppControllerConfig config;
        config.dataDir = dir;
        config.clock = &clock;
        config.bridge.port = 0;
        config.bridge.fallbackPort = 0;
        config.codecCommand = std::move(codecCommand);
        config.reconnectJitterMs = 0;
        config.notice = [this](std::string_view, std::string_view text) {
            std::lock_guard lock(mutex);
            notices.emplace_back(text);
        };
        config.report = [this](std::string_view text) {
            std::lock_guard lock(mutex);
            reports.emplace_back(text);
        };
        app = std::make_unique<AppController>(config);
        return *app;
    }

    void SeedStore(const std::vector<Json::Value>& documents, int selected) {
        std::vector<std::unique_ptr<LockedAccountDocument>> owned;
        std::vector<AccountDocumentOwner*> owners;
        for (const Json::Value& document : documents) {
            owned.push_back(std::make_unique<LockedAccountDocument>(document));
            owners.push_back(owned.back().get());
        }
        AccountStore(dir).SaveAccountStore({}, owners, selected);
    }

    void Step(int64_t ms) {
        clock.Advance(ms);
        app->Pump();
    }

    std::vector<std::string> Notices() {
        std::lock_guard lock(mutex);
        return notices;
    }

    ManualClock clock;
    std::unique_ptr<AppController> app;
    std::mutex mutex;
    std::vector<std::string> notices;
    std::vector<std::string> reports;
};

TEST_F(AppControllerTest, StartLoadsTheStoredAccountsAndShowsTheSelectedOne) {
    SeedStore({StoredDocument("甲", "s1"), StoredDocument("乙", "s1"), StoredDocument("丙", "s2")},
              2);
    Write("old.o", "x");
    Write("down.o", "x");
    Write("keep.o", "x");
    AppController& a = Make();
    a.Start();

    ASSERT_EQ(a.AccountCount(), 3u);
    EXPECT_EQ(a.DisplayedIndex(), 2);
    EXPECT_FALSE(a.Account(0)->Displayed());
    EXPECT_TRUE(a.Account(2)->Displayed());
    EXPECT_EQ(a.Account(1)->DisplayName(), "乙将军(s1)");
    EXPECT_EQ(a.Account(1)->LogLines(),
              std::vector<std::string>{"【03-01 20:00:00】 【登录成功!】"});
    ASSERT_NE(a.Bridge(), nullptr);
    EXPECT_NE(a.Bridge()->port(), 0);
    // The leftovers of an update are gone; other files stay.
    EXPECT_FALSE(std::filesystem::exists(Path("old.o")));
    EXPECT_FALSE(std::filesystem::exists(Path("down.o")));
    EXPECT_TRUE(std::filesystem::exists(Path("keep.o")));

    a.ShowAccount(0);
    EXPECT_TRUE(a.Account(0)->Displayed());
    EXPECT_FALSE(a.Account(2)->Displayed());
}

TEST_F(AppControllerTest, AnAccountThatDoesNotLoadIsReportedOnceAndLeftOut) {
    StoreVersions versions;
    Write("data.o", EncodeDataFile(versions,
                                   {StoredAccountText(StoredDocument("甲", "s1")), "{broken",
                                    StoredAccountText(StoredDocument("丙", "s1"))},
                                   2));
    AppController& a = Make();
    a.Start();
    ASSERT_EQ(a.AccountCount(), 2u);
    EXPECT_EQ(a.DisplayedIndex(), 0);  // index 2 does not name one of the two
    EXPECT_EQ(Notices(), std::vector<std::string>{"载入信息失败！（第2个帐号）"});
}

TEST_F(AppControllerTest, ABridgePortInUseIsReportedAndTheProgramGoesOn) {
    AppControllerConfig config;
    // Hold a port the bridge is told to use.
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    config.dataDir = dir;
    config.clock = &clock;
    config.bridge.port = ntohs(address.sin_port);
    config.bridge.fallbackPort = ntohs(address.sin_port);
    config.notice = [this](std::string_view, std::string_view text) { notices.emplace_back(text); };
    app = std::make_unique<AppController>(config);
    SeedStore({StoredDocument("甲", "s1")}, 0);
    app->Start();
    ::close(holder);
    // The box names the port that was taken.
    const std::string port = std::to_string(ntohs(address.sin_port));
    EXPECT_EQ(Notices(),
              std::vector<std::string>{std::string(kBridgeListenFailed) + "（端口 " + port + "）"});
    EXPECT_EQ(app->AccountCount(), 1u);
}

TEST_F(AppControllerTest, GameDataThatDoesNotLoadIsReportedAndShownInTheNoticeBox) {
    struct Case {
        const char* what;
        std::optional<std::string> localData;  // nothing: no local.o at all
        std::string problem;
    };
    const std::string json = R"({"pack.ItemConfig":[{"id":"1","name":"剑"}]})";
    const Case cases[] = {
        // The resource check brings it (here it is off: no game page).
        {"missing", std::nullopt, ""},
        {"empty", "", "local.o is empty"},
        {"no game data", ZlibStream("[]"), "local.o holds no JSON object"},
        {"good", ZlibStream(json), ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Path("local.o"));
        if (c.localData) Write("local.o", *c.localData);
        {
            std::lock_guard lock(mutex);
            notices.clear();
            reports.clear();
        }
        AppController& a = Make();
        a.Start();
        const std::string loaded =
            !c.localData       ? "no game data yet (local.o): it comes with the resource check"
            : c.problem.empty() ? "game data loaded"
                                : "game data not loaded: " + c.problem;
        ASSERT_TRUE(WaitUntil([&] {
            a.Pump();
            std::lock_guard lock(mutex);
            return std::find(reports.begin(), reports.end(), loaded) != reports.end();
        })) << c.what;
        if (!c.localData) {
            EXPECT_EQ(Notices(), std::vector<std::string>{}) << c.what;
            EXPECT_TRUE(WaitUntil([&] {
                a.Pump();
                return a.GameDataMissing();
            })) << "missing once the check has ended with nothing on its way";
        } else if (c.problem.empty()) {
            EXPECT_EQ(Notices(), std::vector<std::string>{}) << c.what;
            EXPECT_EQ(a.Config().ItemName("1"), "剑");
        } else {
            EXPECT_EQ(Notices(),
                      std::vector<std::string>{std::string(kGameDataLoadFailed) + " " + c.problem})
                << c.what;
        }
        app.reset();
    }
}

TEST_F(AppControllerTest, AddingALoginRecordMakesOrUpdatesTheAccountWithThatUserAndServer) {
    AppController& a = Make();
    a.Start();

    LoginRecordAdded first = a.AddLoginRecord(LoginRecord("甲", "s1"), false);
    EXPECT_TRUE(first.added);
    EXPECT_EQ(first.index, 0);
    LoginRecordAdded second = a.AddLoginRecord(LoginRecord("甲", "s2"), true);
    EXPECT_TRUE(second.added);
    EXPECT_EQ(second.index, 1);
    ASSERT_EQ(a.AccountCount(), 2u);
    EXPECT_EQ(a.DisplayedIndex(), 1);

    // A new account gets the default settings around its record.
    const Json::Value& fresh = a.Account(0)->Document();
    EXPECT_EQ(fresh["info"], LoginRecord("甲", "s1"));
    EXPECT_TRUE(fresh["set"]["other"].isObject());
    EXPECT_TRUE(fresh["data"].isMember("runday"));
    EXPECT_FALSE(SettingOn(fresh, "", "savekey"));
    EXPECT_TRUE(SettingOn(a.Account(1)->Document(), "", "savekey"));

    // The same user and server: the stored account takes the new record whole.
    Json::Value renewed = LoginRecord("甲", "s1", "n0123456789012345678901234567890");
    renewed["agent"] = "9";
    a.Account(0)->Document()["set"]["other"]["ReConnect"] = false;
    LoginRecordAdded again = a.AddLoginRecord(renewed, true);
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.index, 0);
    EXPECT_EQ(a.AccountCount(), 2u);
    EXPECT_EQ(a.DisplayedIndex(), 0);
    EXPECT_TRUE(a.Account(0)->Displayed());
    EXPECT_FALSE(a.Account(1)->Displayed());
    EXPECT_EQ(a.Account(0)->Document()["info"], renewed);
    // Only the login record changes; the settings stay the user's.
    EXPECT_EQ(a.Account(0)->Document()["set"]["other"]["ReConnect"], false);
    EXPECT_FALSE(SettingOn(a.Account(0)->Document(), "", "savekey"));
}

TEST_F(AppControllerTest, ANewLoginIsSavedAtOnceWithoutLosingItsKey) {
    AppController& a = Make();
    a.Start();
    a.AddLoginRecord(LoginRecord("甲", "s1"), false);
    std::vector<Json::Value> stored = StoredAccounts(dir);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["info"]["username"], "甲");
    // Not kept on disk, but the account still logs in with it.
    EXPECT_EQ(stored[0]["info"]["flag"], "");
    EXPECT_EQ(a.Account(0)->Document()["info"]["flag"], kKey);

    // A new record for the stored account is saved at once too.
    a.AddLoginRecord(LoginRecord("甲", "s1", "n0123456789012345678901234567890"), false);
    a.Account(0)->SetSaveKey(true);
    a.AddLoginRecord(LoginRecord("甲", "s1", "m0123456789012345678901234567890"), false);
    stored = StoredAccounts(dir);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["info"]["flag"], "m0123456789012345678901234567890");
}

TEST_F(AppControllerTest, TheStoreIsSavedEveryFifteenMinutesDroppingUnsavedKeys) {
    AppController& a = Make();
    a.Start();
    a.AddLoginRecord(LoginRecord("甲", "s1"), false);
    a.AddLoginRecord(LoginRecord("乙", "s1"), true);
    a.ShowAccount(0);
    std::filesystem::remove(Path("data.o"));

    Step(AppController::kStoreSavePeriodMs - 1);
    EXPECT_FALSE(std::filesystem::exists(Path("data.o")));
    Step(1);
    int selected = -1;
    std::vector<Json::Value> stored = StoredAccounts(dir, &selected);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(stored[0]["info"]["flag"], "");
    EXPECT_EQ(stored[1]["info"]["flag"], kKey);
    // Dropped in the running account too: it cannot log in again with it.
    EXPECT_EQ(a.Account(0)->Document()["info"]["flag"], "");

    a.Account(1)->AddLog("【开始挂机】");
    Step(AppController::kStoreSavePeriodMs);
    stored = StoredAccounts(dir);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["LOGLIST"].size(), 1u);
}

TEST_F(AppControllerTest, LoggingAllInNeedsAccountsAndACodecPeer) {
    AppController& a = Make();
    a.Start();
    EXPECT_EQ(a.LogInAll(), LoginAllOutcome::NoAccounts);
    EXPECT_EQ(Notices(), std::vector<std::string>{std::string(kNoAccountsForLoginAll)});

    a.AddLoginRecord(LoginRecord("甲", "s1"), false);
    EXPECT_EQ(a.LogInAll(), LoginAllOutcome::NoPeer);
    EXPECT_FALSE(a.LogIn(0));
    EXPECT_EQ(a.Account(0)->LoginState(), LoginState::LoggedOut);
}

TEST_F(AppControllerTest, LoggingAllInConnectsEveryIdleAccountFiveSecondsApart) {
    SilentGameServer server;
    SeedStore(
        {StoredDocument("甲", "s1", server.port()), StoredDocument("乙", "s1", server.port()),
         StoredDocument("丙", "s1", server.port()), StoredDocument("丁", "s1", server.port())},
        0);
    AppController& a = Make();
    a.Start();
    // An outside codec peer.
    LoopbackSocket peer = LoopbackSocket::Connect(a.Bridge()->port());
    ASSERT_TRUE(WaitUntil([&] { return a.Bridge()->peerConnected(); }));
    a.Account(1)->SetLoginState(LoginState::LoggedIn);

    const int64_t t0 = clock.TickMs();
    EXPECT_EQ(a.LogInAll(), LoginAllOutcome::Started);
    // Each idle account connects at its turn and sends its role check at once.
    const std::vector<std::pair<int, int64_t>> turns = {{0, 0}, {2, 5000}, {3, 10000}};
    for (const auto& [index, turn] : turns) {
        Step(turn - (clock.TickMs() - t0) - 1);
        std::shared_ptr<CMainWz3> session = a.Account(size_t(index));
        if (turn > 0) {
            EXPECT_EQ(session->LoginState(), LoginState::LoggedOut) << index;
            EXPECT_FALSE(RoleCheck(*session)) << index;
            Step(1);
        }
        std::optional<SENDSTRCT> first = SentRoleCheck(*session);
        ASSERT_TRUE(first) << index;
        EXPECT_EQ(first->dueTick, t0 + turn) << index;
        EXPECT_TRUE(session->AutoStartPending()) << index;
        EXPECT_EQ(session->LoginState(), LoginState::LoggingIn) << index;
    }
    // The waiting accounts were told when their turn comes.
    for (const auto& [index, wait] : {std::pair{2, "5"}, std::pair{3, "10"}}) {
        const std::vector<std::string> lines = a.Account(size_t(index))->LogLines();
        const std::string told = std::string("【排队登录,") + wait + "秒后连接游戏服务器】";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.ends_with(told); }),
                  1)
            << index;
    }
    EXPECT_FALSE(RoleCheck(*a.Account(1)));
    EXPECT_FALSE(a.Account(1)->AutoStartPending());
}

TEST_F(AppControllerTest, NoAccountOfALongLoginAllIsFailedForWaitingItsTurn) {
    // Forty accounts: the last one's turn comes 195 s after the first, past
    // the 150 s of the login watchdog. The server takes the connections and
    // never answers, so each watchdog ends its own attempt 150 s after it.
    constexpr int kAccounts = 40;
    constexpr int64_t kSpacing = 5000;
    SilentGameServer server;
    std::vector<Json::Value> documents;
    for (int i = 0; i < kAccounts; ++i) {
        documents.push_back(StoredDocument("号" + std::to_string(i), "s1", server.port()));
        documents.back()["set"]["other"]["ReConnect"] = false;
    }
    SeedStore(documents, 0);
    AppController& a = Make();
    a.Start();
    LoopbackSocket peer = LoopbackSocket::Connect(a.Bridge()->port());
    ASSERT_TRUE(WaitUntil([&] { return a.Bridge()->peerConnected(); }));

    const std::string failed = "【登录失败(可能‘登录key’已过期";
    auto failedAt = [&](int index) {
        for (const std::string& line : a.Account(size_t(index))->LogLines())
            if (line.find(failed) != std::string::npos) return true;
        return false;
    };
    // When each account connected (its login state turns 1 at once, on this
    // thread); the session pumps, on their own threads, may fail it later.
    std::vector<int64_t> connectedAt(kAccounts, -1);
    ASSERT_EQ(a.LogInAll(), LoginAllOutcome::Started);
    // A second press while they wait queues nobody twice.
    ASSERT_EQ(a.LogInAll(), LoginAllOutcome::Started);
    const int64_t lastTurn = (kAccounts - 1) * kSpacing;
    for (int64_t elapsed = 0; elapsed <= lastTurn + 150000; elapsed += 1000) {
        for (int i = 0; i < kAccounts; ++i) {
            if (connectedAt[size_t(i)] < 0 && a.Account(size_t(i))->LoginState() != LoginState::LoggedOut) {
                connectedAt[size_t(i)] = elapsed;
            }
            // An account's attempt starts at its turn: no failure before
            // 150 s after it.
            if (failedAt(i)) {
                ASSERT_GE(elapsed, i * kSpacing + 150000) << i;
            }
        }
        Step(1000);
    }
    for (int i = 0; i < kAccounts; ++i) {
        EXPECT_EQ(connectedAt[size_t(i)], i * kSpacing) << i;
        EXPECT_TRUE(WaitUntil([&] { return failedAt(i); }))
            << i << ": the watchdog still ends each silent attempt";
    }
}

TEST_F(AppControllerTest, LoggingOneAccountInLeavesItsAutomationAlone) {
    SilentGameServer server;
    SeedStore({StoredDocument("甲", "s1", server.port())}, 0);
    AppController& a = Make();
    a.Start();
    LoopbackSocket peer = LoopbackSocket::Connect(a.Bridge()->port());
    ASSERT_TRUE(WaitUntil([&] { return a.Bridge()->peerConnected(); }));

    const int64_t t0 = clock.TickMs();
    EXPECT_TRUE(a.LogIn(0));
    std::optional<SENDSTRCT> first = SentRoleCheck(*a.Account(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dueTick, t0);
    EXPECT_FALSE(a.Account(0)->AutoStartPending());
    // Logging in again while logging in is not a login.
    EXPECT_FALSE(a.LogIn(0));
    EXPECT_FALSE(a.LogIn(1));
}

TEST_F(AppControllerTest, AfterACrashTheRecordedAccountsLogInAgainFiveSecondsApart) {
    SilentGameServer server;
    SeedStore(
        {StoredDocument("甲", "s1", server.port()), StoredDocument("乙", "s1", server.port())}, 0);
    // Account 0 ran its automation, account 1 was logged in; there is no
    // account 5, and a line without ":" names none.
    Write("err.o", "0:3\r\n1:2\r\n5:3\r\nbroken\r\n");
    AppController& a = Make();
    a.Start();

    Step(AppController::kCrashRecoveryDelayMs - 1);
    EXPECT_FALSE(RoleCheck(*a.Account(0)));
    const int64_t t0 = clock.TickMs() + 1;
    Step(1);
    std::optional<SENDSTRCT> first = SentRoleCheck(*a.Account(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dueTick, t0);
    EXPECT_FALSE(RoleCheck(*a.Account(1))) << "its turn comes 5 s later";
    Step(4999);
    EXPECT_FALSE(RoleCheck(*a.Account(1)));
    Step(1);
    std::optional<SENDSTRCT> second = SentRoleCheck(*a.Account(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dueTick, t0 + 5000);
    EXPECT_TRUE(a.Account(0)->AutoStartPending());
    EXPECT_FALSE(a.Account(1)->AutoStartPending());
    EXPECT_EQ(a.AccountCount(), 2u);
}

TEST_F(AppControllerTest, AccountsThatLostTheirConnectionReconnectOneTurnApart) {
    // Three running accounts lose their connections at once, as when the
    // game server restarts: they connect again five seconds apart, and the
    // ones held back say when.
    constexpr size_t kAccounts = 3;
    LoopbackListener server;
    SeedStore({StoredDocument("甲", "s1", server.port()), StoredDocument("乙", "s1", server.port()),
               StoredDocument("丙", "s1", server.port())},
              0);
    AppController& a = Make();
    a.Start();
    LoopbackSocket peer = LoopbackSocket::Connect(a.Bridge()->port());
    ASSERT_TRUE(WaitUntil([&] { return a.Bridge()->peerConnected(); }));
    std::vector<LoopbackSocket> connections;
    for (size_t i = 0; i < kAccounts; ++i) {
        ASSERT_TRUE(a.LogIn(int(i)));
        connections.push_back(server.Accept());
        a.Account(i)->SetOnline(true);
        a.Account(i)->SetLoginState(LoginState::Running);
    }
    auto logged = [&](size_t i, const std::string& text) {
        for (const std::string& line : a.Account(i)->LogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    connections.clear();  // the server goes away
    ASSERT_TRUE(WaitUntil([&] {
        for (size_t i = 0; i < kAccounts; ++i)
            if (!a.Account(i)->Timers().Find(timer::kDisconnect)) return false;
        return true;
    }));
    Step(1000);
    ASSERT_TRUE(WaitUntil([&] {
        for (size_t i = 0; i < kAccounts; ++i)
            if (!logged(i, "【断开服务器连接！")) return false;
        return true;
    }));

    // Two seconds later each session would reconnect; they take turns.
    Step(SessionLogin::kReconnectMs);
    std::vector<int> order(kAccounts, -1);  // 0: connects now, 1: in 5 s, 2: in 10 s
    ASSERT_TRUE(WaitUntil([&] {
        app->Pump();
        for (size_t i = 0; i < kAccounts; ++i) {
            if (a.Account(i)->LoginState() != LoginState::LoggedOut) order[i] = 0;
            if (logged(i, "【排队登录,5秒后连接游戏服务器】")) order[i] = 1;
            if (logged(i, "【排队登录,10秒后连接游戏服务器】")) order[i] = 2;
        }
        return std::is_permutation(order.begin(), order.end(), std::vector<int>{0, 1, 2}.begin());
    })) << order[0] << order[1] << order[2];
    for (int turn = 1; turn < int(kAccounts); ++turn) {
        const size_t waiting = size_t(std::find(order.begin(), order.end(), turn) - order.begin());
        Step(4999);
        EXPECT_EQ(a.Account(waiting)->LoginState(), LoginState::LoggedOut) << turn;
        Step(1);
        EXPECT_NE(a.Account(waiting)->LoginState(), LoginState::LoggedOut) << turn;
    }
}

TEST_F(AppControllerTest, ExitDisconnectsTheLoggedInAccountsThenSaves) {
    SeedStore({StoredDocument("甲", "s1"), StoredDocument("乙", "s1")}, 1);
    AppController& a = Make();
    a.Start();
    a.Account(1)->SetLoginState(LoginState::Running);

    a.Exit();
    EXPECT_FALSE(a.Account(0)->Timers().Find(timer::kDisconnect).has_value());
    EXPECT_TRUE(a.Account(1)->Timers().Find(timer::kDisconnect).has_value());
    std::filesystem::remove(Path("data.o"));
    Step(AppController::kExitWaitMs - 1);
    EXPECT_FALSE(a.Ended());
    EXPECT_FALSE(std::filesystem::exists(Path("data.o")));
    Step(1);
    EXPECT_TRUE(a.Ended());
    EXPECT_EQ(a.ExitStatus(), 0);
    int selected = -1;
    EXPECT_EQ(StoredAccounts(dir, &selected).size(), 2u);
    EXPECT_EQ(selected, 1);
    // Nothing more happens once the program has ended.
    Step(AppController::kStoreSavePeriodMs);

    // A save that takes longer than a second lets the disconnect job run
    // first: the account was logged out, it did not lose its connection.
    a.Account(1)->PumpPass();
    const std::vector<std::string> log = a.Account(1)->LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("【退出登录!】"), std::string::npos) << log.back();
    EXPECT_FALSE(a.Account(1)->Timers().Find(timer::kReconnect).has_value());
}

// The world has played every request it was sent: the exit waits for their
// replies before it disconnects, so that the saved account holds what the
// world holds, and sends nothing more meanwhile. A reply that never comes
// holds the exit up for kExitSettleLimitMs at most.
TEST_F(AppControllerTest, AnExitDisconnectsOnceTheRepliesToTheRequestsSentHaveCome) {
    for (const bool replied : {true, false}) {
        SCOPED_TRACE(replied ? "answered" : "unanswered");
        SeedStore({StoredDocument("甲", "s1")}, 0);
        AppController& a = Make();
        a.Start();
        CMainWz3& session = *a.Account(0);
        session.SetLoginState(LoginState::Running);
        session.SetOnline(true);
        // A module no group handles: its reply changes nothing else.
        constexpr int32_t kModule = 250;
        session.SendRequest(kModule, 1, "{}");
        ASSERT_TRUE(WaitUntil([&] {
            Step(AppController::kExitSettlePollMs);
            return session.Requests().Awaiting().size() == 1;
        }));

        a.Exit();
        const int64_t exitTick = clock.TickMs();
        session.SendRequest(kModule, 2, "{}");
        Step(AppController::kExitSettlePollMs);
        EXPECT_FALSE(session.Timers().Find(timer::kDisconnect).has_value());
        if (replied) {
            session.EnqueueReceived(WireMessage{0, 1, 1, kModule, "{}"});
            // The session's pump dispatches it on its own thread; the
            // application looks again at its next step.
            ASSERT_TRUE(WaitUntil([&] {
                clock.Advance(1);
                return session.Settled();
            }));
            Step(AppController::kExitSettlePollMs);
            EXPECT_LT(clock.TickMs() - exitTick, AppController::kExitSettleLimitMs);
        } else {
            Step(AppController::kExitSettleLimitMs - 2 * AppController::kExitSettlePollMs);
            EXPECT_FALSE(session.Timers().Find(timer::kDisconnect).has_value());
            Step(AppController::kExitSettlePollMs);
        }
        EXPECT_TRUE(session.Timers().Find(timer::kDisconnect).has_value());
        ASSERT_EQ(session.Requests().Pending().size(), 1u) << "nothing left after the exit began";
        EXPECT_EQ(session.Requests().Pending()[0].action, 2);
        app.reset();
    }
}

TEST_F(AppControllerTest, AnExitWhoseSaveFailsEndsWithStatusOneAndSaysWhy) {
    SeedStore({StoredDocument("甲", "s1")}, 0);
    AppController& a = Make();
    a.Start();
    // Something took the place of data.o that no save can replace.
    std::filesystem::remove(Path("data.o"));
    std::filesystem::create_directories(Path("data.o/inside"));
    a.Exit();
    Step(AppController::kExitWaitMs);
    ASSERT_TRUE(a.Ended());
    EXPECT_EQ(a.ExitStatus(), 1);
    std::lock_guard lock(mutex);
    // The web check reports from its own thread and may come in between.
    auto saying = [](const char* part) {
        return [part](const std::string& report) { return report.find(part) != std::string::npos; };
    };
    const auto notSaved = std::find_if(reports.begin(), reports.end(), saying("not saved at exit"));
    ASSERT_NE(notSaved, reports.end());
    // The save's own report, naming the file, comes before it.
    EXPECT_NE(std::find_if(std::make_reverse_iterator(notSaved), reports.rend(), saying("data.o")),
              reports.rend());
}

TEST_F(AppControllerTest, ACrashBeforeTheStoreIsLoadedSavesNothing) {
    SeedStore({StoredDocument("甲", "s1"), StoredDocument("乙", "s1")}, 1);
    const std::string before = Read("data.o");
    AppController& a = Make();
    // The crash handler is armed before the load: the empty account array
    // it would see is not the store.
    a.SaveForCrash();
    EXPECT_EQ(Read("data.o"), before);
    EXPECT_FALSE(std::filesystem::exists(Path("err.o")));

    a.Start();
    a.SaveForCrash();
    EXPECT_EQ(StoredAccounts(dir).size(), 2u);
}

// The world has played the request whose reply is on its way at the crash:
// the crash save waits for it, so that the saved account holds it too, and
// nothing more leaves afterwards.
TEST_F(AppControllerTest, ACrashSaveHoldsTheReplyOnItsWayAndSendsNothingMore) {
    SeedStore({StoredDocument("甲", "s1")}, 0);
    AppController& a = Make();
    a.Start();
    CMainWz3& session = *a.Account(0);
    session.SetLoginState(LoginState::Running);
    session.SetOnline(true);
    constexpr int32_t kChat = 15, kChatSent = 1;  // its reply logs what the message cost
    session.SendRequest(kChat, kChatSent, "{}");
    ASSERT_TRUE(WaitUntil([&] {
        Step(10);
        return session.Requests().Awaiting().size() == 1;
    }));
    session.EnqueueReceived(WireMessage{0, 1, kChatSent, kChat, R"({"code":0})"});

    // The pumps keep their own time: the clock moves on while the handler waits.
    std::atomic<bool> saving{true};
    std::thread stepper([&] {
        while (saving) {
            clock.Advance(1);
            std::this_thread::yield();
        }
    });
    a.SaveForCrash();
    saving = false;
    stepper.join();

    const std::vector<Json::Value> stored = StoredAccounts(dir);
    ASSERT_EQ(stored.size(), 1u);
    const Json::Value& log = stored[0]["LOGLIST"];
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[log.size() - 1].asString().find("【聊天花费:"), std::string::npos)
        << log[log.size() - 1].asString();

    session.SendRequest(kChat, kChatSent, "{}");
    Step(1000);
    EXPECT_EQ(session.Requests().Pending().size(), 1u);
    EXPECT_TRUE(session.Requests().Awaiting().empty());
}

// An account that lost its connection and waits for its turn to connect
// again counts as running: the next start logs it in too.
TEST_F(AppControllerTest, ACrashRecordsTheLoggedInAccountsForTheNextStart) {
    SeedStore({StoredDocument("甲", "s1"), StoredDocument("乙", "s1"), StoredDocument("丙", "s1"),
               StoredDocument("丁", "s1"), StoredDocument("戊", "s1")},
              0);
    {
        AppController& a = Make();
        a.Start();
        a.Account(0)->SetLoginState(LoginState::LoggingIn);
        a.Account(1)->SetLoginState(LoginState::Running);
        a.Account(2)->SetLoginState(LoginState::LoggedIn);
        a.Account(2)->AddLog("【开始挂机】");
        a.Account(3)->SetAutoStartPending(true);  // waits for its reconnection's turn
        a.SaveForCrash();
        app.reset();
    }
    EXPECT_EQ(Read("err.o"), "1:3\r\n2:2\r\n3:3\r\n");
    const std::vector<Json::Value> stored = StoredAccounts(dir);
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[2]["LOGLIST"].size(), 2u);

    AppController& again = Make();
    again.Start();
    EXPECT_EQ(again.CrashRecords(), (std::vector<std::string>{"1:3", "2:2", "3:3"}));
    EXPECT_FALSE(std::filesystem::exists(Path("err.o")));
}

TEST_F(AppControllerTest, TheCodecPeerStartsAfterASecondAndAgainWhenTheBridgeLosesIt) {
    AppController& a = Make({BuiltProgram("wz3-codec")});
    int connected = 0;
    a.SetPeerConnectedHandler([&] { ++connected; });
    a.Start();
    Step(AppController::kCodecPeerFirstLoadMs - 1);
    EXPECT_EQ(a.Launcher().starts(), 0);
    Step(1);
    EXPECT_EQ(a.Launcher().starts(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        app->Pump();
        return connected == 1;
    }));
    const pid_t first = a.Launcher().pid();

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return !a.Bridge()->peerConnected(); }));
    Step(AppController::kCodecPeerReloadMs - 1);
    EXPECT_EQ(a.Launcher().starts(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        Step(1);
        return a.Launcher().starts() == 2;
    }));
    EXPECT_NE(a.Launcher().pid(), first);
    ASSERT_TRUE(WaitUntil([&] {
        app->Pump();
        return connected == 2;
    }));
}

TEST_F(AppControllerTest, ACodecPeerCommandThatEndsAtOnceIsReported) {
    AppController& a = Make({"/bin/sh", "-c", "exit 3"});
    a.Start();
    Step(AppController::kCodecPeerFirstLoadMs);
    ASSERT_EQ(a.Launcher().starts(), 1);
    ASSERT_TRUE(WaitUntil([&] { return a.Launcher().ExitStatus().has_value(); }));
    Step(AppController::kCodecPeerCheckMs);
    std::lock_guard lock(mutex);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(),
              "the codec peer command \"/bin/sh -c exit 3\" ended at once with status 3 without "
              "connecting; no account can log in until a codec peer connects");
}

}  // namespace

namespace {

TEST_F(AppControllerTest, AStartAfterACrashIsToldOnTheNotificationChannelsNamedByHostOnly) {
    WebhookReceiver receiver;
    NotifySettings notify;
    notify.webhook.enabled = true;
    notify.webhook.url = receiver.Url("/hook?token=crash-t0ken");
    ASSERT_EQ(SaveNotifySettings(dir, notify), "");
    SilentGameServer server;
    SeedStore({StoredDocument("甲", "s1", server.port())}, 0);
    Write("err.o", "0:3\r\n");
    AppController& a = Make();
    a.Start();
    ASSERT_TRUE(a.Notifications().WaitIdle(10000));
    ASSERT_EQ(receiver.Bodies().size(), 1u);
    EXPECT_EQ(receiver.Bodies()[0]["event"].asString(), "crash-restart");
    EXPECT_EQ(receiver.Bodies()[0]["text"].asString(),
              "软件异常退出后已重新启动,1个帐号将重新登录");
    std::lock_guard lock(mutex);
    std::string all;
    for (const std::string& line : reports) all += line + "\n";
    EXPECT_NE(all.find("notifications by webhook (http://127.0.0.1:" +
                       std::to_string(receiver.port()) + "/…)"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("crash-t0ken"), std::string::npos) << all;
}

TEST_F(AppControllerTest, ANotificationFileThatCannotBeUsedIsReportedAndKeptAside) {
    Write("notify.json", "{\"webhook\":");
    AppController& a = Make();
    a.Start();
    EXPECT_FALSE(a.Notifications().Settings().AnyChannel());
    EXPECT_FALSE(std::filesystem::exists(Path("notify.json")));
    std::lock_guard lock(mutex);
    const auto found = std::find_if(reports.begin(), reports.end(), [](const std::string& line) {
        return line.find("notify.json cannot be used (it is not a JSON object); moved aside to") !=
               std::string::npos;
    });
    EXPECT_NE(found, reports.end());
}

}  // namespace
