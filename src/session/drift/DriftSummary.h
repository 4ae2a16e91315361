#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/drift/DriftNews.h"

namespace wz3 {

// The account log's hourly word on protocol drift: the rows this account was
// the first to find, summed, and written at most once an hour (the first time
// an hour after the session started), only when there is something new.
class DriftSummary {
  public:
    static constexpr int64_t kPeriodMs = 3600000;

    explicit DriftSummary(int64_t startTick) : lastTick_(startTick) {}

    void Add(const DriftNews& news) { pending_ += news; }
    // The log text due at `nowTick`, if any; it clears what it tells.
    std::optional<std::string> Due(int64_t nowTick);

  private:
    int64_t lastTick_;
    DriftNews pending_;
};

}  // namespace wz3
