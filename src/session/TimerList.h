#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "session/SessionRecords.h"

namespace wz3 {

// A session's armed jobs: at most one entry per timer id, in the order of
// first arming, which is the order in which entries due together run.
//
// The pump walks the list; the window and socket threads arm the disconnect
// job into it, so every list operation takes the list's lock, and no job ever
// runs under it.
class TimerList {
  public:
    // At most this many entries fire in one pass.
    static constexpr int kMaxFiredPerPass = 51;

    // Sets the entry of `timerId` to `dueTick` and `param` in place; appends a
    // new one when there is none. True when the entry is new.
    bool Arm(int32_t timerId, int64_t dueTick, std::string param);
    // Removes the entry without running it. True when there was one.
    bool Disarm(int32_t timerId);
    void Clear();

    // One pass: walks the list from its head and, for each entry due at the
    // tick `now()` gives at that moment, removes it and then calls `run` with
    // it, continuing at the same place. An entry armed by `run` is appended,
    // so the walk reaches it again only if it is due already.
    void RunDue(const std::function<int64_t()>& now, const std::function<void(TIMESTRCT)>& run);

    // The earliest due tick, leaving out the entry of `ignoredId`.
    std::optional<int64_t> EarliestDue(int32_t ignoredId = -1) const;
    std::optional<TIMESTRCT> Find(int32_t timerId) const;
    // Moves an entry's due tick without moving it in the list.
    bool SetDueTick(int32_t timerId, int64_t dueTick);
    std::vector<TIMESTRCT> Entries() const;
    size_t size() const;

  private:
    mutable std::mutex mutex_;
    std::vector<TIMESTRCT> entries_;
};

}  // namespace wz3
