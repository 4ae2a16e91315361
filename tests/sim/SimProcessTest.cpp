// The wz3-sim process, scripted through its command line, a script file and
// its control port.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "protocol/Json.h"
#include "shell/ChildProcess.h"
#include "sim/SimClient.h"
#include "support/BuiltPrograms.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"

using namespace wz3;
using namespace wz3::test;

namespace {

TEST(SimProcess, RunsAScriptAndTakesCommandsOnItsControlPort) {
    const TempFolder dir("wz3-sim-process");
    const auto script = dir / "script.txt";
    {
        std::ofstream out(script);
        // Besides the answer line, the script holds a comment line and a blank line. The answer
        // line makes a 22_1 request get the body {"dungeon":1}.
        out << "# answers for this world\n\n"
            << R"({"op":"answer","code":"22_1","body":{"dungeon":1},"result":0})"
            << "\n";
    }

    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--start", "2026-03-01 20:00:00", "--script", script.string()}));

    SimClient client(sim.gamePort());
    ASSERT_TRUE(client.Send(22, 1, "", 1));
    auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"dungeon":1})");

    // Waits until the world has seen one 22_1 request, then pushes 10_-1 to the connected client.
    ASSERT_TRUE(sim.Control(R"({"op":"waitRequests","code":"22_1","count":1})")["ok"].asBool());
    EXPECT_TRUE(sim.Control(R"({"op":"push","code":"10_-1","body":"x"})")["ok"].asBool());
    auto push = client.Receive();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->module, 10);
    EXPECT_EQ(push->action, -1);

    // A control line that is not JSON answers ok false. "drop" closes the one open game connection
    // and reports a count of 1.
    const Json::Value broken = sim.Control("this is no JSON");
    EXPECT_FALSE(broken["ok"].asBool());
    EXPECT_EQ(sim.Control(R"({"op":"drop"})")["dropped"].asInt(), 1);
    EXPECT_TRUE(client.socket().WaitClosed());

    // After Terminate, the process must exit with status 0.
    sim.process().Terminate();
    EXPECT_EQ(sim.process().WaitExit(0), 0);
}

TEST(SimProcess, RefusesABadScriptOrStart) {
    const TempFolder dir("wz3-sim-bad");
    {
        std::ofstream(dir / "bad.txt") << R"({"op":"answer"})"
                                       << "\n";
    }
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // A bad script, whether an answer with missing fields or a missing file, exits with 1. A bad
    // command-line value, such as an unreadable start time, a port above 65535 or an unknown
    // option, exits with 2.
    const std::vector<Case> cases = {
        {{"--script", (dir / "bad.txt").string()}, 1},
        {{"--script", (dir / "missing.txt").string()}, 1},
        {{"--start", "tomorrow"}, 2},
        {{"--game-port", "70000"}, 2},
        {{"--fly"}, 2},
    };
    for (const auto& c : cases) {
        ChildProcess sim;
        std::vector<std::string> argv = {BuiltProgram("wz3-sim"), "--data-scale", "0.001"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(sim.Start(argv), "");
        EXPECT_EQ(sim.WaitExit(10000), c.status) << c.args[0];
    }
}

}  // namespace
