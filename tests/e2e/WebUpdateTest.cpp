// The client's web side as processes: wz3-sim with its web side, `wz3
// --headless` and the wz3-codec it starts. A fresh data folder gets its game
// data from the simulated content server through the codec peer, a running
// client takes a newly published data version, and a newly published program
// replaces the client (or does not, when its signature is bad or it does not
// start).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "ClientProcess.h"
#include "shell/app/ProgramRestart.h"
#include "shell/store/StoreVersions.h"
#include "support/BuiltPrograms.h"
#include "support/SimProcess.h"
#include "support/WaitUntil.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kDecoding = "【正在解压资源，请不要关闭软件。。。】";
constexpr const char* kDecoded = "【解压资源完成！】";
constexpr const char* kLoggedIn = "【登录成功!】";
constexpr const char* kBadSignature = "下载的文件没有通过签名检查，已拒绝更新！";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WebUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        logins = base.path() / "logins";
        data = base.path() / "data";
        expected = base.path() / "expected";
        std::filesystem::create_directories(data);
        ASSERT_TRUE(sim.Start({"--data-scale", "0.004", "--demo-accounts", "1", "--write-logins",
                               logins.string(), "--write-game-data", expected.string()},
                              20000));
        for (const std::string& line : sim.startLines()) {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos) said[line.substr(0, blank)] = line.substr(blank + 1);
        }
        origin = "http://127.0.0.1:" + said["web-port"];
    }

    // A program left running from the test's folder (the previous program a
    // watchdog started again, and its codec peer) ends with the test.
    void TearDown() override {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code error;
            const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", error);
            if (!error && exe.starts_with(base.path().string() + "/"))
                ::kill(pid_t(std::stoi(name)), SIGKILL);
        }
    }

    Json::Value Control(const std::string& command) { return sim.Control(command); }

    // A copy of the client and its codec peer that an update may replace.
    std::filesystem::path CopyOfClient() {
        const std::filesystem::path bin = base.path() / "bin";
        std::filesystem::create_directories(bin);
        for (const char* name : {"wz3", "wz3-codec"})
            std::filesystem::copy_file(BuiltProgramsFolder() / name, bin / name);
        return bin / "wz3";
    }

    void PublishProgram(const std::string& script, const char* signature) {
        const std::filesystem::path file = base.path() / "published";
        WriteText(file, script);
        const Json::Value answer =
            Control(R"({"op":"publishProgram","version":)" + std::to_string(kProgramVersion + 1) +
                    R"(,"file":")" + file.string() + R"(","signature":")" + signature + "\"}");
        ASSERT_TRUE(answer["ok"].asBool()) << JsonCompact(answer);
    }

    std::vector<std::string> UpdateArguments() {
        WriteText(data / "web.json", R"({"hostingBase":")" + origin + "\"}");
        return {"--headless",
                "--data-dir",
                data.string(),
                "--bridge-port",
                "0",
                "--version-page",
                origin + "/update/ver.txt",
                "--update-key",
                said["signing-key"]};
    }

    double StoredDataVersion() {
        const std::string bytes = ReadFile(data / "ver.o");
        if (bytes.size() < 16) return 0.0;
        uint64_t bits = 0;
        for (int i = 8; i < 16; ++i) bits = bits << 8 | uint8_t(bytes[size_t(i)]);
        double version = 0.0;
        std::memcpy(&version, &bits, sizeof version);
        return version;
    }

    TempFolder base;
    std::filesystem::path logins, data, expected;
    SimProcess sim;
    std::map<std::string, std::string> said;  // the world's "name value" lines
    std::string origin;
};

TEST_F(WebUpdate, AFreshDataFolderGetsItsGameDataThroughTheCodecPeer) {
    ClientProcess client;
    ASSERT_TRUE(client.Start({"--headless", "--data-dir", data.string(), "--bridge-port", "0",
                              "--game-page", origin, "--login-all", "--import-login",
                              (logins / "demo1.s1.json").string()}));
    ASSERT_TRUE(client.WaitForText(kDecoded, 40000)) << client.Transcript();
    EXPECT_TRUE(ReadFile(data / "local.o") == ReadFile(expected / "local.o"));
    EXPECT_TRUE(std::filesystem::exists(data / "r.r"));
    EXPECT_FALSE(std::filesystem::exists(data / "local_old.o"));
    EXPECT_FALSE(std::filesystem::exists(data / "local_new.o"));
    EXPECT_EQ(StoredDataVersion(), 2001.0);
    // The login waited for the game data.
    ASSERT_TRUE(client.WaitForText(kLoggedIn, 20000)) << client.Transcript();
    EXPECT_EQ(client.Count(kDecoding), 1);
    EXPECT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
}

TEST_F(WebUpdate, ARunningClientFetchesDecodesAndLoadsANewDataVersion) {
    WriteText(data / "web.json", R"({"checkSeconds":1})");
    ClientProcess client;
    ASSERT_TRUE(client.Start(
        {"--headless", "--data-dir", data.string(), "--bridge-port", "0", "--game-page", origin}));
    ASSERT_TRUE(client.WaitForText(kDecoded, 40000)) << client.Transcript();
    const std::string first = ReadFile(data / "local.o");

    EXPECT_EQ(Control(R"({"op":"publishData","version":"2002"})")["version"], "2002");
    ASSERT_TRUE(
        client.WaitForLine([&](const std::string&) { return client.Count(kDecoded) == 2; }, 40000))
        << client.Transcript();
    EXPECT_TRUE(ReadFile(data / "local.o") != first);
    EXPECT_EQ(StoredDataVersion(), 2002.0);
    // The previous copy goes once the new data has loaded.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(data / "local_old.o"); }));
    EXPECT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
}

TEST_F(WebUpdate, ASignedNewProgramTakesTheClientsPlace) {
    const std::filesystem::path program = CopyOfClient();
    const std::string next = "#!/bin/sh\nexec '" + BuiltProgram("wz3-next") + "' \"$@\"\n";
    PublishProgram(next, "good");
    ClientProcess client;
    ASSERT_TRUE(client.StartProgram(program.string(), UpdateArguments()));
    const pid_t pid = client.process().pid();
    const std::string newVersion = "program version " + std::to_string(kProgramVersion + 1);
    ASSERT_TRUE(client.WaitForText(newVersion, 60000)) << client.Transcript();
    // The same process runs the new program, from the same file name.
    EXPECT_TRUE(client.process().Running());
    EXPECT_EQ(client.process().pid(), pid);
    EXPECT_TRUE(ReadFile(program) == next);
    EXPECT_EQ(client.Count("program version " + std::to_string(kProgramVersion)), 1);
    // Once the new program has said it is up, the previous one is not kept.
    EXPECT_TRUE(
        WaitUntil([&] { return !std::filesystem::exists(program.parent_path() / "old.o"); }));
    EXPECT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0) << client.Transcript();
}

TEST_F(WebUpdate, AProgramWithABadSignatureLeavesTheClientRunning) {
    const std::filesystem::path program = CopyOfClient();
    PublishProgram("#!/bin/sh\nexec '" + BuiltProgram("wz3-next") + "' \"$@\"\n", "bad");
    ClientProcess client;
    ASSERT_TRUE(client.StartProgram(program.string(), UpdateArguments()));
    ASSERT_TRUE(client.WaitForText(kBadSignature, 60000)) << client.Transcript();
    EXPECT_TRUE(ReadFile(program) == ReadFile(BuiltProgram("wz3")));
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "old.o"));
    // The old program goes on and ends as it does.
    EXPECT_TRUE(client.Signal(SIGTERM));
    EXPECT_EQ(client.WaitExit(), 0);
    EXPECT_EQ(client.Count("program version " + std::to_string(kProgramVersion + 1)), 0);
    EXPECT_EQ(client.Count("ended"), 1);
}

TEST_F(WebUpdate, ANewProgramThatDoesNotStartIsReplacedByThePreviousOne) {
    // The previous program, started again by the update's watchdog, becomes
    // this test's child so that the test can end it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::filesystem::path program = CopyOfClient();
    PublishProgram("#!/bin/sh\nexit 3\n", "good");
    ClientProcess client;
    ASSERT_TRUE(client.StartProgram(program.string(), UpdateArguments()));
    ASSERT_TRUE(client.WaitForText(std::string(kUpdateRestoredNotice), 60000))
        << client.Transcript();
    EXPECT_EQ(client.process().WaitExit(5000), 3) << client.Transcript();
    EXPECT_TRUE(ReadFile(program) == ReadFile(BuiltProgram("wz3")));
    EXPECT_FALSE(std::filesystem::exists(program.parent_path() / "old.o"));
    // It does not take that version again.
    ASSERT_TRUE(client.WaitForText("is not taken again", 20000)) << client.Transcript();

    // End the previous program, now running as an orphan this test adopted.
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code error;
            const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
            if (error || exe != program) continue;
            const pid_t restored = pid_t(std::stoi(name));
            ::kill(restored, SIGTERM);
            int status = 0;
            ended = ::waitpid(restored, &status, 0) == restored && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
        }
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
