/*
 * Implements UpdateHost by storing every call in public fields that tests set and read directly.
 * One mutex guards the version, save, account page, message, log, report, announcement and timeout
 * calls, so calls arriving from the update's thread do not interleave. The peer flag and the
 * restart and hand-over counters are used without the lock. StartUpdatedProgram runs the
 * onHandover hook on the caller's thread, so a test can sample its own state at that moment.
 */
#pragma once

// The application's side of the web updates, kept for the test to read: the
// versions, every message box, log line and report, timer 100 and the
// restarts.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "resources/UpdateHost.h"

namespace wz3::test {

class RecordingHost final : public UpdateHost {
  public:
    UpdateVersions Versions() override {
        std::lock_guard lock(mutex);
        return versions;
    }
    void SetMainMovieVersion(double version) override {
        std::lock_guard lock(mutex);
        versions.mainMovie = version;
    }
    void SetDataVersion(double version) override {
        std::lock_guard lock(mutex);
        versions.data = version;
    }
    void SetCodecPeerVersion(int32_t version) override {
        std::lock_guard lock(mutex);
        versions.codecPeer = version;
    }
    void SaveVersions() override {
        std::lock_guard lock(mutex);
        // Each save pushes a snapshot, so saved.back() is the last state written and saved.size()
        // counts the saves.
        saved.push_back(versions);
    }
    std::string FirstAccountPageUrl() override {
        std::lock_guard lock(mutex);
        return accountPage;
    }
    void MessageBox(std::string_view text) override {
        std::lock_guard lock(mutex);
        boxes.emplace_back(text);
    }
    void MainLog(std::string_view text) override {
        std::lock_guard lock(mutex);
        log.emplace_back(text);
    }
    void Report(std::string_view text) override {
        std::lock_guard lock(mutex);
        reports.emplace_back(text);
    }
    void ShowAnnouncement(std::string_view text) override {
        std::lock_guard lock(mutex);
        // Only the latest announcement is kept; an empty optional means none has been shown.
        announcement = std::string(text);
    }
    void ArmResourceTimeout(int64_t ms) override {
        std::lock_guard lock(mutex);
        timeoutMs = ms;
    }
    void KillResourceTimeout() override {
        std::lock_guard lock(mutex);
        // An empty timeoutMs means no timer is armed; arming again simply overwrites the value.
        timeoutMs.reset();
    }
    bool CodecPeerRunning() override { return peerRunning; }
    void RestartProgram() override { ++restarts; }
    void StartUpdatedProgram(int32_t version) override {
        ++handovers;
        handedOverTo = version;
        // The hook runs after both fields are updated, so it sees the new counts.
        if (onHandover) onHandover();
    }

    std::mutex mutex;
    UpdateVersions versions;
    std::vector<UpdateVersions> saved;
    std::string accountPage;
    std::vector<std::string> boxes;
    std::vector<std::string> log;
    std::vector<std::string> reports;
    std::optional<std::string> announcement;
    std::optional<int64_t> timeoutMs;
    bool peerRunning = false;
    int restarts = 0;
    int handovers = 0;
    int32_t handedOverTo = 0;
    std::function<void()> onHandover;
};

}  // namespace wz3::test
