// The demon invasion end to end: wz3-sim with its server clock at 17:00 and
// one simulated summoner, two accounts of one game server in one
// `wz3 --headless`. One summons its demons with its tokens and fights them
// at full power, the other fights the demons of the first, whom it lists;
// both claim the boxes of the fallen demons. Their logs agree with the
// world's record of attacks, summons and boxes.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "ClientProcess.h"
#include "shell/store/DataFile.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kSummoner = "summoner";
constexpr const char* kSummonerName = "张宝";
constexpr const char* kAlly = "ally";
constexpr const char* kAllyName = "张梁";

class DemonInvasionEvening : public ::testing::Test {
  protected:
    void SetUp() override {
        data = base.path() / "data";
        ASSERT_TRUE(sim.Start({"--start", "2026-03-02 17:00:00", "--data-scale", "0.001",
                               "--write-game-data", data.string()}));
        // One weak simulated summoner and demons at a tenth of their hit
        // points: the two accounts' own blows decide the evening.
        ASSERT_TRUE(
            sim.Control(R"({"op":"invasion","summoners":1,"damage":5000,"hpPercent":10})")["ok"]
                .asBool());
    }

    Json::Value Account(const std::string& username, const std::string& name,
                        const std::string& player, const Json::Value& moshen) {
        const Json::Value added =
            sim.Control(R"({"op":"addAccount","server":"s1","username":")" + username +
                        R"(","name":")" + name + R"(","level":40})");
        EXPECT_TRUE(added["ok"].asBool()) << JsonCompact(added);
        EXPECT_TRUE(sim.Control(R"({"op":"setPlayer","server":"s1","username":")" + username +
                                "\"," + player + "}")["ok"]
                        .asBool());
        Json::Value document(Json::objectValue);
        document["info"] = added["info"];
        document["set"]["savekey"] = true;
        document["set"]["battle"]["auto"] = false;
        WithoutDailyRewards(document["set"]);
        // The tasks' dungeons would take the session meanwhile.
        document["set"]["task"]["autoTrunk"] = false;
        document["set"]["task"]["autoBranch"] = false;
        // A group given whole: the defaults fill only groups that are missing.
        document["set"]["moshen"] = moshen;
        return document;
    }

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

TEST_F(DemonInvasionEvening, OneAccountSummonsBothFightAndClaimTheBoxes) {
    std::vector<std::string> documents;
    documents.push_back(JsonCompact(
        Account(kSummoner, kSummonerName, R"("vigour":8,"addItems":{"10033":2})",
                ParseJson(R"({"auto":true,"attime":17,"auto_count":2,"auto_count_day":0,)"
                          R"("check2":true,"check3":false,"check3_count":5,"check_list":[]})"))));
    documents.push_back(JsonCompact(
        Account(kAlly, kAllyName, R"("vigour":6)",
                ParseJson(std::string(R"({"auto":false,"attime":17,"auto_count":0,)") +
                          R"("auto_count_day":0,"check2":false,"check3":false,)" +
                          R"("check3_count":5,"check_list":[")" + kSummonerName + "\"]}"))));
    WriteText(data / "data.o", EncodeDataFile({}, documents, 0));

    ClientProcess client;
    ASSERT_TRUE(client.Start(
        {"--headless", "--data-dir", data.string(), "--bridge-port", "0", "--login-all"}));
    // The summoner's second demon falls (its day's count is reached, so it
    // leaves); the ally has claimed a box of the summoner's demons by then or
    // soon after.
    int summonerDone = 0;
    int allyBoxes = 0;
    ASSERT_TRUE(client.WaitForLine(
        [&](const std::string& line) {
            summonerDone +=
                line.rfind(std::string(kSummoner) + "(s1) ", 0) == 0 &&
                line.find("【魔神入侵】【召唤出来的魔神已死亡！】") != std::string::npos;
            allyBoxes += line.rfind(std::string(kAlly) + "(s1) ", 0) == 0 &&
                         line.find("【魔神入侵】【领到宝箱得到:") != std::string::npos;
            return summonerDone == 2 && allyBoxes > 0;
        },
        90000))
        << client.Transcript();
    client.WaitForLine([](const std::string&) { return false; }, 1500);
    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);

    const Json::Value record = sim.Control(R"({"op":"invasion"})")["record"];
    struct Tally {
        int attacks = 0;
        int onSummoners = 0;
        int full = 0;
        int summons = 0;
        int boxes = 0;
    };
    std::map<std::string, Tally> world;
    for (const Json::Value& attack : record["attacks"]) {
        Tally& t = world[attack["account"].asString()];
        ++t.attacks;
        t.onSummoners += attack["summoner"] == kSummonerName;
        t.full += attack["full"].asBool();
    }
    for (const Json::Value& summon : record["summons"])
        ++world[summon["account"].asString()].summons;
    for (const Json::Value& box : record["boxes"]) ++world[box["account"].asString()].boxes;

    const Tally& summoner = world[std::string(kSummoner) + ".s1"];
    const Tally& ally = world[std::string(kAlly) + ".s1"];
    EXPECT_EQ(summoner.summons, 2) << "the day's count";
    EXPECT_EQ(summoner.full, summoner.attacks) << "full power while two energy are left";
    EXPECT_EQ(summoner.onSummoners, summoner.attacks) << "only its own demons";
    EXPECT_EQ(ally.summons, 0);
    EXPECT_EQ(ally.full, 0);
    EXPECT_EQ(ally.onSummoners, ally.attacks) << "only the listed player's demons";
    EXPECT_GT(ally.attacks, 0);
    EXPECT_GT(ally.boxes, 0);

    const std::vector<std::string> mine = LinesOf(client, kSummoner);
    const std::vector<std::string> theirs = LinesOf(client, kAlly);
    EXPECT_EQ(Count(mine, "【魔神入侵】【召唤成功，花费:物品:魔神令(1)】"), summoner.summons);
    EXPECT_EQ(Count(mine, "【魔神入侵】【攻击:"), summoner.attacks);
    EXPECT_EQ(Count(mine, "【魔神入侵】【领到宝箱得到:1000银两】"), summoner.boxes);
    EXPECT_EQ(Count(theirs, std::string("【魔神入侵】【攻击:") + kSummonerName + " 的魔神,"),
              ally.attacks);
    EXPECT_EQ(Count(theirs, "【魔神入侵】【领到宝箱得到:1000银两】"), ally.boxes);

    const std::vector<Json::Value> stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["set"]["moshen"]["auto_count_day"].asInt(), summoner.summons);
    EXPECT_EQ(stored[0]["data"]["10_7"]["content"]["actionPoint"]["chakura"].asInt(),
              8 - 2 * summoner.attacks);
    EXPECT_EQ(stored[1]["data"]["10_7"]["content"]["actionPoint"]["chakura"].asInt(),
              6 - ally.attacks);
    EXPECT_TRUE(stored[1]["data"]["68_4"]["content"]["page"]["result"].isArray());
}

}  // namespace
