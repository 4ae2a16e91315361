#pragma once

// The simulated game world as a real process: wz3-sim started on ports the
// system picks, its start-up lines read until "ready", and its control port
// at hand for line-JSON commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Json.h"
#include "shell/ChildProcess.h"
#include "support/BuiltPrograms.h"
#include "support/LoopbackSocket.h"

namespace wz3::test {

class SimProcess {
  public:
    // Starts wz3-sim with its game and control ports left to the system,
    // ended with this program, and `arguments` after those; waits for
    // "ready" and connects to the control port.
    ::testing::AssertionResult Start(const std::vector<std::string>& arguments = {},
                                     int readyTimeoutMs = 20000) {
        std::vector<std::string> argv = {
            BuiltProgram("wz3-sim"), "--game-port", "0",
            "--control-port",        "0",           "--exit-with-parent"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string error = process_.Start(argv, true);
        if (!error.empty()) return ::testing::AssertionFailure() << "wz3-sim: " << error;
        for (;;) {
            std::optional<std::string> line = process_.ReadLine(readyTimeoutMs);
            if (!line) return ::testing::AssertionFailure() << "wz3-sim did not get ready";
            if (*line == "ready") break;
            startLines_.push_back(*line);
            if (line->starts_with("game-port ")) gamePort_ = uint16_t(std::stoi(line->substr(10)));
            if (line->starts_with("control-port "))
                controlPort_ = uint16_t(std::stoi(line->substr(13)));
        }
        if (gamePort_ == 0 || controlPort_ == 0)
            return ::testing::AssertionFailure() << "wz3-sim named no ports";
        control_ = LoopbackSocket::Connect(controlPort_);
        if (!control_.valid()) return ::testing::AssertionFailure() << "no control connection";
        return ::testing::AssertionSuccess();
    }

    // Sends one command line and reads the answer line (null when the world
    // does not answer).
    Json::Value Control(const std::string& command) {
        const std::string line = command + "\n";
        if (!control_.Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()}))
            return {};
        std::string answer;
        uint8_t c;
        while (control_.ReadExact(&c, 1) && c != '\n') answer += char(c);
        return ParseJson(answer);
    }

    uint16_t gamePort() const { return gamePort_; }
    uint16_t controlPort() const { return controlPort_; }
    // What the world wrote before "ready" ("game-port N", "logins DIR", ...).
    const std::vector<std::string>& startLines() const { return startLines_; }
    ChildProcess& process() { return process_; }

  private:
    ChildProcess process_;
    LoopbackSocket control_;
    uint16_t gamePort_ = 0;
    uint16_t controlPort_ = 0;
    std::vector<std::string> startLines_;
};

}  // namespace wz3::test
