// The evening siege end to end: wz3-sim with its server clock at 20:58, three
// fighting accounts of one game server and one that only keeps the monster
// list fresh, all in one `wz3 --headless`. They enter when the window opens,
// attack from 21:00 with the cooldowns of their results, share one list, and
// the last boss ends their evening; their logs and day statistics agree with
// the world's record of attacks and kills.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "ClientProcess.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/DataFile.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kFighters[] = {"boss1", "boss2", "boss3"};
constexpr const char* kHelper = "helper";

class WorldBossEvening : public ::testing::Test {
  protected:
    void SetUp() override {
        data = base.path() / "data";
        ASSERT_TRUE(sim.Start({"--start", "2026-03-02 20:58:50", "--data-scale", "0.001",
                               "--write-game-data", data.string()}));
        // A siege that a few minutes see through: strong simulated players
        // and monsters at a twentieth of their game data hit points.
        ASSERT_TRUE(sim.Control(R"({"op":"siege","players":4,"damage":300000,"hpPercent":5})")["ok"]
                        .asBool());
    }

    // The account's document for the store: its login record and settings.
    Json::Value Account(const std::string& username, int level, bool onlyUpdatesHp) {
        const Json::Value added = sim.Control(R"({"op":"addAccount","server":"s1","username":")" +
                                              username + R"(","name":")" + username +
                                              R"(将","level":)" + std::to_string(level) + "}");
        EXPECT_TRUE(added["ok"].asBool()) << JsonCompact(added);
        Json::Value document(Json::objectValue);
        // The defaults first, so that the switches below are not filled
        // back in with the blocks of defaults they belong to.
        EXPECT_TRUE(ApplySettingsDefaults(document, "", 1));
        document["info"] = added["info"];
        document["set"]["savekey"] = true;
        // The war-soul search, the royal contest's worship and tribute add
        // items and silver of their own.
        for (const char* key : {"searchZhanhun", "GongPing"}) document["set"]["other"][key] = false;
        document["set"]["battle"]["auto"] = false;
        WithoutDailyRewards(document["set"]);
        document["set"]["other"]["ReConnect"] = true;
        document["set"]["other"]["EnforceLogout"] = true;
        // A group given whole: the defaults fill only groups that are missing.
        document["set"]["nmrq"] =
            ParseJson(R"({"auto":true,"checkHp":false,"hp":100000,"bossHp":10000,"lqHp":10000,)"
                      R"("checkHp2":false,"hp2":800,"checkHp3":false,"hp3":1000,"enterData":2,)"
                      R"("killTotal":0,"killCount":0})");
        document["set"]["nmrq"]["onlyUpdataHp"] = onlyUpdatesHp;
        return document;
    }

    // The lines of one account's log.
    std::vector<std::string> LinesOf(const ClientProcess& client, const std::string& username) {
        std::vector<std::string> lines;
        const std::string tab = username + "(s1) ";
        for (const std::string& line : client.Lines())
            if (line.rfind(tab, 0) == 0) lines.push_back(line);
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (const std::string& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }

    TempFolder base{"wz3-e2e"};
    std::filesystem::path data;
    SimProcess sim;
};

TEST_F(WorldBossEvening, ThreeAccountsAndAHelperFightTheSiegeToTheLastBoss) {
    std::vector<std::string> documents;
    for (const char* fighter : kFighters)
        documents.push_back(JsonCompact(Account(fighter, 40, false)));
    documents.push_back(JsonCompact(Account(kHelper, 30, true)));
    WriteText(data / "data.o", EncodeDataFile({}, documents, 0));

    ClientProcess client;
    ASSERT_TRUE(client.Start(
        {"--headless", "--data-dir", data.string(), "--bridge-port", "0", "--login-all"}));
    // Every fighter enters before 21:00 and waits for the monsters.
    int entered = 0;
    ASSERT_TRUE(client.WaitForLine(
        [&](const std::string& line) {
            entered += line.find("【进入南蛮入侵,冷却:") != std::string::npos;
            return entered == 3;
        },
        90000))
        << client.Transcript();
    // The last boss ends the evening of every fighter.
    int ended = 0;
    ASSERT_TRUE(client.WaitForLine(
        [&](const std::string& line) {
            ended +=
                line.find("【南蛮入侵结束】") != std::string::npos && line.rfind(kHelper, 0) != 0;
            return ended == 3;
        },
        240000))
        << client.Transcript();
    client.WaitForLine([](const std::string&) { return false; }, 1500);

    const Json::Value record = sim.Control(R"({"op":"siege"})")["record"];
    EXPECT_TRUE(record["finished"].asBool()) << JsonCompact(record);
    ASSERT_GT(record["kills"].size(), 0u);
    EXPECT_EQ(record["kills"][record["kills"].size() - 1]["name"], "孟获");
    // The world's record by account: attacks, kills and silver paid.
    struct Tally {
        int attacks = 0;
        int kills = 0;
        int64_t silver = 0;
    };
    std::map<std::string, Tally> world;
    for (const Json::Value& attack : record["attacks"]) {
        Tally& t = world[attack["account"].asString()];
        ++t.attacks;
        t.kills += attack["won"].asBool();
        t.silver += attack["silver"].asInt64();
    }
    EXPECT_EQ(world.count(std::string(kHelper) + ".s1"), 0u) << "the helper never attacks";

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kFighters[i]);
        const std::vector<std::string> lines = LinesOf(client, kFighters[i]);
        const Tally& t = world[std::string(kFighters[i]) + ".s1"];
        EXPECT_GT(t.attacks, 0);
        EXPECT_EQ(Count(lines, "【攻击:"), t.attacks);
        EXPECT_EQ(Count(lines, "【胜利,伤害:"), t.kills);
        EXPECT_EQ(Count(lines, "冷却:15秒"), t.kills);
        EXPECT_EQ(Count(lines, "冷却:30秒"), t.attacks - t.kills);
        EXPECT_EQ(Count(lines, "【南蛮入侵结束】"), 1);
        const Json::Value& nmrq = stored[i]["set"]["nmrq"];
        EXPECT_EQ(nmrq["killTotal"].asInt(), t.attacks);
        EXPECT_EQ(nmrq["killCount"].asInt(), t.kills);
        EXPECT_TRUE(nmrq["dayEnd"].asBool());
        const Json::Value& total = stored[i]["total"]["2026-03-02"]["银两"]["Rewards"];
        EXPECT_EQ(total.asInt64(), t.silver)
            << JsonCompact(stored[i]["total"]) << "\n"
            << client.Transcript();
    }
    const std::vector<std::string> helper = LinesOf(client, kHelper);
    EXPECT_GT(Count(helper, "【只帮软件上其它同服的号更新怪物血值(不打怪)】"), 3);
    EXPECT_EQ(Count(helper, "【攻击:"), 0);
    // One list for the server: every account ends with the same one.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(stored[i]["data"]["32_4"]["content"], stored[0]["data"]["32_4"]["content"]) << i;
}

}  // namespace
