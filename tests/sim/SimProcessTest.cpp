// The wz3-sim process, scripted through its command line, a script file and
// its control port.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "protocol/Json.h"
#include "shell/ChildProcess.h"
#include "sim/SimClient.h"

using namespace wz3;
using namespace wz3::test;

namespace {

std::string BinDir() {
    if (const char* dir = std::getenv("WZ3_BIN_DIR")) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Reads "name N" from the process's output.
uint16_t PortLine(ChildProcess& sim, const std::string& name) {
    auto line = sim.ReadLine(10000);
    if (!line || line->rfind(name + " ", 0) != 0) return 0;
    return uint16_t(std::stoi(line->substr(name.size() + 1)));
}

class ControlClient {
  public:
    explicit ControlClient(uint16_t port) : socket_(LoopbackSocket::Connect(port)) {}
    Json::Value Run(const std::string& command) {
        const std::string line = command + "\n";
        if (!socket_.Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()})) return {};
        std::string answer;
        uint8_t c;
        while (socket_.ReadExact(&c, 1) && c != '\n') answer += char(c);
        return ParseJson(answer);
    }

  private:
    LoopbackSocket socket_;
};

TEST(SimProcess, RunsAScriptAndTakesCommandsOnItsControlPort) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wz3-sim-process-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "script.txt";
    {
        std::ofstream out(script);
        out << "# answers for this world\n\n"
            << R"({"op":"answer","code":"22_1","body":{"dungeon":1},"result":0})"
            << "\n";
    }

    ChildProcess sim;
    ASSERT_EQ(
        sim.Start({BinDir() + "/wz3-sim", "--game-port", "0", "--control-port", "0", "--start",
                   "2026-03-01 20:00:00", "--script", script.string(), "--exit-with-parent"},
                  true),
        "");
    const uint16_t gamePort = PortLine(sim, "game-port");
    const uint16_t controlPort = PortLine(sim, "control-port");
    ASSERT_NE(gamePort, 0);
    ASSERT_NE(controlPort, 0);
    ASSERT_EQ(sim.ReadLine(10000), "ready");

    SimClient client(gamePort);
    ASSERT_TRUE(client.Send(22, 1, "", 1));
    auto reply = client.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"dungeon":1})");

    ControlClient control(controlPort);
    ASSERT_TRUE(control.Run(R"({"op":"waitRequests","code":"22_1","count":1})")["ok"].asBool());
    EXPECT_TRUE(control.Run(R"({"op":"push","code":"10_-1","body":"x"})")["ok"].asBool());
    auto push = client.Receive();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->module, 10);
    EXPECT_EQ(push->action, -1);

    const Json::Value broken = control.Run("this is no JSON");
    EXPECT_FALSE(broken["ok"].asBool());
    EXPECT_EQ(control.Run(R"({"op":"drop"})")["dropped"].asInt(), 1);
    EXPECT_TRUE(client.socket().WaitClosed());

    sim.Terminate();
    EXPECT_EQ(sim.WaitExit(0), 0);
    std::filesystem::remove_all(dir);
}

TEST(SimProcess, RefusesABadScriptOrStart) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("wz3-sim-bad-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "bad.txt") << R"({"op":"answer"})"
                                       << "\n";
    }
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::vector<Case> cases = {
        {{"--script", (dir / "bad.txt").string()}, 1},
        {{"--script", (dir / "missing.txt").string()}, 1},
        {{"--start", "tomorrow"}, 2},
        {{"--game-port", "70000"}, 2},
        {{"--fly"}, 2},
    };
    for (const auto& c : cases) {
        ChildProcess sim;
        std::vector<std::string> argv = {BinDir() + "/wz3-sim", "--data-scale", "0.001"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(sim.Start(argv), "");
        EXPECT_EQ(sim.WaitExit(10000), c.status) << c.args[0];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
