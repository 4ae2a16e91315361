// Each activity group played to its end by `wz3 --headless` against one
// wz3-sim shared by the scenarios of this file. Every scenario has a
// character of its own in that world, a data folder of its own holding the
// world's game data and the account with the settings it plays by, and sets
// the world's clock to the hour it needs before its client starts.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "activities/conquest/WorldConquest.h"
#include "activities/formation/FormationGroup.h"
#include "activities/ranking/Rankings.h"
#include "activities/team/TeamBattles.h"
#include "activities/troops/OxCards.h"
#include "session/CMainWz3.h"
#include "session/PlayerState.h"
#include "session/SessionView.h"
#include "session/settings/AccountDocumentOwner.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/app/AppController.h"
#include "shell/store/AccountStore.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

class GroupScenario : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gameData_ = new TempFolder("wz3-e2e-groups");
        sim_ = new SimProcess;
        ASSERT_TRUE(sim_->Start(
            {"--data-scale", "0.001", "--write-game-data", gameData_->path().string()}));
    }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
        delete gameData_;
        gameData_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(sim_, nullptr) << "no simulated world";
        for (const char* file : {"local.o", "localData.kqx"}) {
            std::error_code error;
            std::filesystem::copy_file(gameData_->path() / file, folder.path() / file, error);
            ASSERT_FALSE(error) << file << ": " << error.message();
        }
    }
    void TearDown() override {
        if (client.process().pid() <= 0 || client.process().WaitExit(0)) return;
        client.Signal(SIGTERM);
        EXPECT_EQ(client.WaitExit(), 0);
    }

    static Json::Value Control(const std::string& command) { return sim_->Control(command); }
    static void ControlOk(const std::string& command) {
        const Json::Value answer = Control(command);
        ASSERT_TRUE(answer["ok"].asBool()) << command << " -> " << JsonCompact(answer);
    }

    // A character `username` on server s1, and its account in the data
    // folder with the default settings changed by `settings` (group ->
    // members) and then by `adjust` (once the character exists), its login
    // key kept.
    void AddCharacter(const std::string& username, int level, const Json::Value& settings,
                      const std::function<void(Json::Value& set)>& adjust = {}) {
        const Json::Value added = Control(R"({"op":"addAccount","username":")" + username +
                                          R"(","server":"s1","name":")" + username +
                                          R"(","level":)" + std::to_string(level) + "}");
        ASSERT_TRUE(added["ok"].asBool()) << JsonCompact(added);
        account = username;
        Json::Value document;
        ASSERT_TRUE(ApplySettingsDefaults(document, "", 1));
        document["info"] = added["info"];
        Json::Value& set = document["set"];
        set["savekey"] = true;
        // The day's optional requests each put the day's jobs a second or
        // more later; none of them is played here.
        for (const char* key : {"searchZhanhun", "GongPing", "JDZY", "LongZhu", "buyCorp"})
            set["other"][key] = false;
        WithoutDailyRewards(set);
        // The tasks' dungeons would take the session and the stamina.
        set["task"]["autoTrunk"] = false;
        set["task"]["autoBranch"] = false;
        for (const std::string& group : settings.getMemberNames())
            for (const std::string& key : settings[group].getMemberNames())
                set[group][key] = settings[group][key];
        if (adjust) adjust(set);
        // The accounts added before stay in the store beside it.
        documents_.push_back(document);
        std::vector<std::unique_ptr<LockedAccountDocument>> locked;
        std::vector<AccountDocumentOwner*> owners;
        for (Json::Value& d : documents_) {
            locked.push_back(std::make_unique<LockedAccountDocument>(d));
            owners.push_back(locked.back().get());
        }
        ASSERT_TRUE(AccountStore(folder.path()).SaveAccountStore({}, owners, 0).dataSaved);
    }
    // Changes the character (setPlayer members).
    void SetPlayer(const std::string& members) {
        ControlOk(R"({"op":"setPlayer","username":")" + account + R"(","server":"s1",)" + members +
                  "}");
    }
    Json::Value Player() {
        return Control(R"({"op":"player","username":")" + account +
                       R"(","server":"s1"})")["player"];
    }
    void SetTime(const std::string& local) {
        ControlOk(R"({"op":"setTime","local":")" + local + R"("})");
    }

    void StartClient() {
        ASSERT_TRUE(client.Start({"--headless", "--data-dir", folder.path().string(),
                                  "--bridge-port", "0", "--login-all"}));
    }
    ::testing::AssertionResult Sees(const std::string& text, int timeoutMs = 30000) {
        if (client.WaitForText(text, timeoutMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << text << "\" in\n" << client.Transcript();
    }
    // Reads on for `ms` of the client's output (what is still under way settles).
    void ReadOn(int ms) {
        client.WaitForLine([](const std::string&) { return false; }, ms);
    }
    // Reads the client's output until `done` holds; false when it does not
    // within the time.
    bool ReadUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
        for (int waited = 0; !done(); waited += 200) {
            if (waited >= timeoutMs) return false;
            ReadOn(200);
        }
        return true;
    }
    // The bodies of the requests of `code` the world got that contain
    // `needle`; a hero id or a dungeon id names what this character asked.
    std::vector<std::string> RequestsNaming(const std::string& code, const std::string& needle) {
        std::vector<std::string> bodies;
        const Json::Value answer = Control(R"({"op":"requests","code":")" + code + R"("})");
        for (const Json::Value& r : answer["requests"]) {
            const std::string body = r["body"].isString() ? r["body"].asString() : "";
            if (body.find(needle) != std::string::npos) bodies.push_back(body);
        }
        return bodies;
    }
    static std::string HeroIdOf(const Json::Value& player, int baseId) {
        for (const Json::Value& hero : player["heroes"])
            if (hero["baseId"] == baseId) return std::to_string(hero["id"].asInt64());
        return "";
    }

    static SimProcess* sim_;
    static TempFolder* gameData_;
    TempFolder folder{"wz3-e2e-account"};
    std::string account;
    ClientProcess client;

  private:
    std::vector<Json::Value> documents_;
};

SimProcess* GroupScenario::sim_ = nullptr;
TempFolder* GroupScenario::gameData_ = nullptr;

// The game's auto-battle buys the rounds the settings ask for once, and the
// run ends when the game reports none remaining.
TEST_F(GroupScenario, TheGamesAutoBattleRunsToItsEnd) {
    SetTime("2026-03-02 10:00:00");
    ControlOk(R"({"op":"pace","autoRoundSeconds":1})");
    // Stamina for four rounds; the driver starts only above 15.
    AddCharacter("auto1", 30,
                 ParseJson(R"({"battle":{"auto":true,"type":true,"autoList":["1001"],)"
                           R"("count":15,"count2":2}})"));
    SetPlayer(R"("stamina":20)");
    StartClient();
    ASSERT_TRUE(Sees("【游戏内部挂机,副本:"));
    ASSERT_TRUE(Sees("【自动执行副本结束】"));
    ReadOn(3000);
    EXPECT_EQ(client.Count("】【花费:"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("剩下:1轮"), 1) << client.Transcript();
    int chests = 0;
    for (const std::string& line : client.Lines())
        chests += line.find("【游戏内部挂机,副本:") != std::string::npos &&
                  line.find("】【得到:") != std::string::npos;
    EXPECT_EQ(chests, 2) << "a chest per round\n" << client.Transcript();
    bool cleared = false;
    const Json::Value player = Player();
    for (const Json::Value& id : player["cleared"]) cleared |= id == "1001";
    EXPECT_TRUE(cleared);
}

// The saved default formation keeps the main general where he stands; the
// world refuses the first move once, the client sends it again as its retry,
// and the world's lineup ends as the formation says.
TEST_F(GroupScenario, AFormationSwitchRetriesARefusedPlacement) {
    SetTime("2026-03-02 10:00:00");
    // A level 30 character: the main general (1) at "1,0", 35 at "0,0",
    // 36 at "2,0", 10 at "1,1"; the formation swaps 35 and 36.
    AddCharacter(
        "lineup1", 30,
        ParseJson(R"({"buzhen":{"def":"换边","list":[{"name":"换边","isMainPos":"1,0","skillId":0,)"
                  R"("point":{"0,0":36,"1,0":1,"2,0":35,"0,1":-1,"1,1":10,"2,1":-1}}]}})"));
    SetPlayer(R"("failPlacements":1)");
    const Json::Value before = Player();
    const std::string mainId = HeroIdOf(before, 1);
    const std::string firstOff = HeroIdOf(before, 35);
    ASSERT_FALSE(mainId.empty());
    StartClient();
    ASSERT_TRUE(Sees("【切换布阵:换边】"));
    // Three heroes off (the first of them twice), three placed.
    const std::string removal = R"({"heroId":)" + firstOff + R"(,"position":null})";
    const std::string lastPlaced = R"({"heroId":)" + firstOff + R"(,"position":"2,0"})";
    ASSERT_TRUE(ReadUntil([&] { return !RequestsNaming("21_5", lastPlaced).empty(); }))
        << JsonCompact(Control(R"({"op":"requests","code":"21_5"})")) << client.Transcript();
    ReadOn(1500);
    EXPECT_EQ(client.Count("【切换布阵不完全成功"), 0) << client.Transcript();
    // The refused removal went again; the main general was never taken off.
    EXPECT_EQ(RequestsNaming("21_5", removal).size(), 2u);
    EXPECT_TRUE(RequestsNaming("21_5", R"({"heroId":)" + mainId + ",").empty());
    const Json::Value after = Player();
    for (const Json::Value& hero : after["heroes"]) {
        const int base = hero["baseId"].asInt();
        const std::string expected = base == 1    ? "1,0"
                                     : base == 35 ? "2,0"
                                     : base == 36 ? "0,0"
                                     : base == 10 ? "1,1"
                                                  : "";
        EXPECT_EQ(hero["point"].asString(), expected) << "hero " << base;
    }
}

// A character of level 80 visits its spirits as often as the settings say,
// paying the world's silver for each visit.
TEST_F(GroupScenario, SpiritVisitsAreMadeAsOftenAsAsked) {
    SetTime("2026-03-02 10:00:00");
    AddCharacter("spirit1", 80, ParseJson(R"({"other":{"Bjys":true,"Bjys_count":3}})"));
    const int64_t silver = Player()["silver"].asInt64();
    StartClient();
    ASSERT_TRUE(Sees("【元神修行】【拜见元神3次"));
    ReadOn(2500);
    EXPECT_EQ(client.Count("【元神修行】【拜见元神"), 3) << client.Transcript();
    EXPECT_GE(RequestsNaming("21_37", "VISIT").size(), 3u);
    EXPECT_LT(Player()["silver"].asInt64(), silver);
}

// A young character with a sword in its bag puts it on the hero whose
// weapon it is when its automation starts.
TEST_F(GroupScenario, ASpareWeaponIsPutOnTheHeroWhoLacksOne) {
    SetTime("2026-03-02 10:00:00");
    // Level 10: the main general (wearing a sword), 35 and 36 bare-handed.
    AddCharacter("weapon1", 10, Json::Value(Json::objectValue));
    SetPlayer(R"("addItems":{"10202":1})");
    StartClient();
    ASSERT_TRUE(Sees("穿上:"));
    ReadOn(1500);
    EXPECT_EQ(client.Count("穿上:"), 1) << client.Transcript();
    const Json::Value player = Player();
    int armed = 0;
    for (const Json::Value& hero : player["heroes"]) {
        if (hero["baseId"] == 1) continue;
        armed += hero["weapons"].size() > 0;
    }
    EXPECT_EQ(armed, 1) << JsonCompact(player["heroes"]);
    for (const Json::Value& item : player["items"]) EXPECT_NE(item["baseId"], 10202);

    // The fight power the ranking gave at login is kept and shown.
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_GT(stored[0]["myScore"].asInt64(), 0) << JsonCompact(stored[0]["myScore"]);
    EXPECT_EQ(StatusLines(stored[0], 3, -1, nullptr)[6],
              "战斗力:" + std::to_string(stored[0]["myScore"].asInt64()));
}

// A dungeon run started by the driver before 11:00 is left when the bridal
// chamber opens, and the event's entry requests follow.
TEST_F(GroupScenario, ADungeonIsLeftWhenAnEventOpens) {
    SetTime("2026-03-02 10:58:00");
    // Long pauses between fights: the run is still going when the hour comes.
    ControlOk(R"({"op":"pace","fightActions":40})");
    AddCharacter("event1", 30,
                 ParseJson(R"({"battle":{"auto":true,"autoList":["1001"],"count":0,"count2":1},)"
                           R"("dndf":{"auto":true}})"));
    SetPlayer(R"("stamina":20)");
    StartClient();
    ASSERT_TRUE(Sees("【进入副本:"));
    // The world's clock moves on to 11:00 and tells the client at once; the
    // bridal chamber's trigger looks again within 15 s.
    SetTime("2026-03-02 10:59:59");
    ControlOk(R"({"op":"pushTime","connection":0})");
    const int before = int(Control(R"({"op":"requests","code":"22_8"})")["requests"].size());
    ASSERT_TRUE(ReadUntil([&] { return !RequestsNaming("46_2", "").empty(); }, 30000))
        << client.Transcript();
    ReadOn(1500);
    EXPECT_GT(int(Control(R"({"op":"requests","code":"22_8"})")["requests"].size()), before)
        << "the dungeon is left";
    EXPECT_EQ(client.Count("执行副本结束"), 0) << client.Transcript();
    EXPECT_TRUE(Player()["cleared"].empty());
    ControlOk(R"({"op":"pace","fightActions":1})");
}

// The dungeon driver walks its list: the first dungeon is refused (the world
// has no such dungeon), and the driver's next start, when the new day arms
// it again a minute after midnight, takes the next one. The day has to turn
// for that: a refused entry keeps the driver away for five minutes.
TEST_F(GroupScenario, TheDriverMovesOnToTheNextDungeonAfterARefusal) {
    SetTime("2026-03-02 23:50:00");
    ControlOk(R"({"op":"pace","fightActions":1})");
    AddCharacter("rotate1", 30,
                 ParseJson(R"({"battle":{"auto":true,"autoList":["9999","1001"],"count":0,)"
                           R"("count2":1}})"));
    SetPlayer(R"("stamina":20)");
    StartClient();
    ASSERT_TRUE(Sees("出错!(code:-1)】"));
    // Midnight comes, and the client hears of it at once.
    SetTime("2026-03-02 23:59:59");
    ControlOk(R"({"op":"pushTime","connection":0})");
    const auto entered = [](const std::string& line) {
        return line.find("【进入副本:") != std::string::npos &&
               line.find("【自动 1/1】") != std::string::npos;
    };
    ASSERT_TRUE(client.WaitForLine(entered, 100000)) << client.Transcript();
    EXPECT_EQ(client.Count("出错!(code:-1)】"), 1) << client.Transcript();
    EXPECT_EQ(RequestsNaming("22_2", R"("9999")").size(), 1u);
    EXPECT_GE(RequestsNaming("22_2", R"("1001")").size(), 1u);
}

// The day's free rewards are collected once, and again once the server's day
// has turned: the world drops the connection just after midnight, and the
// reconnected account starts its new day at once. The day statistics hold
// each day's silver, and the client's silver is the world's.
TEST_F(GroupScenario, TheDailyRewardsAreCollectedOnceADay) {
    SetTime("2026-03-02 23:58:30");
    AddCharacter("reward1", 30,
                 ParseJson(R"({"other":{"Report":true,"OpenMail":true,"FreeReward":true,)"
                           R"("VipReward":true,"GetGift":true,"Zbp":true}})"));
    StartClient();
    const char* const collected[] = {"【签到成功】", "【收取邮件附件得到:2000银两】",
                                     "【一键找回奖励:2000银两】", "【领取VIP福利:",
                                     "【自动领取聚宝盆】【得到:5000银两】",
                                     "【领取礼包:每日登录礼包 得到:1000银两】"};
    // The collections of a day, in whatever order their replies come: a
    // day's take spreads over about twenty seconds after the automation
    // starts, and the second day waits for the reconnection's turn first.
    auto collectedTimes = [&](int times) {
        return ReadUntil(
            [&] {
                for (const char* line : collected)
                    if (client.Count(line) < times) return false;
                return true;
            },
            45000);
    };
    ASSERT_TRUE(collectedTimes(1)) << client.Transcript();

    SetTime("2026-03-03 00:00:05");
    ControlOk(R"({"op":"drop","connection":0})");
    ASSERT_TRUE(collectedTimes(2)) << client.Transcript();
    ReadOn(1000);
    for (const char* line : collected) EXPECT_EQ(client.Count(line), 2) << line;

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    const Json::Value& total = stored[0]["total"];
    for (const char* day : {"2026-03-02", "2026-03-03"})
        EXPECT_EQ(total[day]["银两"]["Rewards"].asInt64(), 2000 + 2000 + 5000 + 1000)
            << day << JsonCompact(total);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              Player()["silver"].asInt64());
}

// The day's single-lane defence at its hour: the waves an earlier run
// cleared are skipped for their silver, the rest are fought with the hit
// points carried over, the three revives are used, and the fourth death ends
// the run; the client leaves the lane and its silver ends as the world's.
TEST_F(GroupScenario, TheSingleLaneIsPlayedUntilTheFourthDeath) {
    // Late in the evening, when no other event takes the chain over.
    SetTime("2026-03-02 23:00:00");
    AddCharacter("lane1", 30,
                 ParseJson(R"({"YFDG":{"auto":true,"attime":23,"check3":true,"ka_pos":0}})"));
    SetPlayer(R"("guardBest":{"1":3})");
    StartClient();
    ASSERT_TRUE(Sees("【一夫当关】【挂机完成跳过的波数，得到:300银两】"));
    ASSERT_TRUE(Sees("【一夫当关】【复活成功 3/3】", 60000))
        << JsonCompact(Control(R"({"op":"requests","code":"35_6"})")) << "\n"
        << JsonCompact(Control(R"({"op":"requests","code":"35_12"})")) << "\n"
        << JsonCompact(Control(R"({"op":"requests","code":"35_2"})")) << "\n"
        << JsonCompact(Player()["guard"]);
    ASSERT_TRUE(ReadUntil([&] { return !RequestsNaming("35_8", "").empty(); }, 20000))
        << client.Transcript();
    ReadOn(1500);

    const Json::Value player = Player();
    const Json::Value& guard = player["guard"];
    EXPECT_EQ(guard["stage"], "1");
    EXPECT_EQ(guard["revivals"], 3);
    EXPECT_TRUE(guard["dead"].asBool()) << JsonCompact(guard);
    EXPECT_EQ(client.Count("【一夫当关】【复活成功"), 3) << client.Transcript();
    EXPECT_EQ(client.Count(" 失败 冷却:"), 4) << client.Transcript();
    EXPECT_GT(client.Count(" 胜利 冷却:"), 0) << client.Transcript();
    // The last fight was lost at the wave the world left the run on.
    EXPECT_GT(client.Count("【一夫当关】【挑战" + std::to_string(guard["wave"].asInt()) + "波+"), 0)
        << client.Transcript();
    EXPECT_EQ(RequestsNaming("35_8", "").size(), 1u);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              player["silver"].asInt64());
    EXPECT_GT(stored[0]["total"]["2026-03-02"]["银两"]["Rewards"].asInt64(), 300)
        << JsonCompact(stored[0]["total"]);
}

// The day's unrivalled campaign at its hour: silver raises the inspiration
// one level and is then too little for the next, soldiers are fought first,
// the full gauge is unleashed, the one revive is used and the second death
// ends the campaign; the client's kills and silver end as the world's.
TEST_F(GroupScenario, TheUnrivalledCampaignIsFoughtUntilTheSecondDeath) {
    SetTime("2026-03-02 20:00:00");
    AddCharacter("rival1", 30,
                 ParseJson(R"({"sgws":{"auto":true,"attime":20,"check2":true,"check3":true,)"
                           R"("check4":false,"lv":2}})"));
    SetPlayer(R"("silver":5000)");
    StartClient();
    ASSERT_TRUE(Sees("【三国无双】【银两鼓舞到1级，花费:2000银两】"));
    ASSERT_TRUE(Sees("【三国无双】【鼓舞出错(code:-105)】"));
    ASSERT_TRUE(Sees("【三国无双】【复活成功！】", 60000));
    ASSERT_TRUE(Sees("【三国无双】【发动完成，得到:500银两】", 60000));
    ASSERT_TRUE(Sees("【三国无双结束!】", 60000));
    ReadOn(1500);

    const Json::Value campaign = Player()["unrivalled"];
    EXPECT_EQ(campaign["revivalCount"], 1);
    EXPECT_EQ(campaign["hp"], 0);
    EXPECT_EQ(campaign["inspireLevel"], 1);
    int wins = 0;
    for (const std::string& line : client.Lines())
        wins += line.find("【三国无双挑战:兵 胜利】") != std::string::npos;
    // Three soldiers fell to the unleashed skill.
    EXPECT_EQ(wins + 3, campaign["killSoldier"].asInt() + campaign["killHero"].asInt())
        << client.Transcript();
    EXPECT_EQ(client.Count("【三国无双挑战失败!】"), 2) << client.Transcript();

    const int64_t silver = Player()["silver"].asInt64();
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(), silver);
}

// The day's palace contest: the account signs up before 19:29, enters when
// the palace opens, breaks the public crystal, holds the floor against the
// other side's strikes and stops at the announced end; its log agrees with
// the world's record, and nothing of the contest is asked for afterwards.
TEST_F(GroupScenario, ThePalaceContestIsFoughtFromItsOpeningToItsEnd) {
    ControlOk(R"({"op":"palace","fightSeconds":25,"winPercent":70,"cooldownMs":3000,)"
              R"("enemyPeriodMs":4000,"crystalHp":2})");
    SetTime("2026-03-02 19:28:45");
    AddCharacter("palace1", 30, ParseJson(R"({"hczb":{"auto":true,"autoApply":true}})"));
    StartClient();
    ASSERT_TRUE(Sees("【皇城争霸报名成功！】"));
    ASSERT_TRUE(Sees("【进入皇城争霸,冷却:", 40000));
    ASSERT_TRUE(Sees("【进入第二层,冷却:", 70000));
    ASSERT_TRUE(Sees("【皇城争霸结束】", 60000));
    const size_t floorRequests = Control(R"({"op":"requests","code":"37_11"})")["requests"].size();
    ReadOn(5000);

    const Json::Value record = Control(R"({"op":"palace"})")["record"];
    EXPECT_TRUE(record["over"].asBool());
    ASSERT_EQ(record["signedUp"].size(), 1u) << JsonCompact(record);
    EXPECT_TRUE(record["signedUp"][0]["entered"].asBool());
    int won = 0, publicCrystal = 0;
    for (const Json::Value& attack : record["attacks"]) {
        won += attack["won"].asBool();
        publicCrystal += attack["publicCrystal"].asBool();
    }
    ASSERT_GT(record["attacks"].size(), 0u) << client.Transcript();
    EXPECT_EQ(client.Count("【攻击公水晶】"), publicCrystal) << client.Transcript();
    EXPECT_EQ(client.Count("【攻击水晶】"), int(record["attacks"].size()) - publicCrystal);
    EXPECT_EQ(client.Count("【胜利,冷却:"), won);
    EXPECT_EQ(client.Count("【失败,冷却:"), int(record["attacks"].size()) - won);
    EXPECT_EQ(client.Count("【设置防守】"), int(record["defences"].size()));
    EXPECT_EQ(client.Count("攻击,"), int(record["struck"].size()));
    const int score = record["signedUp"][0]["score"].asInt();
    const Json::Value& last = record["attacks"][record["attacks"].size() - 1];
    EXPECT_GT(client.Count("【战功:" + std::to_string(last["score"].asInt()) + "】"), 0);
    EXPECT_EQ(client.Count("【皇城争霸结束】"), 1);
    // The contest is left: no more moves on the floor after the end.
    EXPECT_EQ(Control(R"({"op":"requests","code":"37_11"})")["requests"].size(), floorRequests);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    const Json::Value& ranks = stored[0]["data"]["37_16"]["content"]["ranks"];
    ASSERT_EQ(ranks.size(), 1u) << JsonCompact(stored[0]["data"]["37_16"]);
    EXPECT_EQ(ranks[0]["score"].asInt(), score);
}

// The dragon hall ladder from its clock time: the account challenges the
// player just above it whenever the cooldown is over, restores the
// durability the fourth challenge wore off, and stops at the day's five
// challenges; its wins and losses are the world's, and its silver too.
TEST_F(GroupScenario, TheDragonHallLadderIsChallengedUntilTheDailyCount) {
    SetTime("2026-03-02 23:00:00");
    // Players above the account: two stronger ones and one as strong.
    for (const auto& [name, level] : {std::pair{"hallTop1", 60}, {"hallTop2", 60}, {"hallPeer", 30}})
        ControlOk(std::string(R"({"op":"addAccount","username":")") + name +
                  R"(","server":"s1","name":")" + name + R"(","level":)" +
                  std::to_string(level) + "}");
    AddCharacter("hall1", 30,
                 ParseJson(R"({"jzld":{"auto":true,"attime":"00:30","pos":2,"recover":true}})"));
    SetPlayer(R"("gold":100)");
    StartClient();
    ASSERT_TRUE(ReadUntil([&] { return client.Count("【决战龙殿】【挑战:") >= 5; }, 90000))
        << client.Transcript();
    ReadOn(1500);
    EXPECT_EQ(client.Count("【恢复耐久,花费:20金砖】"), 1) << client.Transcript();

    const Json::Value player = Player();
    const Json::Value& ladder = player["ladder"];
    EXPECT_EQ(ladder["challengesLeft"], 0) << JsonCompact(ladder);
    EXPECT_EQ(ladder["wins"].asInt() + ladder["losses"].asInt(), 5) << JsonCompact(ladder);
    EXPECT_EQ(client.Count("【决战龙殿】【挑战:"), 5) << client.Transcript();
    EXPECT_EQ(client.Count(" 胜利,排名:"), ladder["wins"].asInt()) << client.Transcript();
    EXPECT_EQ(client.Count("奖励:800银两 冷却:"), ladder["wins"].asInt());
    EXPECT_EQ(client.Count("奖励:300银两 冷却:"), ladder["losses"].asInt());
    EXPECT_EQ(client.Count("【决战龙殿挑战出错"), 0) << client.Transcript();
    EXPECT_EQ(player["gold"], 80);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["jzld"]["ladder"]["challengeTimes"], 0);
    EXPECT_EQ(stored[0]["data"]["jzld"]["ladder"]["rank"], ladder["rank"]);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              player["silver"].asInt64());
}

// The day's two bride raids in one run of the client: it comes in as the
// first sitting opens, buys the double silver, strikes the king of its own
// country with the world's cooldowns until the king falls and draws the
// lottery; the world's clock then moves to the second sitting, which the
// raid's trigger brings the client into again. Its log holds what the world
// recorded of both sittings.
TEST_F(GroupScenario, BothBrideRaidSittingsAreFoughtToTheLottery) {
    // Kings that the simulated raiders bring down within half a minute.
    ControlOk(R"({"op":"brideRaid","raiders":5,"damage":10000,"hpPercent":5})");
    SetTime("2026-03-02 14:00:00");
    AddCharacter("raid1", 30, ParseJson(R"({"dwqq":{"auto":true,"double":true}})"));
    SetPlayer(R"("gold":100)");
    StartClient();
    ASSERT_TRUE(Sees("【东吴抢亲设置双倍银币奖励成功，花费:20金砖】"));
    ASSERT_TRUE(Sees("【东吴抢亲BOSS已死亡】", 60000));
    ASSERT_TRUE(Sees("【东吴抢亲结束，抽奖得到:4000银两】"));
    ReadOn(1000);
    SetTime("2026-03-02 15:59:40");
    ASSERT_TRUE(Sees("【东吴抢亲设置双倍银币奖励成功，花费:20金砖】", 40000));
    ASSERT_TRUE(Sees("【进入东吴抢亲,冷却:"));
    ASSERT_TRUE(Sees("【东吴抢亲BOSS已死亡】", 60000));
    ASSERT_TRUE(Sees("【东吴抢亲结束，抽奖得到:4000银两】"));
    ReadOn(1500);

    const Json::Value record = Control(R"({"op":"brideRaid"})")["record"];
    int attacks[2] = {0, 0};
    for (const Json::Value& a : record["attacks"]) {
        if (a["account"] != "raid1.s1") continue;
        ++attacks[a["sitting"].asInt()];
        EXPECT_EQ(a["country"], "蜀");
    }
    EXPECT_GT(attacks[0], 0);
    EXPECT_GT(attacks[1], 0);
    EXPECT_EQ(client.Count("【攻击抢亲大王, "), attacks[0] + attacks[1]) << client.Transcript();
    EXPECT_EQ(client.Count("【东吴抢亲结束，抽奖得到:4000银两】"), 2);
    EXPECT_EQ(record["lotteries"].size(), 2u) << JsonCompact(record);
    EXPECT_EQ(record["doubles"].size(), 2u);

    const Json::Value player = Player();
    EXPECT_EQ(player["gold"].asInt64(), 60);
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              player["silver"].asInt64());
    EXPECT_TRUE(stored[0]["data"]["48_-4"]["content"].isArray());
}

// The royal challenge from noon: a challenge every 30 s until the day's
// count, each counted in the settings the store keeps.
TEST_F(GroupScenario, TheRoyalChallengeStopsAtTheDaysCount) {
    SetTime("2026-03-02 12:00:00");
    AddCharacter("royal1", 30, ParseJson(R"({"other":{"Wqzb":true,"Wqzb_count":2}})"));
    StartClient();
    ASSERT_TRUE(ReadUntil([&] { return client.Count(" 2/2 ") == 1; }, 60000))
        << client.Transcript();
    EXPECT_EQ(client.Count("【挑战王权霸者"), 2) << client.Transcript();
    EXPECT_EQ(client.Count(" 1/2 "), 1);
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["set"]["other"]["Wqzb_count_ed"], 2);
}

// The afternoon's bridal chamber brawl with short bouts: the client stops
// its troop drill, enters and joins a side, reads each bout's report, comes
// back for the next bout while the window is open, and stops after the third
// won bout. Its wins and losses are the world's.
TEST_F(GroupScenario, TheBrawlIsFoughtBoutAfterBoutUntilTheThirdWin) {
    ControlOk(R"({"op":"brawl","boutSeconds":8,"fighters":2})");
    SetTime("2026-03-02 15:00:00");
    AddCharacter("brawl1", 30, ParseJson(R"({"dndf":{"auto":true,"noR":true},"dwqq":{"auto":false}})"));
    StartClient();
    ASSERT_TRUE(Sees("【退出练兵】"));
    ASSERT_TRUE(Sees("【进入大闹洞房！】"));
    ASSERT_TRUE(Sees("【开始练兵】"));
    ASSERT_TRUE(ReadUntil([&] { return client.Count("【本轮大闹洞房结束,胜利】") >= 3; }, 90000))
        << client.Transcript();
    ReadOn(12000);

    int won = 0, lost = 0;
    const Json::Value record = Control(R"({"op":"brawl"})")["record"];
    for (const Json::Value& bout : record["bouts"]) {
        bool joined = false;
        for (const Json::Value& account : bout["joined"]) joined |= account == "brawl1.s1";
        if (!joined) continue;
        bool ours = false, winners = false;
        for (const char* side : {"attacks", "defends"}) {
            bool mine = false, winner = false;
            for (const Json::Value& p : bout[side]) {
                mine |= p["name"] == "brawl1";
                winner |= p["name"] == bout["winner"];
            }
            if (mine) {
                ours = true;
                winners = winner;
            }
        }
        EXPECT_TRUE(ours);
        (winners ? won : lost) += 1;
    }
    EXPECT_EQ(client.Count("【本轮大闹洞房结束,胜利】"), won) << JsonCompact(record);
    EXPECT_EQ(client.Count("【本轮大闹洞房结束,失败】"), lost);
    EXPECT_EQ(client.Count("【进入大闹洞房！】"), won + lost) << "no bout after the third win";
}

// The client's core in this process, for what only a page starts (the
// tavern's drinks): the application over the same data folder, its codec
// peer the real wz3-codec, its loop run by whoever waits for it.
class InProcessClient final : public LogListener {
  public:
    explicit InProcessClient(const std::filesystem::path& dataDir) {
        AppControllerConfig config;
        config.dataDir = dataDir;
        config.clock = &SystemClock::Instance();
        config.bridge.port = 0;
        config.bridge.fallbackPort = 0;
        // The accounts of a scenario log in one right after the other.
        config.loginSpacingMs = 500;
        config.codecCommand = {BuiltProgram("wz3-codec")};
        config.logListener = this;
        config.notice = [](std::string_view, std::string_view) {};
        config.report = [](std::string_view) {};
        app = std::make_unique<AppController>(config);
        app->SetWakeHandler([this] { Wake(); });
        app->Start();
    }
    ~InProcessClient() override { app.reset(); }

    void LogLineAdded(std::string_view, const std::string& line) override {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        Wake();
    }
    // Runs the application's loop until `done` holds (checked on this
    // thread, the application's); false when it does not within the time.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            const int64_t next = app->Pump();
            const int64_t waitMs =
                next == AppController::kNoTimer
                    ? 100
                    : std::clamp<int64_t>(next - SystemClock::Instance().TickMs(), 0, 100);
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return woken_; });
            woken_ = false;
        }
        return true;
    }
    int Count(const std::string& text) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
        return n;
    }
    std::string Transcript() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }

    std::unique_ptr<AppController> app;

  private:
    void Wake() {
        std::lock_guard lock(mutex_);
        woken_ = true;
        wake_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
    std::vector<std::string> lines_;
};

// A new character's first main task asks for a hero: the tavern recruits it
// and puts it into the lineup. Then two drinks, as the tavern page starts
// them, are played round by round to their end.
TEST_F(GroupScenario, TheTavernRecruitsAndDrinks) {
    SetTime("2026-03-02 10:00:00");
    AddCharacter("tavern1", 1, ParseJson(R"({"task":{"autoTrunk":true},"duijiu":{"type":0}})"));
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 1 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【级别小于:25 自动出战武将】") == 1; }))
        << client.Transcript();
    EXPECT_EQ(client.Count("【招募:"), 1) << client.Transcript();

    const std::shared_ptr<CMainWz3> session = client.app->Account(0);
    session->WithAccountDocument([&](Json::Value&) {
        session->FindActivity<FormationGroup>()->Drinks().StartDrinking(2, false);
    });
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【结束对酒！】") == 1; }))
        << client.Transcript();
    EXPECT_EQ(client.Count("【进入酒馆】"), 1);
    EXPECT_EQ(client.Count("【开始对酒,花费:"), 2) << client.Transcript();
    EXPECT_GE(client.Count("【对酒第1/3轮"), 2) << client.Transcript();

    const Json::Value player = Player();
    bool placed = false;
    for (const Json::Value& hero : player["heroes"])
        placed |= hero["baseId"] == 35 && hero["point"] == "0,0";
    EXPECT_TRUE(placed) << JsonCompact(player["heroes"]);
}

// World conquest as its page starts it: the third point of the map holds
// out twice, each loss waits for its cooldown, and the win ends the run with
// challenges left; the day's free search for war souls comes with the status.
TEST_F(GroupScenario, AWorldConquestRunEndsAtItsFirstWin) {
    SetTime("2026-03-02 23:00:00");
    AddCharacter("conquest1", 30, ParseJson(R"({"other":{"searchZhanhun":true}})"));
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 1 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【开始挂机】") == 1; }))
        << client.Transcript();
    const std::shared_ptr<CMainWz3> session = client.app->Account(0);
    // The chain looks at every event once after the start; the page's start
    // is taken once it is through, looked at under the lock the pump's jobs
    // hold, so that the start's own moment of idleness does not count.
    ASSERT_TRUE(client.RunUntil([&] {
        bool started = false;
        session->WithAccountDocument([&](Json::Value&) {
            if (session->LoginState() != LoginState::Running ||
                session->CurrentActivity() != ActivityKind::Idle)
                return;
            session->FindActivity<WorldConquest>()->Start("103", 5);
            started = true;
        });
        return started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] { return client.Count(" 胜利 得到:600银两 冷却:") == 1; }))
        << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【自动免费搜索战魂】【得到:") == 1; }))
        << client.Transcript();
    EXPECT_EQ(client.Count("【征战天下】【挑战:"), 3) << client.Transcript();
    EXPECT_EQ(client.Count(" 剩下4次】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count(" 剩下3次】"), 1) << client.Transcript();
    EXPECT_EQ(session->FindActivity<WorldConquest>()->Remaining(), 0);

    const Json::Value conquest = Player()["conquest"];
    EXPECT_EQ(conquest["losses"], 2) << JsonCompact(conquest);
    EXPECT_EQ(conquest["wins"], 1);
    EXPECT_EQ(conquest["searches"], 1);
}

// The bag is kept under its limit by selling the goods above their keep
// counts, and the listed sword is strengthened to its level and no further;
// the client's bag, silver and equipment end as the world's.
TEST_F(GroupScenario, TheBagIsKeptTidyAndTheListedSwordStrengthened) {
    SetTime("2026-03-02 10:00:00");
    int64_t sword = 0;
    AddCharacter("bag1", 30,
                 ParseJson(R"({"autoSell":{"sl":true,"sl_count":20,"rjs":true,"rjs_count":0},)"
                           R"("qianghua":{"auto":true}})"),
                 [&](Json::Value& set) {
                     sword = Player()["equipment"][0]["id"].asInt64();
                     set["qianghua"]["list"] =
                         ParseJson(R"([{"id":)" + std::to_string(sword) + R"(,"lv":2}])");
                 });
    ASSERT_NE(sword, 0);
    const int held = int(Player()["items"].size());
    SetPlayer(R"("addItems":{"10011":50},"silver":200000,"packLimit":)" +
              std::to_string(held + 1));
    StartClient();
    ASSERT_TRUE(Sees("【出售物品:云精石("));
    ASSERT_TRUE(Sees("到2级】"));
    ReadOn(2500);
    EXPECT_EQ(client.Count("【出售物品:神露(30)】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("到3级】"), 0) << client.Transcript();

    const Json::Value player = Player();
    EXPECT_LT(int(player["items"].size()), player["packLimit"].asInt());
    EXPECT_EQ(player["equipment"][0]["enhance"], 2);
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    const Json::Value& content = stored[0]["data"]["10_7"]["content"];
    EXPECT_EQ(content["wallet"]["copper"].asInt64(), player["silver"].asInt64());
    Json::Value bag(Json::objectValue), world(Json::objectValue);
    for (const Json::Value& item : content["items"])
        bag[std::to_string(item["id"].asInt64())] = item["amount"];
    for (const Json::Value& item : player["items"])
        world[std::to_string(item["id"].asInt64())] = item["amount"];
    EXPECT_EQ(bag, world);
    const Json::Value& worn = player["equipment"][0];
    EXPECT_EQ(content["equips"][std::to_string(worn["heroId"].asInt64())]["item_0"]["enhance"], 2);
}

// Two accounts of one corps: both donate, the first summons the beast at its
// hour and the second learns of it; both enter the cage (sealing, which costs
// silver too, is off). A world message costs a horn and reaches the other
// account's chat log as it was typed.
TEST_F(GroupScenario, TwoAccountsOfACorpsDonateFightTheBeastAndChat) {
    SetTime("2026-03-02 13:00:00");
    AddCharacter("corps1", 40,
                 ParseJson(R"({"other":{"JX":true,"JxCount":5000,"FL":false},)"
                           R"("xsll":{"auto":true,"attime":12,"check2":true}})"));
    SetPlayer(R"("corps":"虎豹骑","silver":50000)");
    AddCharacter("corps2", 40,
                 ParseJson(R"({"other":{"JX":true,"JxCount":3000,"FL":false},)"
                           R"("xsll":{"check2":true}})"));
    SetPlayer(R"("corps":"虎豹骑","silver":50000)");
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 2 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] {
        return client.Count("【进入凶兽牢笼 冷却:35秒】") == 2;
    }, 40000)) << client.Transcript();
    EXPECT_EQ(client.Count("【给军团捐献:5000银两 得到:50捐献】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【给军团捐献:3000银两 得到:30捐献】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【凶兽牢笼】【召唤凶兽成功!】"), 1) << client.Transcript();
    account = "corps1";
    EXPECT_EQ(Player()["silver"], 45000) << client.Transcript();
    EXPECT_EQ(Player()["donate"].asInt64() >= 50, true);
    account = "corps2";
    EXPECT_EQ(Player()["silver"], 47000);

    const std::string text = "今晚<b>打凶兽</b> \"%s\"";
    const std::shared_ptr<CMainWz3> first = client.app->Account(0);
    first->WithAccountDocument(
        [&](Json::Value&) { first->FindActivity<Chat>()->SendChat(chat::kWorld, text); });
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【聊天花费:物品:小号角(1)】") == 1; }))
        << client.Transcript();
    const std::shared_ptr<CMainWz3> second = client.app->Account(1);
    auto heard = [&] {
        bool found = false;
        second->WithAccountDocument([&](Json::Value&) {
            for (const Json::Value& e : second->FindActivity<Chat>()->Entries())
                found |= e["name"] == "corps1" && e["content"] == text && e["type"] == 2;
        });
        return found;
    };
    EXPECT_TRUE(client.RunUntil(heard, 5000));
    account = "corps1";
    for (const Json::Value& item : Player()["items"]) {
        if (item["baseId"] == 10008) {
            EXPECT_EQ(item["amount"], 4);
        }
    }
}

// One account leads a general-slaying room and invites; the other accepts and
// gets ready after every battle. They fight until the world hands out no more
// rewards, then both leave. What the logs say is what the world recorded.
TEST_F(GroupScenario, TwoAccountsFightInARoomUntilTheRewardsAreUsedUp) {
    SetTime("2026-03-03 13:00:00");
    // Invitations go out after the corps' member list, so both are in a corps.
    AddCharacter("team1", 40,
                 ParseJson(R"({"jzhzhy":{"create2":true,"gonggao":true,"check_all":false,)"
                           R"("check_list":["team2"]}})"));
    SetPlayer(R"("corps":"白马义从","chop":2)");
    AddCharacter("team2", 40, ParseJson(R"({"jzhzhy":{"invitation2":true}})"));
    SetPlayer(R"("corps":"白马义从","chop":2)");
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 2 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] {
        return client.Count("【组队斩将无奖励次数，退出房间】") == 2;
    }, 90000)) << client.Transcript();

    EXPECT_EQ(client.Count("【组队斩将创建房间成功!】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【邀请:team2 参加组队斩将】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【接受‘team1’邀请参加组队斩将】"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【team2 加入组队斩将 2/3】"), 1) << client.Transcript();
    // Three battles each seen by both: two with rewards, the last without.
    EXPECT_EQ(client.Count("【组队斩将战斗胜利,得到奖励:2000银两 冷却:"), 4) << client.Transcript();
    EXPECT_EQ(client.Count("【组队斩将战斗胜利,得到奖励: 冷却:"), 2) << client.Transcript();

    // Each leaves 100 ms after its line.
    Json::Value teams;
    EXPECT_TRUE(client.RunUntil([&] {
        teams = Control(R"({"op":"teams"})")["teams"];
        return teams["rooms"].empty();
    }, 5000)) << "both left: " << JsonCompact(teams);
    ASSERT_EQ(teams["battles"].size(), 3u) << JsonCompact(teams);
    EXPECT_EQ(teams["battles"][0]["rewarded"], ParseJson(R"(["team1","team2"])"));
    EXPECT_EQ(teams["battles"][1]["rewarded"], ParseJson(R"(["team1","team2"])"));
    EXPECT_EQ(teams["battles"][2]["rewarded"], ParseJson("[]"));
    ASSERT_EQ(teams["invitations"].size(), 1u) << JsonCompact(teams);
    EXPECT_EQ(teams["invitations"][0]["to"], "team2");
    for (const char* name : {"team1", "team2"}) {
        account = name;
        EXPECT_EQ(Player()["chop"], 0) << name;
    }

    // Neither account thinks itself in a room once the world's answers are in.
    auto inRoom = [&](size_t index) {
        const std::shared_ptr<CMainWz3> session = client.app->Account(index);
        bool in = false;
        session->WithAccountDocument(
            [&](Json::Value&) { in = session->FindActivity<TeamBattles>()->InRoom(); });
        return in;
    };
    EXPECT_TRUE(client.RunUntil([&] { return !inRoom(0) && !inRoom(1); }, 5000));

    // The room was announced on the world channel: the member's chat log has it.
    const std::shared_ptr<CMainWz3> member = client.app->Account(1);
    bool announced = false;
    member->WithAccountDocument([&](Json::Value&) {
        for (const Json::Value& e : member->FindActivity<Chat>()->Entries())
            announced |= e["name"] == "team1" && e["type"] == 2 &&
                         e["content"].asString().find("【组队斩将】房间") == 0;
    });
    EXPECT_TRUE(announced);
}

// One account leads a sworn room just after noon (past the noon refill of the
// reward count, which would give the client a full count) and invites two
// others of the same player; none of the world's other players answers the
// announcement, so the room is the three of them. They fight the one battle
// their rewards allow and all three leave; the members' chat logs hold the
// leader's announcement.
TEST_F(GroupScenario, ThreeAccountsFightASwornBattleByInvitation) {
    SetTime("2026-03-04 12:01:00");
    ControlOk(R"({"op":"teams","volunteers":false})");
    AddCharacter("sworn1", 40,
                 ParseJson(R"({"jzhzhy":{"create":true,"gonggao":true,"check_all":false,)"
                           R"("check_list":["sworn2","sworn3"]}})"));
    SetPlayer(R"("corps":"白马义从","swornTimes":1)");
    for (const char* name : {"sworn2", "sworn3"}) {
        AddCharacter(name, 40, ParseJson(R"({"jzhzhy":{"invitation":true}})"));
        SetPlayer(R"("corps":"白马义从","swornTimes":1)");
    }
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 3 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    ASSERT_TRUE(client.RunUntil([&] {
        return client.Count("【结义之战无奖励次数，退出房间】") == 3;
    }, 90000)) << client.Transcript();
    ControlOk(R"({"op":"teams","volunteers":true})");

    EXPECT_EQ(client.Count("【结义之战创建房间成功!】"), 1) << client.Transcript();
    for (const char* name : {"sworn2", "sworn3"}) {
        EXPECT_EQ(client.Count(std::string("【邀请:") + name + " 参加结义之战】"), 1)
            << client.Transcript();
    }
    EXPECT_EQ(client.Count("【接受‘sworn1’邀请参加结义之战】"), 2) << client.Transcript();
    EXPECT_EQ(client.Count("【结义之战 胜利 得到:"), 3) << client.Transcript();

    Json::Value teams;
    EXPECT_TRUE(client.RunUntil([&] {
        teams = Control(R"({"op":"teams"})")["teams"];
        return teams["rooms"].empty();
    }, 5000)) << "all left: " << JsonCompact(teams);
    Json::Value sworn(Json::arrayValue);
    for (const Json::Value& battle : teams["battles"])
        if (battle["type"] == "SWORN2") sworn.append(battle);
    ASSERT_EQ(sworn.size(), 1u) << JsonCompact(teams);
    EXPECT_EQ(sworn[0]["rewarded"].size(), 3u) << JsonCompact(sworn);
    for (const char* name : {"sworn1", "sworn2", "sworn3"}) {
        account = name;
        EXPECT_EQ(Player()["swornTimes"], 0) << name;
    }
    for (size_t member : {1u, 2u}) {
        const std::shared_ptr<CMainWz3> session = client.app->Account(member);
        bool announced = false;
        session->WithAccountDocument([&](Json::Value&) {
            for (const Json::Value& e : session->FindActivity<Chat>()->Entries())
                announced |= e["name"] == "sworn1" && e["type"] == 2 &&
                             e["content"].asString().find("【结义之战】房间") == 0;
        });
        EXPECT_TRUE(announced) << "member " << member;
    }
}

}  // namespace

// The ranking page's lists of a logged-in account come from the world's
// characters: the fight ranking holds the account at the place its own-place
// reply names, and a page past the end holds nobody.
TEST_F(GroupScenario, TheRankingListsHoldTheAccountAtItsPlace) {
    SetTime("2026-03-02 10:00:00");
    AddCharacter("ranked1", 35, Json::Value(Json::objectValue));
    InProcessClient client(folder.path());
    ASSERT_TRUE(client.RunUntil([&] {
        return client.app->AccountCount() == 1 &&
               client.app->LogInAll() == LoginAllOutcome::Started;
    })) << client.Transcript();
    const std::shared_ptr<CMainWz3> session = client.app->Account(0);
    ASSERT_TRUE(client.RunUntil([&] { return client.Count("【开始挂机】") == 1; }))
        << client.Transcript();
    // Asks one list's page and waits for the stored reply of `code`.
    auto ask = [&](RankingList list, int page, const char* code) {
        Json::Value reply;
        session->WithAccountDocument([&](Json::Value& d) {
            d["data"].removeMember(code);
            EXPECT_TRUE(session->FindActivity<Rankings>()->RequestRanking(list, page));
        });
        EXPECT_TRUE(client.RunUntil([&] {
            session->WithAccountDocument([&](Json::Value& d) { reply = d["data"][code]; });
            return !reply.isNull();
        })) << code;
        return reply;
    };
    ask(RankingList::Fight, 0, "28_2");
    Json::Value own;
    session->WithAccountDocument([&](Json::Value& d) { own = d["data"]["28_2"]["content"]; });
    const int place = own["fight"].asInt();
    ASSERT_GE(place, 1) << JsonCompact(own);
    const Json::Value page = ask(RankingList::Fight, (place - 1) / 10, "28_1")["content"];
    bool found = false;
    for (const Json::Value& entry : page["ranks"]) {
        if (entry["name"] != "ranked1") continue;
        found = true;
        EXPECT_EQ(entry["rank"].asInt(), place);
        EXPECT_EQ(entry["level"], 35);
    }
    EXPECT_TRUE(found) << JsonCompact(page);
    const int count = page["count"].asInt();
    EXPECT_GE(count, place);
    const Json::Value past = ask(RankingList::Level, (count + 9) / 10, "28_1")["content"];
    EXPECT_EQ(past["ranks"].size(), 0u);
    EXPECT_EQ(past["count"].asInt(), count);
}

// The dice board played to the day's end early in the morning: the nine
// rolls, the drinking tasks drunk and claimed three-fold for the world's
// gold, the strengthening tasks given up, then a roll for each of the two
// veterans' rolls taken up, after which the world refuses more; meanwhile the
// account rolls once for each corps veteran. The client's rolls, claims and
// gold end as the world's.
TEST_F(GroupScenario, TheDiceBoardIsPlayedToTheDaysEnd) {
    SetTime("2026-03-02 05:02:10");
    AddCharacter("gates1", 40,
                 ParseJson(R"({"CG":{"auto":true,"doubleReward":true,"abandon2":true}})"));
    SetPlayer(R"("corps":"虎豹骑","gold":1000,"silver":200000)");
    StartClient();
    constexpr int kRolls = 9 + 2;
    ASSERT_TRUE(ReadUntil([&] { return Player()["gates"]["rolls"].asInt() >= kRolls; }, 90000))
        << JsonCompact(Player()["gates"]) << "\n"
        << client.Transcript();
    ASSERT_TRUE(ReadUntil([&] { return client.Count("【帮助团员:老兵乙 投骰得到:100银两】") == 1; }))
        << client.Transcript();
    ReadOn(3000);

    const Json::Value player = Player();
    EXPECT_EQ(player["gates"]["rolls"], kRolls);
    EXPECT_EQ(player["gates"]["helped"].size(), 2u) << JsonCompact(player["gates"]);
    EXPECT_EQ(client.Count("【闯关】【摇骰:"), kRolls) << client.Transcript();
    EXPECT_EQ(client.Count("【闯关摇骰出错"), 0) << client.Transcript();
    EXPECT_EQ(client.Count("【帮助团员:老兵甲 投骰得到:100银两】"), 1) << client.Transcript();
    const int claims = client.Count("【三倍领取闯关奖励:");
    EXPECT_GT(claims, 0) << client.Transcript();
    EXPECT_EQ(player["gold"].asInt64(), 1000 - 20 * claims);
    EXPECT_EQ(RequestsNaming("50_7", "").size(), 2u);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    const Json::Value& content = stored[0]["data"]["10_7"]["content"];
    EXPECT_EQ(content["dailyLog"]["goTimes"], kRolls);
    EXPECT_EQ(content["wallet"]["gold"].asInt64(), player["gold"].asInt64());
}

// The wooden-ox card game while idle, on a stacked first hand and the seeded
// deck after it: hand after hand is dealt, exchanged and claimed until the
// silver is below what a deal asks; the log tells the world's record line
// by line, and the client's silver ends as the world's.
TEST_F(GroupScenario, TheWoodenOxIsPlayedWhileIdleUntilTheSilverRunsShort) {
    // An afternoon hour between the bride raid and the bridal chamber, which
    // stay switched off: the account is idle.
    SetTime("2026-03-02 14:10:00");
    AddCharacter("ox1", 30,
                 ParseJson(R"({"qiangbing":{"auto":true,"list":[2],"count":2,"count2":3},)"
                           R"("dndf":{"auto":false},"dwqq":{"auto":false}})"));
    SetPlayer(R"("silver":165000,"oxSeed":11,"oxStack":["WOOD","DRUGS","WOOD","HORSES","HORSES"])");
    StartClient();
    ASSERT_TRUE(Sees("【强兵结束,银两不足】", 90000))
        << JsonCompact(Control(R"({"op":"requests","code":"67_1"})"))
        << JsonCompact(Control(R"({"op":"requests","code":"67_3"})"));
    ReadOn(1500);

    const Json::Value player = Player();
    const Json::Value& record = player["woodenOx"]["record"];
    auto names = [](const Json::Value& cards) {
        std::string text;
        for (const Json::Value& card : cards) {
            for (const OxResource& resource : kOxResources)
                if (resource.id == card["name"].asString()) text.append(resource.name).append(",");
        }
        if (!text.empty()) text.pop_back();
        return text;
    };
    std::vector<std::string> expected;
    for (const Json::Value& entry : record) {
        const std::string op = entry["op"].asString();
        if (op == "deal") {
            expected.push_back("【强兵-木牛流马】【翻牌花费:20000银两 :" + names(entry["cards"]) +
                               "】");
        } else if (op == "change") {
            expected.push_back("【强兵-木牛流马】【换第" +
                               std::to_string(entry["detail"].asInt() + 1) + "张牌】");
            expected.push_back("【强兵-木牛流马】【换牌后:" + names(entry["cards"]) + "】");
        } else {
            expected.push_back("【强兵-木牛流马】【领取:" +
                               std::to_string(entry["detail"].asInt64()) + "银两");
        }
    }
    expected.push_back("【强兵结束,银两不足】");
    std::vector<std::string> logged;
    for (const std::string& line : client.Lines()) {
        const size_t at = line.find("【强兵");
        if (at == std::string::npos) continue;
        const std::string text = line.substr(at);
        // The claim's line goes on with whatever else the hand gave.
        const bool claim = text.starts_with("【强兵-木牛流马】【领取:");
        logged.push_back(claim ? text.substr(0, text.find("银两") + std::string("银两").size())
                               : text);
    }
    EXPECT_EQ(logged, expected) << client.Transcript();
    // The stacked hand: the single drugs card goes, the pair of horses stays.
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[1]["op"], "change");
    EXPECT_EQ(record[1]["detail"], 1);
    EXPECT_GE(player["woodenOx"]["flopCount"].asInt(), 3);
    EXPECT_LT(player["silver"].asInt64(), 100000);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              player["silver"].asInt64());
}

// The day's beast duel from its hour: the fight is won, its three stage
// boxes are claimed, and the duel is not fought again.
TEST_F(GroupScenario, TheBeastDuelIsFoughtOnceAndItsBoxesClaimed) {
    SetTime("2026-03-02 10:00:00");
    AddCharacter("beast1", 60, ParseJson(R"({"other":{"Jzss":true,"Jzss_attime":9}})"));
    StartClient();
    ASSERT_TRUE(Sees("【决战凶兽】【挑战胜利 花费:[] 得到:["));
    ASSERT_TRUE(ReadUntil([&] { return client.Count("【决战凶兽】【领取宝箱:") == 3; }))
        << client.Transcript();
    ReadOn(3000);
    EXPECT_EQ(client.Count("【决战凶兽】【挑战"), 1) << client.Transcript();
    EXPECT_EQ(client.Count("【决战凶兽】【领取宝箱:3000银两】"), 1) << client.Transcript();
    EXPECT_EQ(RequestsNaming("96_2", "").size(), 1u);
}

// The general star from its hour on the first map: the account turns the
// floor's cards while free turns last, fights what it turns up, moves a floor
// up once a floor is cleared, and leaves when the turns are used up. Its log
// tells the world's record entry by entry, and its counters and silver end as
// the world's.
TEST_F(GroupScenario, TheGeneralStarIsPlayedUntilTheFreeTurnsAreUsedUp) {
    SetTime("2026-03-02 10:00:00");
    // The seal would spend silver of its own.
    AddCharacter("star1", 40,
                 ParseJson(R"({"jiangxin":{"auto":true,"attime":9,"mapPos":0},)"
                           R"("other":{"FL":false}})"));
    SetPlayer(R"("starFlops":4)");
    StartClient();
    ASSERT_TRUE(Sees("【将星】【免费翻牌次数已用完！】", 120000))
        << JsonCompact(Player()["generalStar"]) << "\n"
        << JsonCompact(Control(R"({"op":"requests","code":"64_2"})")) << "\n"
        << JsonCompact(Control(R"({"op":"requests","code":"64_3"})"));
    ReadOn(1500);

    const Json::Value player = Player();
    const Json::Value& star = player["generalStar"];
    EXPECT_EQ(star["freeFlop"], 0) << JsonCompact(star);
    std::vector<std::string> expected;
    auto turned = [&](const Json::Value& entry) {
        expected.push_back("【将星】【翻牌 剩下免费翻牌次数:" +
                           std::to_string(entry["freeFlop"].asInt()) + "】");
    };
    for (const Json::Value& entry : star["record"]) {
        const std::string op = entry["op"].asString();
        const std::string silver = std::to_string(entry["silver"].asInt64());
        if (op == "turn") {
            turned(entry);
            expected.push_back(entry["kind"] == "BOX" ? "【将星】【翻牌得到:" + silver + "银两"
                                                      : "【将星】【翻牌得到增加1次翻牌次数】");
        } else if (op == "fight") {
            if (entry["turned"].asBool()) turned(entry);
            expected.push_back(entry["won"].asBool()
                                   ? "【将星】【挑战胜利，得到:" + silver + "银两"
                                   : "【将星】【挑战失败" +
                                         std::to_string(entry["tries"].asInt()) + "次！】");
        } else if (op == "next") {
            expected.push_back("【将星】【进入下一层】");
        } else {
            ADD_FAILURE() << "not played here: " << JsonCompact(entry);
        }
    }
    expected.push_back("【将星】【免费翻牌次数已用完！】");
    std::vector<std::string> logged;
    for (const std::string& line : client.Lines()) {
        const size_t at = line.find("【将星");
        if (at == std::string::npos) continue;
        const std::string text = line.substr(at);
        const size_t i = logged.size();
        // A reward line goes on with what else the card gave.
        logged.push_back(i < expected.size() && text.starts_with(expected[i]) ? expected[i] : text);
    }
    EXPECT_EQ(logged, expected) << client.Transcript();

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["data"]["64_1"]["countVO"]["freeFlop"], 0);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["wallet"]["copper"].asInt64(),
              player["silver"].asInt64());
}

// The cross-server contest from noon, taking the weaker opponent of the
// first group each time: the two weaker ones fall, the strongest beats the
// account three times, and the day's five challenges are used up. The silver
// its log tells is what the world's ledger holds for the day.
TEST_F(GroupScenario, TheCrossServerContestIsFoughtUntilItsChallengesAreUsedUp) {
    SetTime("2026-03-02 12:00:30");
    AddCharacter("cross1", 40,
                 ParseJson(R"({"kfjz":{"auto":true,"attime":12,"baoping":true,"ishigh":false},)"
                           R"("other":{"FL":false}})"));
    StartClient();
    ASSERT_TRUE(Sees("【跨服竞技】【报名成功！】"));
    ASSERT_TRUE(Sees("【跨服竞技 挑战次数用完！】", 90000));
    ReadOn(1500);

    std::vector<std::string> results;
    int64_t silver = 0;
    for (const std::string& line : client.Lines()) {
        const size_t at = line.find("【跨服竞技】【挑战第");
        if (at == std::string::npos) continue;
        EXPECT_NE(line.find("【挑战第1组:"), std::string::npos) << line;
        results.push_back(line.find(" 胜利 得到积分:10 ") != std::string::npos   ? "won"
                          : line.find(" 失败 得到积分:2 ") != std::string::npos ? "lost"
                                                                                 : line);
        const size_t reward = line.find("得到奖励:");
        if (reward != std::string::npos) silver += std::atoll(line.c_str() + reward + 13);
    }
    EXPECT_EQ(results, (std::vector<std::string>{"won", "won", "lost", "lost", "lost"}))
        << client.Transcript();
    EXPECT_EQ(RequestsNaming("98_3", "").size(), 5u);
    const Json::Value ledger = Control(R"({"op":"ledger"})")["ledger"];
    EXPECT_EQ(ledger["cross1.s1"]["2026-03-02"]["银两"].asInt64(), silver) << JsonCompact(ledger);
    EXPECT_EQ(silver, 2 * 400 + 3 * 100);
}

// The classic campaign's hang-up from the morning's status, on a point the
// character has cleared, with rounds of two seconds: the day's ten fights go
// into one hang-up whose chests the client collects as the rounds end. Its
// log holds every chest the world handed out and the silver of the world's
// ledger.
TEST_F(GroupScenario, TheClassicCampaignIsHungUpUntilTheDaysFightsAreUsedUp) {
    SetTime("2026-03-02 10:00:00");
    ControlOk(R"({"op":"pace","classicRoundSeconds":2})");
    AddCharacter("classic1", 40,
                 ParseJson(R"({"other":{"FL":false}})"), [](Json::Value& set) {
                     set["other"]["JDZY"] = true;
                     set["other"]["JDZY_z"] = 1;
                     set["other"]["JDZY_g"] = 101;
                 });
    SetPlayer(R"("classicCleared":103)");
    StartClient();
    ASSERT_TRUE(Sees("【开始经典战役挂机】【【"));
    ASSERT_TRUE(ReadUntil([&] { return Player()["classic"]["roundsLeft"].asInt() == 0; }, 60000))
        << JsonCompact(Player()["classic"]);
    ASSERT_TRUE(ReadUntil([&] { return client.Count("【经典战役挂机完成】【第") == 10; }, 30000))
        << client.Transcript();
    ReadOn(1500);

    EXPECT_EQ(client.Count(" 次数:10】】"), 1) << client.Transcript();
    int64_t silver = 0;
    for (const std::string& line : client.Lines()) {
        const size_t at = line.find("【经典战役挂机完成】【第");
        if (at == std::string::npos) continue;
        const size_t gain = line.find("轮得到:", at);
        ASSERT_NE(gain, std::string::npos) << line;
        silver += std::atoll(line.c_str() + gain + std::string("轮得到:").size());
    }
    const Json::Value campaign = Player()["classic"];
    EXPECT_EQ(campaign["fightsLeft"], 0);
    EXPECT_EQ(campaign["chests"], 10);
    const Json::Value ledger = Control(R"({"op":"ledger"})")["ledger"];
    EXPECT_EQ(ledger["classic1.s1"]["2026-03-02"]["银两"].asInt64(), silver) << JsonCompact(ledger);
    EXPECT_EQ(silver, 10 * 100);
}

// The mystic realm from the morning on the second level: the first segment
// passes without a find, the client looks again a minute later, the last
// segment turns up the guardian, and the challenge that beats it ends the
// day's stay. The silver its log tells is the world's ledger for the day.
TEST_F(GroupScenario, TheMysticRealmIsHungUpUntilTheDaysGuardianFalls) {
    SetTime("2026-03-02 10:00:00");
    AddCharacter("mystic1", 40, ParseJson(R"({"other":{"FL":false}})"), [](Json::Value& set) {
        set["other"]["Smzj"] = true;
        set["other"]["Smzj_lv"] = 1;
    });
    StartClient();
    ASSERT_TRUE(Sees("【神秘之境自动挂机:0/2】"));
    ASSERT_TRUE(Sees("【神秘之境 挑战胜利 得到:", 90000)) << client.Transcript();
    ReadOn(1500);

    std::vector<std::string> logged;
    int64_t silver = 0;
    for (const std::string& line : client.Lines()) {
        const size_t at = line.find("【神秘之境");
        if (at == std::string::npos) continue;
        logged.push_back(line.substr(at));
        const size_t gain = line.find("得到:", at);
        if (gain != std::string::npos) silver += std::atoll(line.c_str() + gain + 7);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"【神秘之境自动挂机:0/2】",
                                                "【神秘之境自动挂机:1/2】【得到:400银两】",
                                                "【神秘之境 挑战胜利 得到:500银两】"}))
        << client.Transcript();
    const Json::Value ledger = Control(R"({"op":"ledger"})")["ledger"];
    EXPECT_EQ(ledger["mystic1.s1"]["2026-03-02"]["银两"].asInt64(), silver) << JsonCompact(ledger);
    EXPECT_EQ(silver, 900);
}
