// "登录新帐号" from a real browser: a headless Chromium with remote debugging
// shows a demo account's game page of wz3-sim's web side (the game in a
// frame), `wz3 --headless --capture-browser PORT` reads it over the DevTools
// protocol, and the captured account logs in to the world. The same account
// captured from the page's address logs in the same way.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "ClientProcess.h"
#include "protocol/FileRead.h"
#include "support/SimProcess.h"
#include "support/WaitUntil.h"

using namespace wz3;
using namespace wz3::test;

namespace {

constexpr const char* kLoggedIn = "【登录成功!】";

// The browser the setup script installs; WZ3_CHROMIUM names another.
std::string FindChromium() {
    if (const char* chosen = std::getenv("WZ3_CHROMIUM"); chosen && *chosen) return chosen;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
    }
    return {};
}

class LoginCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path logins = base.path() / "logins";
        ASSERT_TRUE(sim.Start({"--demo-accounts", "1", "--data-scale", "0.004", "--write-logins",
                               logins.string()}));
        for (const std::string& line : sim.startLines()) {
            if (line.starts_with("game-page demo1.s1 ")) page = line.substr(19);
        }
        ASSERT_FALSE(page.empty()) << "wz3-sim named no game page";
        // The key the page hands out, to look for on the screen.
        std::string record;
        ASSERT_TRUE(ReadWholeFile(logins / "demo1.s1.json", record));
        key = ParseJson(record)["flag"].asString();
        ASSERT_GT(key.size(), 29u);
    }

    // The client with the account's page captured from `source`, until the
    // account has logged in. A client that found no game page is ended and
    // started again, up to `attempts` times in all.
    void CaptureAndLogIn(const std::vector<std::string>& source, int attempts = 1) {
        // The game's page host is one that does not answer: the captured
        // page's host would otherwise bring the world's game data and main
        // movie, and the new movie a restart, which this test is not about.
        std::vector<std::string> arguments = {"--headless",    "--data-dir",
                                              (base.path() / "data").string(),
                                              "--bridge-port", "0",
                                              "--game-page",   "http://127.0.0.1:1/"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        for (int attempt = 1;; ++attempt) {
            ASSERT_TRUE(client.Start(arguments));
            const std::optional<std::string> outcome = client.WaitForLine(
                [](const std::string& line) {
                    return line.find("wz3: captured the new account") != std::string::npos ||
                           line.find("login capture: no game page found") != std::string::npos;
                },
                30000);
            ASSERT_TRUE(outcome) << client.Transcript();
            if (outcome->find("captured the new account demo1(s1)") != std::string::npos) break;
            ASSERT_LT(attempt, attempts) << client.Transcript();
            ASSERT_TRUE(client.Signal(SIGTERM));
            ASSERT_EQ(client.WaitExit(), 0) << client.Transcript();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        ASSERT_TRUE(client.WaitForText(kLoggedIn, 30000)) << client.Transcript();
        EXPECT_TRUE(sim.Control(R"({"op":"accounts"})")["accounts"][0]["online"].asBool());
        // The login key never reaches the screen.
        EXPECT_EQ(client.Transcript().find(key), std::string::npos);
    }

    TempFolder base{"wz3-capture"};
    SimProcess sim;
    ClientProcess client;
    std::string page;
    std::string key;
};

TEST_F(LoginCapture, AGamePageOpenInHeadlessChromiumBecomesAnAccountThatLogsIn) {
    const std::string chromium = FindChromium();
    ASSERT_FALSE(chromium.empty())
        << "no Chromium on PATH (scripts/setup.sh installs the package \"chromium\"; "
           "WZ3_CHROMIUM may name one)";
    const std::filesystem::path profile = base.path() / "profile";
    std::vector<std::string> argv = {chromium,
                                     "--headless=new",
                                     "--remote-debugging-port=0",
                                     "--user-data-dir=" + profile.string(),
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-gpu",
                                     "--disable-extensions"};
    // The browser's sandbox refuses to run as root.
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    argv.push_back(page);
    ChildProcess browser;
    ASSERT_EQ(browser.Start(argv, true), "");

    // The browser names its debugging port in its profile once it listens.
    std::string port;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::string text;
            if (!ReadWholeFile(profile / "DevToolsActivePort", text)) return false;
            port = text.substr(0, text.find('\n'));
            return !port.empty() && text.find('\n') != std::string::npos;
        },
        30000))
        << "Chromium did not open its debugging port";
    // The game's frame has asked for its configuration script: the frame is there.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return sim.Control(R"({"op":"webRequests","path":"/game/s1/play/config/"})")["requests"]
                       .size() > 0;
        },
        30000))
        << "Chromium did not load the game page";

    // The frame asks for its configuration script from its head, before the
    // browser has parsed the movie's parameters below it: on a busy machine
    // the client may read the frame before they are there.
    CaptureAndLogIn({"--capture-browser", port}, 3);
    browser.Terminate();
}

TEST_F(LoginCapture, AGamePageAddressBecomesAnAccountThatLogsIn) {
    CaptureAndLogIn({"--capture-url", page});
}

}  // namespace
