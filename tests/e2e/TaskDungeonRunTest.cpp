// A fresh character left to itself: wz3-sim with a fast world (a short pause
// after each battle) at a server time of the test's choosing, the client
// `wz3 --headless` with the world's own game data, and the wz3-codec it
// starts. The character accepts its tasks, recruits the hero its first main
// task asks for, clears the dungeon of its branch task to the run's end and
// that of its next main task, finds no stamina for the next branch task's,
// and ends with the world's stamina and silver in its status lines.

#include <gtest/gtest.h>
#include <signal.h>

#include "ClientProcess.h"
#include "session/PlayerState.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// Accounts added while the client runs are named by their tab caption.
constexpr const char* kTab = "fresh(s1) ";

class TaskDungeonRun : public ::testing::Test {
  protected:
    void SetUp() override {
        data = base.path() / "data";
        // The world's data set, small, written where the client loads it.
        ASSERT_TRUE(sim.Start({"--start", "2026-03-02 10:00:00", "--data-scale", "0.001",
                               "--write-game-data", data.string()}));
    }

    Json::Value Control(const std::string& command) { return sim.Control(command); }

    // The lines of the character's log that contain `text`.
    int Logged(const ClientProcess& client, const std::string& text,
               const std::string& tab = kTab) {
        int n = 0;
        for (const std::string& line : client.Lines())
            n += line.rfind(tab, 0) == 0 && line.find(text) != std::string::npos;
        return n;
    }
    bool HasTask(const Json::Value& player, const std::string& id) {
        for (const Json::Value& task : player["tasks"])
            if (task["taskId"] == id) return true;
        return false;
    }

    TempFolder base{"wz3-e2e"};
    std::filesystem::path data;
    SimProcess sim;
};

TEST_F(TaskDungeonRun, AFreshCharacterDoesItsTasksAndADungeonRunAndAgreesWithTheWorld) {
    const Json::Value added =
        Control(R"({"op":"addAccount","username":"fresh","server":"s1","name":"新兵","level":1})");
    ASSERT_TRUE(added["ok"].asBool()) << JsonCompact(added);
    // Stamina for two dungeon runs; a battle pauses the fights for one action.
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"fresh","server":"s1","stamina":10,)"
                        R"("silver":5000})")["ok"]
                    .asBool());
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":1})")["ok"].asBool());
    const std::filesystem::path record = base.path() / "fresh.s1.json";
    WriteText(record, JsonCompact(added["info"]));

    ClientProcess client;
    ASSERT_TRUE(client.Start({"--headless", "--data-dir", data.string(), "--bridge-port", "0",
                              "--login-all", "--import-login", record.string()}));
    // The first main task wants a hero: recruited, then handed in.
    ASSERT_TRUE(client.WaitForText("【完成主线任务:", 30000)) << client.Transcript();
    // The branch task's dungeon is run to its end (a run ends only with
    // stamina for another); the next main task's run ends without stamina,
    // and so does the next branch task's, the last thing the character can do.
    ASSERT_TRUE(client.WaitForText("【做任务调用执行副本结束】", 45000)) << client.Transcript();
    ASSERT_TRUE(client.WaitForLine(
        [&](const std::string&) { return Logged(client, "【没有体力，无法进行副本】") >= 2; },
        30000))
        << client.Transcript();
    // Whatever is still under way settles.
    client.WaitForLine([](const std::string&) { return false; }, 1500);

    EXPECT_GE(Logged(client, "【接受主线任务:"), 3) << client.Transcript();
    EXPECT_GE(Logged(client, "【接受支线任务:"), 1);
    EXPECT_EQ(Logged(client, "【执行主线任务:"), 2);
    EXPECT_EQ(Logged(client, "【执行支线任务:"), 2);
    EXPECT_EQ(Logged(client, "【招募:"), 1);
    EXPECT_EQ(Logged(client, "【完成主线任务:"), 2);
    EXPECT_EQ(Logged(client, "【完成支线任务:"), 1);
    EXPECT_EQ(Logged(client, "【进入副本:"), 2);
    EXPECT_EQ(Logged(client, "【通关得到:"), 2);
    EXPECT_EQ(Logged(client, "【提交通关】"), 2);
    EXPECT_EQ(Logged(client, "【做任务调用执行副本结束】"), 1);

    // The world: the recruited hero placed, both dungeons cleared.
    const Json::Value player =
        Control(R"({"op":"player","username":"fresh","server":"s1"})")["player"];
    EXPECT_EQ(player["stamina"], 0);
    EXPECT_EQ(player["cleared"].size(), 2u);
    bool placed = false;
    for (const Json::Value& hero : player["heroes"])
        placed |= hero["baseId"] == 35 && hero["point"] == "0,0";
    EXPECT_TRUE(placed) << JsonCompact(player["heroes"]);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    std::vector<Json::Value> stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 1u);
    const std::array<std::string, kStatusLineCount> lines = StatusLines(stored[0], 3, -1, nullptr);
    EXPECT_EQ(lines[2], "银两:" + player["silver"].asString()) << JsonCompact(player);
    EXPECT_NE(lines[4].find("体力:" + player["stamina"].asString()), std::string::npos) << lines[4];
    const Json::Value& content = stored[0]["data"]["10_7"]["content"];
    EXPECT_EQ(content["player"]["level"], player["level"]);
    EXPECT_EQ(content["player"]["exp"], player["exp"]);
}

// A seasoned character in a harder world: its first fights are lost until the
// client gives the point up ("battle"."maxDefeat", 3 by default) and the run
// ends without the clearance; a pass-the-gates task it took on completes and
// the client claims it with "50_3".
TEST_F(TaskDungeonRun, ALosingStreakGivesAPointUpAndACompletedPassTheGatesTaskIsClaimed) {
    const Json::Value added =
        Control(R"({"op":"addAccount","username":"hard","server":"s1","name":"老兵","level":30})");
    ASSERT_TRUE(added["ok"].asBool()) << JsonCompact(added);
    // Stamina for one dungeon run, whose first three fights are lost.
    ASSERT_TRUE(Control(R"({"op":"setPlayer","username":"hard","server":"s1","stamina":5,)"
                        R"("loseFights":3})")["ok"]
                    .asBool());
    ASSERT_TRUE(Control(R"({"op":"pace","fightActions":1})")["ok"].asBool());
    ASSERT_TRUE(
        Control(R"({"op":"offerTask","username":"hard","server":"s1","taskId":"F0001"})")["ok"]
            .asBool());
    const std::filesystem::path record = base.path() / "hard.s1.json";
    WriteText(record, JsonCompact(added["info"]));

    ClientProcess client;
    ASSERT_TRUE(client.Start({"--headless", "--data-dir=" + data.string(), "--bridge-port=0",
                              "--login-all", "--import-login=" + record.string()}));
    const std::string tab = "hard(s1) ";
    ASSERT_TRUE(client.WaitForText("【执行主线任务:", 30000)) << client.Transcript();
    ASSERT_TRUE(client.WaitForText("【提交通关出错!(code:-1)】", 45000)) << client.Transcript();
    // The same point three times, then it is given up and the others are
    // fought (a rare enemy still wins once); the point given up still
    // stands, so the boss is refused and the world has no clearance to hand in.
    std::vector<std::string> fights;
    for (const std::string& line : client.Lines())
        if (line.rfind(tab, 0) == 0 && line.find("【副本:") != std::string::npos &&
            line.find("【目标:") != std::string::npos)
            fights.push_back(line);
    ASSERT_GE(fights.size(), 4u) << client.Transcript();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(fights[i].find("失败!】"), std::string::npos) << fights[i];
    EXPECT_NE(fights[2].find("+9】"), std::string::npos) << fights[2];  // given up
    EXPECT_EQ(Logged(client, "【通关得到:", tab), 0);
    Json::Value player = Control(R"({"op":"player","username":"hard","server":"s1"})")["player"];
    EXPECT_TRUE(player["cleared"].empty()) << JsonCompact(player);

    // The client accepted the pass-the-gates task with the others; once it
    // completes, the client claims the rewards.
    ASSERT_TRUE(HasTask(player, "F0001")) << JsonCompact(player["tasks"]);
    const int64_t silver = player["silver"].asInt64();
    ASSERT_TRUE(
        Control(R"({"op":"completeTask","username":"hard","server":"s1","taskId":"F0001"})")["ok"]
            .asBool());
    const Json::Value claimed =
        Control(R"({"op":"waitRequests","code":"50_3","count":1,"timeoutMs":20000})");
    ASSERT_TRUE(claimed["ok"].asBool()) << JsonCompact(claimed) << client.Transcript();
    const Json::Value requests = Control(R"({"op":"requests","code":"50_3"})")["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["body"], R"({"many":false})");
    // The request is seen before the world has handled it.
    for (int look = 0; look < 50; ++look) {
        player = Control(R"({"op":"player","username":"hard","server":"s1"})")["player"];
        if (!HasTask(player, "F0001")) break;
        client.WaitForLine([](const std::string&) { return false; }, 100);
    }
    EXPECT_FALSE(HasTask(player, "F0001"));
    EXPECT_GT(player["silver"].asInt64(), silver);

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    // Nor does the client keep it among its tasks.
    std::vector<Json::Value> stored = StoredAccounts(data);
    ASSERT_EQ(stored.size(), 1u);
    for (const Json::Value& task :
         stored[0]["data"]["10_7"]["content"]["currentInfoVo"]["currents"])
        EXPECT_NE(task["taskId"], "F0001");
}

}  // namespace
