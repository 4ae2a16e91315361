#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace wz3 {

class Clock;

// The program-wide timers of the application (the main window's timers in a
// windowed build): one entry per id, one-shot or periodic, due on the
// injected clock's tick. Whoever runs the application loop calls RunDue and
// sleeps until NextDue; arming from another thread calls the wake handler so
// that the loop looks again.
class AppTimers {
  public:
    explicit AppTimers(const Clock& clock) : clock_(clock) {}

    // Arms `id` after `delayMs`, then every `periodMs` when that is above 0.
    // An armed id is replaced.
    void Arm(int id, int64_t delayMs, int64_t periodMs = 0);
    void Kill(int id);
    bool Armed(int id) const;
    // Runs the job of every due entry, earliest first, outside the lock (a
    // job may arm or kill timers). One-shot entries are gone before their
    // job runs; periodic ones are due again one period after they ran.
    void RunDue(const std::function<void(int id)>& job);
    // The tick of the earliest entry, or nothing when none is armed.
    std::optional<int64_t> NextDue() const;
    // Called (from the arming thread) whenever an entry is armed.
    void SetWakeHandler(std::function<void()> wake);

  private:
    struct Entry {
        int64_t dueTick = 0;
        int64_t periodMs = 0;
    };

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::map<int, Entry> entries_;
    std::function<void()> wake_;
};

}  // namespace wz3
