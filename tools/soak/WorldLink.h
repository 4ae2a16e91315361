#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace wz3::soak {

// The simulated world's control port: one JSON command per line, one answer
// line each.
class WorldLink {
  public:
    WorldLink() = default;
    ~WorldLink();
    WorldLink(const WorldLink&) = delete;
    WorldLink& operator=(const WorldLink&) = delete;

    bool Connect(uint16_t port);
    void Close();
    // The answer, null when the world does not answer within 30 s.
    Json::Value Command(const std::string& line);
    // The world's server time in ms since 1970; nothing when it does not answer.
    int64_t ServerMs();
    // How many of the world's accounts are logged in; -1 without an answer.
    int Online();

  private:
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace wz3::soak
