#pragma once

// A session driven by hand: a stepped clock, a bridge queue that records the
// request frames it is given, and a data folder of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/ByteArray.h"
#include "protocol/Clock.h"
#include "protocol/CommandCode.h"
#include "protocol/SessionLink.h"
#include "session/CMainWz3.h"
#include "support/TempFolder.h"
#include "support/TimerDelay.h"
#include "support/WaitUntil.h"

namespace wz3::test {

// A request frame as the session handed it to the bridge.
struct SentRequest {
    uint32_t owner = 0;
    int32_t module = 0;
    int32_t action = 0;
    std::string body;
    std::string code() const { return FormatCode(module, action); }
};

class RecordingBridge final : public FrameQueue {
  public:
    void BridgeEnqueue(std::unique_ptr<ByteArray> frame) override {
        if (failing) throw std::runtime_error("bridge refused the frame");
        ByteArray& f = *frame;
        f.setPosition(0);
        f.readInt();  // marker
        f.readInt();  // length
        const uint8_t kind = f.readByte();
        if (kind == 0) {
            // A received game frame on its way to the codec peer.
            std::lock_guard lock(mutex_);
            gameData_.emplace_back(f.data(), f.data() + f.length());
            return;
        }
        EXPECT_EQ(kind, 1);
        SentRequest sent;
        sent.owner = uint32_t(f.readInt());
        f.readDouble();
        sent.action = f.readInt();
        sent.module = f.readByte();
        sent.body = f.readString();
        std::lock_guard lock(mutex_);
        sent_.push_back(std::move(sent));
    }
    void BridgeEnqueueFront(std::unique_ptr<ByteArray> frame) override {
        BridgeEnqueue(std::move(frame));
    }

    // The frames given since the last call.
    std::vector<SentRequest> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(sent_, {});
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return sent_.size();
    }

    // The kind-0 frames given since the last call.
    std::vector<std::vector<uint8_t>> TakeGameData() {
        std::lock_guard lock(mutex_);
        return std::exchange(gameData_, {});
    }

    std::atomic<bool> failing{false};

  private:
    std::mutex mutex_;
    std::vector<SentRequest> sent_;
    std::vector<std::vector<uint8_t>> gameData_;
};

// The window as a session draws into it.
class RecordingView final : public SessionView {
  public:
    void SetStatusLine(int line, const std::string& text) override {
        rewritten.emplace_back(line, text);
    }
    void ShowStatusBlock(const std::array<std::string, kStatusLineCount>& shown) override {
        block = shown;
        ++blocksShown;
    }
    void ShowLog(const std::vector<std::string>& newestFirst) override { log = newestFirst; }
    void InsertLogLine(const std::string& line) override { log.insert(log.begin(), line); }
    void ShowLogSwitches(bool key, bool save) override {
        saveKey = key;
        saveLog = save;
    }

    std::vector<std::pair<int, std::string>> rewritten;
    std::array<std::string, kStatusLineCount> block;
    int blocksShown = 0;
    std::vector<std::string> log;
    bool saveKey = false;
    bool saveLog = false;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts how many times each job id ran; lets a test plug jobs into a session.
class SessionTest : public ::testing::Test {
  protected:
    SessionTest() { clock.SetLocal(2026, 1, 5, 10, 0, 0); }

    SessionServices Services() {
        SessionServices services;
        services.clock = &clock;
        services.bridge = &bridge;
        services.dataDir = dir.path();
        services.traceEnabled = &trace;
        return services;
    }
    std::unique_ptr<CMainWz3> MakeSession(uint32_t sessionId = 7) {
        return std::make_unique<CMainWz3>(sessionId, Services());
    }

    // Moves the session's server clock to a local date and time.
    void SetServerTime(CMainWz3& session, int hour, int minute, int second = 0, int day = 5) {
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 0;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        session.ServerTime().Sync(double(clock.FromLocalTime(local)) * 1000.0);
    }

    // Delay until an armed timer of the session is due; empty when it is not armed.
    std::optional<int64_t> TimerDelay(CMainWz3& session, int32_t id) const {
        return test::TimerDelay(session.Timers(), clock, id);
    }

    // Runs the pump every 10 ms for `ms` milliseconds of stepped time.
    void Run(CMainWz3& session, int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            session.PumpPass();
        }
    }

    ManualClock clock;
    RecordingBridge bridge;
    TempFolder dir{"wz3-session"};
    std::atomic<bool> trace{false};
};

}  // namespace wz3::test
