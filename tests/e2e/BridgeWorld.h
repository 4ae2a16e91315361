#pragma once

// The client's protocol layer in a test process (a bridge, one game
// connection for one session) between the real wz3-codec and wz3-sim
// processes.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/BridgeFrame.h"
#include "protocol/Json.h"
#include "protocol/net/BridgeServer.h"
#include "protocol/net/GameConnection.h"
#include "protocol/net/NetTestDoubles.h"
#include "shell/ChildProcess.h"
#include "shell/CodecPeerLauncher.h"
#include "support/BuiltPrograms.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace wz3::test {

constexpr uint32_t kBridgeWorldSession = 0x5E55104E;

class BridgeWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start({"--start", "2026-03-01 20:00:00"}));

        BridgeOptions options;
        options.port = 0;
        options.fallbackPort = 0;
        options.dataDir = dataDir;
        BridgeCallbacks callbacks;
        // The main window's reload request: start the peer again (unless a
        // test holds the restart back to let another peer in first).
        callbacks.peerLost = [this] {
            ++peerLosses;
            std::lock_guard lock(mutex);
            if (holdRestart) {
                restartHeld = true;
            } else {
                launcher.Restart();
            }
        };
        callbacks.peerDropped = [this](const std::string& why) {
            std::lock_guard lock(mutex);
            drops.push_back(why);
        };
        callbacks.resourceDecoded = [this](const ResourceResult& r) {
            std::lock_guard lock(mutex);
            resources.push_back(r);
        };
        bridge = std::make_unique<BridgeServer>(sessions, bridgeClock, options, callbacks);
        ASSERT_TRUE(bridge->StartBridgeServer());
        ASSERT_EQ(launcher.Start(bridge->port()), "");
        ASSERT_TRUE(WaitUntil([&] { return bridge->peerConnected(); }));

        connection = std::make_unique<GameConnection>(
            GameConnectionContext{pool, *bridge, pushFilter, trace}, link, kBridgeWorldSession);
        link.connection = connection.get();
        sessions.Add(kBridgeWorldSession, link);
        ASSERT_TRUE(connection->Connect("127.0.0.1", sim.gamePort()));
        link.online = true;
        // The server has taken the connection (pushes have somewhere to go).
        ASSERT_TRUE(WaitUntil(
            [&] { return Control(R"({"op":"connections"})")["connections"].size() == 1; }));
    }

    void TearDown() override {
        if (connection) connection->Shutdown();
        launcher.Stop();
        bridge.reset();
    }

    // Holds the restart of a lost peer back, or lets a held one go.
    void HoldRestart(bool hold) {
        std::lock_guard lock(mutex);
        holdRestart = hold;
        if (!hold && std::exchange(restartHeld, false)) launcher.Restart();
    }

    std::vector<std::string> Drops() {
        std::lock_guard lock(mutex);
        return drops;
    }

    Json::Value Control(const std::string& command) { return sim.Control(command); }

    // Queues a request record the way the session's send pass does and waits
    // for the message that answers it.
    std::optional<WireMessage> RoundTrip(int32_t module, int32_t action, const std::string& body) {
        const size_t before = link.messages().size();
        bridge->BridgeEnqueue(BuildRequestFrame(kBridgeWorldSession, action, uint8_t(module), body));
        if (!WaitUntil([&] { return link.messages().size() > before; })) return std::nullopt;
        return link.messages()[before];
    }

    int64_t ExpectedStartMs() {
        std::tm local{};
        local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 1, local.tm_hour = 20;
        return int64_t(SystemClock::Instance().FromLocalTime(local)) * 1000;
    }

    TempFolder dataFolder{"wz3-e2e"};
    std::filesystem::path dataDir = dataFolder.path();
    SimProcess sim;

    // The bridge's clock (the no-reply wait is stepped by hand).
    ManualClock bridgeClock;
    IoPool pool;
    MapDirectory sessions;
    RecordingLink link;
    PushFilter pushFilter;
    std::atomic<bool> trace{false};
    CodecPeerLauncher launcher{{BuiltProgram("wz3-codec")}};
    std::unique_ptr<BridgeServer> bridge;
    std::unique_ptr<GameConnection> connection;
    std::mutex mutex;
    std::vector<ResourceResult> resources;
    std::vector<std::string> drops;
    std::atomic<int> peerLosses{0};
    bool holdRestart = false;
    bool restartHeld = false;
};

}  // namespace wz3::test
