// The wz3-sim process with a demo world: its accounts' login records are
// written for a client to import, and each logs in with its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/Json.h"
#include "shell/ChildProcess.h"
#include "sim/SimClient.h"
#include "support/BuiltPrograms.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"

using namespace wz3;
using namespace wz3::test;

namespace {

TEST(SimDemoProcess, WritesTheDemoAccountsLoginRecords) {
    const TempFolder dir("wz3-sim-demo");

    // A data scale of 0.001 keeps the build small. The start lines must name the logins folder.
    SimProcess sim;
    // A small data set: the full-size one takes seconds to build under the sanitizers.
    ASSERT_TRUE(sim.Start({"--demo-accounts", "2", "--data-scale", "0.001", "--write-logins",
                           (dir / "logins").string()}));
    const std::vector<std::string>& said = sim.startLines();
    EXPECT_NE(std::find(said.begin(), said.end(), "logins " + (dir / "logins").string()),
              said.end());
    const uint16_t port = sim.gamePort();

    // Each record is named username.server.json and gives the server address and the game port as
    // strings. The login uses "username.server" as the account, "flag" as the key and "time" as a
    // number. It must answer "0", and the player data that follows must carry a name.
    for (const char* name : {"demo1.s1.json", "demo2.s1.json"}) {
        std::ifstream in(dir / "logins" / name);
        ASSERT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        const Json::Value info = ParseJson(text.str());
        EXPECT_EQ(info["serverIP"].asString(), "127.0.0.1");
        EXPECT_EQ(info["serverPort"].asString(), std::to_string(port));

        SimClient client(port);
        Json::Value body(Json::objectValue);
        body["account"] = info["username"].asString() + "." + info["server"].asString();
        body["adult"] = false;
        body["key"] = info["flag"];
        body["source"] = 0;
        body["timestamp"] = Json::Int64(std::stoll(info["time"].asString()));
        ASSERT_TRUE(client.Send(10, 2, JsonCompact(body), 1));
        auto reply = client.Receive();
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->body, "0") << name;
        ASSERT_TRUE(client.Send(10, 7, JsonCompact(body), 2));
        reply = client.Receive();
        ASSERT_TRUE(reply);
        EXPECT_FALSE(ParseJson(reply->body)["content"]["player"]["name"].asString().empty());
    }
    // Only two demo accounts were asked for, so there is no third record.
    EXPECT_FALSE(std::filesystem::exists(dir / "logins" / "demo3.s1.json"));
}

// Reads a whole file as text. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimDemoProcess, ASecondStartKeepsTheKeysOfTheRecordsAlreadyWritten) {
    const TempFolder folder("wz3-sim-keys");
    const std::filesystem::path& dir = folder.path();
    std::string keys[2];
    // Each loop pass starts its own SimProcess and reads back the key it left. The second start
    // must keep the first start's 32-character key.
    for (std::string& key : keys) {
        SimProcess sim;
        // Uses the "--option=value" form, while the other starts pass the value as a separate
        // argument.
        ASSERT_TRUE(sim.Start({"--demo-accounts=1", "--data-scale=0.001",
                               "--write-logins=" + (dir / "logins").string()}));
        key = ParseJson(ReadAll(dir / "logins" / "demo1.s1.json"))["flag"].asString();
    }
    EXPECT_EQ(keys[0].size(), 32u);
    EXPECT_EQ(keys[1], keys[0]);

    // A record without a key of the usual length is replaced by a fresh key.
    std::ofstream(dir / "logins" / "demo1.s1.json")
        << R"({"username":"demo1","server":"s1","flag":"short","time":"1"})";
    // After a record with a short key is written by hand, a new start must write a fresh
    // 32-character key that differs from the old one.
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--demo-accounts", "1", "--data-scale", "0.001", "--write-logins",
                           (dir / "logins").string()}));
    const std::string fresh =
        ParseJson(ReadAll(dir / "logins" / "demo1.s1.json"))["flag"].asString();
    EXPECT_EQ(fresh.size(), 32u);
    EXPECT_NE(fresh, keys[0]);
}

TEST(SimDemoProcess, RefusesABadDemoCount) {
    // Runs the built program directly with a count that is not a number. It must exit with status
    // 2 within 10 s and print no line.
    ChildProcess sim;
    ASSERT_EQ(
        sim.Start({BuiltProgram("wz3-sim"), "--demo-accounts", "many", "--exit-with-parent"}, true),
        "");
    EXPECT_EQ(sim.WaitExit(10000), 2);
    EXPECT_FALSE(sim.ReadLine(100).has_value());
}

}  // namespace
