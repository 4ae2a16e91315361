#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "world/GameServer.h"

namespace wz3::sim {

// The scripting port of the wz3-sim process: a listener on 127.0.0.1 that
// reads one JSON command per line (see ExecuteControl) and writes one JSON
// answer per line. Each client has a thread of its own, so a command that
// waits holds up only its own client.
class ControlServer {
  public:
    static constexpr size_t kLongestLine = 1 << 20;

    explicit ControlServer(GameServer& server);
    ~ControlServer();

    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Commands of another part of the process, asked first: an answer, or
    // nothing for a command that is not theirs. Set before Start.
    using Extension = std::function<std::optional<Json::Value>(const Json::Value& command)>;
    void SetExtension(Extension extension) { extension_ = std::move(extension); }

    // Empty text when listening (port 0: the system chooses), else why not.
    std::string Start(uint16_t port);
    void Stop();
    uint16_t port() const { return port_; }

  private:
    void AcceptLoop();
    void Serve(int fd);

    GameServer& server_;
    Extension extension_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<int> clients_;
    std::vector<std::thread> clientThreads_;
};

}  // namespace wz3::sim
