// A day boundary of the server clock passed in seconds: wz3-sim and
// `wz3 --headless` both run thirty times as fast from one origin. The world's
// evening turns into the next day a few seconds after the client started; the
// client's day rollover follows its server clock, collects the new day's free
// rewards, and the day statistics in data.o hold each day apart, each equal
// to the world's record of that day's wallet changes. The statistics export
// of the two days sums to what data.o holds.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "session/settings/AccountDocument.h"
#include "session/settings/SettingsDefaults.h"
#include "shell/store/AccountStore.h"
#include "support/SimProcess.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kScale = "30";
constexpr const char* kFirstDay = "2026-03-02";
constexpr const char* kSecondDay = "2026-03-03";

// What the world's free rewards of one day bring: mail, missed rewards,
// treasure bowl and the login gift pack.
constexpr int64_t kDaySilver = 2000 + 2000 + 5000 + 1000;

int64_t MachineNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(FastDay, TheDayStatisticsRollOverAtTheWorldsMidnightWithinSeconds) {
    TempFolder folder("wz3-e2e-fastday");
    const std::string origin = std::to_string(MachineNowMs());
    SimProcess sim;
    // Three minutes before midnight: six seconds of the machine's.
    ASSERT_TRUE(sim.Start({"--time-scale", kScale, "--time-origin", origin, "--start",
                           std::string(kFirstDay) + " 23:57:00", "--data-scale", "0.001",
                           "--write-game-data", folder.path().string()}));

    // Two accounts of the same settings, so that the statistics export has
    // more than one to write.
    std::vector<Json::Value> documents;
    for (const char* user : {"fast1", "fast2"}) {
        const Json::Value added = sim.Control(std::string(R"({"op":"addAccount","username":")") +
                                              user + R"(","server":"s1","name":")" + user +
                                              R"(","level":30})");
        ASSERT_TRUE(added["ok"].asBool()) << JsonCompact(added);
        Json::Value document;
        ASSERT_TRUE(ApplySettingsDefaults(document, "", 1));
        document["info"] = added["info"];
        Json::Value& set = document["set"];
        set["savekey"] = true;
        WithoutDailyRewards(set);
        for (const char* key : {"searchZhanhun", "GongPing", "JDZY", "LongZhu", "buyCorp"})
            set["other"][key] = false;
        for (const char* key : {"Report", "OpenMail", "FreeReward", "VipReward", "GetGift", "Zbp"})
            set["other"][key] = true;
        set["task"]["autoTrunk"] = false;
        set["task"]["autoBranch"] = false;
        documents.push_back(document);
    }
    LockedAccountDocument first(documents[0]), second(documents[1]);
    AccountDocumentOwner* owners[] = {&first, &second};
    ASSERT_TRUE(AccountStore(folder.path()).SaveAccountStore({}, owners, 0).dataSaved);

    ClientProcess client;
    ASSERT_TRUE(client.Start({"--headless", "--data-dir", folder.path().string(), "--bridge-port",
                              "0", "--login-all", "--time-scale", kScale, "--time-origin",
                              origin}));
    // The sign-in and the treasure bowl of each day: the second ones come
    // once the world's clock has passed midnight, with no drop and no
    // setting of the clock.
    int signIns = 0, bowls = 0;
    ASSERT_TRUE(client.WaitForLine(
        [&](const std::string& line) {
            signIns += line.find("【签到成功】") != std::string::npos;
            bowls += line.find("【自动领取聚宝盆】【得到:5000银两】") != std::string::npos;
            return signIns == 4 && bowls == 4;
        },
        60000))
        << client.Transcript();
    // What is still under way settles: a minute of the world's.
    client.WaitForLine([](const std::string&) { return false; }, 2000);
    EXPECT_EQ(client.Count("【签到成功】"), 4) << client.Transcript();

    ASSERT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    const std::vector<Json::Value> stored = StoredAccounts(folder.path());
    ASSERT_EQ(stored.size(), 2u);
    const Json::Value ledger = sim.Control(R"({"op":"ledger"})")["ledger"];
    for (const Json::Value& account : stored) {
        const Json::Value& total = account["total"];
        const std::string name = account["info"]["username"].asString();
        for (const char* day : {kFirstDay, kSecondDay}) {
            SCOPED_TRACE(name + " " + day);
            const Json::Value& silver = total[day]["银两"];
            EXPECT_EQ(silver["Rewards"].asInt64(), kDaySilver) << JsonCompact(total);
            EXPECT_EQ(silver["Rewards"].asInt64() - silver["Costs"].asInt64(),
                      ledger[name + ".s1"][day]["银两"].asInt64())
                << JsonCompact(ledger);
        }
    }

    // The export of both days sums, per account, day and item, to what the
    // statistics page shows of data.o.
    const std::filesystem::path csv = folder.path() / "ledger.csv";
    ClientProcess exporter;
    ASSERT_TRUE(exporter.Start({"--data-dir", folder.path().string(), "--export-stats",
                                csv.string(), "--from", kFirstDay, "--to", kSecondDay}));
    ASSERT_EQ(exporter.WaitExit(), 0) << exporter.Transcript();
    EXPECT_NE(exporter.Transcript().find("rows of 2 accounts"), std::string::npos)
        << exporter.Transcript();
    Json::Value sums;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line.substr(0, line.find('\r')));
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 5u) << line;
        Json::Value& sum = sums[fields[0]][fields[1]][fields[2]][fields[3]];
        sum = Json::Int64(sum.asInt64() + std::stoll(fields[4]));
    }
    for (const Json::Value& account : stored) {
        const Json::Value& total = account["total"];
        Json::Value shown;
        for (const char* day : {kFirstDay, kSecondDay}) shown[day] = total[day];
        EXPECT_EQ(sums[AccountTabCaption(account)], shown) << JsonCompact(sums);
    }
}

}  // namespace
